// The overview page's pictures: the map of the stations (one path per
// colour and significance class, no node per station), its legend, the
// histogram of the dominant periods and the counts of the network.

// The map's view: the stations' extent with a margin, widened to twice
// as wide as high; longitudes are shrunk by the cosine of the middle
// latitude.
const map = by_id('map');
const view = (() => {
  let lon0 = Infinity, lon1 = -Infinity, lat0 = Infinity, lat1 = -Infinity;
  for (const st of stations) {
    if (!Number.isFinite(st.lat) || !Number.isFinite(st.lon)) continue;
    lon0 = Math.min(lon0, st.lon); lon1 = Math.max(lon1, st.lon);
    lat0 = Math.min(lat0, st.lat); lat1 = Math.max(lat1, st.lat);
  }
  if (!(lon1 >= lon0)) [lon0, lon1, lat0, lat1] = [-180, 180, -90, 90];
  const pad_lon = Math.max(6, 0.08 * (lon1 - lon0)), pad_lat = Math.max(4, 0.08 * (lat1 - lat0));
  lon0 = Math.max(-180, lon0 - pad_lon); lon1 = Math.min(180, lon1 + pad_lon);
  lat0 = Math.max(-90, lat0 - pad_lat); lat1 = Math.min(90, lat1 + pad_lat);
  const k = Math.max(0.35, Math.cos(Math.min(70, Math.abs((lat0 + lat1) / 2)) * Math.PI / 180));
  let w = (lon1 - lon0) * k, h = lat1 - lat0;
  if (w < 2 * h) {
    lon0 -= (2 * h - w) / k / 2;
    w = 2 * h;
  } else {
    lat1 += (w / 2 - h) / 2;
    h = w / 2;
  }
  return { k, x: lon0 * k, y: -lat1, w, h, lon0, lat0: lat1 - h, lon1: lon0 + w / k, lat1 };
})();
// Marks shrink as the network grows, from 1/133 of the map's width for a
// few stations to 1/400 for thousands.
const mark_radius = view.w * Math.max(0.0025, Math.min(0.0075, 0.075 / Math.sqrt(stations.length)));
if (stations.length > 2000) by_id('marks').classList.add('dense');
map.setAttribute('viewBox', `${view.x} ${view.y} ${view.w} ${view.h}`);
by_id('base').setAttribute('transform', `scale(${view.k} 1)`);
map.dataset.lonScale = String(view.k);  // x = longitude times this, y = -latitude
{
  const span = Math.max(view.lon1 - view.lon0, view.lat1 - view.lat0);
  const step = [1, 2, 5, 10, 15, 30].find((s) => span / s <= 12) || 30;
  let d = '';
  for (let lon = Math.ceil(view.lon0 / step) * step; lon <= view.lon1; lon += step)
    d += `M${lon} ${-Math.min(90, view.lat1)}V${-Math.max(-90, view.lat0)}`;
  for (let lat = Math.ceil(view.lat0 / step) * step; lat <= view.lat1; lat += step)
    if (Math.abs(lat) <= 90) d += `M${view.lon0} ${-lat}H${view.lon1}`;
  by_id('graticule').setAttribute('d', d);
}
if (!by_id('coast').getAttribute('d'))
  by_id('map-hover').textContent = '(no coastlines: PLplot\'s map data was not found)';

// Draws one mark per station that has a row passing the filters, coloured
// by the period of its dominant row and sized by the station's significance.
const draw_marks = () => {
  const best = dominant_rows(keep);
  const groups = new Map();
  mark_stations = [];
  for (let s = 0; s < stations.length; ++s) {
    const r = best[s], st = stations[s];
    if (r < 0 || !Number.isFinite(st.lat) || !Number.isFinite(st.lon)) continue;
    const cls = class_of(num(r, col.period));
    const sig = cls < 0 ? 0 : station_significance(s);
    const radius = mark_radius * kSizes[sig];
    const key = sig * 100 + cls + 1;
    if (!groups.has(key)) groups.set(key, []);
    const x = st.lon * view.k - radius, y = -st.lat, rr = radius.toFixed(3);
    const across = (2 * radius).toFixed(3);
    groups.get(key).push(`M${x.toFixed(3)} ${y.toFixed(3)}a${rr} ${rr} 0 1 0 ${across} 0` +
      `a${rr} ${rr} 0 1 0 -${across} 0`);
    mark_stations.push(s);
  }
  const marks = by_id('marks');
  marks.replaceChildren();
  for (const key of [...groups.keys()].sort((a, b) => a - b)) {
    const sig = Math.floor(key / 100), cls = (key % 100) - 1;
    marks.appendChild(svg_node('path', {
      d: groups.get(key).join(''), fill: colour_of(cls), class: 'mark sig' + sig,
    }));
  }
};

// The station shown nearest to a point of the page, within reach of its mark.
const station_at = (client_x, client_y) => {
  const ctm = map.getScreenCTM();
  if (!ctm) return -1;
  const pt = new DOMPoint(client_x, client_y).matrixTransform(ctm.inverse());
  let found = -1, nearest = Math.max(mark_radius * 3, view.w / 120) ** 2;
  for (const s of mark_stations) {
    const dx = stations[s].lon * view.k - pt.x, dy = -stations[s].lat - pt.y;
    const d = dx * dx + dy * dy;
    if (d <= nearest) {
      nearest = d;
      found = s;
    }
  }
  return found;
};
const station_title = (s) => {
  const r = stations[s].rows[0];
  return `${shown(value(r, col.station))} ${shown(value(r, col.name))}`.trim();
};

// The legend: the period classes and the significance sizes.
{
  const legend = by_id('legend');
  const swatch = (colour, radius, sig) => {
    const svg = svg_node('svg', { viewBox: '-8 -8 16 16' });
    svg.appendChild(svg_node('circle', { r: radius, fill: colour, class: 'mark sig' + sig }));
    return svg;
  };
  const item = (colour, radius, sig, text) => {
    const span = html_node('span', undefined, 'item');
    span.append(swatch(colour, radius, sig), text);
    legend.appendChild(span);
  };
  legend.appendChild(html_node('span', 'Period of the largest peak:', 'title'));
  for (let k = 0; k < (dominant_periods.length > 0 ? classes : 0); ++k)
    item(colour_of(k), 5, 2, classes === 1 ? short(Math.exp(log_min))
      : `${short(class_bound(k))} to ${short(class_bound(k + 1))}`);
  item(kNoPeriod, 4, 0, 'none');
  if (col.q >= 0) {
    legend.appendChild(html_node('span', `Size: the station's ${data.q_value}`, 'title'));
    item('#8a94a6', 7 * kSizes[2] / 1.5, 2, 'false discovery rate 5%');
    item('#8a94a6', 7 * kSizes[1] / 1.5, 1, '10%');
    item('#8a94a6', 7 * kSizes[0] / 1.5, 0, 'q > 0.1');
  } else if (col.p >= 0) {
    legend.appendChild(html_node('span', `Size: the station's ${data.significance}` +
      (most_months > 1 ? ', months combined' : ''), 'title'));
    item('#8a94a6', 7 * kSizes[2] / 1.5, 2, 'p \u2264 0.01');
    item('#8a94a6', 7 * kSizes[1] / 1.5, 1, 'p \u2264 0.05');
    item('#8a94a6', 7 * kSizes[0] / 1.5, 0, 'p > 0.05');
  }
}

// The histogram of the dominant periods over the network, on a log axis.
{
  const svg = by_id('histogram');
  const left = 46, right = 750, top = 10, bottom = 156;
  const bins = new Array(classes === 1 ? 1 : kHistogramBins).fill(0);
  for (const p of dominant_periods) {
    const b = bins.length === 1 ? 0 : Math.min(bins.length - 1,
      Math.floor((Math.log(p) - log_min) / (log_max - log_min) * bins.length));
    bins[b] += 1;
  }
  const most = Math.max(1, ...bins);
  const width = (right - left) / bins.length;
  bins.forEach((count, b) => {
    if (count === 0) return;
    const centre = bins.length === 1 ? Math.exp(log_min)
      : Math.exp(log_min + (log_max - log_min) * (b + 0.5) / bins.length);
    const h = (bottom - top) * count / most;
    const bar = svg_node('rect', {
      x: (left + b * width + 0.5).toFixed(2), y: (bottom - h).toFixed(2),
      width: Math.max(1, width - 1).toFixed(2), height: h.toFixed(2),
      fill: colour_of(class_of(centre)),
    });
    bar.appendChild(svg_node('title')).textContent = `${count} ${noun_of(count, 'station')}`;
    svg.appendChild(bar);
  });
  svg.appendChild(svg_node('path', {
    d: `M${left} ${top}V${bottom}H${right}`, class: 'axis', fill: 'none',
  }));
  const label = (x, y, text, anchor) => {
    const t = svg_node('text', { x, y, 'text-anchor': anchor || 'middle' });
    t.textContent = text;
    svg.appendChild(t);
    return t;
  };
  label(left - 4, top + 8, String(most), 'end');
  label(left - 4, bottom, '0', 'end');
  if (dominant_periods.length > 0) {
    const x_of = (p) => (bins.length === 1 ? (left + right) / 2
      : left + (Math.log(p) - log_min) / (log_max - log_min) * (right - left));
    const ticks = [];
    for (let e = -6; e <= 8; ++e)
      for (const m of [1, 2, 5]) {
        const p = m * 10 ** e;
        if (Math.log(p) >= log_min - 1e-9 && Math.log(p) <= log_max + 1e-9) ticks.push(p);
      }
    if (ticks.length < 2) ticks.push(Math.exp(log_min), Math.exp(log_max));
    let last = -Infinity;
    for (const p of ticks.sort((a, b) => a - b)) {
      const x = x_of(p);
      if (x - last < 28) continue;
      last = x;
      svg.appendChild(svg_node('path', { d: `M${x.toFixed(2)} ${bottom}v4`, class: 'axis' }));
      label(x.toFixed(2), bottom + 16, short(p));
    }
  }
  label((left + right) / 2, bottom + 38, 'period of the largest peak (logarithmic axis)');
  const middle = (top + bottom) / 2;
  label(12, middle, 'stations').setAttribute('transform', `rotate(-90 12 ${middle})`);
}

// The counts of the network: stations, rows, and those significant, each
// count by a station's value with its months combined, never by its best
// month alone.
{
  let analysed = 0, p01 = 0, p05 = 0, q05 = 0, q10 = 0;
  stations.forEach((st, s) => {
    if (st.rows.some((r) => Number.isFinite(num(r, col.period)))) analysed += 1;
    if (station_p[s] <= 0.01) p01 += 1;
    if (station_p[s] <= 0.05) p05 += 1;
    if (station_q[s] <= 0.05) q05 += 1;
    if (station_q[s] <= 0.1) q10 += 1;
  });
  const counts = by_id('counts');
  const part = (id, n) => {
    const b = html_node('b', String(n));
    b.id = id;
    return b;
  };
  counts.append(part('count-stations', stations.length),
    ` ${noun_of(stations.length, 'station')}, `,
    part('count-rows', rows.length), ` ${noun_of(rows.length, 'row')} (station and month), `,
    part('count-analysed', analysed), ' analysed.');
  if (col.p >= 0)
    counts.append(` By ${data.significance}${correction_text}, each station tested alone: `,
      part('count-p01', p01), ` ${noun_of(p01, 'station')} with p \u2264 0.01, `,
      part('count-p05', p05), ' with p \u2264 0.05.');
  if (col.q >= 0)
    counts.append(' Among all stations, by Benjamini-Hochberg q-values of that p-value ' +
      `(${data.q_value}): `, part('count-q05', q05),
      ` ${noun_of(q05, 'station')} significant at a false discovery rate of 5%, `,
      part('count-q10', q10), ' at 10% (twice the level, for spatially correlated fields).');
  else if (col.p >= 0)
    counts.append(' Of many stations tested, some pass by chance alone (5% of them at p \u2264' +
      ' 0.05): run with --fdr for the counts at a false discovery rate.');
}

// The header line: what the page shows and the tables beside it.
{
  const source = by_id('source');
  source.append(`${stations.length} ${noun_of(stations.length, 'station')} of `);
  const a = html_node('a', data.summary);
  a.href = encodeURIComponent(data.summary);
  source.append(a);
  if (data.peaks) {
    const p = html_node('a', data.peaks);
    p.href = encodeURIComponent(data.peaks);
    source.append('; every listed peak in ', p);
  }
  source.append('. Marks and histogram show the period of each station\'s most significant' +
    ' month; the marks\' size and the counts its significance' + correction_text + '.');
  document.title = `Network overview: ${data.summary}`;
  by_id('significance-name').textContent = col.p >= 0 ? `(${data.significance})` : '';
  by_id('filter-significance').disabled = col.p < 0;
  const choice = by_id('filter-significance');
  const option = (v, text) => {
    const o = html_node('option', text);
    o.value = v;
    choice.appendChild(o);
  };
  if (col.p >= 0 && most_months > 1) {
    option('s0.05', 'station p \u2264 0.05, months combined');
    option('s0.01', 'station p \u2264 0.01, months combined');
  }
  if (col.q >= 0) {
    option('q0.05', 'station at a false discovery rate of 5%');
    option('q0.1', 'station at a false discovery rate of 10%');
  }
}


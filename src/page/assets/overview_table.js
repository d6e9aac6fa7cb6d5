// The overview page's summary table (one page of rows at a time, sorted by
// any column, filtered by name, period range and significance) and the
// station panel with its periodogram, report and band table.

// The summary table: its head, the current page of the visible rows.
const table = by_id('summary-table');
columns.forEach((name, c) => {
  const th = html_node('th', name);
  th.dataset.column = name;
  th.tabIndex = 0;
  th.title = `Sort by ${name}`;
  th.addEventListener('click', () => sort_by(c));
  th.addEventListener('keydown', (ev) => { if (ev.key === 'Enter') sort_by(c); });
  by_id('table-head').appendChild(th);
});
const render_table = () => {
  const pages = Math.max(1, Math.ceil(visible.length / kPageRows));
  page = Math.min(Math.max(0, page), pages - 1);
  const body = document.createDocumentFragment();
  const end = Math.min(visible.length, (page + 1) * kPageRows);
  for (let i = page * kPageRows; i < end; ++i) {
    const r = visible[i];
    const tr = document.createElement('tr');
    tr.dataset.row = String(r);
    if (r === selected_row) tr.className = 'selected';
    for (let c = 0; c < columns.length; ++c)
      tr.appendChild(html_node('td', shown(rows[r][c]), kinds[c] === 'number' ? 'number' : ''));
    body.appendChild(tr);
  }
  by_id('table-body').replaceChildren(body);
  table.dataset.shown = String(visible.length);
  table.dataset.total = String(rows.length);
  by_id('row-count').textContent = visible.length === rows.length
    ? `${rows.length} ${noun_of(rows.length, 'row')}`
    : `${visible.length} of ${rows.length} ${noun_of(rows.length, 'row')}`;
  by_id('page-info').textContent = `page ${page + 1} of ${pages}`;
  by_id('page-first').disabled = by_id('page-prev').disabled = page === 0;
  by_id('page-next').disabled = by_id('page-last').disabled = page >= pages - 1;
};
const refresh_visible = () => {
  let n = 0;
  for (let i = 0; i < order.length; ++i) n += keep[order[i]];
  visible = new Uint32Array(n);
  for (let i = 0, j = 0; i < order.length; ++i) if (keep[order[i]]) visible[j++] = order[i];
};

// Sorts the rows by column c: rising, or falling when it is sorted rising
// already; rows without a value come last, equal ones in summary order.
const sort_by = (c) => {
  sort_ascending = sort_column === c ? !sort_ascending : true;
  sort_column = c;
  const sign = sort_ascending ? 1 : -1;
  const index = Uint32Array.from(rows.keys());
  if (kinds[c] === 'text') {
    const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
    const key = rows.map((row) => (row[c] === null ? '' : String(row[c])));
    index.sort((a, b) => {
      if ((key[a] === '') !== (key[b] === '')) return key[a] === '' ? 1 : -1;
      return sign * collator.compare(key[a], key[b]) || a - b;
    });
  } else {
    const key = new Float64Array(rows.length);
    for (let r = 0; r < rows.length; ++r) {
      const v = rows[r][c];
      key[r] = v === null ? NaN : Number(v);
    }
    index.sort((a, b) => {
      const ka = key[a], kb = key[b];
      if (Number.isNaN(ka) || Number.isNaN(kb)) {
        return Number.isNaN(ka) === Number.isNaN(kb) ? a - b : (Number.isNaN(ka) ? 1 : -1);
      }
      return ka === kb ? a - b : (ka < kb ? -sign : sign);
    });
  }
  order = index;
  for (const th of by_id('table-head').children) th.removeAttribute('aria-sort');
  by_id('table-head').children[c].setAttribute('aria-sort',
    sort_ascending ? 'ascending' : 'descending');
  refresh_visible();
  page = 0;
  render_table();
};

// Applies the filters of name, period range and significance.
const apply_filters = () => {
  const text = by_id('filter-name').value.trim().toLowerCase();
  const lo = parseFloat(by_id('filter-period-min').value);
  const hi = parseFloat(by_id('filter-period-max').value);
  // A row's own p-value below a limit, or its station's combined p-value
  // ('s') or q-value ('q') at most a limit.
  const choice = by_id('filter-significance').value;
  const by_station = choice[0] === 's' || choice[0] === 'q';
  const limit = parseFloat(by_station ? choice.slice(1) : choice);
  const station_value = choice[0] === 'q' ? station_q : station_p;
  for (let r = 0; r < rows.length; ++r) {
    let ok = text === '' || search_text[r].includes(text);
    if (ok && (!Number.isNaN(lo) || !Number.isNaN(hi))) {
      const p = num(r, col.period);
      ok = !Number.isNaN(p) && (Number.isNaN(lo) || p >= lo) && (Number.isNaN(hi) || p <= hi);
    }
    if (ok && by_station) ok = station_value[station_of_row[r]] <= limit;
    else if (ok && limit < 1) ok = num(r, col.p) < limit;
    keep[r] = ok ? 1 : 0;
  }
  refresh_visible();
  page = 0;
  render_table();
  draw_marks();
};

// A stem as the file name it encodes (as it is, when that is no UTF-8).
const file_name = (stem) => {
  try {
    return decodeURIComponent(stem);
  } catch (e) {
    return stem;
  }
};

// The view of a station's picture at its full size, over the page: a
// click on it or Escape closes it.
const picture_view = by_id('picture-view');
picture_view.addEventListener('click', () => picture_view.close());
const show_full_picture = (src, alt) => {
  const img = document.createElement('img');
  img.id = 'picture-full';
  img.alt = alt;
  img.src = src;
  picture_view.replaceChildren(html_node('p', 'Click or press Escape to close.', 'note'), img);
  picture_view.showModal();
};

// Shows station s with its months, and the picture, report and band table
// of row r (its dominant row when r is -1).
const select_station = (s, r) => {
  if (s < 0) return;
  const st = stations[s];
  if (r < 0) r = network_best[s] >= 0 ? network_best[s] : st.rows[0];
  selected_row = r;
  const ring = by_id('selected-mark');
  if (Number.isFinite(st.lat) && Number.isFinite(st.lon)) {
    ring.setAttribute('cx', (st.lon * view.k).toFixed(4));
    ring.setAttribute('cy', (-st.lat).toFixed(4));
    ring.setAttribute('r', Math.max(mark_radius * 2.6, view.w / 150).toFixed(4));
  } else {
    ring.setAttribute('r', '0');
  }
  const box = by_id('station-detail');
  box.replaceChildren();
  const heading = html_node('h3', station_title(s));
  heading.id = 'station-title';
  box.appendChild(heading);
  // A station whose summary rows hold no latitude or longitude has no
  // position: the map draws no mark for it.
  const placed = Number.isFinite(st.lat) && Number.isFinite(st.lon);
  const place = (placed ? [['latitude', col.lat], ['longitude', col.lon]] : [])
    .concat([['elevation', col.elevation]])
    .filter(([, c]) => c >= 0).map(([label, c]) => `${label} ${shown(value(r, c))}`);
  if (!placed) place.unshift('no position');
  box.appendChild(html_node('p', place.join(', '), 'note'));
  const months = html_node('table');
  const head = document.createElement('tr');
  for (const label of ['month', 'period', 'R-square', data.significance || 'p-value'])
    head.appendChild(html_node('th', label));
  months.appendChild(head);
  for (const row of st.rows) {
    const tr = document.createElement('tr');
    tr.dataset.row = String(row);
    if (row === r) tr.className = 'selected';
    for (const c of [col.month, col.period, col.rsq, col.p])
      tr.appendChild(html_node('td', shown(value(row, c)), 'number'));
    tr.addEventListener('click', () => select_station(s, row));
    months.appendChild(tr);
  }
  box.appendChild(months);
  const [stem, present] = files[r] || ['', 0];
  const links = html_node('p', undefined, 'links');
  const link = (bit, extension, text) => {
    if (!(present & bit)) return;
    const a = html_node('a', `${text} ${file_name(stem)}${extension}`);
    a.href = data.folder + stem + extension;
    a.target = '_blank';
    a.rel = 'noopener';
    links.appendChild(a);
  };
  link(1, '.DFT', 'report');
  link(2, '.csv', 'band table');
  link(4, '.svg', 'picture');
  if (!links.childNodes.length) links.textContent = 'No report of this row beside the page.';
  box.appendChild(links);
  if (present & 4) {
    const img = document.createElement('img');
    img.id = 'station-picture';
    img.alt = `Periodogram of ${station_title(s)}, month ${shown(value(r, col.month))}`;
    img.src = data.folder + stem + '.svg';
    img.title = 'Click to see the picture at its full size';
    img.addEventListener('click', () => show_full_picture(img.src, img.alt));
    box.appendChild(img);
  } else {
    box.appendChild(html_node('p',
      'No picture of this station and month (a run with --plot draws one).', 'note'));
  }
  render_table();
};

map.addEventListener('click', (ev) => select_station(station_at(ev.clientX, ev.clientY), -1));
let hover_pending = false;
map.addEventListener('mousemove', (ev) => {
  if (hover_pending) return;
  hover_pending = true;
  requestAnimationFrame(() => {
    hover_pending = false;
    const s = station_at(ev.clientX, ev.clientY);
    by_id('map-hover').textContent = s < 0 ? '' : station_title(s);
  });
});
by_id('table-body').addEventListener('click', (ev) => {
  const tr = ev.target.closest('tr');
  if (tr && tr.dataset.row !== undefined) {
    const r = Number(tr.dataset.row);
    select_station(station_of_row[r], r);
  }
});
for (const id of ['filter-name', 'filter-period-min', 'filter-period-max'])
  by_id(id).addEventListener('input', apply_filters);
by_id('filter-significance').addEventListener('change', apply_filters);
by_id('filter-clear').addEventListener('click', () => {
  for (const id of ['filter-name', 'filter-period-min', 'filter-period-max']) by_id(id).value = '';
  by_id('filter-significance').value = '1';
  apply_filters();
});
const page_count = () => Math.max(1, Math.ceil(visible.length / kPageRows));
by_id('page-first').addEventListener('click', () => { page = 0; render_table(); });
by_id('page-prev').addEventListener('click', () => { page -= 1; render_table(); });
by_id('page-next').addEventListener('click', () => { page += 1; render_table(); });
by_id('page-last').addEventListener('click', () => { page = page_count() - 1; render_table(); });

draw_marks();
render_table();
document.body.dataset.readyMs = performance.now().toFixed(1);
document.body.dataset.ready = 'true';
// The time at which the first frame of the page has been drawn.
requestAnimationFrame(() => setTimeout(() => {
  document.body.dataset.drawnMs = performance.now().toFixed(1);
}, 0));

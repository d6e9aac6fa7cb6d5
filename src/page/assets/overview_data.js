// The overview page's data: the rows that the page holds, the stations
// they belong to, each station's dominant row and the period classes of
// the colour scale, and the state of the table's filter and sort.  The
// page's scripts run in this order inside one function: overview_data.js,
// overview_map.js, overview_table.js.

const kSvgNs = 'http://www.w3.org/2000/svg';
const kPageRows = 50;
const kHistogramBins = 24;
// The colours of the period classes, short periods first.
const kPalette = ['#3e378f', '#4686fb', '#1bd0d5', '#62fc6b', '#d2e935', '#fe9b2d', '#e4460a',
  '#7a0403'];
const kNoPeriod = '#9a9a9a';
const kSizes = [0.75, 1.1, 1.5];  // mark radius by significance class

const by_id = (id) => document.getElementById(id);
const svg_node = (name, attributes) => {
  const node = document.createElementNS(kSvgNs, name);
  for (const [key, v] of Object.entries(attributes || {})) node.setAttribute(key, String(v));
  return node;
};
// The noun for a count of n: 'station' for 1, 'stations' for any other.
const noun_of = (n, singular) => (n === 1 ? singular : singular + 's');
const html_node = (name, text, class_name) => {
  const node = document.createElement(name);
  if (text !== undefined) node.textContent = text;
  if (class_name) node.className = class_name;
  return node;
};

const data = JSON.parse(by_id('tarven-data').textContent);
const columns = data.columns;
const rows = data.rows;
const files = data.files;
const column = (name) => columns.indexOf(name);
const col = {  // the columns by name, -1 for one the summary lacks
  station: column('station'), name: column('name'), lat: column('latitude'),
  lon: column('longitude'), elevation: column('elevation'), month: column('month'),
  period: column('period'), rsq: column('r_square'), s99: column('significant_99'),
  s95: column('significant_95'), p: data.significance ? column(data.significance) : -1,
  q: data.q_value ? column(data.q_value) : -1,
};
const value = (r, c) => (c < 0 ? null : rows[r][c]);
const num = (r, c) => {
  const v = value(r, c);
  return typeof v === 'number' ? v : NaN;
};
const kinds = columns.map((_, c) => {
  for (const row of rows) {
    const v = row[c];
    if (typeof v === 'number') return 'number';
    if (typeof v === 'boolean') return 'truth';
    if (typeof v === 'string') return 'text';
  }
  return 'number';
});

// A value as the table shows it.
const shown = (v) => {
  if (v === null || v === undefined) return '';
  if (typeof v === 'boolean') return v ? 'true' : 'false';
  if (typeof v !== 'number') return String(v);
  if (v === Infinity) return 'inf';
  if (v === -Infinity) return '-inf';
  if (Number.isInteger(v) && Math.abs(v) < 1e15) return String(v);
  const a = Math.abs(v);
  if (a !== 0 && (a < 1e-3 || a >= 1e6)) return v.toExponential(3);
  return String(Number(v.toPrecision(6)));
};
// A period or limit with three significant digits.
const short = (v) => String(Number(v.toPrecision(3)));

// The stations, each with its rows (one per month), in summary order.
const stations = [];
const station_of_row = new Int32Array(rows.length);
{
  const index = new Map();
  for (let r = 0; r < rows.length; ++r) {
    const key = col.station >= 0 ? String(rows[r][col.station]) : 'row ' + r;
    let s = index.get(key);
    if (s === undefined) {
      s = stations.length;
      index.set(key, s);
      stations.push({ rows: [], lat: num(r, col.lat), lon: num(r, col.lon) });
    }
    stations[s].rows.push(r);
    station_of_row[r] = s;
  }
}
const search_text = rows.map((row) =>
  ((col.name >= 0 ? String(row[col.name] ?? '') : '') + '\n' +
   (col.station >= 0 ? String(row[col.station] ?? '') : '')).toLowerCase());

// Whether row a is more significant than row b: the smaller p-value, then
// the larger R-square; rows without a number come last.
const better = (a, b) => {
  const pa = num(a, col.p), pb = num(b, col.p);
  if (pa !== pb && !(Number.isNaN(pa) && Number.isNaN(pb))) {
    if (Number.isNaN(pb)) return true;
    if (Number.isNaN(pa)) return false;
    return pa < pb;
  }
  const ra = num(a, col.rsq), rb = num(b, col.rsq);
  return !Number.isNaN(ra) && (Number.isNaN(rb) || ra > rb);
};
// The dominant row of each station among the rows that keep marks (all
// rows without it), -1 for a station without one.
const dominant_rows = (keep) => {
  const best = new Int32Array(stations.length).fill(-1);
  for (let r = 0; r < rows.length; ++r) {
    if (keep && !keep[r]) continue;
    const s = station_of_row[r];
    if (best[s] < 0 || better(r, best[s])) best[s] = r;
  }
  return best;
};
const network_best = dominant_rows(null);

// The period classes: equal steps of the logarithm between the shortest
// and the longest dominant period of the network.
let log_min = Infinity, log_max = -Infinity;
const dominant_periods = [];
for (let s = 0; s < stations.length; ++s) {
  const p = network_best[s] >= 0 ? num(network_best[s], col.period) : NaN;
  if (!(p > 0) || !Number.isFinite(p)) continue;
  dominant_periods.push(p);
  log_min = Math.min(log_min, Math.log(p));
  log_max = Math.max(log_max, Math.log(p));
}
const classes = log_max > log_min ? kPalette.length : 1;
const class_of = (p) => {
  if (!(p > 0) || !Number.isFinite(p)) return -1;
  if (classes === 1) return 0;
  const k = Math.floor((Math.log(p) - log_min) / (log_max - log_min) * classes);
  return Math.min(classes - 1, Math.max(0, k));
};
const class_bound = (k) => Math.exp(log_min + (log_max - log_min) * k / classes);
const colour_of = (k) => (k < 0 ? kNoPeriod : kPalette[classes === 1 ? 3 : k]);
// Each station's p-value with its months combined: Sidak's 1 - (1 - p)^k
// for the smallest p of its k months that have one (NaN for none), and its
// q-value over the stations when the summary has them (--fdr).
const station_p = stations.map((st) => {
  let smallest = NaN, k = 0;
  for (const r of st.rows) {
    const p = num(r, col.p);
    if (Number.isNaN(p)) continue;
    k += 1;
    if (!(p >= smallest)) smallest = p;
  }
  if (k === 0) return NaN;
  if (smallest >= 1) return 1;
  return smallest <= 0 ? 0 : -Math.expm1(k * Math.log1p(-smallest));
});
const station_q = stations.map((st) => {
  for (const r of st.rows) if (!Number.isNaN(num(r, col.q))) return num(r, col.q);
  return NaN;
});
const most_months = stations.reduce((m, st) => Math.max(m, st.rows.length), 0);
// What the station counts and marks are taken from, for the page's texts.
const correction_text = most_months > 1
  ? `, the station's months combined (Sidak's correction for the months tested)` : '';
// A station's significance class (0 to 2) for its mark: its q-value at
// false discovery rates of 5% and 10% when the summary has q-values, else
// its combined p-value below 0.01 and 0.05.
const kStationLevels = col.q >= 0 ? [0.05, 0.1] : [0.01, 0.05];
const station_significance = (s) => {
  const v = col.q >= 0 ? station_q[s] : station_p[s];
  return v <= kStationLevels[0] ? 2 : v <= kStationLevels[1] ? 1 : 0;
};

// The rows that pass the filters, the order of the sorted column, and the
// rows shown in that order.
const keep = new Uint8Array(rows.length).fill(1);
let order = Uint32Array.from(rows.keys());
let visible = order;
let sort_column = -1, sort_ascending = true, page = 0;
let selected_row = -1;
let mark_stations = [];

// The input check of one station's data file.
#include "run/series_check.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "analysis/band_grid.h"
#include "analysis/station_steps.h"
#include "base/quoted_text.h"
#include "input/series_reader.h"
#include "records/layout.h"
#include "run/record_columns.h"
#include "run/series_walk.h"

namespace tarven {
namespace {

// The station's data file under check, and where its findings go.
struct SeriesCheck {
  std::string_view file;
  const RUNPARMS& P;
  const SeriesWalk& w;
  std::string subject;  // "station 12345"
  Findings& out;
  StationLimits limits;  // the most values and frequencies of a station
  Preparation prep;      // what the run removes from the series

  void add(std::string place, std::string what, std::string fix) {
    out.push_back({std::string(file), std::move(place), std::move(what), std::move(fix)});
  }
};

// A year range as the check shows it: "1901-2000".
std::string years_text(INT first, INT last) {
  return std::to_string(first) + "-" + std::to_string(last);
}

// A value with one decimal, as the data files write it: "99.0".
std::string one_decimal(REAL v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", double(v));
  return buf;
}

// A monthly value as read, with at least one decimal: "98.0", "98.55".
std::string data_value_text(REAL v) {
  std::string t = value_text(v);
  if (t.find_first_of(".en") == std::string::npos) t += ".0";
  return t;
}

// The missing-value rule of variable IVAR: "99.0 or above".
std::string missing_text(const INT& IVAR) {
  return one_decimal(MISLIM(IVAR)) + (missing_at_or_below(IVAR) ? " or below" : " or above");
}

// The months whose values the run takes from each record: all twelve in the
// all-months layout, else the month of each pass.
std::vector<INT> taken_months(const RUNPARMS& P) {
  std::vector<INT> months;
  if (P.LONG) {
    for (INT M = 1; M <= 12; ++M) months.push_back(M);
    return months;
  }
  const INT last = P.SAME ? std::min<INT>(P.MLAST, 12) : P.MONTH;
  for (INT M = P.MONTH; M <= std::max(last, P.MONTH); ++M) months.push_back(M);
  return months;
}

// True when a value the run takes lies close to its variable's missing limit.
bool near_limit(const INT& IVAR, REAL v) {
  const REAL L = MISLIM(IVAR);
  if (missing_at_or_below(IVAR)) return v > L && v < 0.0f;
  return v < L && v >= REAL(L - kNearLimit);
}

// Lists how the run's reading of the file ends when it does not end at a
// year within the station's years: a field that does not read, too many
// values, the end of the file, or a first year past the last.
void check_walk_end(SeriesCheck& c) {
  const SeriesWalk& w = c.w;
  const std::string run_years = years_text(w.NFIRST, w.NLAST);
  const std::string not_this =
      "check that the file holds this station's data, or correct NFIRST-NLAST";
  switch (w.end) {
    case WalkEnd::unreadable:
      c.add(record_place(w.end_record, c.subject), w.reason + ": the run stops there",
            "write each value within its columns of " + data_record_layout(c.P.IVAR).source());
      break;
    case WalkEnd::too_many_values: {
      const INT most = c.limits.values;
      c.add(record_place(w.end_record, c.subject),
            "the run takes at most " + std::to_string(most) + " values per station and year " +
                std::to_string(w.end_year) +
                " would pass the limit: the run stops with MORE THAN " + std::to_string(most) +
                " VALUES",
            (c.P.LONG ? "narrow NFIRST-NLAST to at most " + std::to_string(most / 12) +
                            " years, or analyse one month (LONG = F)"
                      : "narrow NFIRST-NLAST to at most " + std::to_string(most) + " years") +
                (most <= NMAX ? ", or run with --large" : ""));
      break;
    }
    case WalkEnd::end_of_file:
      if (w.records_read == 0) {
        c.add(record_place(1, c.subject),
              "the file holds no record: the run stops with an end-of-file error",
              "write one record per year of the station");
      } else if (w.taken.empty()) {
        c.add(records_place(1, w.records_read, c.subject),
              "the file's years " + years_text(w.first_year, w.last_year) + " all lie before " +
                  std::to_string(w.NFIRST) +
                  ", the first year the run takes: the run reads to the end of the file and "
                  "stops with an end-of-file error",
              not_this);
      } else {
        c.add(record_place(w.records_read, c.subject),
              "the file ends at this record, of year " + std::to_string(w.end_year) +
                  ", before a year reaching " + std::to_string(w.NLAST) +
                  ", the last year the run reads: the run stops with an end-of-file error",
              "add the years up to " + std::to_string(w.NLAST) +
                  ", or lower NLAST or the station's last year NYLST");
      }
      break;
    case WalkEnd::last_year:
      if (w.NFIRST <= w.NLAST && w.taken.size() == 1 && w.taken[0].IYEAR > w.NLAST)
        c.add(record_place(w.taken[0].record, c.subject),
              "the file holds no year of the run's years " + run_years +
                  " of this station: the first year from " + std::to_string(w.NFIRST) + " on is " +
                  std::to_string(w.taken[0].IYEAR) + ", and the run takes that single year",
              not_this);
      break;
  }
}

// What the run reads of the months of a record t that ends before its
// layout (spans): the month cut inside its digits as what its columns hold
// and the value they read as, then the months past the end as blanks.
std::string short_record_reading(const TakenRecord& t, const std::vector<std::string>& records,
                                 const std::vector<FieldSpan>& spans) {
  const std::string& rec = records[std::size_t(t.record - 1)];
  const int length = int(rec.size());
  INT month = 1;  // the first month whose field the record does not hold whole
  while (month < 12 && spans[std::size_t(month)].last <= length) ++month;
  std::string reading;
  const FieldSpan& cut = spans[std::size_t(month)];
  if (cut.first <= length) {
    const std::string_view part = std::string_view(rec).substr(std::size_t(cut.first - 1),
                                                               std::size_t(length - cut.first + 1));
    if (part.find_first_not_of(" \t") != std::string_view::npos) {
      reading = "month " + std::to_string(month) + " (" + columns_text(cut.first, cut.last) +
                ") is cut to " + quoted(part) + " and reads as " + data_value_text(t.DATIN(month));
      ++month;
    }
  }
  if (month > 12) return reading;
  if (!reading.empty()) reading += ", ";
  return reading +
         (month == 12 ? "month 12 reads" : "months " + std::to_string(month) + "-12 read") +
         " as blanks (0.0)";
}

// Lists the records the run takes that are shorter than their layout or
// hold characters outside its fields: the first of each kind, and how many.
void check_record_columns(SeriesCheck& c, const std::vector<std::string>& records) {
  const Layout& layout = data_record_layout(c.P.IVAR);
  const std::vector<FieldSpan> spans = field_spans(layout);
  const int width = spans.back().last;
  const TakenRecord* first_short = nullptr;
  const TakenRecord* first_stray = nullptr;
  int shorts = 0, strays = 0;
  for (const TakenRecord& t : c.w.taken) {
    const std::string& rec = records[std::size_t(t.record - 1)];
    if (int(rec.size()) < width && shorts++ == 0) first_short = &t;
    if (!stray_columns(rec, spans).empty() && strays++ == 0) first_stray = &t;
  }
  auto more = [](int n) {
    if (n <= 1) return std::string();
    return n == 2 ? std::string("; so is 1 more record the run takes")
                  : "; so are " + std::to_string(n - 1) + " more records the run takes";
  };
  if (first_short) {
    c.add(record_place(first_short->record, c.subject),
          "the record of year " + std::to_string(first_short->IYEAR) + " ends at column " +
              std::to_string(records[std::size_t(first_short->record - 1)].size()) +
              ", before column " + std::to_string(width) + " where " + layout.source() +
              " ends: " + short_record_reading(*first_short, records, spans) + more(shorts),
          "complete the record, writing a missing month as " + missing_text(c.P.IVAR));
  }
  if (first_stray) {
    const std::string& rec = records[std::size_t(first_stray->record - 1)];
    std::string held;
    for (const StrayColumns& r : stray_columns(rec, spans))
      held += (held.empty() ? "" : " and ") + columns_text(r.first, r.last) +
              (r.first == r.last ? " holds " : " hold ") + quoted(r.text);
    c.add(record_place(first_stray->record, c.subject),
          "the record of year " + std::to_string(first_stray->IYEAR) + ": " + held +
              ", which no field of " + layout.source() + " reads" + more(strays),
          "write each value within its columns of " + layout.source());
  }
}

// Lists the values the run takes that lie close to the missing limit: how
// many, and the first of them.
void check_near_limit(SeriesCheck& c) {
  const INT IVAR = c.P.IVAR;
  int count = 0;
  const TakenRecord* first = nullptr;
  INT first_month = 0;
  for (const TakenRecord& t : c.w.taken) {
    for (INT M : taken_months(c.P)) {
      const REAL v = t.DATIN(M);
      if (MISSNG(IVAR, v) || !near_limit(IVAR, v)) continue;
      if (count++ == 0) {
        first = &t;
        first_month = M;
      }
    }
  }
  if (count == 0) return;
  const REAL L = MISLIM(IVAR);
  const std::string close = missing_at_or_below(IVAR)
                                ? "between the missing limit " + one_decimal(L) + " and 0.0"
                                : "from " + one_decimal(REAL(L - kNearLimit)) +
                                      " up to the missing limit " + one_decimal(L);
  c.add(record_place(first->record, c.subject),
        std::to_string(count) +
            (count == 1 ? " value the run takes lies " : " values the run takes lie ") + close +
            ", the first " + data_value_text(first->DATIN(first_month)) + " in month " +
            std::to_string(first_month) + " of year " + std::to_string(first->IYEAR) +
            ": the run takes such values as values, not as missing",
        "write a missing value as " + missing_text(IVAR) + ", or correct the value");
}

// The value of a negative scaled month that stops the run under EXPON.
struct NegativeValue {
  const TakenRecord* t = nullptr;
  INT M = 0;
  REAL VALUE = 0;
};

// Stores the series the run forms of month MONTH (every month in the
// all-months layout) into D, as RDDAT does; false when a negative value under EXPON stops the run
// (neg tells it). above counts the values FACTOR and EXPON take above XMISS.
bool form_series(const SeriesCheck& c, INT MONTH, SERIES& D, NegativeValue& neg, int& above) {
  const RUNPARMS& P = c.P;
  INT K = 0;
  above = 0;
  for (const TakenRecord& t : c.w.taken) {
    for (INT M = P.LONG ? 1 : MONTH; M <= (P.LONG ? 12 : MONTH); ++M) {
      ++K;
      if (MISSNG(P.IVAR, t.DATIN(M))) {
        D.OBSD(K) = XFILL;
        continue;
      }
      REAL VALUE = 0;
      if (!scale_value(P.LONG, P.FACTOR, P.EXPON, t.DATIN(M), VALUE)) {
        neg = {&t, M, VALUE};
        return false;
      }
      D.OBSD(K) = VALUE;
      if (VALUE > XMISS) ++above;
    }
  }
  D.NDATA = K;
  return true;
}

// A share of the variance in percent with one decimal: "63.2%".
std::string percent_text(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
  return text;
}

// Lists a linear trend or a seasonal cycle that takes kLargeSharePercent or
// more of the variance of the series D the run analyses (prepared as the
// check's options ask).
void check_shares(SeriesCheck& c, const SERIES& D, const std::string& place) {
  const VarianceShares shares = variance_shares(D, c.P.LONG);
  const double large = kLargeSharePercent / 100.0;
  const std::string of = " of the variance of the values the run takes";
  if (c.P.LONG && !c.prep.anomalies && shares.seasonal >= large)
    c.add(place,
          "the seasonal cycle (each calendar month's mean) takes " + percent_text(shares.seasonal) +
              of + ": it dominates the periodogram's annual bands and the AR(1) persistence",
          "run with --anomalies to remove each calendar month's mean first");
  if (c.prep.trend == Trend::none && shares.trend >= large)
    c.add(place,
          "a linear trend takes " + percent_text(shares.trend) + of +
              ": it dominates the periodogram's lowest bands and the AR(1) persistence",
          "run with --detrend linear (or quadratic) to remove it first");
}

// Lists what looks wrong in the series of one pass (month MONTH, or all
// months): a negative value under EXPON, too few or too many missing
// values, too small a variance.
void check_pass(SeriesCheck& c, INT MONTH) {
  const RUNPARMS& P = c.P;
  const SeriesWalk& w = c.w;
  const std::string subject = P.LONG ? c.subject : c.subject + ", month " + std::to_string(MONTH);
  const std::string place = records_place(w.taken.front().record, w.taken.back().record, subject);
  // Room for every value the walk took (more than NMAX with --large).
  auto D = std::make_unique<SERIES>(std::max<INT>(NMAX, stored_values(P, w.taken.size())));
  NegativeValue neg;
  int above = 0;
  if (!form_series(c, MONTH, *D, neg, above)) {
    c.add(record_place(neg.t->record, subject),
          "month " + std::to_string(neg.M) + " of year " + std::to_string(neg.t->IYEAR) + " is " +
              data_value_text(neg.VALUE) + " after FACTOR, and EXPON " + value_text(P.EXPON) +
              " has no real power of a negative value: the run stops with NEGATIVE VALUE WITH "
              "EXPON",
          "mark the month missing (" + missing_text(P.IVAR) + ") or correct it, or set EXPON to 0");
    return;
  }
  const StationSteps steps = station_steps(*D, StepsTrail::quiet, {c.prep, P.LONG});
  const INT missing = D->NDATA - D->NSEL;
  const std::string of_n = " of the " + counted(std::size_t(D->NDATA), "value") + " the run takes";
  if (D->NSEL < 2) {
    c.add(place,
          "only " + std::to_string(D->NSEL) + of_n + (D->NSEL == 1 ? " is" : " are") +
              " not missing: the run stops with " +
              (D->NSEL == 0 ? "NO DATA VALUES" : "LESS THAN 2 VALUES"),
          "check the columns of the values and the missing values");
    return;
  }
  // kMissingPercent of the values, rounded to the nearest whole value.
  const INT allowed = (D->NDATA * kMissingPercent + 50) / 100;
  if (missing > allowed) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * missing / D->NDATA);
    std::string what = std::to_string(missing) + of_n + (missing == 1 ? " is" : " are") +
                       " missing (" + share + ", more than " + std::to_string(kMissingPercent) +
                       "%)";
    if (above > 0)
      what += ", " + std::to_string(above) +
              " of them because FACTOR and EXPON make them larger "
              "than " +
              value_text(XMISS);
    c.add(place, what,
          "check that every value stands in its columns and that only missing months hold " +
              missing_text(P.IVAR));
  }
  if (steps.too_small) {
    c.add(place,
          "the values the run takes have a standard deviation of " + value_text(steps.SD) +
              ", at most " + kMinimumDeviationText +
              ": the run skips the station with VARIANCE TOO SMALL",
          "check the columns of the values and the month analysed");
    return;
  }
  check_shares(c, *D, place);
}

// Lists a band grid of more frequencies than a station may have.
void check_band_grid(SeriesCheck& c) {
  const RUNPARMS& P = c.P;
  if (P.NYEARS == 0) return;
  INT IBDBEG = P.IBDBEG, IBDEND = P.IBDEND;
  const BandGrid grid =
      band_grid(P.NYEARS, stored_values(P, c.w.taken.size()), P.IBDINT, IBDBEG, IBDEND);
  const INT most = c.limits.frequencies;
  if (grid.NCOUNT <= most) return;
  c.add(records_place(c.w.taken.front().record, c.w.taken.back().record, c.subject),
        "the band grid of this station has " + std::to_string(grid.NCOUNT) +
            " frequencies (bands " + std::to_string(IBDBEG) + "-" + std::to_string(IBDEND) +
            ", IBDINT " + std::to_string(P.IBDINT) + " per band), more than the " +
            std::to_string(most) + " the run takes: the run stops with MORE THAN " +
            std::to_string(most) + " FREQUENCIES",
        std::string("lower IBDEND or IBDINT") + (most <= MAXFRQ ? ", or run with --large" : ""));
}

}  // namespace

void check_station_series(const std::vector<std::string>& records, std::string_view file,
                          const RUNPARMS& P, const STATION& S, Findings& out,
                          const StationLimits& limits, const Preparation& prep) {
  // Without a variable code or a month the run reads no data at all.
  if (P.IVAR < 1 || P.IVAR > 7 || P.MONTH < 1 || P.MONTH > 12) return;
  const SeriesWalk w = walk_series(records, file, P, S, limits);
  SeriesCheck c{file, P, w, "station " + std::to_string(S.IDNUM), out, limits, prep};
  check_walk_end(c);
  check_record_columns(c, records);
  check_near_limit(c);
  if (w.end != WalkEnd::last_year) return;
  // The all-months layout forms the same series in every pass.
  if (P.LONG) {
    check_pass(c, P.MONTH);
  } else {
    for (INT MONTH : taken_months(P)) check_pass(c, MONTH);
  }
  check_band_grid(c);
}

}  // namespace tarven

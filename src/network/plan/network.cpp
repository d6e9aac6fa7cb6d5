// What the template makes of a station: report months, names and work.
#include "network/plan/network.h"

#include <algorithm>
#include <limits>

#include "analysis/band_grid.h"
#include "input/file_names.h"

namespace tarven::network {

std::vector<int> report_months(const Template& t) {
  const RUNPARMS& P = t.settings;
  std::vector<int> m;
  for (int month = P.MONTH; month <= (P.SAME ? P.MLAST : P.MONTH); ++month) m.push_back(month);
  return m;
}

std::string station_report_name(const Template& t, std::int32_t idnum, int month) {
  Text<12> FNAME;
  MKFNAM(t.settings.IVAR, 2, month, idnum, 3, FNAME);
  return std::string(FNAME.trimmed());
}

std::int64_t estimated_pairs(const Template& t, const Station& s) {
  const RUNPARMS& P = t.settings;
  std::int64_t first = std::max(P.NFIRST, s.nyfst), last = std::min(P.NLAST, s.nylst);
  std::int64_t years = last >= first ? last - first + 1 : 1;
  std::int64_t ndata = years * (P.LONG ? 12 : 1);
  // The grid as the periodogram sets it up for a station of that length.
  const INT NDATA = INT(std::min<std::int64_t>(ndata, std::numeric_limits<INT>::max()));
  INT IBDBEG = P.IBDBEG, IBDEND = P.IBDEND;
  const BandGrid grid = band_grid(P.NYEARS, NDATA, P.IBDINT, IBDBEG, IBDEND);
  return ndata * grid.NCOUNT * std::int64_t(report_months(t).size());
}

}  // namespace tarven::network

#include "analysis/station_steps.h"

#include <cctype>
#include <string>

#include "input/observation_mask.h"
#include "records/units.h"
#include "stats/mean_sd.h"

namespace tarven {

StationSteps station_steps(SERIES& D, StepsTrail trail, const SeriesPreparation& prep) {
  const bool run = trail == StepsTrail::run;
  StationSteps s;
  GETMSK(D.OBSD, D.NDATA, XMISS, true, D.MASK, D.NSEL);
  if (!run && D.NSEL < 2) return s;
  if (prep.asked.any()) {
    if (run) free_write({"RETURNED FROM MASK  - CALLING PREPARE"});
    s.prepared = prepare_series(D, prep.LONG, prep.asked);
    if (run) {
      std::string removed = "PREPARED: " + preparation_name(prep.asked) + " REMOVED, SHARE=";
      for (char& c : removed) c = char(std::toupper((unsigned char)c));
      free_write({std::string_view(removed), REAL(s.prepared.removed_share)});
      free_write({"RETURNED FROM PREPARE - CALLING AVERAGE"});
    }
  } else if (run) {
    free_write({"RETURNED FROM MASK  - CALLING AVERAGE"});
  }
  GETMN(D.OBSD, D.MASK, D.NDATA, true, s.AVG);
  if (run) {
    free_write({"RETURNED FROM AVG   - CALLING SD"});
    free_write({"AVG=", s.AVG});
  }
  GETSD(D.OBSD, D.MASK, D.NDATA, true, s.AVG, s.SD);
  if (run) {
    free_write({"RETURNED FROM SD   - CALLING PHSPC"});
    free_write({"SD=", s.SD});
  }
  s.measured = true;
  s.too_small = s.SD <= kMinimumDeviation;
  return s;
}

}  // namespace tarven

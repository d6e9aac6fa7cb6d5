#include "analysis/station_steps.h"

#include "input/observation_mask.h"
#include "records/units.h"
#include "stats/mean_sd.h"

namespace tarven {

StationSteps station_steps(SERIES& D, StepsTrail trail) {
  const bool run = trail == StepsTrail::run;
  StationSteps s;
  GETMSK(D.OBSD, D.NDATA, XMISS, true, D.MASK, D.NSEL);
  if (!run && D.NSEL < 2) return s;
  if (run) free_write({"RETURNED FROM MASK  - CALLING AVERAGE"});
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

// Labels of the variable and the period for the report heading.
#include "input/variable_labels.h"

#include "base/run_stop.h"
#include "records/units.h"

namespace tarven {
namespace {

// The variable labels: code v is characters 4v-3 to 4v.
const Text<28> VNAMES("TEMPPRECSNOWEVNTPRESCORNHONY");

// The month-code tables: code m is characters 3m-2 to 3m.
const Text<36> MONTHS("JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC");
const Text<36> CORN("PACHACPROPYDHYD");
const Text<36> HONEY("W/CCOLW/S");

// Copies the three-character entry of code M (1 to 12) of TABLE into LABEL
// from position IPOS.
void ENTRY(const Text<36>& TABLE, const INT& M, Text<7>& LABEL, const INT& IPOS) {
  for (INT I = 1; I <= 3; ++I) LABEL(IPOS + I - 1) = TABLE(3 * M - 3 + I);
}

}  // namespace

// Sets VLABEL to the label of IVAR and MLABEL to the period label of the
// month codes MONTH to MONTH2 (one entry, or "first-last"); a month code
// outside 1 to 12 gives a blank period label; stops the run for a variable
// outside 1 to 7.
void SETNAM(const INT& IVAR, const INT& MONTH, const INT& MONTH2, Text<7>& MLABEL,
            Text<4>& VLABEL) {
  if (IVAR >= 1 && IVAR <= 7) {
    for (INT I = 1; I <= 4; ++I) VLABEL(I) = VNAMES(4 * IVAR - 4 + I);
  }

  const Text<36>* TABLE = nullptr;
  if (IVAR >= 1 && IVAR <= 5) {
    TABLE = &MONTHS;
  } else if (IVAR == 6) {
    TABLE = &CORN;
  } else if (IVAR == 7) {
    TABLE = &HONEY;
  } else {
    free_write({" ***** ERROR ***** (SETNAM): (", IVAR, ") VARIABLE IS NOT IN (1-7)"});
    stop();
  }

  // A month code outside 1 to 12 has no entry: the label stays blank.
  MLABEL.assign("");
  if (MONTH < 1 || MONTH > 12 || MONTH2 < 1 || MONTH2 > 12) return;
  ENTRY(*TABLE, MONTH, MLABEL, 1);
  if (MONTH2 != MONTH) {
    MLABEL(4) = '-';
    ENTRY(*TABLE, MONTH2, MLABEL, 5);
  }
}

Text<4> variable_label(const INT& IVAR) {
  Text<4> VLABEL;
  if (IVAR < 1 || IVAR > 7) return VLABEL;
  Text<7> MLABEL;
  const INT MONTH = 1;
  SETNAM(IVAR, MONTH, MONTH, MLABEL, VLABEL);
  return VLABEL;
}

}  // namespace tarven

// Report file names from variable, month and station number.
#include "input/file_names.h"

#include <cstdint>

namespace tarven {
namespace {

// First letter of the name for the variable codes 1 to 6; any other code gives H.
const Text<6> LETTER("TRSEPC");

// The extensions, four characters each, indexed by KEXT from 1 to 11.
const Text<44> EXTABL(".OUT.PRN.DFT.FST.COR.TSR.CLX.VFN.CHI.TND.RES");

}  // namespace

// Writes the NDIG lowest-order decimal digits of |NUM| into STR(1..NDIG),
// most significant first with leading zeros; NDIG above 20 is lowered to 20.
void UICHAR(const INT& NUM, INT& NDIG, Text<20>& STR) {
  if (NDIG > 20) NDIG = 20;
  // The digits of |NUM|, least significant first, 20 of them; widened so
  // that the absolute value of the most negative number is held.
  Vec<INT, 20> IDIG{};
  std::int64_t N = NUM;
  if (N < 0) N = -N;
  for (INT J = 1; J <= 20; ++J) {
    IDIG(J) = INT(N % 10);
    N = N / 10;
  }
  for (INT I = 1; I <= NDIG; ++I) STR(I) = char('0' + IDIG(NDIG - I + 1));
}

// Builds the file name: the letter of IVAR, then the two-digit month and the
// five lowest-order digits of IDNUM (KFORM 2) or the station's own digits (any
// other KFORM), then the extension of KEXT (none outside 1 to 11).
void MKFNAM(const INT& IVAR, const INT& KFORM, const INT& MONTH, const INT& IDNUM, const INT& KEXT,
            Text<12>& FNAME) {
  Text<20> SCRTCH;
  INT NDIG = 0;
  INT D = 0;

  FNAME.assign("");
  FNAME(1) = (IVAR >= 1 && IVAR <= 6) ? LETTER(IVAR) : 'H';

  if (KFORM == 2) {
    NDIG = 2;
    UICHAR(MONTH, NDIG, SCRTCH);
    for (INT I = 1; I <= 2; ++I) FNAME(1 + I) = SCRTCH(I);
    NDIG = 5;
    UICHAR(IDNUM, NDIG, SCRTCH);
    for (INT I = 1; I <= 5; ++I) FNAME(3 + I) = SCRTCH(I);
    D = 7;
  } else {
    // D: the number of digits of IDNUM, counted up to 7; 0 when IDNUM <= 0.
    INT N = IDNUM;
    while (N > 0 && D < 7) {
      N = N / 10;
      D = D + 1;
    }
    UICHAR(IDNUM, D, SCRTCH);
    for (INT I = 1; I <= D; ++I) FNAME(1 + I) = SCRTCH(I);
  }

  if (KEXT >= 1 && KEXT <= 11) {
    for (INT I = 1; I <= 4; ++I) FNAME(D + 1 + I) = EXTABL(4 * (KEXT - 1) + I);
  }
}

std::string beside_report(std::string_view report, std::string_view extension) {
  while (!report.empty() && report.back() == ' ') report.remove_suffix(1);
  std::string name(report);
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name + std::string(extension);
}

}  // namespace tarven

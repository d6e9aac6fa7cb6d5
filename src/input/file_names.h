// Report file names from variable, month and station number.
#pragma once

#include <string>
#include <string_view>

#include "tarven/kinds.h"

namespace tarven {

// Writes the NDIG lowest-order digits of |NUM| into STR(1..NDIG); NDIG above
// 20 is lowered to 20.
void UICHAR(const INT& NUM, INT& NDIG, Text<20>& STR);

// Builds the file name: letter of IVAR, month and five station digits (form
// 2) or the station's own digits, then the extension of KEXT.
void MKFNAM(const INT& IVAR, const INT& KFORM, const INT& MONTH, const INT& IDNUM, const INT& KEXT,
            Text<12>& FNAME);

// The name of the file beside a report: the report's name without its
// trailing blanks, its extension (from the last point on) replaced by
// extension.
std::string beside_report(std::string_view report, std::string_view extension);

}  // namespace tarven

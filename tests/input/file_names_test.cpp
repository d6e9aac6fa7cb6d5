// Report file names: the digit writer and the name builder.
#include "input/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace tarven {
namespace {

// UICHAR writes the last NDIG digits of the magnitude of NUM at the start of STR, zero-filled on
// the left. With NUM 1234567 and NDIG 5 that gives 34567, so high digits are dropped silently.
TEST(FileNames, DigitsWithLeadingZerosAndNoSign) {
  struct Case {
    int line;
    INT NUM, NDIG;
    const char* want;  // STR after the call, which starts as 20 asterisks
    // UICHAR can lower its NDIG argument: 25 comes back as 20, the length of STR. Zero and
    // negative counts come back unchanged and leave STR untouched.
    INT NDIG_after;
  } const kCases[] = {
      {__LINE__, -305, 4, "0305****************", 4},
      {__LINE__, 123456789, 25, "00000000000123456789", 20},
      {__LINE__, 123456789, 20, "00000000000123456789", 20},
      {__LINE__, 1234567, 5, "34567***************", 5},
      {__LINE__, 42, 2, "42******************", 2},
      {__LINE__, 42, 1, "2*******************", 1},
      {__LINE__, 7, 3, "007*****************", 3},
      {__LINE__, 0, 2, "00******************", 2},
      {__LINE__, 2147483647, 10, "2147483647**********", 10},
      {__LINE__, -2147483647 - 1, 12, "002147483648********", 12},
      {__LINE__, 5, 0, "********************", 0},
      {__LINE__, 5, -3, "********************", -3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // The asterisks show which positions were written; those past NDIG must survive the call.
    Text<20> STR("********************");
    INT NDIG = c.NDIG;
    UICHAR(c.NUM, NDIG, STR);
    EXPECT_EQ(STR.view(), c.want);
    EXPECT_EQ(NDIG, c.NDIG_after);
  }
}

// With KFORM 2 the name is a letter for IVAR, two month digits, five station digits and the
// extension. The KFORM values 0, 1 and 3 here give the letter and up to seven unpadded station
// digits, or none when IDNUM is zero or negative. Seven is what fits: 1 + 7 + 4 = 12 characters.
TEST(FileNames, NamesFromVariableMonthAndStation) {
  struct Case {
    int line;
    INT IVAR, KFORM, MONTH, IDNUM, KEXT;
    const char* want;  // 12 characters
  } const kCases[] = {
      {__LINE__, 1, 2, 1, 12345, 3, "T0112345.DFT"},
      {__LINE__, 4, 2, 11, 42, 3, "E1100042.DFT"},
      {__LINE__, 1, 2, 1, 1234567, 3, "T0134567.DFT"},  // five lowest-order digits
      {__LINE__, 2, 2, 12, 7, 3, "R1200007.DFT"},
      {__LINE__, 3, 2, 2, 99999, 3, "S0299999.DFT"},
      {__LINE__, 5, 2, 6, 10, 3, "P0600010.DFT"},
      {__LINE__, 6, 2, 3, 5, 3, "C0300005.DFT"},
      {__LINE__, 7, 2, 3, 5, 3, "H0300005.DFT"},
      {__LINE__, 0, 2, 3, 5, 3, "H0300005.DFT"},
      {__LINE__, 8, 2, 3, 5, 3, "H0300005.DFT"},
      {__LINE__, -1, 2, 3, 5, 3, "H0300005.DFT"},
      {__LINE__, 1, 2, -3, -5, 3, "T0300005.DFT"},  // no sign
      // The other name form: the station's own digits.
      {__LINE__, 1, 1, 5, 731, 1, "T731.OUT    "},
      {__LINE__, 1, 1, 5, 0, 1, "T.OUT       "},
      {__LINE__, 1, 0, 5, -42, 1, "T.OUT       "},
      {__LINE__, 2, 3, 5, 9, 3, "R9.DFT      "},
      {__LINE__, 1, 1, 5, 999999, 3, "T999999.DFT "},
      {__LINE__, 1, 1, 5, 1234567, 3, "T1234567.DFT"},
      {__LINE__, 1, 1, 5, 12345678, 3, "T2345678.DFT"},  // at most seven digits
      // An extension index outside 1 to 11: no extension.
      {__LINE__, 1, 2, 1, 12345, 12, "T0112345    "},
      {__LINE__, 1, 2, 1, 12345, 0, "T0112345    "},
      {__LINE__, 1, 1, 1, 731, -1, "T731        "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // The filler would show through if MKFNAM left the tail of a short name unwritten instead of
    // blanking it.
    Text<12> FNAME("############");
    MKFNAM(c.IVAR, c.KFORM, c.MONTH, c.IDNUM, c.KEXT, FNAME);
    EXPECT_EQ(FNAME.view(), c.want);
  }
}

TEST(FileNames, EveryExtension) {
  // The order is that of KEXT, which counts from 1, hence the index KEXT - 1 below.
  const char* const kExt[] = {".OUT", ".PRN", ".DFT", ".FST", ".COR", ".TSR",
                              ".CLX", ".VFN", ".CHI", ".TND", ".RES"};
  for (INT KEXT = 1; KEXT <= 11; ++KEXT) {
    SCOPED_TRACE(KEXT);
    Text<12> FNAME;
    MKFNAM(1, 2, 1, 12345, KEXT, FNAME);
    EXPECT_EQ(FNAME.view(), std::string("T0112345") + kExt[KEXT - 1]);
    // FNAME still holds the full 12-character name of the first call, so the five expected blanks
    // also prove that its tail is cleared.
    MKFNAM(1, 1, 1, 12, KEXT, FNAME);
    EXPECT_EQ(FNAME.view(), std::string("T12") + kExt[KEXT - 1] + "     ");
  }
}

}  // namespace
}  // namespace tarven

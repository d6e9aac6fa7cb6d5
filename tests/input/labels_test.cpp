// Labels of the variable and the period.
#include <gtest/gtest.h>

#include "base/run_stop.h"
#include "input/variable_labels.h"
#include "test_support.h"

namespace tarven {
namespace {

// Equal months give one three-letter name padded with blanks; different months give two names
// joined by a hyphen, and the period may run over the year end, as in DEC-FEB. Variables 6 and 7
// take their names from item lists of their own. A blank entry keeps the hyphen, as in "PRO-", but
// one code out of range blanks the whole period label, while VLABEL is still set.
TEST(VariableLabels, VariableAndPeriodLabels) {
  struct Case {
    int line;
    INT IVAR, MONTH, MONTH2;
    const char* MLABEL;  // 7 characters
    const char* VLABEL;  // 4 characters
  } const kCases[] = {
      {__LINE__, 1, 7, 7, "JUL    ", "TEMP"},
      {__LINE__, 2, 12, 2, "DEC-FEB", "PREC"},
      {__LINE__, 3, 1, 3, "JAN-MAR", "SNOW"},
      {__LINE__, 4, 9, 9, "SEP    ", "EVNT"},
      {__LINE__, 5, 1, 12, "JAN-DEC", "PRES"},
      {__LINE__, 1, 1, 1, "JAN    ", "TEMP"},
      {__LINE__, 1, 12, 12, "DEC    ", "TEMP"},
      // Corn and honey items.
      {__LINE__, 6, 3, 3, "PRO    ", "CORN"},
      {__LINE__, 6, 1, 5, "PAC-HYD", "CORN"},
      {__LINE__, 6, 2, 4, "HAC-PYD", "CORN"},
      {__LINE__, 6, 8, 8, "       ", "CORN"},  // a blank entry
      {__LINE__, 6, 3, 8, "PRO-   ", "CORN"},
      {__LINE__, 7, 1, 1, "W/C    ", "HONY"},
      {__LINE__, 7, 3, 2, "W/S-COL", "HONY"},
      {__LINE__, 7, 12, 12, "       ", "HONY"},
      // Month codes without an entry: a blank period label.
      {__LINE__, 1, 13, 13, "       ", "TEMP"},
      {__LINE__, 1, 0, 0, "       ", "TEMP"},
      {__LINE__, 1, 1, 13, "       ", "TEMP"},
      {__LINE__, 6, -5, 2, "       ", "CORN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Text<7> MLABEL("#######");
    Text<4> VLABEL("####");
    SETNAM(c.IVAR, c.MONTH, c.MONTH2, MLABEL, VLABEL);
    EXPECT_EQ(MLABEL.view(), c.MLABEL);
    EXPECT_EQ(VLABEL.view(), c.VLABEL);
  }
}

// The code is shown right-justified in 11 columns, so -12 follows eight blanks.
TEST(VariableLabels, VariableOutsideOneToSevenStops) {
  struct Case {
    INT IVAR;
    const char* console;
  } const kCases[] = {
      {9, "\r\n ***** ERROR ***** (SETNAM): (          9) VARIABLE IS NOT IN (1-7)"},
      {0, "\r\n ***** ERROR ***** (SETNAM): (          0) VARIABLE IS NOT IN (1-7)"},
      {-12, "\r\n ***** ERROR ***** (SETNAM): (        -12) VARIABLE IS NOT IN (1-7)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.IVAR);
    // The capture has to exist before SETNAM runs, since the error line is written during the
    // call.
    tests::ConsoleCapture con;
    Text<7> MLABEL("#######");
    Text<4> VLABEL("####");
    try {
      SETNAM(c.IVAR, 1, 1, MLABEL, VLABEL);
      // Reached only when SETNAM returns normally, which is itself a failure here.
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& s) {
      // This is the plain stop: the exception carries no text, and the message is found on the
      // console alone.
      EXPECT_FALSE(s.with_text);
      EXPECT_EQ(s.report, "");
    }
    EXPECT_EQ(con.text(), c.console);
    // Both labels keep their filler, so the variable code must be rejected before either one is
    // assigned.
    EXPECT_EQ(MLABEL.view(), "#######");
    EXPECT_EQ(VLABEL.view(), "####");
  }
}

}  // namespace
}  // namespace tarven

// Layout strings: field rendering, field input, statements, console framing,
// free-form lines and the stop of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/run_stop.h"
#include "records/fields.h"
#include "records/free_form.h"
#include "records/layout.h"
#include "records/record_rows.h"
#include "records/statements.h"
#include "records/stop.h"
#include "records/units.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;

const REAL kInf = std::numeric_limits<REAL>::infinity();
const REAL kNaN = std::numeric_limits<REAL>::quiet_NaN();

// The single record of a layout, for comparison as text. When the layout gives more or fewer
// records than one, the result is a marker such as <3 records>, so the comparison fails and shows
// the count instead of indexing a record that is not there.
std::string one(const char* layout, std::initializer_list<Item> items) {
  std::vector<std::string> r = format_records(Layout(layout), items);
  return r.size() == 1 ? r[0] : "<" + std::to_string(r.size()) + " records>";
}

// Width is judged after rounding: 9.99999 at three decimals becomes 10.000, which fills six
// columns and overflows five. The 0 before the point is given up first: -0.5 in F10.8 would need
// eleven columns, so it is written -.50000000, and only a field still too narrow turns to
// asterisks.
TEST(FieldOutput, FixedPoint) {
  struct Case {
    int line;
    REAL v;
    int w, d;
    const char* want;
  } const kExpect[] = {
      {__LINE__, 0.13709390f, 10, 8, "0.13709390"},
      {__LINE__, -0.5f, 10, 8, "-.50000000"},
      {__LINE__, 0.5f, 10, 8, "0.50000000"},
      {__LINE__, 12.0f, 10, 8, "**********"},
      {__LINE__, 1.0f, 10, 8, "1.00000000"},
      {__LINE__, -0.000001f, 13, 5, "      0.00000"},
      {__LINE__, 5.0f, 14, 4, "        5.0000"},
      // An exact half rounds toward zero.
      {__LINE__, 0.015625f, 13, 5, "      0.01562"},
      {__LINE__, -0.015625f, 13, 5, "     -0.01562"},
      {__LINE__, 0.001953125f, 10, 8, "0.00195312"},
      {__LINE__, 0.5f, 7, 0, "     0."},
      {__LINE__, 2.5f, 7, 0, "     2."},
      // Not a tie: 0.1f is 0.100000001490116..., so the 5 is followed by digits.
      {__LINE__, 0.15f, 4, 1, " 0.2"},
      {__LINE__, 0.6f, 4, 0, "  1."},
      {__LINE__, -0.4f, 4, 0, "  0."},
      {__LINE__, 123.0f, 7, 0, "   123."},
      {__LINE__, 0.5f, 4, 3, ".500"},
      {__LINE__, -0.25f, 5, 3, "-.250"},
      {__LINE__, -0.25f, 4, 3, "****"},
      {__LINE__, -0.0f, 6, 2, "  0.00"},
      {__LINE__, 9.99999f, 6, 3, "10.000"},
      {__LINE__, 9.99999f, 5, 3, "*****"},
      {__LINE__, 12.3f, 8, 1, "    12.3"},
      {__LINE__, 1951.0f, 11, 1, "     1951.0"},
      // 1e20f is 100000002004087734272: eighteen digits survive, then zeros.
      {__LINE__, 1e20f, 25, 1, "  100000002004087734000.0"},
      {__LINE__, kInf, 6, 1, "++++++"},
      {__LINE__, -kInf, 6, 1, "------"},
      {__LINE__, kNaN, 6, 1, "??????"},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(write_F(c.v, c.w, c.d), c.want);
  }
}

// Every non-tie value rounds as the exact C library conversion does; exact
// halves (x * 10^d an odd multiple of 1/2) round toward zero instead.
TEST(FieldOutput, FixedPointAgreesWithExactConversion) {
  // The fixed seed makes a failing value come back on the next run.
  std::mt19937 gen(12345);
  // The draw is of the power of ten, so the magnitudes spread evenly over the decades from 10^-7
  // to 10^3 instead of crowding at the large end.
  std::uniform_real_distribution<float> mag(-7.0f, 3.0f);
  const int decimals[] = {1, 4, 5, 7, 8};
  for (int i = 0; i < 200000; ++i) {
    REAL v = std::pow(10.0f, mag(gen));
    if (i % 2) v = -v;
    // Every seventh value is a whole number from -2000 to 1999 over a power of two up to 2^11.
    // These short binary fractions bring in zeros, whole numbers and exact halves that the random
    // powers would hardly hit.
    if (i % 7 == 0) v = std::ldexp(REAL(int(gen() % 4000) - 2000), -int(gen() % 12));
    int d = decimals[i % 5];
    char buf[64];
    // A double holds every float exactly, so the library rounds the float's own value. Twenty
    // columns are ample for magnitudes up to 2000 with eight decimals, so no field here turns to
    // asterisks.
    std::snprintf(buf, sizeof buf, "%20.*f", d, double(v));
    std::string want = buf;
    // write_F gives a value that rounds to zero no minus, while printf keeps it. A blank in its
    // place keeps the field 20 wide: -0.00001 at four decimals is compared as 0.0000.
    if (want.find_first_of("123456789") == std::string::npos) {
      auto m = want.find('-');
      if (m != std::string::npos) want[m] = ' ';
    }
    // Twice the value in units of the last decimal is an odd whole number just at a half. For 0.75
    // at one decimal it is 15: the library goes to the even 0.8 and write_F to 0.7, so the case is
    // skipped. A float's 24 bits times 5^8 need at most 43 bits, so the long double product loses
    // nothing that could hide a half.
    XREAL scaled = std::fabs(XREAL(v)) * std::pow(XREAL(10), d) * 2;
    if (scaled == std::floor(scaled) && std::fmod(scaled, 2.0L) == 1) continue;  // exact half
    ASSERT_EQ(write_F(v, 20, d), want) << "value " << v << " decimals " << d;
  }
}

TEST(FieldOutput, IntegerAndGeneral) {
  EXPECT_EQ(write_I(99999, 4), "****");
  EXPECT_EQ(write_I(-42, 5), "  -42");
  EXPECT_EQ(write_I(0, 3), "  0");
  // The lowest 32-bit integer has no positive counterpart, so a writer that simply negated it
  // would overflow. It is spelled as a difference because 2147483648 alone is no 32-bit literal.
  EXPECT_EQ(write_I(-2147483647 - 1, 11), "-2147483648");
  EXPECT_EQ(write_I(-5, 1), "*");

  EXPECT_EQ(write_G(12.345678f, 14, 8), " 12.345678    ");
  EXPECT_EQ(write_G(0.05f, 14, 8), "0.50000001E-01");
  EXPECT_EQ(write_G(0.0f, 14, 8), "0.00000000E+00");
  // With the minus, the full form would need 15 columns, so the 0 before the point gives way as it
  // does in F fields.
  EXPECT_EQ(write_G(-0.05f, 14, 8), "-.50000001E-01");
  EXPECT_EQ(write_G(0.5f, 14, 8), "0.50000000    ");
  EXPECT_EQ(write_G(123.4f, 14, 8), " 123.40000    ");
  // e = 8 is the last fixed form, e = 9 switches to the exponent form.
  EXPECT_EQ(write_G(12345678.0f, 14, 8), " 12345678.    ");
  EXPECT_EQ(write_G(123456792.0f, 14, 8), "0.12345679E+09");
  EXPECT_EQ(write_G(0.00026f, 14, 8), "0.26000000E-03");
  EXPECT_EQ(write_G(kNaN, 14, 8), "??????????????");
}

TEST(Statements, Write) {
  EXPECT_EQ(one("('PHSPC SUBROUTINE CALLED')", {}), "PHSPC SUBROUTINE CALLED");
  EXPECT_EQ(one("(F4.1,'\"')", {1.5f}), " 1.5\"");
  // A Text carries its own blanks up to its length, so YEARS fills A8 from the left. The plain
  // literal ABCD below has only four characters and is set at the right of its A8 field.
  EXPECT_EQ(one("('\"TIME UNITS ARE=',A8,'DATA SOURCE FILE IS  ',A12,'\"')",
                {Text<8>("YEARS"), Text<12>("D1.DAT")}),
            "\"TIME UNITS ARE=YEARS   DATA SOURCE FILE IS  D1.DAT      \"");
  // A count before a parenthesis repeats the whole group, blanks included. The value -4.25 is an
  // exact half at one decimal and goes toward zero, to -4.2.
  EXPECT_EQ(one("(I8,2(5X,I4),2(1X,F8.1),F7.0,A18)",
                {12345, 1951, 1990, 52.5f, -4.25f, 12.0f, Text<18>("DE BILT")}),
            "   12345     1951     1990     52.5     -4.2    12.DE BILT           ");
  EXPECT_EQ(one("(I2,3X)", {12}), "12   ");
  // A text longer than its field keeps its leftmost characters on output; on input the rightmost
  // ones are kept, as the Text<4> read in IntegersLogicalsTexts shows.
  EXPECT_EQ(one("(A12)", {"ABCDEFGHIJKLMNO"}), "ABCDEFGHIJKL");
  EXPECT_EQ(one("(A8)", {"ABCD"}), "    ABCD");
  EXPECT_EQ(one("(3(F13.5,1X))", {1.0f, 40.0f, 0.025f}),
            "      1.00000      40.00000       0.02500 ");

  // Each slash ends a record and begins another, and the end of the layout closes the last one.
  // One digit and two slashes therefore give three records, the last two empty.
  std::vector<std::string> three = format_records(Layout("(I1//)"), {0});
  EXPECT_EQ(three, (std::vector<std::string>{"0", "", ""}));
  std::vector<std::string> heading = format_records(Layout("('A',I2,/,4X,'B',I1)"), {7, 3});
  EXPECT_EQ(heading, (std::vector<std::string>{"A 7", "    B3"}));
  // The list runs out before I1: the literal before it is written, not after.
  EXPECT_EQ(format_records(Layout("(I2,'X',I1,'Y')"), {5}), (std::vector<std::string>{" 5X"}));
  // A long run of slashes gives one record more than it has slashes, with no limit met on the way.
  EXPECT_EQ(
      format_records(Layout("(I1//////////////////////////////////////////////////////)"), {0})
          .size(),
      55u);
}

// A layout is parsed in its constructor, so a malformed one throws there, before any item is seen.
// An item of the wrong kind or one too many shows only when records are formatted. Both are
// std::logic_error, an error in the program, unlike the RunStop that bad input data raises.
TEST(Statements, MalformedLayoutsAndKindMismatches) {
  const char* const kBad[] = {"I5", "(I5", "(Q5)", "(F6)", "('abc)", "(I5))", "(0I5)", "(X)"};
  for (const char* b : kBad) {
    SCOPED_TRACE(b);
    // The braces matter: Layout(b) as a statement would declare a new variable b instead of
    // building a layout from the text.
    EXPECT_THROW(Layout{b}, std::logic_error);
  }
  EXPECT_THROW(format_records(Layout("(I5)"), {1.0f}), std::logic_error);
  // Items left over when the layout ends are an error: the layout is not started again for them.
  EXPECT_THROW(format_records(Layout("(I5)"), {1, 2}), std::logic_error);
}

struct ReadCase {
  int line;
  const char* field;
  const char* layout;
  REAL want;
};

// Short mantissas with small powers of ten take one float product or
// quotient; it must be strtof's correctly rounded value bit for bit: every
// mantissa to 20000 and random ones to 2^24 - 1, with powers -10 to 10.
TEST(FieldInput, ShortMantissasRoundAsStrtof) {
  std::mt19937 g(2027);
  std::vector<unsigned> mantissas;
  for (unsigned m = 0; m <= 20000; ++m) mantissas.push_back(m);
  // Mantissas below 2^24 are exact floats, and so are the powers up to 10^10, since 5^10 = 9765625
  // is below 2^24 too. One product or quotient of two exact floats is then rounded only once,
  // which is why these inputs can match strtof.
  for (int k = 0; k < 30000; ++k) mantissas.push_back(g() % (1u << 24));
  mantissas.push_back((1u << 24) - 1);
  std::string why;
  for (unsigned m : mantissas) {
    for (int power = -10; power <= 10; ++power) {
      char text[48];
      // Every mantissa that leaves 1 on division by 3 is written negative. Zero is not among them,
      // so no minus zero is read here.
      std::snprintf(text, sizeof text, "%s%uE%d", m % 3 == 1 ? "-" : "", m, power);
      REAL v = -999.0f;
      // The 0 is the number of decimals assumed when the text has no point, so the mantissa counts
      // as a whole number.
      ASSERT_TRUE(get_F(text, 0, v, why)) << text;
      const float want = std::strtof(text, nullptr);
      // Comparing the bytes also tells 0 from -0, which == would not.
      ASSERT_EQ(std::memcmp(&v, &want, sizeof v), 0) << text << ": " << v << " against " << want;
    }
  }
}

// Without a point the last d digits are decimals: 123 in F9.1 is 12.3. Blanks inside or after the
// digits are skipped, not taken as zeros, so a lone 1 in F6.4 is 0.0001. The assumed decimals
// apply before the exponent, and a sign alone can start one: 15+1 in F4.1 is 1.5 x 10. A value too
// large becomes infinity and does not stop the run.
TEST(FieldInput, Reals) {
  const ReadCase kExpect[] = {
      {__LINE__, "      123", "(F9.1)", 12.3f},
      {__LINE__, "    12.34", "(F9.1)", 12.34f},
      {__LINE__, "  -1 2.5 ", "(F9.1)", -12.5f},
      {__LINE__, "         ", "(F9.1)", 0.0f},
      {__LINE__, "1     ", "(F6.4)", 0.0001f},
      {__LINE__, "1.0   ", "(F6.4)", 1.0f},
      {__LINE__, "1900  ", "(F6.4)", 0.19f},
      {__LINE__, "1900.0", "(F6.4)", 1900.0f},
      {__LINE__, "\t 12.5", "(F6.1)", 12.5f},
      {__LINE__, "1.5E2", "(F5.1)", 150.0f},
      {__LINE__, "1.5d2", "(F5.1)", 150.0f},
      {__LINE__, "1.5e-2", "(F6.1)", 0.015f},
      {__LINE__, "1.5-1", "(F5.1)", 0.15f},
      {__LINE__, "15+1", "(F4.1)", 15.0f},
      {__LINE__, "-.5", "(F3.0)", -0.5f},
      {__LINE__, "1E40", "(F4.0)", kInf},
      // Digits after the 18th significant one are dropped.
      {__LINE__, "1234567890123456789", "(F19.0)", 1234567890123456768.0f},
      // Rounded straight to the float: through a double this gives 1.0.
      {__LINE__, "1.0000000596046448", "(F18.0)", 1.00000011920928955078125f},
  };
  for (const ReadCase& c : kExpect) {
    SCOPED_TRACE(c.line);
    REAL v = -999;
    ASSERT_TRUE(read_records({c.field}, Layout(c.layout), {v}));
    EXPECT_EQ(v, c.want);
  }
}

TEST(FieldInput, IntegersLogicalsTexts) {
  INT i = 0;
  read_records({" 1 2 "}, Layout("(I5)"), {i});
  EXPECT_EQ(i, 12);
  read_records({"  -42"}, Layout("(I5)"), {i});
  EXPECT_EQ(i, -42);
  read_records({"-2147483648"}, Layout("(I11)"), {i});
  EXPECT_EQ(i, -2147483647 - 1);
  // The variable still holds the lowest integer from the read before, so the 0 proves that a blank
  // field stores a zero.
  read_records({"     "}, Layout("(I5)"), {i});
  EXPECT_EQ(i, 0);

  struct L {
    const char* field;
    bool want;
  } const kLogical[] = {
      {"T    ", true}, {" .T  ", true}, {".TRUE", true}, {"  f  ", false}, {"F", false}};
  for (const L& c : kLogical) {
    SCOPED_TRACE(c.field);
    // Starting from the opposite value makes a read that stores nothing fail the comparison.
    LOGICAL v = !c.want;
    read_records({c.field}, Layout("(L5)"), {v});
    EXPECT_EQ(v, c.want);
  }

  Text<12> t;
  // A field shorter than the text is set at its left and padded with blanks.
  read_records({"ABCDEFGH"}, Layout("(A8)"), {t});
  EXPECT_EQ(t.view(), "ABCDEFGH    ");
  Text<4> s;
  read_records({"ABCDEFGH"}, Layout("(A8)"), {s});
  EXPECT_EQ(s.view(), "EFGH");
}

TEST(FieldInput, RecordsColumnsAndSlashes) {
  INT a = 0, b = 0;
  Text<8> name;
  // X skips columns; a short record reads as blanks beyond its end.
  read_records({"LABEL: 42"}, Layout("(7X,I5)"), {a});
  EXPECT_EQ(a, 42);
  read_records({"VUNITS=DEG C"}, Layout("(7X,A8)"), {name});
  EXPECT_EQ(name.view(), "DEG C   ");
  read_records({"  1", "  2"}, Layout("(I3,/,I3)"), {a, b});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // With no record left read_records returns false, leaving it to the caller whether that is an
  // error.
  EXPECT_FALSE(read_records({}, Layout("(I3)"), {a}));
}

// The report quotes only the characters the record really has, but names the columns of the whole
// field: 12a is quoted for columns 8-12 although the record ends at column 10. A blank logical
// field is an error, while a blank number reads as zero.
TEST(FieldInput, BadFieldsStopWithAClearReport) {
  struct Bad {
    std::string record;
    const char* layout;
    std::string report;
  } const kBad[] = {
      {"IVAR=  12a", "(7X,I5)",
       "tarven: cannot read \"12a\" as an integer, I5, columns 8-12 of record 4 of file \"x.nl\""},
      {"NSTA=  99999999999", "(7X,I11)",
       "tarven: cannot read \"99999999999\" as an integer in the 32-bit range, I11, columns 8-18 "
       "of record 4 of file \"x.nl\""},
      {"SAME=       ", "(7X,L5)",
       "tarven: cannot read \"     \" as a logical value (T or F), L5, columns 8-12 of record 4 "
       "of file \"x.nl\""},
      {"SAME=", "(7X,L5)",
       "tarven: cannot read \"\" as a logical value (T or F), L5, columns 8-12 of record 4 of "
       "file \"x.nl\""},
      {"EXPON= 1.2.3", "(7X,F6.4)",
       "tarven: cannot read \"1.2.3\" as a real number, F6.4, columns 8-13 of record 4 of file "
       "\"x.nl\""},
      {"  1.5E ", "(F7.1)",
       "tarven: cannot read \"  1.5E \" as a real number, F7.1, columns 1-7 of record 4 of file "
       "\"x.nl\""},
      {"    - ", "(I6)",
       "tarven: cannot read \"    - \" as an integer (a sign needs digits), I6, columns 1-6 of "
       "record 4 of file \"x.nl\""},
  };
  for (const Bad& c : kBad) {
    SCOPED_TRACE(c.record);
    INT i = 7;
    REAL r = 7;
    LOGICAL l = true;
    try {
      Layout layout(c.layout);
      // The descriptor letter picks the variable, because an item of another kind would throw a
      // std::logic_error instead of the stop under test.
      if (std::string(c.layout).find('L') != std::string::npos) {
        // The last two arguments serve the report: the file's name and the number given to the
        // first record.
        read_records({c.record}, layout, {l}, "x.nl", 4);
      } else if (std::string(c.layout).find('F') != std::string::npos) {
        read_records({c.record}, layout, {r}, "x.nl", 4);
      } else {
        read_records({c.record}, layout, {i}, "x.nl", 4);
      }
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& s) {
      EXPECT_FALSE(s.with_text);
      EXPECT_EQ(s.report, c.report);
    }
    EXPECT_EQ(i, 7);  // nothing stored from a failing field
    EXPECT_EQ(r, 7);
    EXPECT_TRUE(l);
  }
}

// A blank opens the record, and another stands between two neighbours unless one of them is text:
// 7 and false give 7 F, while false and X give FX. Integers take 11 columns, reals 16 and logicals
// one. Reals from 0.1 up to 10^6 are written with eight decimals; the rest, zero included, take
// the exponent form.
TEST(FreeForm, Records) {
  EXPECT_EQ(free_form_record({"AVG=", 12.5f}), " AVG=     12.50000000");
  EXPECT_EQ(free_form_record({" ***** ERROR ***** (TARVEN): LUNIN OR LUNOUT <2", 12, 1}),
            "  ***** ERROR ***** (TARVEN): LUNIN OR LUNOUT <2         12           1");
  EXPECT_EQ(free_form_record({1, 2}), "           1           2");
  EXPECT_EQ(free_form_record({"SAME=", true}), " SAME=T");
  EXPECT_EQ(free_form_record({7, false, "X", 0.0f}), "           7 FX  0.00000000E-01");
  EXPECT_EQ(free_form_record({0.0123456789f}), "   1.23456791E-02");
  EXPECT_EQ(free_form_record({-0.05f}), "  -5.00000007E-02");
  EXPECT_EQ(free_form_record({0.1f}), "       0.10000000");
  EXPECT_EQ(free_form_record({1000000.0f}), "   1.00000000E+06");
  EXPECT_EQ(free_form_record({-123.4f}), "    -123.40000153");
  EXPECT_EQ(free_form_record({kNaN}), " ????????????????");
  EXPECT_EQ(free_form_record({" NEW OUTPUT FILE NAME WITH NO EXTENDER IS:"}),
            "  NEW OUTPUT FILE NAME WITH NO EXTENDER IS:");
}

// The first character of a console record is not shown but steers the line: 0 leaves an empty
// line, 1 starts a page, + returns to the start of the same line, and a blank or another character
// starts a new line. That is why READING loses its R.
TEST(Console, CarriageControlFraming) {
  ConsoleCapture con;
  write(CONSOLE, Layout("(' OUTPUT FILENAME IS:',2X,A12)"), {"T0112345.DFT"});
  write(CONSOLE, Layout("('READING')"));
  write(CONSOLE, Layout("('0NEXT')"));
  write(CONSOLE, Layout("('1PAGE')"));
  write(CONSOLE, Layout("('+OVER')"));
  // The digit 0 itself acts as the control and gives two line ends; the two empty records after it
  // add one each.
  write(CONSOLE, Layout("(I1//)"), {0});
  free_write({"AVG=", 12.5f});
  // Line ends are written before a record, so the last line stays open until this call ends it.
  end_console();
  EXPECT_EQ(con.text(),
            "\r\nOUTPUT FILENAME IS:  T0112345.DFT"
            "\r\nEADING"
            "\r\n\r\nNEXT"
            "\f\rPAGE"
            "\rOVER"
            "\r\n\r\n\r\n\r\n"
            "\r\nAVG=     12.50000000"
            "\r\n");
}

// A diversion keeps the calling thread's console writes off the console
// (the last free-form record kept), nests, ends with its scope, and leaves
// other threads' writes on the console.
TEST(Console, DiversionOfTheCallingThread) {
  ConsoleCapture con;
  free_write({"BEFORE"});
  {
    ConsoleDiversion outer;
    write(CONSOLE, Layout("(3(F13.5,1X))"), {1.0f, 2.0f, 3.0f});
    free_write({" ***** ERROR ***** (GETSD): LESS THAN 2 VALUES"});
    // The layout record written before it is not kept here; the free-form one is, with its opening
    // blank.
    EXPECT_EQ(outer.last_record(), "  ***** ERROR ***** (GETSD): LESS THAN 2 VALUES");
    {
      ConsoleDiversion inner;
      free_write({"INNER", 7});
      EXPECT_EQ(inner.last_record(), " INNER          7");
    }
    // The inner diversion took its own record and left the outer one's untouched.
    EXPECT_EQ(outer.last_record(), "  ***** ERROR ***** (GETSD): LESS THAN 2 VALUES");
    std::thread other([] { free_write({"OTHER THREAD"}); });
    // Joining inside the scope proves that the other thread wrote while the diversion was in
    // force, and fixes the place of its line before AFTER.
    other.join();
  }
  free_write({"AFTER"});
  end_console();
  EXPECT_EQ(con.text(), "\r\nBEFORE\r\nOTHER THREAD\r\nAFTER\r\n");
}

TEST(Console, LineInput) {
  // The argument is the console's input. One line ends in LF and one in CR LF, and neither line
  // end may reach the texts.
  ConsoleCapture con("y\nABC\r\n");
  Text<3> ans;
  Text<8> name;
  read(CONSOLE, Layout("(A3)"), {ans});
  read(CONSOLE, Layout("(A8)"), {name});
  EXPECT_EQ(ans.view(), "y  ");
  EXPECT_EQ(name.view(), "ABC     ");
  try {
    // Two records have been read, so the stop names record 3.
    read(CONSOLE, Layout("(A3)"), {ans});
    ADD_FAILURE() << "no stop at the end of the console input";
  } catch (const RunStop& s) {
    EXPECT_EQ(
        s.report,
        "tarven: end of file: the console (standard input) has no record 3 (reading \"(A3)\")");
  }
}

TEST(Units, FileFramingAndEndOfFile) {
  ConsoleCapture con;
  tests::TempDir dir;
  // CR LF and bare LF records, a last record without a line end.
  dir.write("in.dat", "  1\r\n  2\n  3");
  open_old(12, dir.file("in.dat"));
  INT v = 0;
  for (INT want : {1, 2, 3}) {
    read(12, Layout("(I3)"), {v});
    EXPECT_EQ(v, want);
  }
  // At the end of a file read_or_end returns false, where read would stop the run.
  EXPECT_FALSE(read_or_end(12, Layout("(I3)"), {v}));
  rewind(12);
  read(12, Layout("(I3)"), {v});
  EXPECT_EQ(v, 1);

  // Control-Z at the start of a record ends the file.
  dir.write("z.dat", "  5\r\n\x1a  6\r\n");
  open_old(13, dir.file("z.dat"));
  read(13, Layout("(I3)"), {v});
  try {
    // The control-Z makes record 2 the end of the file, so the 6 behind it is not reached.
    read(13, Layout("(I3)"), {v});
    ADD_FAILURE() << "no end of file";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.report, "tarven: end of file: file \"" + dir.file("z.dat") +
                            "\" has no record 2 (reading \"(I3)\")");
  }

  // Output records end with CR LF; an existing file is never overwritten.
  ASSERT_TRUE(open_new(20, dir.file("out.txt")));
  // A file has no carriage control: the A here and the 0 of the next write stay in the record,
  // while the console would take them as controls.
  write(20, Layout("('A',I2)"), {5});
  write(20, Layout("(I1/)"), {0});
  close(20);
  EXPECT_EQ(dir.read("out.txt"), "A 5\r\n0\r\n\r\n");
  // A refusal is a plain false, not a stop, and the bytes compared next show that the file was
  // left alone.
  EXPECT_FALSE(open_new(21, dir.file("out.txt")));
  EXPECT_EQ(dir.read("out.txt"), "A 5\r\n0\r\n\r\n");

  try {
    // A missing input file, in contrast, stops the run, with the system's own reason at the end of
    // the report.
    open_old(14, dir.file("missing.dat"));
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.report, "tarven: cannot open file \"" + dir.file("missing.dat") +
                            "\" for reading: No such file or directory");
  }
}

TEST(Units, LineEndsAreNotPartOfTheRecord) {
  // Records read from a real file with (A5): the columns past a record's end
  // read as blanks, so a CR kept before the LF would show in the text read.
  struct Case {
    int line;
    const char* what;
    std::string bytes;
    std::vector<std::string> want;
  } const kExpect[] = {
      {__LINE__, "CR LF", "ABC\r\nDE\r\n\r\nFGHIJ\r\n", {"ABC  ", "DE   ", "     ", "FGHIJ"}},
      {__LINE__, "CR LF, the last record without a line end", "ABC\r\nDE", {"ABC  ", "DE   "}},
      {__LINE__, "bare LF", "ABC\nDE\n\nFGHIJ\n", {"ABC  ", "DE   ", "     ", "FGHIJ"}},
      {__LINE__, "bare LF, the last record without a line end", "ABC\nDE", {"ABC  ", "DE   "}},
      {__LINE__, "both, mixed", "ABC\r\nDE\nF\r\nGH", {"ABC  ", "DE   ", "F    ", "GH   "}},
  };
  ConsoleCapture con;
  tests::TempDir dir;
  const Layout a5("(A5)");
  // The number goes up before each open, so every file gets a unit of its own while the earlier
  // ones stay open.
  INT unit = 30;
  for (const Case& c : kExpect) {
    SCOPED_TRACE(::testing::Message() << c.line << ": " << c.what);
    const std::string name = "rec" + std::to_string(c.line) + ".dat";
    dir.write(name, c.bytes);
    open_old(++unit, dir.file(name));
    for (const std::string& want : c.want) {
      Text<5> t;
      read(unit, a5, {t});
      EXPECT_EQ(t.view(), want);
    }
    Text<5> t;
    // The line end after the last record must not count as one more, empty record, though an empty
    // line between records does.
    EXPECT_FALSE(read_or_end(unit, a5, {t})) << "no record after the last one";
  }
  // A field as wide as the parameter file's station list name: the text
  // and blanks, no CR.
  dir.write("nl.dat", "FILHDR STATIONS.LST\r\n");
  open_old(++unit, dir.file("nl.dat"));
  Text<30> list;
  read(unit, Layout("(7X,A30)"), {list});
  // The name has 12 characters and the field 30, so 18 blanks follow; a CR that was kept would
  // stand in column 13.
  EXPECT_EQ(list.view(), "STATIONS.LST" + std::string(18, ' '));
}

TEST(Units, RowsFormattedOnThreadsAreWrittenInOrder) {
  // Rows of two records each, enough to be split over every thread count
  // tried; the file holds them in row order, as single writes would.
  ConsoleCapture con;
  tests::TempDir dir;
  const Layout row("(I6,'|',F9.3/'  row',I6)");
  // The odd 77 rows keep the count from dividing evenly among the threads, and 64 threads are more
  // than the rows can fill at kRowsPerThread each.
  const INT count = 8 * kRowsPerThread + 77;
  std::string want;
  for (INT k = 1; k <= count; ++k) {
    char buf[64];
    // Eighths end within three decimals, so nothing is rounded and the layouts' rule for halves
    // cannot make printf differ.
    std::snprintf(buf, sizeof buf, "%6d|%9.3f\r\n  row%6d\r\n", k, k / 8.0, count - k);
    want += buf;
  }
  INT unit = 40;
  for (INT threads : {1, 2, 3, 8, 64}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    const std::string name = "rows" + std::to_string(threads) + ".txt";
    ASSERT_TRUE(open_new(++unit, dir.file(name)));
    // Calls may run on different threads, so the function writes only to the block it is handed;
    // the layout and count it shares are only read.
    write_rows(unit, count, threads, [&](INT k, RecordBlock& rows) {
      rows.add(row, {k, REAL(k) / 8.0f, count - k});
    });
    close(unit);
    // A plain truth test keeps a failure from printing both whole files.
    EXPECT_TRUE(dir.read(name) == want) << "the rows differ from single writes";
  }
  // A row that throws: the exception reaches the caller, whatever thread met it.
  ASSERT_TRUE(open_new(++unit, dir.file("thrown.txt")));
  EXPECT_THROW(write_rows(unit, count, 4,
                          [&](INT k, RecordBlock& rows) {
                            // This row lies well inside the range, so with several threads a
                            // worker may meet it. An exception leaving a thread's function would
                            // end the program, so it has to be carried over to the caller.
                            if (k == 3 * kRowsPerThread) throw std::runtime_error("row");
                            rows.add(row, {k, REAL(k), k});
                          }),
               std::runtime_error);
  close(unit);
}

// A stop with a text is the normal end: the text is shown and the status is 0. Without one a 0 is
// shown and the status is 1. A report, when there is one, is printed first and takes the place of
// the opening line end.
TEST(Stop, TextsAndExitStatus) {
  struct Case {
    RunStop s;
    const char* err;
    int status;
  } const kCases[] = {
      {{true, "END TARVEN2 PROGRAM", ""}, "\r\nExecution terminated : END TARVEN2 PROGRAM\r\n", 0},
      {{false, "", ""}, "\r\nExecution terminated : 0\r\n", 1},
      {{false, "", "tarven: cannot open file \"x\""},
       "tarven: cannot open file \"x\"\r\nExecution terminated : 0\r\n",
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.err);
    ConsoleCapture con;
    // This leaves a console line open. The text compared at the end shows that finish closes it,
    // as no end_console is called here.
    free_write({"LAST"});
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* err = open_memstream(&buf, &len);
    EXPECT_EQ(finish(c.s, err), c.status);
    // The stream's buffer and length are sure to be up to date only after a flush or close, so
    // this comes before they are read. The buffer then belongs to the caller, who frees it.
    std::fclose(err);
    EXPECT_EQ(std::string(buf, len), c.err);
    std::free(buf);
    EXPECT_EQ(con.text(), "\r\nLAST\r\n");
  }
}

}  // namespace
}  // namespace tarven

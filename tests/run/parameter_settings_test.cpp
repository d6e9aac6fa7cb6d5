// The settings table of the parameter file: names in file order, the lookup
// by name, and records held in memory read into the matching member.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/run_stop.h"
#include "run/parameter_file.h"

namespace tarven {
namespace {

// The 24 settings as a parameter file holds them, one record each.
const char* const kNamesInFileOrder[] = {"IVAR",  "VUNITS", "VTIME",  "NS",     "NQ",     "MFIRST",
                                         "MLAST", "MONTH",  "NFIRST", "NLAST",  "ITIME",  "NSTA",
                                         "SAME",  "IBDBEG", "IBDEND", "IBDINT", "IPHASE", "NYEARS",
                                         "EXPON", "FACTOR", "TREF",   "LONG",   "FULL",   "CUTOFF"};

// Names in the table are matched to records by position: entry 0 (IVAR) must carry record 1, entry
// 23 (CUTOFF) record 24.
TEST(ParameterSettings, EachNameGivesItsRecordInFileOrder) {
  // Both sizes are asserted first because the loop indexes the two arrays up to kSettingCount; a
  // shorter one would be read past its end.
  ASSERT_EQ(std::size(kNamesInFileOrder), std::size_t(kSettingCount));
  ASSERT_EQ(parameter_settings().size(), std::size_t(kSettingCount));
  for (int i = 0; i < kSettingCount; ++i) {
    SCOPED_TRACE(kNamesInFileOrder[i]);
    const Setting* s = find_setting(kNamesInFileOrder[i]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->record, i + 1);
    EXPECT_EQ(s->name, kNamesInFileOrder[i]);
    // Compares addresses, not contents: the lookup has to return the table's own entry, not an
    // equal copy.
    EXPECT_EQ(&parameter_settings()[i], s);
  }
}

// The lookup is exact: it neither folds case nor trims blanks, and a prefix (N) or an extension
// (NSTAS, CUTOFFS) of a real name does not match. FILDAT and FILHDR name records that follow the
// settings, so they are not in the table either.
TEST(ParameterSettings, AnUnknownNameGivesNothing) {
  for (const char* name :
       {"", "ivar", "IVAR ", " IVAR", "IVAR=", "FILDAT", "FILHDR", "NSTAS", "N", "CUTOFFS"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(find_setting(name), nullptr);
  }
}

// The value of one member of RUNPARMS, as text.
using MemberText = std::function<std::string(const RUNPARMS&)>;

// The overloads let each case's lambda pick the conversion by the member's type, so integers,
// reals, logicals and texts can share one table of expected strings.
std::string as_text(INT v) { return std::to_string(v); }
// std::to_string prints six decimals, hence "0.500000" for 0.5 in the cases.
std::string as_text(REAL v) { return std::to_string(double(v)); }
std::string as_text(LOGICAL v) { return v ? "T" : "F"; }
// The view keeps the trailing blanks, so "MM/DAY" is expected as eight characters, "MM/DAY  ".
std::string as_text(const Text<8>& v) { return std::string(v.view()); }

TEST(ParameterSettings, ARecordInMemoryFillsOnlyItsOwnMember) {
  // Every value differs from the member's initial value (0, blanks, F) and
  // every real one is exact in binary, so the expected texts follow from the
  // record alone.
  struct Case {
    const char* name;
    // The value starts at column 8 or later, after the name and the equals sign: in "NYEARS=  -18"
    // the number is right-aligned in columns 8-12.
    const char* record;
    const char* want;  // the member's value afterwards, as text
    MemberText member;
  } const kCases[] = {
      {"IVAR", "IVAR=      3", "3", [](const RUNPARMS& P) { return as_text(P.IVAR); }},
      {"VUNITS", "VUNITS=MM/DAY", "MM/DAY  ", [](const RUNPARMS& P) { return as_text(P.VUNITS); }},
      {"VTIME", "VTIME= YEARS", "YEARS   ", [](const RUNPARMS& P) { return as_text(P.VTIME); }},
      {"NS", "NS  =      2", "2", [](const RUNPARMS& P) { return as_text(P.NS); }},
      {"NQ", "NQ  =      4", "4", [](const RUNPARMS& P) { return as_text(P.NQ); }},
      {"MFIRST", "MFIRST=    5", "5", [](const RUNPARMS& P) { return as_text(P.MFIRST); }},
      {"MLAST", "MLAST=     6", "6", [](const RUNPARMS& P) { return as_text(P.MLAST); }},
      {"MONTH", "MONTH=     7", "7", [](const RUNPARMS& P) { return as_text(P.MONTH); }},
      {"NFIRST", "NFIRST= 1901", "1901", [](const RUNPARMS& P) { return as_text(P.NFIRST); }},
      {"NLAST", "NLAST=  1990", "1990", [](const RUNPARMS& P) { return as_text(P.NLAST); }},
      {"ITIME", "ITIME=    11", "11", [](const RUNPARMS& P) { return as_text(P.ITIME); }},
      {"NSTA", "NSTA=     12", "12", [](const RUNPARMS& P) { return as_text(P.NSTA); }},
      {"SAME", "SAME=      T", "T", [](const RUNPARMS& P) { return as_text(P.SAME); }},
      {"IBDBEG", "IBDBEG=   14", "14", [](const RUNPARMS& P) { return as_text(P.IBDBEG); }},
      {"IBDEND", "IBDEND=   15", "15", [](const RUNPARMS& P) { return as_text(P.IBDEND); }},
      {"IBDINT", "IBDINT=   16", "16", [](const RUNPARMS& P) { return as_text(P.IBDINT); }},
      {"IPHASE", "IPHASE=   17", "17", [](const RUNPARMS& P) { return as_text(P.IPHASE); }},
      {"NYEARS", "NYEARS=  -18", "-18", [](const RUNPARMS& P) { return as_text(P.NYEARS); }},
      {"EXPON", "EXPON= 0.5", "0.500000", [](const RUNPARMS& P) { return as_text(P.EXPON); }},
      {"FACTOR", "FACTOR=1.5", "1.500000", [](const RUNPARMS& P) { return as_text(P.FACTOR); }},
      {"TREF", "TREF=  1900.5", "1900.500000", [](const RUNPARMS& P) { return as_text(P.TREF); }},
      {"LONG", "LONG=  T", "T", [](const RUNPARMS& P) { return as_text(P.LONG); }},
      {"FULL", "FULL=  T", "T", [](const RUNPARMS& P) { return as_text(P.FULL); }},
      {"CUTOFF", "CUTOFF=0.25", "0.250000", [](const RUNPARMS& P) { return as_text(P.CUTOFF); }},
  };
  // Ties the cases to the table: a setting added without a case here fails at once.
  ASSERT_EQ(std::size(kCases), std::size_t(kSettingCount));
  const RUNPARMS initial;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Setting* s = find_setting(c.name);
    ASSERT_NE(s, nullptr);
    // A fresh set for each case, so that a member filled by an earlier record cannot hide a stray
    // write.
    RUNPARMS P;
    read_setting_record(*s, c.record, "t.nl", P);
    EXPECT_EQ(c.member(P), c.want);
    // Catches a table entry bound to the wrong member, or a read that spills into a neighbour: the
    // 23 other members must still equal their initial values.
    for (const Case& other : kCases) {
      if (&other == &c) continue;
      EXPECT_EQ(other.member(P), other.member(initial)) << other.name;
    }
  }
}

// The "x" stands in column 8, the first of NQ's five; the message gives the whole field, columns
// 8-12, and record 5, which comes from the setting, since only one record is passed in.
TEST(ParameterSettings, AFieldThatDoesNotReadNamesTheFileAndTheSettingsRecord) {
  RUNPARMS P;
  // A value other than the initial 0, so the last check can tell an untouched member from one that
  // was reset.
  P.NQ = 9;
  try {
    read_setting_record(*find_setting("NQ"), "NQ  =  x", "t.nl", P);
    // Without this line a read that returns normally would skip the handler and its checks
    // unnoticed.
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_FALSE(s.with_text);
    EXPECT_EQ(s.report,
              "tarven: cannot read \"x\" as an integer, I5, columns 8-12 of record 5 of file "
              "\"t.nl\"");
  }
  // A failed read leaves the member at its earlier value.
  EXPECT_EQ(P.NQ, 9);
}

}  // namespace
}  // namespace tarven

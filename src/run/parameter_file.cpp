#include "run/parameter_file.h"

#include "records/free_form.h"
#include "records/layout.h"
#include "records/units.h"

namespace tarven {
namespace {

constexpr Setting kSettings[kSettingCount] = {
    {1, "IVAR", "IVAR=  ", &RUNPARMS::IVAR},      {2, "VUNITS", "VUNITS=", &RUNPARMS::VUNITS},
    {3, "VTIME", "VTIME= ", &RUNPARMS::VTIME},    {4, "NS", "NS  =  ", &RUNPARMS::NS},
    {5, "NQ", "NQ  =  ", &RUNPARMS::NQ},          {6, "MFIRST", "MFIRST=", &RUNPARMS::MFIRST},
    {7, "MLAST", "MLAST= ", &RUNPARMS::MLAST},    {8, "MONTH", "MONTH= ", &RUNPARMS::MONTH},
    {9, "NFIRST", "NFIRST=", &RUNPARMS::NFIRST},  {10, "NLAST", "NLAST= ", &RUNPARMS::NLAST},
    {11, "ITIME", "ITIME= ", &RUNPARMS::ITIME},   {12, "NSTA", "NSTA=  ", &RUNPARMS::NSTA},
    {13, "SAME", "SAME=", &RUNPARMS::SAME},       {14, "IBDBEG", "IBDBEG=", &RUNPARMS::IBDBEG},
    {15, "IBDEND", "IBDEND=", &RUNPARMS::IBDEND}, {16, "IBDINT", "IBDINT=", &RUNPARMS::IBDINT},
    {17, "IPHASE", "IPHASE=", &RUNPARMS::IPHASE}, {18, "NYEARS", "NYEARS=", &RUNPARMS::NYEARS},
    {19, "EXPON", "EXPON=", &RUNPARMS::EXPON},    {20, "FACTOR", "FACTOR=", &RUNPARMS::FACTOR},
    {21, "TREF", "TREF=", &RUNPARMS::TREF},       {22, "LONG", "LONG=", &RUNPARMS::LONG},
    {23, "FULL", "FULL=", &RUNPARMS::FULL},       {24, "CUTOFF", "CUTOFF=", &RUNPARMS::CUTOFF},
};

// True when the table's records are numbered 1, 2, ... in table order.
constexpr bool records_in_table_order() {
  for (int i = 0; i < kSettingCount; ++i)
    if (kSettings[i].record != i + 1) return false;
  return true;
}
static_assert(records_in_table_order());

// The record layout of an integer setting.
const Layout& setting_layout(INT RUNPARMS::*) {
  static const Layout kInt("(7X,I5)");
  return kInt;
}

// The record layout of a text setting.
const Layout& setting_layout(Text<8> RUNPARMS::*) {
  static const Layout kText8("(7X,A8)");
  return kText8;
}

// The record layout of a logical setting.
const Layout& setting_layout(LOGICAL RUNPARMS::*) {
  static const Layout kLogical("(7X,L5)");
  return kLogical;
}

// The record layout of a real setting.
const Layout& setting_layout(REAL RUNPARMS::*) {
  static const Layout kReal("(7X,F6.4)");
  return kReal;
}

}  // namespace

std::span<const Setting, kSettingCount> parameter_settings() { return kSettings; }

const Layout& setting_layout(const Setting& setting) {
  return std::visit([](auto member) -> const Layout& { return setting_layout(member); },
                    setting.place);
}

const Layout& data_file_name_layout() {
  static const Layout kName("(7X,A12)");
  return kName;
}

const Layout& station_list_name_layout() {
  static const Layout kList("(7X,A30)");
  return kList;
}

const Setting* find_setting(std::string_view name) {
  for (const Setting& s : kSettings)
    if (s.name == name) return &s;
  return nullptr;
}

void read_setting_record(const Setting& setting, const std::string& record,
                         std::string_view file_name, RUNPARMS& P) {
  std::visit(
      [&](auto member) {
        read_records({record}, setting_layout(member), {P.*member}, file_name, setting.record);
      },
      setting.place);
}

void read_parameters(const INT& LUNNL, RUNPARMS& P) {
  for (const Setting& s : kSettings) {
    std::visit(
        [&](auto member) {
          read(LUNNL, setting_layout(member), {P.*member});
          free_write({s.echo_label, P.*member});
        },
        s.place);
  }

  // One name per station; a name missing at the end of the file is skipped
  // without echo.  Names past the MAXSTA entries of FILDAT are echoed but not kept.  Once
  // the file has ended every further name meets the end too, so the loop
  // stops there.
  for (INT i = 1; i <= P.NSTA; ++i) {
    Text<12> name;
    if (!read_or_end(LUNNL, data_file_name_layout(), {name})) break;
    if (i <= MAXSTA) P.FILDAT(i) = name;
    free_write({"I=", i, "FILDAT(I)=", name});
  }
  read(LUNNL, station_list_name_layout(), {P.FILHDR});
  free_write({"FILHDR=", P.FILHDR});
}

}  // namespace tarven

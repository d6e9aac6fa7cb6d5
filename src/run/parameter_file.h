// The parameter file: 24 settings, the data file names, the station list name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "records/layout.h"
#include "tarven/types.h"

namespace tarven {

class Layout;

// Where a setting's value goes in RUNPARMS: a member of one of the four kinds.
using SettingPlace =
    std::variant<INT RUNPARMS::*, Text<8> RUNPARMS::*, LOGICAL RUNPARMS::*, REAL RUNPARMS::*>;

// One setting of the parameter file: its record, its name, the label of its
// console echo and the member of RUNPARMS that holds its value.
struct Setting {
  int record;                   // its record number in the file, from 1
  std::string_view name;        // IVAR, VUNITS, ..., CUTOFF
  std::string_view echo_label;  // written on the console before the value
  SettingPlace place;
};

// The number of settings at the head of a parameter file.
inline constexpr int kSettingCount = 24;

// The settings in file order.
std::span<const Setting, kSettingCount> parameter_settings();

// The setting of that name (upper case, as in RUNPARMS), or nullptr when no
// setting has it.
const Setting* find_setting(std::string_view name);

// The record layout of a setting: its value from column 8 after the label.
const Layout& setting_layout(const Setting& setting);

// The record layout of a data file name (one per station, after the settings).
const Layout& data_file_name_layout();

// The record layout of the station list name (the record after the data file names).
const Layout& station_list_name_layout();

// Reads a setting's record held in memory into its member of P, as record
// setting.record of the file named file_name; a field that does not read is a
// run-time error of the record layer.
void read_setting_record(const Setting& setting, const std::string& record,
                         std::string_view file_name, RUNPARMS& P);

// Reads the parameter file on unit LUNNL into P, echoing every value to the
// console right after it is read.
void read_parameters(const INT& LUNNL, RUNPARMS& P);

}  // namespace tarven

// The columns of the merged summary as summary.nc holds them, and the
// merged summary.csv read back into rows of fields.
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarven::network {

// How a summary column is stored: whole numbers, 32-bit floats (the
// run's REAL values), doubles (the p-values and the persistence), byte
// flags (the verdicts, the variable label, the status) or text (the name).
enum class ColumnKind { integer, real, double_real, truth, variable_label, status, text };

// One column of summary.csv and its variable in summary.nc.
struct SummaryColumn {
  std::string name;  // the CSV column
  ColumnKind kind;
  bool per_station;  // the same for every month of a station
  std::string long_name;
  std::string units;          // empty: none
  std::string standard_name;  // empty: none
};

// The columns a summary is known to have, in the order of its header: its
// own, then the red-noise ones.
const std::vector<SummaryColumn>& known_summary_columns();

// The number of columns every summary begins with (station ...
// significant_95).
inline constexpr std::size_t kOwnSummaryColumns = 21;

// The column of a summary's header that is not a known one, from the name
// and the fields below it: true-or-false flags when every field is true,
// false or empty; numbers when every field is one (doubles for a p-value
// or a field that no float holds exactly, else floats); text otherwise.
SummaryColumn column_from_fields(const std::string& name, const std::vector<std::string>& fields);

// The NetCDF type of a column's variable.
nc_type column_type(ColumnKind kind);

// The flag codes of a byte column and their meanings, as the CF
// attributes flag_values and flag_meanings give them.
std::vector<double> flag_values(ColumnKind kind);
std::string flag_meanings(ColumnKind kind);

// The merged summary: its columns and one row of fields per station and
// month, with the line each came from.
struct SummaryTable {
  std::filesystem::path file;
  std::vector<SummaryColumn> columns;  // in the order of the header
  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> lines;  // the file's line number of each row
};

// Reads the merged summary through the project's CSV reader: a header that
// begins with the summary's own columns, each further column a known one
// or described by its fields (column_from_fields); a header of another
// beginning, a column named twice or a row of another length is a
// std::runtime_error naming the file and the line.
SummaryTable read_summary(const std::filesystem::path& file);

// The position of the column name in the table's rows.
std::size_t column_index(const SummaryTable& t, const char* name);

// The value of field column of row as its column's variable holds it
// (an integer, a float, a double or a flag code, in a double); nothing for
// an empty field; a field that does not read is a std::runtime_error
// naming the file, the line and the column.
std::optional<double> field_value(const SummaryTable& t, std::size_t row, std::size_t column);

// The station number of a row.
std::int32_t row_station(const SummaryTable& t, std::size_t row);

// The month of a row: 1-12, or kAllMonths for an analysis of all months
// (an empty field).
inline constexpr int kAllMonths = 0;
int row_month(const SummaryTable& t, std::size_t row);

}  // namespace tarven::network

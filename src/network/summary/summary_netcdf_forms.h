// The two forms of summary.nc and what they share: the variable of a
// summary column, defined with its CF attributes and written from the rows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/netcdf/grid_file.h"
#include "import/netcdf/netcdf_file.h"
#include "network/summary/summary_columns.h"

namespace tarven::network {

// The months of the rows, rising, each once.
std::vector<int> summary_months(const SummaryTable& t);

// Defines the variable of column c under name over the dimensions (for a
// text column its text dimension last), with long_name, units,
// standard_name, _FillValue, the flags of a byte column and, when not
// empty, the coordinates attribute.
int define_column(import::NetcdfWriter& w, const SummaryColumn& c, const std::string& name,
                  const std::vector<int>& dimensions, const std::string& coordinates);

// Defines the dimension NAME_strlen of the texts of column, as long as the
// longest of them (at least 1); a text column's variable has it last.
int define_text_dimension(import::NetcdfWriter& w, const SummaryTable& t, std::size_t column,
                          const std::string& name);

// Writes column of the rows into variable varid of n values (of a text
// column n texts): the field of row r at position[r], the fill value
// wherever no row has a field.
void put_column(import::NetcdfWriter& w, int varid, const SummaryTable& t, std::size_t column,
                const std::vector<std::size_t>& position, std::size_t n);

// Defines the month coordinate variable on dimension dim for the rising
// months of the summary (kAllMonths, 0, for an analysis of all months).
int define_month_axis(import::NetcdfWriter& w, int dim, const std::vector<int>& months);

// Puts the file's global attributes, with a sentence on its form.
void put_global_attributes(import::NetcdfWriter& w, const std::string& form);

// The gridded form: every column on (month, latitude, longitude) of the
// grid, the station's own columns on (latitude, longitude).
void write_grid_form(const SummaryTable& t, const import::StationGrid& g, import::NetcdfWriter& w);

// The station form: a station dimension in the order of the rows, every
// column on (station, month), the station's own ones on (station).
void write_station_form(const SummaryTable& t, import::NetcdfWriter& w);

}  // namespace tarven::network

// The files of one imported station: its number, its data file made and
// read back, its station list record and its mapping line.
#pragma once

#include <string>
#include <vector>

#include "import/folder/run_folder.h"
#include "import/source/source_series.h"
#include "tarven/types.h"

namespace tarven::import {

// The station numbers: those the source gives, else the identifiers when
// they are all station numbers, else 1, 2, ... in the source's order; the
// report names (the five lowest digits) must differ (more than 99999
// stations is an ImportError).
std::vector<INT> station_numbers(const std::vector<const SourceStation*>& stations);

// The first and last year of a station with a value; false when it has none.
bool value_years(const SourceStation& s, INT& first, INT& last);

// The data file of one station: a record per year from first to last;
// months without a value hold the missing marker; counts the values and
// missing months in counts; a value the run would misread is an ImportError.
std::string data_file_text(const SourceStation& s, INT number, INT first, INT last,
                           const RUNPARMS& P, RunFolderSummary& counts);

// Reads the data file's text back through the data layout as the series
// reader does and compares every value with the source's; an ImportError
// when one differs.
void read_back(const std::string& text, const SourceStation& s, INT number, INT first, INT last,
               const RUNPARMS& P);

// The station list record of a station: an unknown latitude or longitude
// holds the marker kUnknownPosition, an unknown elevation is left blank.
std::string station_record(INT number, INT first, INT last, const SourceStation& s);

// The line of stations.csv of a station, with its line end.
std::string mapping_line(INT number, const SourceStation& s, INT first, INT last,
                         std::size_t values, std::size_t missing, const std::string& file);

}  // namespace tarven::import

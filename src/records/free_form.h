// Free-form console records, and layouts applied to records held in memory.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/statements.h"
#include "tarven/kinds.h"

namespace tarven {

// Applies a layout to values; returns the records written (without framing).
std::vector<std::string> format_records(const Layout& layout, std::initializer_list<Item> items);

// Lays out a free-form console record (column 1 is the carriage-control blank).
std::string free_form_record(std::initializer_list<Item> items);

// Applies a layout to records held in memory, as a read of a file named name
// would; the first record is record number first_record.  Returns false at
// the end of the records.
bool read_records(const std::vector<std::string>& records, const Layout& layout,
                  std::initializer_list<Dest> dests, std::string_view name = "test",
                  int first_record = 1);

// Single fields, as a layout writes them.
std::string write_I(INT v, int w);
std::string write_F(REAL v, int w, int d);
std::string write_G(REAL v, int w, int d);

}  // namespace tarven

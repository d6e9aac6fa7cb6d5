// The NetCDF C library as the import and network code use it: a file open
// for reading, a file being written under a temporary name, and the
// library's errors as ImportErrors that name the file and what was done.
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import/source/source_series.h"

namespace tarven::import {

// Throws an ImportError "file "FILE": WHAT: the library's message" unless
// status is NC_NOERR; a failed allocation is told as one.
void nc_check(int status, const std::string& file, const std::string& what);

// The name of a NetCDF value type for messages ("short", "float").
std::string nc_type_name(nc_type type);

// A numeric attribute: its values as doubles and the type it is stored in.
struct NumberAttribute {
  nc_type type = NC_NAT;
  std::vector<double> values;
};

// A NetCDF file open for reading, closed with the object.
class NetcdfReader {
 public:
  // Opens path for reading; a file the library cannot open is an ImportError.
  explicit NetcdfReader(std::string path);
  ~NetcdfReader();
  NetcdfReader(const NetcdfReader&) = delete;
  NetcdfReader& operator=(const NetcdfReader&) = delete;

  // The library's id of the open file.
  int id() const { return id_; }
  // The file's path, as given.
  const std::string& path() const { return path_; }
  // nc_check with this file's name.
  void check(int status, const std::string& what) const { nc_check(status, path_, what); }

  // The id of the variable of that name in the root group, if there is one.
  std::optional<int> find_variable(const std::string& name) const;
  // The ids of every variable of the root group.
  std::vector<int> variables() const;
  // A variable's name.
  std::string variable_name(int varid) const;
  // A variable's value type.
  nc_type variable_type(int varid) const;
  // A variable's dimension ids, outermost first.
  std::vector<int> variable_dimensions(int varid) const;
  // A dimension's name.
  std::string dimension_name(int dimid) const;
  // A dimension's length.
  std::size_t dimension_length(int dimid) const;

  // A text attribute of a variable (NC_GLOBAL for the file), without
  // trailing NULs; nothing when absent; an attribute of another type is an
  // ImportError.
  std::optional<std::string> text_attribute(int varid, const char* name) const;
  // A numeric attribute of a variable; nothing when absent; a text
  // attribute of that name is an ImportError.
  std::optional<NumberAttribute> number_attribute(int varid, const char* name) const;
  // Every value of a one-dimensional (or scalar) numeric variable as doubles.
  std::vector<double> values(int varid) const;

 private:
  std::string path_;
  int id_ = -1;
};

// A NetCDF file written under a temporary name beside its final path and
// given that path only when complete; an unfinished file is removed with
// the object.
class NetcdfWriter {
 public:
  // Creates the temporary file (NC_NOCLOBBER) for path in the format given
  // by mode (NC_CLASSIC_MODEL, NC_64BIT_OFFSET ...).
  NetcdfWriter(std::string path, int mode);
  ~NetcdfWriter();
  NetcdfWriter(const NetcdfWriter&) = delete;
  NetcdfWriter& operator=(const NetcdfWriter&) = delete;

  // The library's id of the file being written.
  int id() const { return id_; }
  // nc_check with the final file's name.
  void check(int status, const std::string& what) const { nc_check(status, path_, what); }

  // Defines a dimension of the given length; returns its id.
  int define_dimension(const std::string& name, std::size_t length);
  // Defines a variable over the dimensions; returns its id.
  int define_variable(const std::string& name, nc_type type, const std::vector<int>& dimensions);
  // Puts a text attribute on a variable (NC_GLOBAL for the file).
  void put_text(int varid, const char* name, const std::string& text);
  // Puts a numeric attribute of the given type on a variable.
  void put_numbers(int varid, const char* name, nc_type type, const std::vector<double>& values);
  // Ends the definitions: from here on values are written.
  void end_definitions();

  // Closes the file, flushes it to the disk and gives it its final name;
  // with replace false an existing file of that name is an ImportError and
  // stays as it was.
  void finish(bool replace);

 private:
  std::string path_, temporary_;
  int id_ = -1;
  bool open_ = false;
};

// Defines the latitude or longitude coordinate variable name on dimension
// dim with its CF attributes (standard and long name, units, axis).
int define_axis_variable(NetcdfWriter& w, const std::string& name, int dim, bool latitude);

}  // namespace tarven::import

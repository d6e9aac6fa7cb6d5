// The NetCDF C library as the import and network code use it.
#include "import/netcdf/netcdf_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "import/netcdf/netcdf_limits.h"

namespace tarven::import {
namespace {

// Gives the closed file temporary the name path, unless path exists;
// returns 0 or the errno of the failure.
int rename_no_replace(const std::string& temporary, const std::string& path) {
  // The kernel tests for the name and renames in one step, so a file that another process creates
  // meanwhile is not overwritten; an earlier existence test would leave that gap.
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // Only these two errors mean that the flag is not supported. Others, EEXIST among them, are the
  // real answer and go to the caller.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a hard link fails on an
  // existing name just as well.
  if (link(temporary.c_str(), path.c_str()) != 0) return errno;
  // After link both names refer to the same file, so removing the temporary one leaves path
  // complete. When link fails, the temporary file stays for finish to remove.
  unlink(temporary.c_str());
  return 0;
}

}  // namespace

// Returns only on success, so code after a check can use what the library filled in. nc_strerror
// explains the library's own codes as well as positive errno values.
void nc_check(int status, const std::string& file, const std::string& what) {
  if (status == NC_NOERR) return;
  // A failed allocation comes back as the library's code or as an errno
  // (E2BIG from a count too large for any buffer).
  if (status == NC_ENOMEM || status == ENOMEM || status == E2BIG)
    throw ImportError("file \"" + file + "\": " + what +
                      ": the NetCDF library did not get the memory it asked for (" +
                      nc_strerror(status) +
                      "); the file declares more than it holds, or it needs more than "
                      "TARVEN_IMPORT_MEMORY=MiB allows");
  throw ImportError("file \"" + file + "\": " + what + ": " + nc_strerror(status));
}

std::string nc_type_name(nc_type type) {
  switch (type) {
    case NC_BYTE: return "byte";
    case NC_UBYTE: return "ubyte";
    case NC_CHAR: return "char";
    case NC_SHORT: return "short";
    case NC_USHORT: return "ushort";
    case NC_INT: return "int";
    case NC_UINT: return "uint";
    case NC_INT64: return "int64";
    case NC_UINT64: return "uint64";
    case NC_FLOAT: return "float";
    case NC_DOUBLE: return "double";
    case NC_STRING: return "string";
    // User-defined types have no fixed name, so they are shown by number.
    default: return "type " + std::to_string(type);
  }
}

NetcdfReader::NetcdfReader(std::string path) : path_(std::move(path)) {
  // If this throws, the destructor does not run, so nc_close is not called with an id that was
  // never opened.
  check(nc_open(path_.c_str(), NC_NOWRITE, &id_), "cannot be opened");
}

// The close status is dropped: the file was opened for reading only, and a destructor should not
// throw.
NetcdfReader::~NetcdfReader() { nc_close(id_); }

std::optional<int> NetcdfReader::find_variable(const std::string& name) const {
  int varid = -1;
  int status = nc_inq_varid(id_, name.c_str(), &varid);
  // Only an unknown name becomes an empty result; other failures throw, so a broken file is not
  // mistaken for one without the variable.
  if (status == NC_ENOTVAR) return std::nullopt;
  check(status, "cannot look up variable \"" + name + "\"");
  return varid;
}

std::vector<int> NetcdfReader::variables() const {
  int count = 0;
  check(nc_inq_nvars(id_, &count), "cannot count the variables");
  std::vector<int> ids(static_cast<std::size_t>(count));
  // The library numbers a file's variables from 0 without gaps, so the count alone gives the ids.
  for (int k = 0; k < count; ++k) ids[std::size_t(k)] = k;
  return ids;
}

std::string NetcdfReader::variable_name(int varid) const {
  // NC_MAX_NAME does not count the terminating null, hence the extra byte.
  char name[NC_MAX_NAME + 1] = {};
  check(nc_inq_varname(id_, varid, name),
        "cannot read the name of variable " + std::to_string(varid));
  return name;
}

nc_type NetcdfReader::variable_type(int varid) const {
  nc_type type = NC_NAT;
  // The message is an argument, so variable_name runs even when the type is read without trouble;
  // an invalid varid is therefore reported by variable_name.
  check(nc_inq_vartype(id_, varid, &type),
        "cannot read the type of variable \"" + variable_name(varid) + "\"");
  return type;
}

std::vector<int> NetcdfReader::variable_dimensions(int varid) const {
  int count = 0;
  const std::string what =
      "cannot read the dimensions of variable \"" + variable_name(varid) + "\"";
  check(nc_inq_varndims(id_, varid, &count), what);
  std::vector<int> dims(static_cast<std::size_t>(count));
  // A scalar variable has no dimensions and gives an empty list.
  if (count > 0) check(nc_inq_vardimid(id_, varid, dims.data()), what);
  return dims;
}

std::string NetcdfReader::dimension_name(int dimid) const {
  char name[NC_MAX_NAME + 1] = {};
  check(nc_inq_dimname(id_, dimid, name),
        "cannot read the name of dimension " + std::to_string(dimid));
  return name;
}

std::size_t NetcdfReader::dimension_length(int dimid) const {
  std::size_t length = 0;
  check(nc_inq_dimlen(id_, dimid, &length),
        "cannot read the length of dimension \"" + dimension_name(dimid) + "\"");
  return length;
}

// Accepts the two ways a text is stored, a char array or a single string, and drops trailing nulls
// so that comparisons with plain words work. A missing attribute is an empty optional, while a
// present one of another type throws.
std::optional<std::string> NetcdfReader::text_attribute(int varid, const char* name) const {
  nc_type type = NC_NAT;
  std::size_t length = 0;
  int status = nc_inq_att(id_, varid, name, &type, &length);
  if (status == NC_ENOTATT) return std::nullopt;
  const std::string owner =
      varid == NC_GLOBAL ? std::string("the file") : "variable \"" + variable_name(varid) + "\"";
  const std::string what = "cannot read attribute \"" + std::string(name) + "\" of " + owner;
  check(status, what);
  std::string text;
  if (type == NC_CHAR) {
    text.resize(length);
    if (length > 0) check(nc_get_att_text(id_, varid, name, text.data()), what);
  } else if (type == NC_STRING && length == 1) {
    char* value = nullptr;
    // The library allocates this string, so it has to go back through nc_free_string once copied.
    check(nc_get_att_string(id_, varid, name, &value), what);
    text = value ? value : "";
    nc_free_string(1, &value);
  } else {
    throw ImportError("file \"" + path_ + "\": attribute \"" + name + "\" of " + owner +
                      ": expected a text, found " + std::to_string(length) + " values of type " +
                      nc_type_name(type));
  }
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::optional<NumberAttribute> NetcdfReader::number_attribute(int varid, const char* name) const {
  NumberAttribute a;
  std::size_t length = 0;
  int status = nc_inq_att(id_, varid, name, &a.type, &length);
  if (status == NC_ENOTATT) return std::nullopt;
  const std::string owner =
      varid == NC_GLOBAL ? std::string("the file") : "variable \"" + variable_name(varid) + "\"";
  const std::string what = "cannot read attribute \"" + std::string(name) + "\" of " + owner;
  check(status, what);
  // Types numbered above NC_STRING are user-defined and have no conversion to double here.
  if (a.type == NC_CHAR || a.type == NC_STRING || a.type > NC_STRING || length == 0)
    throw ImportError("file \"" + path_ + "\": attribute \"" + name + "\" of " + owner +
                      ": expected numbers, found " +
                      (length == 0 ? std::string("none") : "a " + nc_type_name(a.type)));
  a.values.resize(length);
  // The library converts to double, which is exact for integers only up to 2^53; a.type keeps the
  // stored type for callers that need it.
  check(nc_get_att_double(id_, varid, name, a.values.data()), what);
  return a;
}

// Reads the whole variable as one flat array with the last dimension varying fastest: for lengths
// 2 x 3, element [1][2] is at 1 * 3 + 2 = 5. The numbers are as stored, with no scale, offset or
// fill value applied.
std::vector<double> NetcdfReader::values(int varid) const {
  std::vector<std::size_t> lengths;
  for (int dim : variable_dimensions(varid)) lengths.push_back(dimension_length(dim));
  const std::size_t count = checked_value_count(lengths, sizeof(double), path_,
                                                "variable \"" + variable_name(varid) + "\"");
  std::vector<double> v(count);
  if (count > 0)
    check(nc_get_var_double(id_, varid, v.data()),
          "cannot read the values of variable \"" + variable_name(varid) + "\"");
  return v;
}

NetcdfWriter::NetcdfWriter(std::string path, int mode) : path_(std::move(path)) {
  static std::atomic<unsigned> serial{0};
  // The temporary file lies beside path because a rename cannot cross file systems. The process id
  // and the shared atomic counter keep writers of the same path apart, and NC_NOCLOBBER refuses a
  // name that is nevertheless taken.
  temporary_ = path_ + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  check(nc_create(temporary_.c_str(), mode | NC_NOCLOBBER, &id_),
        "cannot create its temporary file \"" + temporary_ + "\"");
  open_ = true;
}

// A writer dropped before finish, for instance by an exception, removes its temporary file and
// leaves path untouched.
NetcdfWriter::~NetcdfWriter() {
  if (!open_) return;
  nc_close(id_);
  std::remove(temporary_.c_str());
}

// The library takes length 0 as NC_UNLIMITED, so a zero defines a record dimension rather than an
// empty one.
int NetcdfWriter::define_dimension(const std::string& name, std::size_t length) {
  int dimid = -1;
  check(nc_def_dim(id_, name.c_str(), length, &dimid), "cannot define dimension \"" + name + "\"");
  return dimid;
}

int NetcdfWriter::define_variable(const std::string& name, nc_type type,
                                  const std::vector<int>& dimensions) {
  int varid = -1;
  check(nc_def_var(id_, name.c_str(), type, int(dimensions.size()), dimensions.data(), &varid),
        "cannot define variable \"" + name + "\"");
  return varid;
}

void NetcdfWriter::put_text(int varid, const char* name, const std::string& text) {
  // The length is passed explicitly and the terminating null is not stored.
  check(nc_put_att_text(id_, varid, name, text.size(), text.data()),
        "cannot write attribute \"" + std::string(name) + "\"");
}

void NetcdfWriter::put_numbers(int varid, const char* name, nc_type type,
                               const std::vector<double>& values) {
  check(nc_put_att_double(id_, varid, name, type, values.size(), values.data()),
        "cannot write attribute \"" + std::string(name) + "\"");
}

// In the classic formats, definitions must come before this call and data after it.
void NetcdfWriter::end_definitions() { check(nc_enddef(id_), "cannot end the definitions"); }

// The order is close, flush, rename: a crash on the way can leave a stray temporary file but not a
// half-written one under path.
void NetcdfWriter::finish(bool replace) {
  // Cleared first so that the destructor does not close the id again; from here each failure path
  // removes the temporary file itself.
  open_ = false;
  // Closing can write out buffered data, so a full disk may show up only in this status.
  int status = nc_close(id_);
  if (status != NC_NOERR) {
    std::remove(temporary_.c_str());
    check(status, "cannot complete its temporary file \"" + temporary_ + "\"");
  }
  // The whole file reaches the disk before it takes its name.
  int failure = 0;
  const int fd = open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // errno is saved before close, which could overwrite it.
  if (fd < 0 || fsync(fd) != 0) failure = errno;
  if (fd >= 0) close(fd);
  if (failure != 0) {
    std::remove(temporary_.c_str());
    throw ImportError("file \"" + path_ + "\": cannot flush its temporary file \"" + temporary_ +
                      "\": " + std::strerror(failure));
  }
  if (replace) {
    // rename swaps an existing file in one step, so a reader opening path gets either the old file
    // or the complete new one.
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) failure = errno;
  } else {
    failure = rename_no_replace(temporary_, path_);
  }
  if (failure == 0) return;
  std::remove(temporary_.c_str());
  if (failure == EEXIST)
    throw ImportError("file \"" + path_ + "\": exists already; it was left as it was");
  throw ImportError("file \"" + path_ + "\": cannot be given its name: " + std::strerror(failure));
}

// Must be called before end_definitions, and writes no values. The standard_name and units are
// among those axis_of recognises, so find_axes can identify the axis when the variable bears its
// dimension's name.
int define_axis_variable(NetcdfWriter& w, const std::string& name, int dim, bool latitude) {
  const int var = w.define_variable(name, NC_DOUBLE, {dim});
  w.put_text(var, "standard_name", latitude ? "latitude" : "longitude");
  w.put_text(var, "long_name", latitude ? "latitude" : "longitude");
  w.put_text(var, "units", latitude ? "degrees_north" : "degrees_east");
  w.put_text(var, "axis", latitude ? "Y" : "X");
  return var;
}

}  // namespace tarven::import

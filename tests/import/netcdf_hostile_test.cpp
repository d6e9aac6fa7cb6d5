// NetCDF files that are cut short, declare sizes no memory holds, or carry
// texts the run folder's fixed records cannot: each refused with a message
// naming the file and what is wrong, or, for the units, taken as the
// record holds them with a note.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fuzz/classic_netcdf.h"
#include "import/folder/run_folder.h"
#include "import/netcdf/grid_file.h"
#include "import/netcdf/netcdf_file.h"
#include "import_test_support.h"
#include "netcdf_fixture.h"

namespace tarven::tests {
namespace {

// An environment variable set for the lifetime of the object.
class ScopedEnv {
 public:
  // The old value is copied into a string, because the pointer getenv returns may not survive the
  // setenv that follows.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  // A variable that was not set before is removed, not left empty. Nested objects for one name
  // undo each other in reverse order, so each brings back the value of the scope around it.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// 720 months from 1901 on, one a month in the middle of it.
std::vector<double> sixty_years() {
  std::vector<double> t;
  // 30.4375 is 365.25 / 12, the mean month, so the steps do not drift out of their months: the
  // last, k = 719, is day 21899.56, in the middle of December 1960.
  for (int k = 0; k < 720; ++k) t.push_back(15 + 30.4375 * k);
  return t;
}

// For each format the whole file is read first, so that a refusal of its cut copies can only come
// from the cut. The 720 months make the data outweigh the header: even the cut at half leaves the
// header whole, and the message can give the declared length.
TEST(NetcdfHostile, ACutShortFileOfEveryFormatIsRefusedNamingWhatIsMissing) {
  const char* const kFixed = "the end of variable \"tas\"";
  // With time as the record dimension the data end with the last record, counted from 1: 720
  // months, record 720.
  const char* const kRecords = "the end of variable \"tas\" in record 720";
  const char* const kHdf5 = "the end-of-file address of its HDF5 superblock";
  const struct {
    const char* format;
    int mode;
    bool record_time;
    // What the message gives in parentheses as the thing that sets the declared length.
    const char* end;
  } kFormats[] = {
      {"classic", 0, false, kFixed},
      {"classic, time the record dimension", 0, true, kRecords},
      {"64-bit offset", NC_64BIT_OFFSET, false, kFixed},
      {"64-bit offset, records", NC_64BIT_OFFSET, true, kRecords},
      {"CDF-5", NC_64BIT_DATA, false, kFixed},
      {"CDF-5, records", NC_64BIT_DATA, true, kRecords},
      {"NetCDF-4", NC_NETCDF4, false, kHdf5},
      {"NetCDF-4 classic model, records", NC_NETCDF4 | NC_CLASSIC_MODEL, true, kHdf5},
  };
  for (const auto& f : kFormats) {
    SCOPED_TRACE(f.format);
    TempDir dir;
    NcGrid g;
    g.mode = f.mode;
    g.record_time = f.record_time;
    g.time = sixty_years();
    write_nc_grid(dir.file("whole.nc"), g);
    // The whole file reads: its 720 values.
    const SourceSet whole = import::read_netcdf(dir.file("whole.nc"), {});
    // An ASSERT, since the next line indexes the first station.
    ASSERT_EQ(whole.stations.size(), 1u);
    EXPECT_EQ(value_count(whole.stations[0]), 720);

    // Cut, it names what it declares (the length the library wrote) and
    // what is missing.
    const std::string bytes = dir.read("whole.nc");
    for (int percent : {50, 70, 90, 99}) {
      SCOPED_TRACE(percent);
      // Rounded down in whole numbers: of 10001 bytes, 99 percent keeps 9900 and the message must
      // report 101 missing.
      const std::size_t kept = bytes.size() * std::size_t(percent) / 100;
      dir.write("cut.nc", bytes.substr(0, kept));
      EXPECT_EQ(import_error(dir, [&] { import::read_netcdf(dir.file("cut.nc"), {}); }),
                "file \"cut.nc\": cut short: its header declares " + std::to_string(bytes.size()) +
                    " bytes (" + f.end + "), the file has " + std::to_string(kept) + "; " +
                    std::to_string(bytes.size() - kept) + " bytes are missing");
    }
  }
}

TEST(NetcdfHostile, AClassicHeaderThatEndsBeforeItsListsIsRefused) {
  TempDir dir;
  // Seventeen bytes: magic, no records, a dimension list of one entry and
  // one byte of it.
  dir.write("h17.nc", std::string("CDF\x01\0\0\0\0\0\0\0\x0A\0\0\0\x01\0", 17));
  // The strings are built with an explicit length, as their zero bytes would otherwise end them.
  // Magic, record count, list tag and entry count take 4 bytes each, so the entries start at byte
  // 16, and of 17 bytes one is left.
  EXPECT_EQ(import_error(dir, [&] { import::read_netcdf(dir.file("h17.nc"), {}); }),
            "file \"h17.nc\": cut short or damaged: the list of dimensions declares 1 entries at "
            "byte 16, more than the 1 bytes after it hold");
  // Four thousand million dimensions in a few bytes.
  dir.write("many.nc", std::string("CDF\x01\0\0\0\0\0\0\0\x0A\xFF\xFF\xFF\xFF\0\0\0\0", 20));
  // The count is weighed against the bytes left: 0xFFFFFFFF entries cannot lie in the 4 that
  // follow.
  EXPECT_EQ(import_error(dir, [&] { import::read_netcdf(dir.file("many.nc"), {}); }),
            "file \"many.nc\": cut short or damaged: the list of dimensions declares 4294967295 "
            "entries at byte 16, more than the 4 bytes after it hold");
  // A whole file's header cut within its lists.
  write_nc_grid(dir.file("whole.nc"), NcGrid{});
  dir.write("head.nc", dir.read("whole.nc").substr(0, 60));
  // rfind from position 0 finds the text only at the very start and then returns 0; the list in
  // which the header ends is left open.
  EXPECT_EQ(import_error(dir, [&] { import::read_netcdf(dir.file("head.nc"), {}); })
                .rfind("file \"head.nc\": cut short: its header ends at byte 60, in ", 0),
            0u);
}

// Writes a NetCDF-4 grid of those lengths: a month for each time step,
// latitudes and longitudes all 0 (their fill value) and no data values.
void write_declared_grid(const std::string& path, std::size_t nt, std::size_t ny, std::size_t nx) {
  // v[0] to v[2] are the coordinate variables, in the order of the dimensions, and v[3] is the
  // data variable.
  int nc = -1, d[3], v[4];
  nc_ok(nc_create(path.c_str(), NC_NETCDF4 | NC_NOCLOBBER, &nc), "create");
  const char* const names[] = {"time", "lat", "lon"};
  const char* const units[] = {"months since 1901-01-01", "degrees_north", "degrees_east"};
  const std::size_t lengths[] = {nt, ny, nx};
  const double zero = 0;
  for (int k = 0; k < 3; ++k) {
    nc_ok(nc_def_dim(nc, names[k], lengths[k], &d[k]), names[k]);
    nc_ok(nc_def_var(nc, names[k], NC_DOUBLE, 1, &d[k], &v[k]), names[k]);
    nc_ok(nc_put_att_text(nc, v[k], "units", std::strlen(units[k]), units[k]), names[k]);
    // Latitudes and longitudes are never written and read back as this fill value, a valid
    // coordinate, so millions of them cost no space. Time is left out, since its steps must fall
    // in different months.
    if (k > 0) nc_ok(nc_def_var_fill(nc, v[k], NC_FILL, &zero), names[k]);
  }
  nc_ok(nc_def_var(nc, "tas", NC_FLOAT, 3, d, &v[3]), "tas");
  const std::size_t chunks[] = {1, 1, 1};
  // Chunks are stored only once something is written to them, so the file stays small whatever
  // sizes it declares.
  nc_ok(nc_def_var_chunking(nc, v[3], NC_CHUNKED, chunks), "chunks");
  std::vector<double> months(nt);
  for (std::size_t k = 0; k < nt; ++k) months[k] = double(k);
  nc_ok(nc_put_var_double(nc, v[0], months.data()), "time");
  nc_ok(nc_close(nc), "close");
}

TEST(NetcdfHostile, GridsWhoseSizesOverflowOrNeedTooMuchMemoryAreRefused) {
  // Fixes the limit the messages quote, whatever the environment of the test run says.
  ScopedEnv memory("TARVEN_IMPORT_MEMORY", "1000");
  TempDir dir;
  // 2^20 x 2^24 x 2^20 values: the product wraps to 0 in 64 bits.
  write_declared_grid(dir.file("wrap.nc"), 1u << 20, 1u << 24, 1u << 20);
  EXPECT_EQ(import_error(dir, [&] { import::read_netcdf(dir.file("wrap.nc"), {}); }),
            "file \"wrap.nc\": variable \"tas\" (1048576 x 16777216 x 1048576): the product of "
            "its dimension lengths overflows");
  // 2^20 x 2^12 x 2^12 = 2^44 values of 4 + 8 bytes: 2^24 * 12 MiB.
  write_declared_grid(dir.file("huge.nc"), 1u << 20, 1u << 12, 1u << 12);
  EXPECT_EQ(import_error(dir, [&] { import::read_netcdf(dir.file("huge.nc"), {}); }),
            "file \"huge.nc\": variable \"tas\" (1048576 x 4096 x 4096): its 17592186044416 "
            "values need 201326592 MiB, more than the 1000 MiB a NetCDF source may take "
            "(TARVEN_IMPORT_MEMORY=MiB gives more)");
  // A time axis of no records.
  for (int mode : {0, NC_NETCDF4}) {
    SCOPED_TRACE(mode);
    NcGrid g;
    g.mode = mode;
    // NetCDF takes a dimension length of 0 as unlimited, so an axis without steps can only be a
    // record dimension that has no records yet.
    g.record_time = true;
    g.time.clear();
    EXPECT_NE(read_error(g).find("variable \"tas\" (0 x 1 x 1): its axis \"time\" has no steps; "
                                 "expected at least one"),
              std::string::npos)
        << read_error(g);
  }
  // A classic header of a huge grid in 9600 bytes: cut short by the
  // length its own layout gives.
  fuzz::ClassicFile c;
  c.dimensions = {{"time", 1000}, {"lat", 100000}, {"lon", 100000}};
  c.variables = {
      {"time", {0}, fuzz::kDouble, {fuzz::classic_text("units", "days since 1901-1-1")}, ""},
      {"lat", {1}, fuzz::kFloat, {fuzz::classic_text("units", "degrees_north")}, ""},
      {"lon", {2}, fuzz::kFloat, {fuzz::classic_text("units", "degrees_east")}, ""},
      {"tas", {0, 1, 2}, fuzz::kFloat, {}, ""}};
  // Format version 5 has 64-bit sizes; the data variable alone takes 1000 x 100000 x 100000 x 4 =
  // 4e13 bytes, more than 32 bits can count.
  c.version = 5;
  const fuzz::ClassicBytes big = fuzz::classic_bytes(c, 9600);
  ASSERT_EQ(big.bytes.size(), 9600u);
  dir.write("big.nc", big.bytes);
  // This grid would also break the memory limit; that the message speaks of the length shows that
  // the length is checked first.
  EXPECT_EQ(import_error(dir, [&] { import::read_netcdf(dir.file("big.nc"), {}); }),
            "file \"big.nc\": cut short: its header declares " + std::to_string(big.data_end) +
                " bytes (the end of variable \"tas\"), the file has 9600; " +
                std::to_string(big.data_end - 9600) + " bytes are missing");

  // What fits is read: 10 x 100 x 100 values need 1.2 MB.
  NcGrid fits;
  // One day in the middle of each month from January to October.
  fits.time = {14, 45, 73, 104, 134, 165, 195, 226, 257, 287};
  fits.lat.clear();
  fits.lon.clear();
  for (int k = 0; k < 100; ++k) {
    fits.lat.push_back(-49.5 + k);
    fits.lon.push_back(k);
  }
  {
    // The inner scope ends before the limit of 1 is set. At 12 bytes a value the grid takes
    // 1200000 bytes, about 1.14 MiB: it fits in 2 MiB, not in 1, and the message rounds the need
    // up to 2.
    ScopedEnv two("TARVEN_IMPORT_MEMORY", "2");
    EXPECT_EQ(read_grid(fits).stations.size(), 10000u);
  }
  ScopedEnv one("TARVEN_IMPORT_MEMORY", "1");
  EXPECT_NE(read_error(fits).find("variable \"tas\" (10 x 100 x 100): its 100000 values need 2 "
                                  "MiB, more than the 1 MiB a NetCDF source may take"),
            std::string::npos)
      << read_error(fits);
}

TEST(NetcdfHostile, AGridFileOfImpossibleSizesIsRefused) {
  ScopedEnv memory("TARVEN_IMPORT_MEMORY", "1000");
  TempDir dir;
  int nc = -1, d[2], v[3];
  nc_ok(nc_create(dir.file("grid.nc").c_str(), NC_NETCDF4, &nc), "create");
  for (int k = 0; k < 2; ++k) {
    const char* name = k ? "lon" : "lat";
    // Each axis alone is already too large: 2^32 doubles of 8 bytes are 32768 MiB, so the refusal
    // names "lat" before the product of both lengths matters.
    nc_ok(nc_def_dim(nc, name, std::size_t(1) << 32, &d[k]), name);
    nc_ok(nc_def_var(nc, name, NC_DOUBLE, 1, &d[k], &v[k]), name);
  }
  nc_ok(nc_def_var(nc, "station", NC_INT, 2, d, &v[2]), "station");
  nc_ok(nc_close(nc), "close");
  EXPECT_EQ(import_error(dir, [&] { import::read_grid_file(dir.file("grid.nc")); }),
            "file \"grid.nc\": variable \"lat\" (4294967296): its 4294967296 values need 32768 "
            "MiB, more than the 1000 MiB a NetCDF source may take (TARVEN_IMPORT_MEMORY=MiB "
            "gives more)");
  // Cut short, a grid file is refused before the library reads it.
  import::StationGrid g;
  g.axes.latitude = {10, 20};
  g.axes.longitude = {5, 6, 7};
  // One number for each cell, 2 latitudes by 3 longitudes.
  g.station = {1, 0, 2, 3, 0, 4};
  import::write_grid_file(g, dir.file("small.nc"));
  const std::string bytes = dir.read("small.nc");
  dir.write("cut.nc", bytes.substr(0, bytes.size() - 8));
  EXPECT_NE(import_error(dir, [&] { import::read_grid_file(dir.file("cut.nc")); })
                .find("file \"cut.nc\": cut short: its header declares " +
                      std::to_string(bytes.size()) + " bytes (the end of variable \"station\")"),
            std::string::npos);
}

TEST(NetcdfHostile, TheLibrarysFailedAllocationsAreToldAsSuch) {
  // The library's own code and two plain system error numbers, which it can pass on; all three
  // must lead to the same explanation, with only the nc_strerror text differing.
  for (int status : {NC_ENOMEM, ENOMEM, E2BIG}) {
    SCOPED_TRACE(status);
    try {
      import::nc_check(status, "f.nc", "cannot be opened");
      ADD_FAILURE() << "no error";
    } catch (const import::ImportError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("file \"f.nc\": cannot be opened: the NetCDF library did not get the "
                            "memory it asked for (") +
                    nc_strerror(status) +
                    "); the file declares more than it holds, or it needs more than "
                    "TARVEN_IMPORT_MEMORY=MiB allows");
    }
  }
}

TEST(NetcdfHostile, UnitsAreTakenAsTheParameterRecordHoldsThemWithANote) {
  const char* const kControl = "hold control characters";
  const char* const kWide = "are longer than the 8 characters that VUNITS holds";
  const struct {
    std::string given, kept;
    std::string why;  // empty: no note
  } kExpect[] = {
      {"K", "K", ""},
      {" K", " K", ""},
      {"degC", "degC", ""},
      {"deg\nC", "deg C", kControl},
      {"degC\r\n", "degC", kControl},
      {"\tmm", "mm", kControl},
      {"\x7F", "", kControl},
      {"degrees Celsius", "degrees", kWide},
      {"1234567\xC3\xA9", "1234567", kWide},         // a two-byte letter is not cut
      {"mm/m\xC3\xA5nad", "mm/m\xC3\xA5na", kWide},  // it fits whole
      {"a\nbcdefghij", "a bcdefg", std::string(kControl) + " and " + kWide},
  };
  // Control characters turn into blanks, and blanks they leave at the ends go, while the given
  // blank of " K" stays. The cut is at 8 bytes, but never inside a letter: "1234567" and a
  // two-byte letter are 9 bytes, so only 7 are kept. "degrees Celsius" cut at 8 ends in a blank,
  // which goes too.
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.given);
    NcGrid g;
    g.attributes = {nc_text("units", e.given)};
    TempDir dir;
    write_nc_grid(dir.file("g.nc"), g);
    const SourceSet set = import::read_netcdf(dir.file("g.nc"), {});
    EXPECT_EQ(set.units, e.kept);
    // Units kept as given must not raise a note.
    if (e.why.empty()) {
      EXPECT_TRUE(set.notes.empty());
      continue;
    }
    ASSERT_EQ(set.notes.size(), 1u);
    EXPECT_NE(set.notes[0].find("file \"" + dir.file("g.nc") + "\": the units \""),
              std::string::npos)
        << set.notes[0];
    EXPECT_NE(set.notes[0].find("\" of variable \"tas\" " + e.why + "; TARVEN.NL gives them as \"" +
                                e.kept + "\""),
              std::string::npos)
        << set.notes[0];
  }
  // The note shows the control characters as escapes.
  NcGrid g;
  // The kept units no longer show what was wrong, so the note has to spell out the original
  // characters.
  g.attributes = {nc_text("units", "deg\nC\x01")};
  const SourceSet set = read_grid(g);
  ASSERT_EQ(set.notes.size(), 1u);
  EXPECT_NE(set.notes[0].find("the units \"deg\\nC\\x01\" of variable"), std::string::npos)
      << set.notes[0];
}

TEST(NetcdfHostile, YearsBeyondTheStationListAreToldWithTheFileAndTimeStep) {
  TempDir dir;
  NcGrid g;
  g.time = {14, 46000000};  // 1700-01-15 and 46 million days on: 127643-09-22
  g.time_attributes = time_axis("days since 1700-01-01");
  write_nc_grid(dir.file("g.nc"), g);
  // The read itself accepts the far year; only writing the run folder refuses it, as 127643 has
  // six digits.
  const SourceSet set = import::read_netcdf(dir.file("g.nc"), {});
  import::RunFolderRequest request;
  request.out = dir.file("run");
  request.source = dir.file("g.nc");
  EXPECT_EQ(import_error(dir, [&] { import::write_run_folder(set, request); }),
            "g.nc, variable tas, cell 0,0, time step 1: station cell 0,0: years 1700-127643 do "
            "not fit the station list's four columns");
  // The refusal must leave no run folder behind.
  EXPECT_FALSE(std::filesystem::exists(request.out));
}

}  // namespace
}  // namespace tarven::tests

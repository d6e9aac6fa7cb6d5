// The grid file: written and read back, its CF attributes as the library
// reads them, and never written over an existing file.
#include "import/netcdf/grid_file.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>

#include "test_support.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;
using import::StationGrid;

// A grid of 2 latitudes and 3 longitudes with stations in four cells.
StationGrid small_grid() {
  StationGrid g;
  g.axes.latitude_name = "latitude";
  g.axes.longitude_name = "longitude";
  // These values are exact in binary floating point, so the axes can be compared with plain
  // equality after the round trip.
  g.axes.latitude = {-41.25, 41.75};
  g.axes.longitude = {0.5, 1.5, 359.5};
  // One value per cell, longitude running fastest: 1, 0, 2 belong to latitude -41.25 and 3, 4, 0
  // to 41.75. A 0 marks a cell without a station.
  g.station = {1, 0, 2, 3, 4, 0};
  return g;
}

// A text attribute of a variable of the open file nc.
std::string text_attribute(int nc, const char* var, const char* name) {
  // Stays NC_GLOBAL when var is null, which makes the lookup read an attribute of the file itself,
  // such as Conventions.
  int id = NC_GLOBAL;
  if (var) {
    EXPECT_EQ(nc_inq_varid(nc, var, &id), NC_NOERR) << var;
  }
  std::size_t length = 0;
  // A missing attribute becomes a text that equals none of the expected values, so the caller's
  // comparison fails and shows why.
  if (nc_inq_attlen(nc, id, name, &length) != NC_NOERR) return "(none)";
  // Sized from the stored length, since netCDF does not promise a terminating null in text
  // attributes.
  std::string s(length, '\0');
  EXPECT_EQ(nc_get_att_text(nc, id, name, s.data()), NC_NOERR);
  return s;
}

TEST(GridFile, WrittenWithCfAttributesAndReadBack) {
  TempDir dir;
  const StationGrid g = small_grid();
  import::write_grid_file(g, dir.file("grid.nc"));
  // Only the file itself: its temporary name is gone.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"grid.nc"});

  // First the import's own reader, then below the netCDF library directly: a mistake shared by
  // writer and reader would go unnoticed in the round trip alone.
  const StationGrid back = import::read_grid_file(dir.file("grid.nc"));
  EXPECT_EQ(back.axes.latitude_name, "latitude");
  EXPECT_EQ(back.axes.longitude_name, "longitude");
  EXPECT_EQ(back.axes.latitude, g.axes.latitude);
  EXPECT_EQ(back.axes.longitude, g.axes.longitude);
  EXPECT_EQ(back.station, g.station);

  int nc = -1;
  // An assertion that ends the test, because every query below needs the open file.
  ASSERT_EQ(nc_open(dir.file("grid.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  const struct {
    int line;
    const char *var, *attribute, *value;
  } kExpect[] = {
      {__LINE__, "latitude", "units", "degrees_north"},
      {__LINE__, "latitude", "standard_name", "latitude"},
      {__LINE__, "latitude", "axis", "Y"},
      {__LINE__, "longitude", "units", "degrees_east"},
      {__LINE__, "longitude", "standard_name", "longitude"},
      {__LINE__, "longitude", "axis", "X"},
      {__LINE__, nullptr, "Conventions", "CF-1.8"},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    EXPECT_EQ(text_attribute(nc, e.var, e.attribute), e.value);
  }
  // The fill value starts at -1, so the expected 0 can only come from the file.
  int station = -1, dims[2] = {-1, -1}, lat_dim = -1, lon_dim = -1, fill = -1;
  ASSERT_EQ(nc_inq_varid(nc, "station", &station), NC_NOERR);
  EXPECT_EQ(nc_inq_vardimid(nc, station, dims), NC_NOERR);
  EXPECT_EQ(nc_inq_dimid(nc, "latitude", &lat_dim), NC_NOERR);
  EXPECT_EQ(nc_inq_dimid(nc, "longitude", &lon_dim), NC_NOERR);
  // Latitude must be the first dimension, matching the order of the cells in StationGrid::station.
  EXPECT_EQ(dims[0], lat_dim);
  EXPECT_EQ(dims[1], lon_dim);
  EXPECT_EQ(nc_get_att_int(nc, station, "_FillValue", &fill), NC_NOERR);
  EXPECT_EQ(fill, 0);  // a cell without a station shows as missing
  nc_close(nc);
}

TEST(GridFile, AnExistingFileOrAGridThatDoesNotFitIsAnErrorAndNothingIsWritten) {
  TempDir dir;
  dir.write("grid.nc", "mine");
  // Caught by hand instead of with EXPECT_THROW because the message is checked too.
  try {
    import::write_grid_file(small_grid(), dir.file("grid.nc"));
    ADD_FAILURE() << "an existing file written over";
  } catch (const import::ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("exists already"), std::string::npos) << e.what();
  }
  EXPECT_EQ(dir.read("grid.nc"), "mine");

  StationGrid short_grid = small_grid();
  // Leaves five values for the 2 x 3 = 6 cells.
  short_grid.station.pop_back();
  EXPECT_THROW(import::write_grid_file(short_grid, dir.file("other.nc")), import::ImportError);
  StationGrid same_names = small_grid();
  // The axis names become names of dimensions in the file, and netCDF does not allow two
  // dimensions of one name.
  same_names.axes.longitude_name = "latitude";
  EXPECT_THROW(import::write_grid_file(same_names, dir.file("other.nc")), import::ImportError);
  EXPECT_FALSE(fs::exists(dir.path() / "other.nc"));
  // The one entry is the untouched grid.nc, so the refused writes left no temporary file behind
  // either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // A file without the station variable is not a grid file.
  try {
    import::read_grid_file(dir.file("grid.nc"));
    ADD_FAILURE() << "a text file read as a grid file";
  } catch (const import::ImportError& e) {
    // The message must name the path, so that a user can tell which file was refused.
    EXPECT_NE(std::string(e.what()).find(dir.file("grid.nc")), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tarven::tests

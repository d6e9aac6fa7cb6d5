// tarven-network --netcdf end to end: a small network on a grid run by the
// built program, DIR/summary.nc read back through the library and every
// value compared with DIR/summary.csv; on the grid of a grid file beside
// the station list, along a station dimension without one; at a resumed
// merge; a station NetCDF imported and run, its stations kept through the
// mapping and summary.nc; and a run without the option left as it was.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "import/netcdf/grid_file.h"
#include "netcdf_fixture.h"
#include "run_fixture.h"
#include "tables/csv.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// Stations in 11 of the 12 cells of a 3 x 4 grid, in the network in the
// reverse order of the cells; months 1-3 of 20 years; the station of cell
// 4 has equal values (skipped by tarven), some months are missing.
struct GridNetwork {
  TempDir dir;
  std::vector<double> lat = {50.5, 51.5, 52.5}, lon = {-3.5, -2.5, -1.5, -0.5};
  std::vector<std::int32_t> cell_station;  // latitude-major, 0 for none
  std::vector<std::int32_t> ids;           // network order

  explicit GridNetwork(int broken_cell = -1) {
    Params p;
    p.NYEARS = "-1";
    p.IBDEND = "4";
    p.SAME = "T";
    p.MFIRST = "1";
    p.MLAST = "3";
    p.FILDAT = {"X.DAT"};
    dir.write("template.nl", p.text());
    cell_station.assign(lat.size() * lon.size(), 0);
    std::string list, files;
    for (int c = int(cell_station.size()) - 1; c >= 0; --c) {
      if (c == 5) continue;
      const int y = c / 4, x = c % 4, id = 300 + 11 * c;
      cell_station[std::size_t(c)] = id;
      ids.push_back(id);
      list += station_record(id, 1901, 1920, lat[std::size_t(y)], lon[std::size_t(x)], 10 * c,
                             "CELL " + std::to_string(y) + "," + std::to_string(x));
      const std::string name = "C" + std::to_string(c) + ".DAT";
      files += name + "\n";
      std::string data;
      for (int yr = 0; yr < 20; ++yr) {
        std::vector<double> v(12);
        for (int m = 0; m < 12; ++m)
          v[std::size_t(m)] = c == 4 ? 7.0 : 10 + 3 * std::cos(0.9 * yr + c + m) + (yr * 7 + c) % 5;
        if ((yr * 5 + c) % 13 == 0) v[1] = 99.9;  // a missing February
        data += data_record(1901 + yr, v);
      }
      if (c == broken_cell) data.replace(data.find("\r\n") + 2 + 12, 3, "x.y");
      dir.write(name, data);
    }
    dir.write("stations.lst", list);
    dir.write("files.txt", files);
  }

  // Writes the grid file beside the station list.
  void write_grid() const {
    import::StationGrid g;
    g.axes = {"lat", "lon", lat, lon};
    g.station = cell_station;
    import::write_grid_file(g, dir.file(import::kGridFileName));
  }

  RunResult run(const std::string& args) const {
    std::string cmd = "cd '" + dir.path().string() + "' && SOURCE_DATE_EPOCH=826034820 TZ=UTC '" +
                      TARVEN_NETWORK_BIN + "' " + args + " </dev/null >net.out 2>net.err";
    int rc = std::system(cmd.c_str());
    return {dir.read("net.out"), dir.read("net.err"), WIFEXITED(rc) ? WEXITSTATUS(rc) : -1};
  }
  RunResult run_new(const std::string& extra, const std::string& out = "out") const {
    return run(
        "--params template.nl --stations stations.lst --data files.txt --shard-size 4 --out " +
        out + " " + extra);
  }
};

// The summary's columns of doubles: the p-values and the persistence.
const std::set<std::string> kDoubleColumns = {"f_p_value",      "fisher_p_value", "ar1_p_value",
                                              "mc_max_p_value", "ar1_rho",        "ar1_tau",
                                              "ar1_max_p_value"};

// The number a summary field stands for in summary.nc, read here from the
// CSV text: a float for the REAL columns, a double for the p-values and the
// persistence, a whole number, a flag code; nothing for an empty field.
std::optional<double> expected_value(const std::string& column, const std::string& field) {
  if (field.empty()) return std::nullopt;
  if (column == "significant_99" || column == "significant_95" || column == "ar1_clamped")
    return field == "true" ? 1 : 0;
  if (column == "status")
    return field == "analysed" ? 1 : field == "skipped: variance too small" ? 2 : -1;
  if (column == "variable") return field == "TEMP" ? 1 : -1;
  if (kDoubleColumns.count(column)) return std::strtod(field.c_str(), nullptr);
  if (column == "station" || column == "entries" || column == "selected") return std::stoi(field);
  float f = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), f);
  EXPECT_TRUE(ec == std::errc() && end == field.data() + field.size()) << column << " " << field;
  return f;
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// The merged summary's header and rows.
std::vector<std::vector<std::string>> summary_rows(const GridNetwork& net, const std::string& out) {
  CsvTable t = read_csv(net.dir.read(out + "/summary.csv"));
  EXPECT_GE(t.records.size(), 1u);
  return t.records;
}

// Every numeric column of summary.csv against its variable of summary.nc,
// whose row r is at index position(r, per_station) and whose other
// indices hold the variable's fill value.
void expect_columns(const NcFile& nc, const std::vector<std::vector<std::string>>& csv,
                    const std::function<std::size_t(std::size_t, bool)>& position,
                    const std::function<std::string(const std::string&)>& variable_of) {
  const std::vector<std::string>& header = csv[0];
  const std::set<std::string> per_station = {"station", "latitude", "longitude", "elevation"};
  for (std::size_t c = 0; c < header.size(); ++c) {
    const std::string& column = header[c];
    if (column == "name" || column == "month") continue;
    const std::string var = variable_of(column);
    if (var.empty()) continue;
    SCOPED_TRACE(column + " as " + var);
    nc_type type = NC_NAT;
    ASSERT_EQ(nc_inq_vartype(nc.id, nc.variable(var), &type), NC_NOERR);
    if (kDoubleColumns.count(column)) {
      EXPECT_EQ(type, NC_DOUBLE);
    } else if (!per_station.count(column) && column != "entries" && column != "selected") {
      EXPECT_TRUE(type == NC_FLOAT || type == NC_BYTE) << type;
    }
    const std::vector<double> v = nc.values(var);
    const double fill = nc.fill(var);
    std::vector<bool> seen(v.size(), false);
    int wrong = 0;
    for (std::size_t r = 1; r < csv.size(); ++r) {
      const std::size_t at = position(r, per_station.count(column) > 0);
      ASSERT_LT(at, v.size());
      seen[at] = true;
      const std::optional<double> want = expected_value(column, csv[r][c]);
      if (!same(v[at], want.value_or(fill))) {
        if (++wrong <= 3) ADD_FAILURE() << "row " << r << ": \"" << csv[r][c] << "\" but " << v[at];
      }
    }
    EXPECT_EQ(wrong, 0);
    for (std::size_t k = 0; k < v.size(); ++k)
      if (!seen[k]) {
        EXPECT_EQ(v[k], fill) << "index " << k << " has no row";
      }
  }
}

// No temporary file of the writer is left in the output folder.
void expect_no_temporary_files(const fs::path& out) {
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// summary.nc in the gridded form against summary.csv and the grid.
void expect_gridded_summary(const GridNetwork& net, const std::string& out) {
  const auto csv = summary_rows(net, out);
  NcFile nc(net.dir.path() / out / "summary.nc");
  EXPECT_EQ(nc.dimension("month"), 3u);
  EXPECT_EQ(nc.dimension("lat"), 3u);
  EXPECT_EQ(nc.dimension("lon"), 4u);
  EXPECT_EQ(nc.values("lat"), net.lat);
  EXPECT_EQ(nc.values("lon"), net.lon);
  EXPECT_EQ(nc.values("month"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(nc.text("lat", "units"), "degrees_north");
  EXPECT_EQ(nc.text("lon", "units"), "degrees_east");
  EXPECT_EQ(nc.text("", "Conventions"), "CF-1.8");
  EXPECT_EQ(nc.text("significant_99", "flag_meanings"), "false true");
  EXPECT_EQ(nc.text("station_latitude", "standard_name"), "(none)");
  EXPECT_EQ(nc.dimensions("r_square"), (std::vector<std::string>{"month", "lat", "lon"}));
  EXPECT_EQ(nc.dimensions("elevation"), (std::vector<std::string>{"lat", "lon"}));
  std::vector<double> stations(net.cell_station.begin(), net.cell_station.end());
  EXPECT_EQ(nc.values("station"), stations);
  std::map<std::int32_t, std::size_t> cell;
  for (std::size_t c = 0; c < net.cell_station.size(); ++c)
    if (net.cell_station[c]) cell[net.cell_station[c]] = c;
  auto position = [&](std::size_t r, bool per_station) {
    const std::size_t at = cell.at(std::stoi(csv[r][0]));
    return per_station ? at : std::size_t(std::stoi(csv[r][6]) - 1) * 12 + at;
  };
  expect_columns(nc, csv, position, [](const std::string& column) -> std::string {
    if (column == "station") return "";  // the grid's numbers, checked above
    if (column == "latitude" || column == "longitude") return "station_" + column;
    return column;
  });
}

TEST(NetworkNetcdf, OnTheGridOfAGridFileBesideTheStationList) {
  GridNetwork net;
  net.write_grid();
  RunResult r = net.run_new("--netcdf");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto csv = summary_rows(net, "out");
  ASSERT_EQ(csv.size(), 1 + 11 * 3u);
  expect_gridded_summary(net, "out");
  expect_no_temporary_files(net.dir.path() / "out");
}

TEST(NetworkNetcdf, AlongAStationDimensionWithoutAGridFile) {
  GridNetwork net;
  RunResult r = net.run_new("--netcdf");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto csv = summary_rows(net, "out");
  ASSERT_EQ(csv.size(), 1 + 11 * 3u);
  NcFile nc(net.dir.path() / "out" / "summary.nc");
  ASSERT_EQ(nc.dimension("station"), net.ids.size());
  EXPECT_EQ(nc.dimension("month"), 3u);
  EXPECT_EQ(nc.values("station_number"), std::vector<double>(net.ids.begin(), net.ids.end()));
  EXPECT_EQ(nc.text("station_number", "cf_role"), "timeseries_id");
  EXPECT_EQ(nc.text("mean", "coordinates"), "latitude longitude");
  EXPECT_EQ(nc.dimensions("mean"), (std::vector<std::string>{"station", "month"}));
  EXPECT_EQ(nc.dimensions("latitude"), (std::vector<std::string>{"station"}));

  // The names, one row of characters per station, in network order.
  std::map<std::int32_t, std::size_t> index;
  for (std::size_t s = 0; s < net.ids.size(); ++s) index[net.ids[s]] = s;
  const std::size_t width = nc.dimension("name_strlen");
  std::vector<char> names(net.ids.size() * width);
  ASSERT_EQ(nc_get_var_text(nc.id, nc.variable("name"), names.data()), NC_NOERR);
  for (std::size_t r = 1; r < csv.size(); ++r) {
    const std::size_t s = index.at(std::stoi(csv[r][0]));
    EXPECT_EQ(std::string(names.data() + s * width, csv[r][1].size()), csv[r][1]) << r;
    if (csv[r][1].size() < width) {
      EXPECT_EQ(names[s * width + csv[r][1].size()], '\0') << r;
    }
  }
  auto position = [&](std::size_t r, bool per_station) {
    const std::size_t s = index.at(std::stoi(csv[r][0]));
    return per_station ? s : s * 3 + std::size_t(std::stoi(csv[r][6]) - 1);
  };
  expect_columns(nc, csv, position, [](const std::string& column) {
    return column == "station" ? std::string("station_number") : column;
  });

  // Without --netcdf: the same summary.csv and the same files, no summary.nc.
  RunResult plain = net.run_new("", "plain");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(net.dir.read("plain/summary.csv"), net.dir.read("out/summary.csv"));
  EXPECT_EQ(net.dir.read("plain/network.conf").find("\nnetcdf="), std::string::npos);
  EXPECT_NE(net.dir.read("out/network.conf").find("\nnetcdf=1\n"), std::string::npos);
  std::set<std::string> with, without;
  for (const auto& e : fs::directory_iterator(net.dir.path() / "out"))
    with.insert(e.path().filename());
  for (const auto& e : fs::directory_iterator(net.dir.path() / "plain"))
    without.insert(e.path().filename());
  without.insert("summary.nc");
  EXPECT_EQ(with, without);
}

// Runs command in dir, its output in .stdout and .stderr; its exit status.
int run_in(const TempDir& dir, const std::string& command) {
  const std::string cmd = "cd '" + dir.path().string() + "' && SOURCE_DATE_EPOCH=826034820 " +
                          "TZ=UTC " + command + " </dev/null >.stdout 2>.stderr";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(NetworkNetcdf, AStationNetcdfKeepsItsStationsThroughTheImportAndTheSummary) {
  // Four numbered stations of 20 years in the station form, values of
  // two decimals; the third has no value at all.
  TempDir dir;
  NcStations s;
  s.time.clear();
  for (int t = 0; t < 240; ++t) s.time.push_back(t);
  s.time_attributes = {nc_text("standard_name", "time"),
                       nc_text("units", "months since 1901-01-01")};
  s.ids = {"301", "322", "455", "10384"};
  s.id_type = NC_INT;
  s.names = {"NOTTINGHAM WATNALL", "MANAUS", "NOWHERE", "BERLIN"};
  s.lat = {53.0, -3.1, 10.0, 52.5};
  s.lon = {-1.2, -60.0, 10.0, 13.4};
  s.elevation = {117, 72, 0, 48};
  s.attributes.push_back(nc_numbers("_FillValue", NC_FLOAT, {-999}));
  for (int k = 0; k < 4; ++k)
    for (int t = 0; t < 240; ++t)
      s.values.push_back(k == 2 ? -999
                                : std::round(100 * (10 + 3 * std::cos(0.9 * (t / 12) + k + t % 12) +
                                                    (t / 12 * 7 + k) % 5)) /
                                      100);
  write_nc_stations(dir.file("st.nc"), s);
  ASSERT_EQ(run_in(dir, "'" + std::string(TARVEN_IMPORT_BIN) +
                            "' netcdf st.nc --var tas --set MFIRST=1 --set MLAST=2 --out run"),
            0)
      << dir.read(".stderr");
  EXPECT_NE(dir.read(".stdout").find("1 stations without any value left out"), std::string::npos)
      << dir.read(".stdout");
  const std::size_t kept[] = {0, 1, 3};

  // The mapping: the identifiers (here the station numbers), the names and
  // the positions as the file gave them.
  const CsvTable mapping = read_csv(dir.read("run/stations.csv"));
  ASSERT_EQ(mapping.records.size(), 4u);
  const std::vector<std::string>& header = mapping.records[0];
  EXPECT_EQ(
      std::vector<std::string>(header.begin(), header.begin() + 6),
      (std::vector<std::string>{"station", "id", "name", "latitude", "longitude", "elevation"}));
  for (std::size_t r = 0; r < 3; ++r) {
    const std::size_t k = kept[r];
    const std::vector<std::string>& row = mapping.records[r + 1];
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(row[0], s.ids[k]);
    EXPECT_EQ(row[1], s.ids[k]);
    EXPECT_EQ(row[2], s.names[k]);
    EXPECT_EQ(std::strtod(row[3].c_str(), nullptr), s.lat[k]);
    EXPECT_EQ(std::strtod(row[4].c_str(), nullptr), s.lon[k]);
    EXPECT_EQ(std::strtod(row[5].c_str(), nullptr), s.elevation[k]);
  }
  // The station list's name of each station: its last field, 18 wide.
  std::vector<std::string> list_names;
  const std::string list = dir.read("run/STATIONS.LST");
  for (std::size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string name = list.substr(end - 18, 18);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    list_names.push_back(name);
  }
  ASSERT_EQ(list_names.size(), 3u);

  ASSERT_EQ(run_in(dir, "'" + std::string(TARVEN_NETWORK_BIN) +
                            "' --params run/TARVEN.NL --stations run/STATIONS.LST --data "
                            "run/FILES.TXT --out out --netcdf"),
            0)
      << dir.read(".stderr");
  NcFile nc(dir.path() / "out" / "summary.nc");
  ASSERT_EQ(nc.dimension("station"), 3u);
  const std::vector<double> numbers = nc.values("station_number"), lat = nc.values("latitude"),
                            lon = nc.values("longitude"), elevation = nc.values("elevation");
  const std::size_t width = nc.dimension("name_strlen");
  std::vector<char> names(3 * width);
  ASSERT_EQ(nc_get_var_text(nc.id, nc.variable("name"), names.data()), NC_NOERR);
  for (std::size_t r = 0; r < 3; ++r) {
    const std::size_t k = kept[r];
    SCOPED_TRACE(s.ids[k]);
    EXPECT_EQ(numbers[r], std::stod(s.ids[k]));
    // The summary holds the station list's positions: floats of one decimal.
    EXPECT_EQ(float(lat[r]), float(s.lat[k]));
    EXPECT_EQ(float(lon[r]), float(s.lon[k]));
    EXPECT_EQ(float(elevation[r]), float(s.elevation[k]));
    EXPECT_EQ(
        std::string(names.data() + r * width,
                    std::find(names.data() + r * width, names.data() + (r + 1) * width, '\0')),
        list_names[r]);
  }
}

TEST(NetworkNetcdf, WrittenAtTheMergeOfAResumedRun) {
  GridNetwork net(/*broken_cell=*/7);
  net.write_grid();
  RunResult r = net.run_new("--netcdf");
  EXPECT_EQ(r.status, 1);
  // The broken station's shard is missing from both summaries.
  expect_gridded_summary(net, "out");
  NcFile first(net.dir.path() / "out" / "summary.nc");
  EXPECT_EQ(first.values("r_square")[7], first.fill("r_square"));

  GridNetwork mended;
  net.dir.write("C7.DAT", mended.dir.read("C7.DAT"));
  RunResult again = net.run("--out out --resume");  // the plan remembers --netcdf
  ASSERT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(summary_rows(net, "out").size(), 1 + 11 * 3u);
  expect_gridded_summary(net, "out");
  expect_no_temporary_files(net.dir.path() / "out");
}

TEST(NetworkNetcdf, TakesTheRedNoiseColumnsInBothFormsAndAtAResume) {
  // The merged summary of a red-noise network has five columns more; each
  // is a variable of summary.nc, whether the file is asked for at the start
  // or only at a resume of the network.
  const struct {
    const char* name;
    bool grid;
    const char* resume;  // the resume that asks for it, or nullptr: the first run does
  } kCases[] = {
      {"along a station dimension", false, nullptr},
      {"on the grid", true, nullptr},
      {"along a station dimension, at a resume", false, "--out out --resume --netcdf"},
      // The grid file is found beside the station list given again.
      {"on the grid, at a resume with the inputs", true,
       "--params template.nl --stations stations.lst --data files.txt --shard-size 4 --out out "
       "--resume --netcdf"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GridNetwork net;
    if (c.grid) net.write_grid();
    const std::string red_noise = "--red-noise --monte-carlo 19 --seed 3";
    RunResult r = net.run_new(c.resume ? red_noise : red_noise + " --netcdf");
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.resume) {
      EXPECT_FALSE(fs::exists(net.dir.path() / "out" / "summary.nc"));
      r = net.run(c.resume);
      ASSERT_EQ(r.status, 0) << r.err;
    }
    const auto csv = summary_rows(net, "out");
    ASSERT_EQ(csv.size(), 1 + 11 * 3u);
    for (const char* column :
         {"ar1_rho", "ar1_tau", "ar1_p_value", "mc_max_p_value", "mc_max_period"})
      EXPECT_NE(std::find(csv[0].begin(), csv[0].end(), column), csv[0].end()) << column;
    if (c.grid) {
      expect_gridded_summary(net, "out");
    } else {
      NcFile nc(net.dir.path() / "out" / "summary.nc");
      std::map<std::int32_t, std::size_t> index;
      for (std::size_t s = 0; s < net.ids.size(); ++s) index[net.ids[s]] = s;
      auto position = [&](std::size_t r, bool per_station) {
        const std::size_t s = index.at(std::stoi(csv[r][0]));
        return per_station ? s : s * 3 + std::size_t(std::stoi(csv[r][6]) - 1);
      };
      expect_columns(nc, csv, position, [](const std::string& column) {
        return column == "station" ? std::string("station_number") : column;
      });
      EXPECT_EQ(nc.text("ar1_p_value", "coordinates"), "latitude longitude");
    }
    expect_no_temporary_files(net.dir.path() / "out");
  }
}

TEST(NetworkNetcdf, AStationWithoutACellStopsTheRunBeforeAnythingRuns) {
  GridNetwork net;
  net.cell_station[0] = 0;  // the last station of the network
  net.write_grid();
  RunResult r = net.run_new("--netcdf");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("station list, record 11: station 300 has no cell in the grid file"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(net.dir.path() / "out" / "shards"));
}

}  // namespace
}  // namespace tarven::tests

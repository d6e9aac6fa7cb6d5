// The files that a run writes on request besides the reports: a CSV band
// table and an SVG picture beside each report, and one summary of the run.
#include "run/extra_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "input/variable_labels.h"
#include "layout/record_layout.h"
#include "run/periodogram_plot.h"
#include "run/tables.h"
#include "stats/peak_list.h"
#include "stats/significance.h"

namespace tarven {
namespace {

// Creates name for writing, failing when it exists; stops the run on error.
std::FILE* create_new(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    int err = errno;
    if (err == EEXIST)
      fail("cannot create file \"" + name + "\": a file of that name exists (it is left as it is)");
    fail("cannot create file \"" + name + "\": " + std::strerror(err));
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    int err = errno;
    ::close(fd);
    fail("cannot create file \"" + name + "\": " + std::strerror(err));
  }
  return f;
}

// Writes bytes to f and flushes them; stops the run on error.
void put(std::FILE* f, std::string_view bytes, const std::string& name) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
    int err = errno;
    fail("cannot write file \"" + name + "\": " + std::strerror(err));
  }
}

// A file name without its trailing blanks.
std::string trimmed_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// A text without its trailing blanks.
template <int N>
std::string trimmed(const Text<N>& t) {
  return std::string(t.trimmed());
}

}  // namespace

void write_new_file(std::string_view name, std::string_view bytes) {
  const std::string path(name);
  std::FILE* f = create_new(path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    int err = errno;
    fail("cannot write file \"" + path + "\": " + std::strerror(err));
  }
}

std::string beside_report(std::string_view report, std::string_view extension) {
  std::string name = trimmed_name(report);
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name + std::string(extension);
}

void open_summary(Extras& X) {
  X.summary_file = create_new(X.summary);
  put(X.summary_file, kSummaryHeader, X.summary);
}

void append_summary(Extras& X, const std::string& line) {
  if (X.summary_file) put(X.summary_file, line, X.summary);
}

void close_summary(Extras& X) {
  if (X.summary_file) std::fclose(X.summary_file);
  X.summary_file = nullptr;
}

Text<4> variable_label(const INT& IVAR) {
  Text<4> VLABEL;
  if (IVAR < 1 || IVAR > 7) return VLABEL;
  Text<7> MLABEL;
  const INT MONTH = 1;
  SETNAM(IVAR, MONTH, MONTH, MLABEL, VLABEL);
  return VLABEL;
}

void write_station_extras(Extras& X, std::string_view report, const RUNPARMS& P,
                          const STATION& S, const SERIES& D, const SPECTRUM& F, const REAL& SNS,
                          bool FREQ_SHOWN, const INT& NFIRST, const INT& NLAST,
                          const Text<7>& MLABEL, const REAL& AVG, const REAL& SD) {
  const Text<4> VLABEL = variable_label(P.IVAR);
  if (X.csv) {
    write_new_file(beside_report(report, ".csv"),
                   band_table(F, SNS, FREQ_SHOWN, D.NSEL, P.CUTOFF));
  }
  if (X.plot) {
    PeriodogramPicture pic;
    std::string month = trimmed(MLABEL);
    if (P.LONG) {
      month = "all months";
    } else if (month.empty()) {
      month = "month " + std::to_string(P.MONTH);
    }
    pic.title = std::to_string(S.IDNUM) + " " + trimmed(S.STNAME) + "  -  " + trimmed(VLABEL) +
                ", " + month + ", " + std::to_string(NFIRST) + "-" + std::to_string(NLAST);
    pic.time_unit = trimmed(P.VTIME);
    for (INT k = 1; k <= F.NFREQ; ++k) {
      const REAL f = shown_frequency(F, k, SNS, FREQ_SHOWN);
      pic.frequency.push_back(f);
      pic.period.push_back(REAL(XREAL(1) / XREAL(f)));
      pic.r_square.push_back(F.RSQ(k));
    }
    const INT N = F.NFREQ > 0 ? F.NFREQ : 0;
    std::vector<INT> listed(std::size_t(N) + 1);
    INT NPEAK = 0;
    // LISTPK only reads RSQ; it takes it as the array argument FINDPK passes.
    LISTPK(P.CUTOFF, Ref1<REAL>(const_cast<REAL*>(F.RSQ.v)), N, Ref1<INT>(listed.data()), NPEAK);
    for (INT l = 1; l <= NPEAK; ++l) pic.peaks.push_back(listed[std::size_t(l - 1)] - 1);
    Vec<REAL, 3> LP{};
    Vec<REAL, 3> LQ{};
    REAL W = 0;
    FISHLM(D.NDATA, LP, LQ, W);
    pic.limit99 = LP(1);
    pic.limit95 = LP(2);
    pic.limit90 = LP(3);
    pic.white_noise = W;
    pic.cutoff = P.CUTOFF;
    write_new_file(beside_report(report, ".svg"), periodogram_svg(pic));
  }
  if (X.summary_file) {
    append_summary(X, summary_line(S, VLABEL, P.MONTH, D, AVG, SD, &F, SNS, FREQ_SHOWN));
  }
}

void write_skipped_extras(Extras& X, const RUNPARMS& P, const STATION& S, const SERIES& D,
                          const REAL& AVG, const REAL& SD) {
  if (!X.summary_file) return;
  const REAL SNS = 0;
  append_summary(X, summary_line(S, variable_label(P.IVAR), P.MONTH, D, AVG, SD, nullptr, SNS,
                                 false));
}

}  // namespace tarven

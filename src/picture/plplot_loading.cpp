// PLplot loaded when the first picture is drawn, not when the program
// starts: every PLplot routine the pictures call is defined here as a call
// of the same routine of the library, which the first call loads
// (TARVEN_PLPLOT_SONAME, the name the build linked against) and looks up.
// A run that draws nothing never loads PLplot and the dozen libraries it
// pulls in.  A routine the drawing code calls that is missing here is an
// undefined reference when the programs are linked: add it to the list.
#include "picture/plplot_loading.h"

#include <dlfcn.h>
#include <plplot.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/run_stop.h"

namespace tarven {
namespace {

// The library loaded once, or null with the loader's reason.
struct LoadedLibrary {
  void* handle = nullptr;
  std::string why;
};

const LoadedLibrary& loaded_library() {
  static const LoadedLibrary library = [] {
    LoadedLibrary l;
    l.handle = dlopen(TARVEN_PLPLOT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (l.handle == nullptr) {
      const char* why = dlerror();
      l.why = std::string("cannot load " TARVEN_PLPLOT_SONAME ": ") + (why ? why : "unknown error");
    }
    return l;
  }();
  return library;
}

// The loaded library; a library that cannot be loaded stops the run.
void* plplot_library() {
  const LoadedLibrary& l = loaded_library();
  if (l.handle == nullptr) fail("cannot draw with PLplot: " + l.why);
  return l.handle;
}

// The library's routine of that name, as a pointer of the routine's type;
// a routine the library lacks stops the run.
template <class Routine>
Routine plplot_routine(const char* name) {
  void* entry = dlsym(plplot_library(), name);
  if (entry == nullptr)
    fail(std::string("cannot draw with PLplot: " TARVEN_PLPLOT_SONAME " has no routine ") + name);
  return reinterpret_cast<Routine>(entry);
}

}  // namespace

void load_plplot() { plplot_library(); }

bool plplot_loads(std::string& why) {
  why = loaded_library().why;
  return loaded_library().handle != nullptr;
}

bool plplot_has_device(const char* name) {
  const int capacity = 256;  // PLplot fills at most this many entries
  const char** menu = static_cast<const char**>(std::calloc(capacity, sizeof(char*)));
  const char** names = static_cast<const char**>(std::calloc(capacity, sizeof(char*)));
  int n = capacity;
  plgDevs(&menu, &names, &n);
  bool found = false;
  for (int i = 0; i < n; ++i)
    if (names[i] && std::strcmp(names[i], name) == 0) found = true;
  std::free(menu);
  std::free(names);
  return found;
}

}  // namespace tarven

// Each definition calls the library's routine of its own name with its own
// arguments; its type is the one plplot.h declares, so a definition that
// differs from the header does not compile.
#define TARVEN_PLPLOT_ROUTINE(name, parameters, arguments)                      \
  extern "C" void name parameters {                                             \
    static const auto routine = tarven::plplot_routine<decltype(&name)>(#name); \
    routine arguments;                                                          \
  }

TARVEN_PLPLOT_ROUTINE(c_pladv, (PLINT page), (page))
TARVEN_PLPLOT_ROUTINE(c_plbox,
                      (PLCHAR_VECTOR xopt, PLFLT xtick, PLINT nxsub, PLCHAR_VECTOR yopt,
                       PLFLT ytick, PLINT nysub),
                      (xopt, xtick, nxsub, yopt, ytick, nysub))
TARVEN_PLPLOT_ROUTINE(c_plcol0, (PLINT icol0), (icol0))
TARVEN_PLPLOT_ROUTINE(c_plend, (void), ())
TARVEN_PLPLOT_ROUTINE(c_plend1, (void), ())
TARVEN_PLPLOT_ROUTINE(c_plenv,
                      (PLFLT xmin, PLFLT xmax, PLFLT ymin, PLFLT ymax, PLINT just, PLINT axis),
                      (xmin, xmax, ymin, ymax, just, axis))
TARVEN_PLPLOT_ROUTINE(c_plgchr, (PLFLT_NC_SCALAR p_def, PLFLT_NC_SCALAR p_ht), (p_def, p_ht))
TARVEN_PLPLOT_ROUTINE(c_plgspa,
                      (PLFLT_NC_SCALAR xmin, PLFLT_NC_SCALAR xmax, PLFLT_NC_SCALAR ymin,
                       PLFLT_NC_SCALAR ymax),
                      (xmin, xmax, ymin, ymax))
TARVEN_PLPLOT_ROUTINE(c_plgstrm, (PLINT_NC_SCALAR p_strm), (p_strm))
TARVEN_PLPLOT_ROUTINE(c_plgvpd,
                      (PLFLT_NC_SCALAR p_xmin, PLFLT_NC_SCALAR p_xmax, PLFLT_NC_SCALAR p_ymin,
                       PLFLT_NC_SCALAR p_ymax),
                      (p_xmin, p_xmax, p_ymin, p_ymax))
TARVEN_PLPLOT_ROUTINE(c_plinit, (void), ())
TARVEN_PLPLOT_ROUTINE(c_pljoin, (PLFLT x1, PLFLT y1, PLFLT x2, PLFLT y2), (x1, y1, x2, y2))
TARVEN_PLPLOT_ROUTINE(
    c_pllegend,
    (PLFLT_NC_SCALAR p_legend_width, PLFLT_NC_SCALAR p_legend_height, PLINT opt, PLINT position,
     PLFLT x, PLFLT y, PLFLT plot_width, PLINT bg_color, PLINT bb_color, PLINT bb_style, PLINT nrow,
     PLINT ncolumn, PLINT nlegend, PLINT_VECTOR opt_array, PLFLT text_offset, PLFLT text_scale,
     PLFLT text_spacing, PLFLT text_justification, PLINT_VECTOR text_colors, PLCHAR_MATRIX text,
     PLINT_VECTOR box_colors, PLINT_VECTOR box_patterns, PLFLT_VECTOR box_scales,
     PLFLT_VECTOR box_line_widths, PLINT_VECTOR line_colors, PLINT_VECTOR line_styles,
     PLFLT_VECTOR line_widths, PLINT_VECTOR symbol_colors, PLFLT_VECTOR symbol_scales,
     PLINT_VECTOR symbol_numbers, PLCHAR_MATRIX symbols),
    (p_legend_width, p_legend_height, opt, position, x, y, plot_width, bg_color, bb_color, bb_style,
     nrow, ncolumn, nlegend, opt_array, text_offset, text_scale, text_spacing, text_justification,
     text_colors, text, box_colors, box_patterns, box_scales, box_line_widths, line_colors,
     line_styles, line_widths, symbol_colors, symbol_scales, symbol_numbers, symbols))
TARVEN_PLPLOT_ROUTINE(c_plline, (PLINT n, PLFLT_VECTOR x, PLFLT_VECTOR y), (n, x, y))
TARVEN_PLPLOT_ROUTINE(c_pllsty, (PLINT lin), (lin))
TARVEN_PLPLOT_ROUTINE(c_plmap,
                      (PLMAPFORM_callback mapform, PLCHAR_VECTOR name, PLFLT minx, PLFLT maxx,
                       PLFLT miny, PLFLT maxy),
                      (mapform, name, minx, maxx, miny, maxy))
TARVEN_PLPLOT_ROUTINE(c_plmkstrm, (PLINT_NC_SCALAR p_strm), (p_strm))
TARVEN_PLPLOT_ROUTINE(c_plmtex,
                      (PLCHAR_VECTOR side, PLFLT disp, PLFLT pos, PLFLT just, PLCHAR_VECTOR text),
                      (side, disp, pos, just, text))
TARVEN_PLPLOT_ROUTINE(c_plpoin, (PLINT n, PLFLT_VECTOR x, PLFLT_VECTOR y, PLINT code),
                      (n, x, y, code))
TARVEN_PLPLOT_ROUTINE(c_plptex,
                      (PLFLT x, PLFLT y, PLFLT dx, PLFLT dy, PLFLT just, PLCHAR_VECTOR text),
                      (x, y, dx, dy, just, text))
TARVEN_PLPLOT_ROUTINE(c_plschr, (PLFLT def, PLFLT scale), (def, scale))
TARVEN_PLPLOT_ROUTINE(c_plscmap0, (PLINT_VECTOR r, PLINT_VECTOR g, PLINT_VECTOR b, PLINT ncol0),
                      (r, g, b, ncol0))
TARVEN_PLPLOT_ROUTINE(c_plsdev, (PLCHAR_VECTOR devname), (devname))
TARVEN_PLPLOT_ROUTINE(c_plspage,
                      (PLFLT xp, PLFLT yp, PLINT xleng, PLINT yleng, PLINT xoff, PLINT yoff),
                      (xp, yp, xleng, yleng, xoff, yoff))
TARVEN_PLPLOT_ROUTINE(c_plsstrm, (PLINT strm), (strm))
TARVEN_PLPLOT_ROUTINE(c_plssym, (PLFLT def, PLFLT scale), (def, scale))
TARVEN_PLPLOT_ROUTINE(c_plvpor, (PLFLT xmin, PLFLT xmax, PLFLT ymin, PLFLT ymax),
                      (xmin, xmax, ymin, ymax))
TARVEN_PLPLOT_ROUTINE(c_plwidth, (PLFLT width), (width))
TARVEN_PLPLOT_ROUTINE(c_plwind, (PLFLT xmin, PLFLT xmax, PLFLT ymin, PLFLT ymax),
                      (xmin, xmax, ymin, ymax))
TARVEN_PLPLOT_ROUTINE(plgDevs, (PLCHAR_VECTOR * *p_menustr, PLCHAR_VECTOR** p_devname, int* p_ndev),
                      (p_menustr, p_devname, p_ndev))
TARVEN_PLPLOT_ROUTINE(plsabort, (void (*handler)(PLCHAR_VECTOR)), (handler))
TARVEN_PLPLOT_ROUTINE(plsexit, (int (*handler)(PLCHAR_VECTOR)), (handler))
TARVEN_PLPLOT_ROUTINE(plsfile, (FILE * file), (file))

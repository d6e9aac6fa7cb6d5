// PLplot, loaded when the first picture is drawn (plplot_loading.cpp).
#pragma once

#include <string>

namespace tarven {

// Loads PLplot unless it is loaded already; a library that cannot be loaded
// stops the run with the reason.  Called before a picture is drawn, so that
// the stop leaves nothing of the drawing half done.
void load_plplot();

// Whether PLplot loads (loading it unless it is loaded already); when it
// does not, why holds the loader's reason.
bool plplot_loads(std::string& why);

// Whether this PLplot has the device of that name (asking for a missing
// device would make PLplot prompt on the console for another one).
bool plplot_has_device(const char* name);

}  // namespace tarven

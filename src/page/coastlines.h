// The coastlines of the overview page's map, from PLplot's map data.
#pragma once

#include <string>

namespace tarven {

// The coastlines of PLplot's shipped map data "globe" (read with plmap,
// whose coordinate transform hands over every line's longitudes and
// latitudes) as SVG path data in degrees: x the longitude, y minus the
// latitude, two decimals, a line that jumps across the date line split
// there.  Empty when PLplot has no device to draw with or cannot read its
// map data; the page then shows its graticule alone.
std::string coastline_path();

}  // namespace tarven

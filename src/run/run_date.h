// The run date and the console scrolling block.
#pragma once

#include <cstdint>

#include "tarven/kinds.h"

namespace tarven {

// Local calendar date (SOURCE_DATE_EPOCH, when it holds an integer, instead
// of the clock).
void GETDAT(std::int16_t& IYR, std::int16_t& IMON, std::int16_t& IDAY);
// Local time of day, from the same instant as GETDAT.
void GETTIM(std::int16_t& IHR, std::int16_t& IMIN, std::int16_t& ISEC, std::int16_t& I100);

// RUNDAT: two digits each of year - 1900, month, day, hour and minute.
void GETDATE(Text<10>& RUNDAT);

// Scrolls the console: the digit 0 with 54 record breaks.
void SCREEN();

}  // namespace tarven

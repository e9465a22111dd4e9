// How the exchanges (text export, database export) read a horoscope file into
// a chart: the loader shows its own warning with the path when it cannot.
#pragma once

#include <functional>
#include <string>

#include "platform/windowhandle.h"

class CarteduCiel;

using ChartLoader = std::function<bool(const std::string& path, CarteduCiel& chart, WindowHandle owner)>;

// Reads horoscope files (loadHoroscopeFile, with its warning on failure).
ChartLoader horoscopeFileLoader();

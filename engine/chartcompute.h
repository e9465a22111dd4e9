// Computing a whole chart from its birth data: CarteduCiel::Compute and
// CarteduCiel::MakeId (declared with the chart record) and the position step.
#pragma once

class CarteduCiel;

// Selects the ephemeris library of the accuracy code, asks it once for every
// position at the birth moment and the zero date, fetches the twelve bodies it
// knows by name into the four position tables and derives AS, MH, FORTUNE,
// GULIKA, MANDI and ARUDHA. A body the library cannot give keeps index -1 and
// ERROR; SUN and MOON are NA in both heliocentric tables. True when the
// library gave every one of its bodies (hasEphemerisPositions): false for no
// chart, and while no library loads, the library refuses to start (a JPL file
// it does not take) or gives a body no position, with the tables filled as
// far as they go.
bool computeChartPositions(CarteduCiel* chart, signed char accuracy, const char* binaryPath);

// Whether each of the twelve bodies the ephemeris library gives (SUN to
// PLUTO, RAHU and KETHU) has its geocentric longitude in the chart. A chart
// without them is never shown or saved: CarteduCiel::Compute refuses it.
bool hasEphemerisPositions(const CarteduCiel& chart);

// The sections of the chart listing, grouped as the listing writes them, and
// the text forms they share. Each section is a title block, its lines or its
// table, and the close of the normal font run.
#pragma once

#include <string>

#include "data/stars.h"
#include "display/listings/listingwriter.h"
#include "engine/carteduciel.h"
#include "engine/hinduaspects.h"

namespace listing {

// An angle set in degrees (myangle::Degrees) or hours (myangle::Hours), with
// 2 decimals; "ERROR" or "NA" for those values.
std::string angleText(long double value, int unit);
// An angle in radians, shown in degrees with 2 decimals.
std::string radiansAsDegrees(long double radians);
// The degrees inside the sign with 2 decimals, a blank and the sign's name
// (string 3188 + sign); an invalid longitude keeps only its text and the blank.
std::string positionInSign(long double degrees);
// "2000-01-01 12:00:00.00 GD", or "ERROR".
std::string shortDate(const mydatehour& date);
// A Julian day in 12 significant digits without trailing zeros.
std::string julianDay(long double jd);
// The English name of body 0..18.
std::string bodyName(int body);
// A string of a table indexed by a code: string first + code, or "?" when the
// code lies outside 0..last - first.
std::string indexedText(int first, int last, int code);

// The end of a section's table: the table, two line breaks and the normal
// font run closed.
void endTable(Writer& w);

// Sections 1 and 2: birth data and precession.
void writeBirthData(Writer& w, const CarteduCiel& chart);
void writePrecession(Writer& w, const CarteduCiel& chart);
// Sections 3 to 8: the four position tables, right ascension and declination,
// the houses.
void writePositionTables(Writer& w, const CarteduCiel& chart);
// Sections 9 and 10: sunrise and sunset, lunation.
void writeSunAndMoon(Writer& w, const CarteduCiel& chart);
// Sections 11 to 21: the Vedic tables.
void writeVedicTables(Writer& w, const CarteduCiel& chart, const HinduAspectList* hinduAspects);
// Sections 22 and 23: azimuth and elevation of the bodies and of the stars.
void writeSkyTables(Writer& w, const CarteduCiel& chart, mylist_star* stars);

}  // namespace listing

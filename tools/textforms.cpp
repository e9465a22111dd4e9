#include "tools/textforms.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/myangle.h"
#include "foundation/mydatehour.h"
#include "foundation/mystring.h"
#include "foundation/typedfields.h"
#include "foundation/windows1252.h"

namespace {

bool failWithError(char* buffer, int size) {
  if (buffer && size > 0) copyBounded(buffer, "ERROR", static_cast<unsigned>(size));
  return false;
}

bool copyText(const char* text, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  copyBounded(buffer, text, static_cast<unsigned>(size));
  return true;
}

// A fixed-size text field into a buffer of at least `room` bytes, else "ERROR".
bool copyIfRoom(const char* text, int room, char* buffer, int size) {
  if (size < room) return failWithError(buffer, size);
  return copyText(text, buffer, size);
}

bool refuse(char* message, int size, const char* why) {
  if (message && size > 0) copyBounded(message, why, static_cast<unsigned>(size));
  return false;
}

// The refusal of a text longer than its field holds, headed by the column's
// message ("City name not valid: at most 34 characters (48 given)."); the same
// for the editor's column and the line's field. Empty when it fits.
std::string tooLong(const char* message, size_t capacity, const std::string& text) {
  return textLengthRefusal(message, capacity, text);
}

// A field of a line: with cleanLineEnds CRs and LFs removed everywhere,
// blanks and TABs trimmed at both ends; the empty text for a missing field.
// A TAB between its other characters stays: it is no part of any value
// ("4<TAB>8d" is no 48 degrees), and the field's reader refuses it.
std::string lineField(const mystring& line, int index, bool cleanLineEnds) {
  const mystring token = line.getToken(index);
  std::string text = token.isNull() ? std::string() : std::string(token.getText(), token.getLength());
  std::string kept;
  for (char c : text)
    if (!(cleanLineEnds && (c == '\r' || c == '\n'))) kept.push_back(c);
  const size_t first = kept.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = kept.find_last_not_of(" \t");
  return kept.substr(first, last - first + 1);
}

// Appends one column text and a separator to a line being built in buffer;
// false when they do not fit with the line end still to come.
bool appendPiece(std::string& line, const char* piece, const char* separator, int size) {
  line += piece;
  line += separator;
  return static_cast<int>(line.size()) + 2 < size;
}

// Whether a record's text field can stand in a line and be read back the
// same: no separator, TAB or line end inside it, no blank at either end.
bool carriedByLine(const char* field, size_t size) {
  const std::string text(field, strnlen(field, size));
  if (text.find_first_of("@\t\r\n") != std::string::npos) return false;
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

// Whether a record's text field holds no TAB and no line end, which would
// shift the columns of a line or break it.
bool breaksNoColumn(const char* field, size_t size) {
  return std::string(field, strnlen(field, size)).find_first_of("\t\r\n") == std::string::npos;
}

// A star's name or spectral type as its line carries it: not empty (the line
// reader refuses an empty field) and carried by the line.
bool starTextCarried(const char* field, size_t size) { return *field && carriedByLine(field, size); }

// A magnitude that the star line's two decimals give back as it is.
bool magnitudeKeptByLine(long double magnitude) {
  mystring text;
  long double back;
  return text.setDecimal(magnitude, 2) && text.getDecimal(back) && back == magnitude;
}

// Stores a field read from a text line into its fixed-size record field,
// which it fits (see tooLong).
void storeField(char* target, const std::string& text, size_t size) {
  copyBounded(target, text.c_str(), static_cast<unsigned>(size));
}

// The whole line, CR LF ended, into buffer; false when it does not fit. A
// line that would read as UTF-8 text gets the mark of a Windows-1252 line
// after its last separator, and one that begins with the bytes of a
// byte-order mark is written as UTF-8 (windows1252::markedLine), so that it
// reads as it was written.
bool finishLine(const std::string& line, const char* separator, char* buffer, int size) {
  const std::string whole = windows1252::markedLine(line, separator) + "\r\n";
  if (static_cast<int>(whole.size()) >= size) return false;
  std::memcpy(buffer, whole.c_str(), whole.size() + 1);
  return true;
}

// The line of the column texts of a record, each followed by the separator,
// then CR LF. Each column is written into the room left; no room or a
// refused column fails the whole line.
template <typename T>
bool columnsLine(const T& record, bool (*fieldToText)(int, const T&, char*, int), int columns,
                 const char* separator, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  buffer[0] = '\0';
  std::string line;
  char piece[300];
  for (int column = 0; column < columns; ++column) {
    const int room = size - static_cast<int>(line.size()) - 1;
    if (room <= 0) return false;
    piece[0] = '\0';
    if (!fieldToText(column, record, piece, room < 300 ? room : 300)) return false;
    if (!appendPiece(line, piece, separator, size)) return false;
  }
  return finishLine(line, separator, buffer, size);
}

// A star's magnitude typed in its column: a decimal number written whole
// within the bound of the stars file's readers; an empty text reads as 0.
bool readMagnitude(const char* text, long double& out) {
  out = 0;
  if (!text || std::string_view(text).find_first_not_of(" \t") == std::string_view::npos) return true;
  const std::optional<long double> value = readDecimalField(
      text, {-RecordCodec<star>::kMaxMagnitude, RecordCodec<star>::kMaxMagnitude});
  if (!value) return false;
  out = *value;
  return true;
}

// A city's zone number (-1 for none, up to what its 16 bits hold), the
// whole text: "12.7" and "5abc" are no zone.
std::optional<int64_t> readZoneNumber(const std::string& text) {
  return readIntegerField(text, RecordCodec<Ville>::kMinTimezone, RecordCodec<Ville>::kMaxTimezone);
}

// A star's catalogue number, in its column and in its line alike: digits
// only, from 1 up to what a line reads back (mystring::getInt). No sign: -1
// is what the scripts answer for "no star", 0 is the editor's "no number".
std::optional<int64_t> readStarId(const std::string& text) {
  return readIntegerField(text, 1, 2147483646, FieldSign::refused);
}

// The room of the text fields, their terminating zero left out.
constexpr size_t kCityRoom = sizeof(Ville::city) - 1;
constexpr size_t kCountyRoom = sizeof(Ville::county) - 1;
constexpr size_t kRegimeCommentRoom = sizeof(RegimeHoraire::comment) - 1;
constexpr size_t kStarNameRoom = sizeof(star::name) - 1;
constexpr size_t kSpectrumRoom = sizeof(star::spectrum) - 1;
constexpr size_t kStarCommentRoom = sizeof(star::comment) - 1;
constexpr size_t kCountryNameRoom = sizeof(RepertoirePaysEtat::name) - 1;
constexpr size_t kDirectoryRoom = sizeof(RepertoirePaysEtat::directory) - 2;  // 259: a path field
constexpr size_t kOwnerRoom = sizeof(RepertoirePaysEtat::owner) - 1;

// A city without a name: the lookup would find it for an empty City field.
constexpr const char* kEmptyCityName = "City name not valid: the name is empty";

// An angle text of a field of that kind (foundation/textforms.h): its
// unit mark and only the letters of its kind. A plain number would be an
// angle without unit, which has no value in degrees or hours and would be
// written back as "ERROR"; it is refused, and so are "ERROR" and "NA".
bool readAngleOfKind(const char* text, AngleKind kind, myangle& angle) {
  return angle.parseAs(kind, text) == AngleReading::taken;
}

// The kind whose letters are those of the convention: what a line writes
// with them, its reader reads.
AngleKind kindOfLetters(int letters) {
  return letters == myangle::EastWest    ? AngleKind::longitude
         : letters == myangle::NorthSouth ? AngleKind::latitude
                                          : AngleKind::unlettered;
}

// The angles the lines write, with that many decimals: a negative value that
// would be written as zero is zero, so that the line reads back the same.
myangle angleInHours(long double hours, int letters, int decimals) {
  myangle a;
  a.setHours(hours);
  if (letters == myangle::EastWest) a.useEastWest();
  return a.withoutNegativeZero(decimals);
}

myangle angleInDegrees(long double degrees, int letters, int decimals) {
  myangle a;
  a.setDegrees(degrees);
  if (letters == myangle::NorthSouth) a.useNorthSouth();
  return a.withoutNegativeZero(decimals);
}

// A value read back from the text a line writes of it is that value when the
// two lie closer than this, in seconds of their unit: the noise of a change
// of unit (a longitude typed in degrees), far below the last decimal a line
// keeps. Anything farther is a value the line would change.
constexpr long double kNoiseSeconds = 1e-6L;

bool withinNoise(long double back, long double value) {
  return back == value || std::fabs(back - value) * 3600.0L <= kNoiseSeconds;
}

// Whether a value is one its line gives back: the text written with that
// many decimals reads back as it, up to the noise of a change of unit; the
// value then becomes what the text holds, so that every later trip keeps it
// exactly. With exact set, only the very same value is kept (a writer's test
// of what a file holds).
bool valueKept(long double& value, bool inHours, int letters, int decimals, bool exact) {
  long double back;
  const myangle angle =
      inHours ? angleInHours(value, letters, decimals) : angleInDegrees(value, letters, decimals);
  const mystring text = angle.toText(decimals);
  myangle read;
  if (!readAngleOfKind(text.getTextOrEmpty(), kindOfLetters(letters), read) ||
      !(inHours ? read.getHours(back) : read.getDegrees(back)))
    return false;
  if (exact ? back != value : !withinNoise(back, value)) return false;
  value = back;
  return true;
}

bool hoursKept(long double& hours, int letters, int decimals, bool exact = false) {
  return valueKept(hours, true, letters, decimals, exact);
}

bool degreesKept(long double& degrees, int letters, int decimals, bool exact = false) {
  return valueKept(degrees, false, letters, decimals, exact);
}

// An angle of a star in its own unit and letters, read back as a field of
// that kind.
bool angleKept(myangle& angle, AngleKind kind, int decimals, bool exact = false) {
  myangle back;
  if (!readAngleOfKind(angle.withoutNegativeZero(decimals).toText(decimals).getTextOrEmpty(), kind, back))
    return false;
  if (back.unit() != angle.unit() || back.letterConvention() != angle.letterConvention()) return false;
  if (exact ? !(back.rawValue() == angle.rawValue()) : !withinNoise(back.rawValue(), angle.rawValue())) return false;
  angle = back;
  return true;
}

// A date-hour: its moment (the Julian day its text gives back) and its
// calendar. A stored 24:00 is written as 00:00 of the next day, the same moment.
bool dateKept(mydatehour& date, bool exact = false) {
  if (!date.isValid()) return false;
  mydatehour back = date;
  if (!back.setFromText(date.toText()) || back.isJulianCalendar() != date.isJulianCalendar()) return false;
  const long double seconds = (back.jdUT() - date.jdUT()) * 86400.0L;
  if (exact ? back.jdUT() != date.jdUT() : !(std::fabs(seconds) <= kNoiseSeconds)) return false;
  date = back;
  return true;
}

// The decimals of seconds the lines keep of each angle.
constexpr int kPlaceDecimals = 2;       // longitudes, latitudes
constexpr int kCorrectionDecimals = 0;  // zone corrections
constexpr int kStarDecimals[] = {2, 2, 5, 5};  // right ascension, declination, proper motions
// Their kinds: right ascension and its motion take E or W, declination and
// its motion N or S, as a longitude and a latitude.
constexpr AngleKind kStarKinds[] = {AngleKind::longitude, AngleKind::latitude, AngleKind::longitude,
                                    AngleKind::latitude};

// The refusal of a line names its field: why, when given, receives its message.
bool refuseField(std::string* why, const char* message) {
  if (why) *why = message;
  return false;
}
bool refuseField(std::string* why, const std::string& message) { return refuseField(why, message.c_str()); }

// A line of a text as its reader takes it, its line end (CR, LF or both)
// taken off (recordLineText); an empty line is refused.
bool lineOfRecord(const char* line, std::string& text, std::string* why) {
  std::string_view bytes(line);
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
  if (bytes.empty()) return refuseField(why, "The line is empty");
  return recordLineText(bytes, text, why);
}

// Whether the fields of a split line (tokenize counted `fields`) after the
// `count` of its record hold nothing: each empty, the last one possibly the
// mark of a Windows-1252 line. Otherwise the refusal says how many fields a
// line of `what` has (two records on one line, or a line of another file).
bool noFieldBeyond(const mystring& line, int fields, int count, const char* what, std::string* why) {
  for (int i = count; i < fields; ++i) {
    const std::string field = lineField(line, i, true);
    if (field.empty() || (i == fields - 1 && field == windows1252::kWindows1252Mark)) continue;
    return refuseField(why, std::string("Too many fields: a ") + what + " line has " + std::to_string(count));
  }
  return true;
}

// A line of a record of `count` fields ("what" names its kind) split at
// every "@" into text, as its reader takes it (lineOfRecord); fields
// receives the count of its fields. False, with why, for a line that cannot
// be read or that holds more fields (noFieldBeyond).
bool splitRecordLine(const char* line, int count, const char* what, mystring& text, int& fields, std::string* why) {
  std::string bytes;
  if (!lineOfRecord(line, bytes, why)) return false;
  text.assign(bytes.c_str());
  fields = text.tokenize("@");
  return fields >= 0 && noFieldBeyond(text, fields, count, what, why);
}

}  // namespace

bool recordLineText(std::string_view line, std::string& text, std::string* why) {
  windows1252::LineText read = windows1252::readLineText(line);
  if (!read.outside.empty()) {
    std::string refusal = windows1252::unstorableCharactersText(read.outside);
    refusal.front() = 'T';  // a sentence of its own, as the line's other refusals
    return refuseField(why, refusal);
  }
  text = std::move(read.text);
  return true;
}

// ---------------------------------------------------------------- cities

bool villeFieldToText(int column, const Ville& ville, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  switch (column) {
    case 0:
      return copyIfRoom(ville.city, 35, buffer, size);
    case 1:
      return copyIfRoom(ville.county, 31, buffer, size);
    case 2:
      return angleInHours(ville.longitude, myangle::EastWest, 2).format(buffer, size, 2);
    case 3:
      return angleInDegrees(ville.latitude, myangle::NorthSouth, 2).format(buffer, size, 2);
    case 4:
      formatBounded(buffer, size, "%d", ville.timezone);
      return true;
    default:
      return failWithError(buffer, size);
  }
}

bool villeTextToField(int column, Ville& ville, const char* text, char* message, int messageSize) {
  if (!text) text = "";
  switch (column) {
    // A name the line form could not carry would be left out of the text.
    case 0:
      if (!*text) return refuse(message, messageSize, kEmptyCityName);
      if (const std::string longer = tooLong("City name not valid", kCityRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      if (!carriedByLine(text, kCityRoom + 1)) return refuse(message, messageSize, "City name not valid");
      copyBounded(ville.city, text, sizeof ville.city);
      return true;
    case 1:
      if (const std::string longer = tooLong("County not valid", kCountyRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      if (!carriedByLine(text, kCountyRoom + 1)) return refuse(message, messageSize, "Field not valid");
      copyBounded(ville.county, text, sizeof ville.county);
      return true;
    // A value that the readers would take for damage (a place beyond 12 hours
    // or 90 degrees, a zone number below -1) or that the field cannot hold is
    // refused: the main program would leave such a city out of its lists.
    case 2: {
      long double hours;
      // A value the line would write back as another (more decimals than it
      // keeps) is refused too.
      if (longitudeFromText(text, hours) != PlaceReading::taken || !hoursKept(hours, myangle::EastWest, kPlaceDecimals))
        return refuse(message, messageSize, "Longitude not valid");
      ville.longitude = hours;
      return true;
    }
    case 3: {
      long double degrees;
      if (latitudeFromText(text, degrees) != PlaceReading::taken ||
          !degreesKept(degrees, myangle::NorthSouth, kPlaceDecimals))
        return refuse(message, messageSize, "Latitude not valid");
      ville.latitude = degrees;
      return true;
    }
    // The whole text is the number: "12.7" would send the city to zone 12.
    // Zone 0 is a zone (z0.kvt), as the line, the file and the lookup take it.
    case 4: {
      const std::optional<int64_t> number = readZoneNumber(text);
      if (!number) return refuse(message, messageSize, "Time Zone not valid");
      ville.timezone = static_cast<int16_t>(*number);
      return true;
    }
    default:
      return refuse(message, messageSize, "Field not valid");
  }
}

bool villeToTextLine(const Ville& ville, char* buffer, int size) {
  // A name the line could not carry, or a coordinate with more decimals than
  // it keeps, would come back as another record.
  if (!carriedByLine(ville.city, sizeof ville.city) || !carriedByLine(ville.county, sizeof ville.county))
    return false;
  // Nor has a city without a name, which its reader refuses.
  if (!ville.city[0]) return false;
  long double longitude = ville.longitude, latitude = ville.latitude;
  if (!hoursKept(longitude, myangle::EastWest, kPlaceDecimals, true) ||
      !degreesKept(latitude, myangle::NorthSouth, kPlaceDecimals, true))
    return false;
  return columnsLine(ville, villeFieldToText, 5, "@", buffer, size);
}

bool villeFromTextLine(Ville* ville, const char* line) { return villeFromTextLine(ville, line, nullptr); }

bool villeFromTextLine(Ville* ville, const char* line, std::string* why) {
  mystring text;
  int fields;
  if (!ville || !line || !splitRecordLine(line, 5, "city", text, fields, why)) return false;
  const std::string city = lineField(text, 0, false);
  const std::string county = lineField(text, 1, false);
  if (city.empty()) return refuseField(why, kEmptyCityName);
  // A name longer than its field is refused as the editor refuses it, never cut.
  if (const std::string longer = tooLong("City name not valid", kCityRoom, city); !longer.empty())
    return refuseField(why, longer.c_str());
  if (const std::string longer = tooLong("County not valid", kCountyRoom, county); !longer.empty())
    return refuseField(why, longer.c_str());
  storeField(ville->city, city, sizeof ville->city);
  storeField(ville->county, county, sizeof ville->county);
  // A name the line writer could not give back (a CR inside it) is refused.
  if (!carriedByLine(ville->city, sizeof ville->city)) return refuseField(why, "City name not valid");
  if (!carriedByLine(ville->county, sizeof ville->county)) return refuseField(why, "County not valid");
  // A coordinate without its unit, ERROR or NA has no value to store, and
  // one with more decimals than the line writes would come back as another:
  // the line is refused rather than such a value stored.
  long double value;
  if (longitudeFromText(lineField(text, 2, false).c_str(), value) != PlaceReading::taken ||
      !hoursKept(value, myangle::EastWest, kPlaceDecimals))
    return refuseField(why, "Longitude not valid");
  ville->longitude = value;
  if (latitudeFromText(lineField(text, 3, false).c_str(), value) != PlaceReading::taken ||
      !degreesKept(value, myangle::NorthSouth, kPlaceDecimals))
    return refuseField(why, "Latitude not valid");
  ville->latitude = value;
  // An empty field is zone 1; a written number, 0 included, is kept as the
  // binary file held it (and as the editor takes it); anything else ("abc",
  // "12.7") is no zone.
  const std::string zone = lineField(text, 4, true);
  const std::optional<int64_t> number = zone.empty() ? std::optional<int64_t>(1) : readZoneNumber(zone);
  if (!number) return refuseField(why, "Time Zone not valid");
  ville->timezone = static_cast<int16_t>(*number);
  // Values out of their ranges: the record a binary reader would take for damaged.
  return RecordCodec<Ville>::intact(*ville);
}

// ---------------------------------------------------------------- time-zone regimes

bool regimeHoraireFieldToText(int column, const RegimeHoraire& regime, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  std::memset(buffer, 0, static_cast<size_t>(size));
  switch (column) {
    case 0:
      return regime.start.format(buffer, size);
    case 1:
      return regime.end.format(buffer, size);
    case 2:
      return angleInHours(regime.correction, myangle::NoLetters, 2).format(buffer, size, 2);
    case 3:
      copyBounded(buffer, regime.comment, static_cast<unsigned>(size));
      return true;
    default:
      return failWithError(buffer, size);
  }
}

bool regimeHoraireTextToField(int column, RegimeHoraire& regime, const char* text, char* message,
                              int messageSize) {
  if (!text) text = "";
  switch (column) {
    // A date-hour with more decimals of seconds than the line keeps is refused.
    case 0: {
      mydatehour date = regime.start;
      if (!date.setFromText(mystring(text)) || !dateKept(date))
        return refuse(message, messageSize, "Start Date/hour not valid");
      regime.start = date;
      return true;
    }
    case 1: {
      mydatehour date = regime.end;
      if (!date.setFromText(mystring(text)) || !dateKept(date))
        return refuse(message, messageSize, "End Date/hour not valid");
      regime.end = date;
      return true;
    }
    // A correction beyond a day that is not the local-mean-time mark: the
    // readers would leave the period out.
    case 2: {
      myangle a;
      long double hours;
      // The line keeps whole seconds: a fraction would be lost.
      if (!readAngleOfKind(text, AngleKind::unlettered, a) || !a.getHours(hours) ||
          !RecordCodec<RegimeHoraire>::correctionIntact(hours) ||
          !hoursKept(hours, myangle::NoLetters, kCorrectionDecimals))
        return refuse(message, messageSize, "Correction not valid");
      regime.correction = hours;
      return true;
    }
    // What is kept must stand in a line; a longer text is refused, never cut.
    case 3:
      if (const std::string longer = tooLong("Comment not valid", kRegimeCommentRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      std::memset(regime.comment, 0, sizeof regime.comment);
      copyBounded(regime.comment, text, sizeof regime.comment);
      if (!carriedByLine(regime.comment, sizeof regime.comment))
        return refuse(message, messageSize, "Comment not valid");
      return true;
    default:
      return refuse(message, messageSize, "Field not valid");
  }
}

bool regimeHoraireToTextLine(const RegimeHoraire& regime, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  // A period without both its dates would be written as ERROR, which the
  // text transfer refuses: such a record has no line.
  if (!regime.start.isValid() || !regime.end.isValid()) return false;
  // Nor has a period whose end is before its start: the reader refuses it.
  if (!RecordCodec<RegimeHoraire>::boundsInOrder(regime)) return false;
  if (!carriedByLine(regime.comment, sizeof regime.comment)) return false;
  // Nor has one with a value the line would write back as another.
  mydatehour start = regime.start, end = regime.end;
  long double correction = regime.correction;
  if (!dateKept(start, true) || !dateKept(end, true) ||
      !hoursKept(correction, myangle::NoLetters, kCorrectionDecimals, true))
    return false;
  std::string line;
  line += regime.start.toText().getTextOrEmpty();
  line += "@";
  line += regime.end.toText().getTextOrEmpty();
  line += "@";
  line += angleInHours(regime.correction, myangle::NoLetters, kCorrectionDecimals)
              .toText(kCorrectionDecimals)
              .getTextOrEmpty();
  line += "@";
  line += std::string(regime.comment, strnlen(regime.comment, sizeof regime.comment));
  return finishLine(line, "@", buffer, size);
}

bool regimeHoraireSettledForLine(RegimeHoraire& regime) {
  RegimeHoraire settled = regime;
  if (!dateKept(settled.start) || !dateKept(settled.end) ||
      !hoursKept(settled.correction, myangle::NoLetters, kCorrectionDecimals))
    return false;
  regime = settled;
  return true;
}

bool regimeHoraireFromTextLine(RegimeHoraire* regime, const char* line) {
  return regimeHoraireFromTextLine(regime, line, nullptr);
}

bool regimeHoraireFromTextLine(RegimeHoraire* regime, const char* line, std::string* why) {
  mystring text;
  int fields;
  if (!regime || !line || !splitRecordLine(line, 4, "time-zone", text, fields, why)) return false;
  if (fields < 1 || !regime->start.setFromText(mystring(lineField(text, 0, false).c_str())) ||
      !dateKept(regime->start))
    return refuseField(why, "Start Date/hour not valid");
  if (fields < 2 || !regime->end.setFromText(mystring(lineField(text, 1, false).c_str())) || !dateKept(regime->end))
    return refuseField(why, "End Date/hour not valid");
  myangle a;
  long double hours;
  if (!readAngleOfKind(lineField(text, 2, false).c_str(), AngleKind::unlettered, a) || !a.getHours(hours) ||
      !RecordCodec<RegimeHoraire>::correctionIntact(hours) ||
      !hoursKept(hours, myangle::NoLetters, kCorrectionDecimals))
    return refuseField(why, "Correction not valid");
  regime->correction = hours;
  const std::string comment = lineField(text, 3, true);
  if (const std::string longer = tooLong("Comment not valid", kRegimeCommentRoom, comment); !longer.empty())
    return refuseField(why, longer.c_str());
  std::memset(regime->comment, 0, sizeof regime->comment);
  storeField(regime->comment, comment, sizeof regime->comment);
  if (!carriedByLine(regime->comment, sizeof regime->comment)) return refuseField(why, "Comment not valid");
  if (!RecordCodec<RegimeHoraire>::intact(*regime)) return refuseField(why, "Start Date/hour not valid");
  if (!RecordCodec<RegimeHoraire>::boundsInOrder(*regime)) return refuseField(why, "End Date/hour not valid");
  return true;
}

// ---------------------------------------------------------------- country directories

bool isUsableDirectoryName(const char* text) { return RecordCodec<RepertoirePaysEtat>::folderNameIntact(text); }

bool repertoirePaysEtatFieldToText(int column, const RepertoirePaysEtat& entry, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  switch (column) {
    case 0:
      return copyIfRoom(entry.name, 60, buffer, size);
    case 1:
      return copyIfRoom(entry.directory, 261, buffer, size);
    case 2:
      return copyIfRoom(entry.owner, 60, buffer, size);
    default:
      return true;  // nothing written
  }
}

bool repertoirePaysEtatTextToField(int column, RepertoirePaysEtat& entry, const char* text, char* message,
                                   int messageSize) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  switch (column) {
    // A TAB or a line end would shift the columns of the directory's text;
    // no control byte at all is a name (nor one the rebuild finds in name.txt).
    case 0:
      if (!*text) return refuse(message, messageSize, "Country name not valid: the name is empty");
      if (const std::string longer = tooLong("Country name not valid", kCountryNameRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      if (!RecordCodec<RepertoirePaysEtat>::nameIntact(text)) return refuse(message, messageSize, "Country name not valid");
      copyBounded(entry.name, text, sizeof entry.name);
      return true;
    case 1:
      if (const std::string longer = tooLong("Directory name not valid", kDirectoryRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      if (!isUsableDirectoryName(text)) return refuse(message, messageSize, "Directory name not valid");
      std::memset(entry.directory, 0, sizeof entry.directory);
      copyBounded(entry.directory, text, sizeof entry.directory);
      return true;
    case 2:
      if (length == 0) {
        std::memset(entry.owner, 0, sizeof entry.owner);
        return true;
      }
      if (const std::string longer = tooLong("Owner name not valid", kOwnerRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      if (!isUsableDirectoryName(text)) return refuse(message, messageSize, "Owner name not valid");
      copyBounded(entry.owner, text, sizeof entry.owner);
      return true;
    default:
      return refuse(message, messageSize, "Field not valid");
  }
}

bool repertoirePaysEtatToTextLine(const RepertoirePaysEtat& entry, char* buffer, int size) {
  // A field that would shift the columns or break the line: no line.
  if (!breaksNoColumn(entry.name, sizeof entry.name) || !breaksNoColumn(entry.directory, sizeof entry.directory) ||
      !breaksNoColumn(entry.owner, sizeof entry.owner))
    return false;
  // The fourth pass writes nothing but its TAB.
  return columnsLine(entry, repertoirePaysEtatFieldToText, 4, "\t", buffer, size);
}

// ---------------------------------------------------------------- stars

bool starFieldToText(int column, const star& s, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  switch (column) {
    case 0:
      formatBounded(buffer, size, "%d", s.id);
      return true;
    case 1:
      return copyText(s.name, buffer, size);
    case 2: {
      const mystring text = s.referenceDate.toText();
      return copyText(text.getText(), buffer, size);
    }
    case 3:
      if (size <= 10) return failWithError(buffer, size);
      formatBounded(buffer, size, "%.4Lg", s.magnitude);
      return true;
    case 4:
      return copyText(s.spectrum, buffer, size);
    case 5:
    case 6:
    case 7:
    case 8: {
      myangle a = column == 5   ? s.rightAscension
                  : column == 6 ? s.declination
                  : column == 7 ? s.properMotionRightAscension
                                : s.properMotionDeclination;
      if (a.hasNoUnit() || !a.isValid() || !a.convertToDegrees()) return failWithError(buffer, size);
      return a.withoutNegativeZero(2).format(buffer, size, 2);
    }
    case 9:
      return copyText(s.comment, buffer, size);
    default:
      return failWithError(buffer, size);
  }
}

bool starTextToField(int column, star& s, const char* text, char* message, int messageSize) {
  if (!text) text = "";
  switch (column) {
    // A number the field holds and the line reader reads back.
    case 0: {
      const std::optional<int64_t> number = readStarId(text);
      if (!number) return refuse(message, messageSize, "Not a valid ID");
      s.id = static_cast<int32_t>(*number);
      return true;
    }
    // A text longer than its field is refused, never cut; what is kept must
    // stand in a line.
    case 1:
      if (const std::string longer = tooLong("Not a valid name", kStarNameRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      copyBounded(s.name, text, sizeof s.name);
      if (!starTextCarried(s.name, sizeof s.name)) return refuse(message, messageSize, "Not a valid name");
      return true;
    case 2: {
      mydatehour date;
      if (!date.setFromText(mystring(text)) || !dateKept(date)) return refuse(message, messageSize, "Not a valid ref date");
      s.referenceDate = date;
      return true;
    }
    case 3: {
      long double magnitude;
      if (!readMagnitude(text, magnitude) || !magnitudeKeptByLine(magnitude))
        return refuse(message, messageSize, "Not a valid magnitude");
      s.magnitude = magnitude;
      return true;
    }
    case 4:
      if (const std::string longer = tooLong("Not a valid spectrum", kSpectrumRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      copyBounded(s.spectrum, text, sizeof s.spectrum);
      if (!starTextCarried(s.spectrum, sizeof s.spectrum)) return refuse(message, messageSize, "Not a valid spectrum");
      return true;
    case 5:
    case 6:
    case 7:
    case 8: {
      static const char* const kMessages[] = {"Not a valid longitude", "Not a valid latitude",
                                              "Not a valid proper motion ar", "Not a valid proper motion dec"};
      using Codec = RecordCodec<star>;
      static const long double kBounds[] = {Codec::kMaxRightAscension, Codec::kMaxDeclination,
                                            Codec::kMaxProperMotion, Codec::kMaxProperMotion};
      myangle a;
      if (!readAngleOfKind(text, kStarKinds[column - 5], a) || !Codec::angleIntact(a, kBounds[column - 5]) ||
          !angleKept(a, kStarKinds[column - 5], kStarDecimals[column - 5]))
        return refuse(message, messageSize, kMessages[column - 5]);
      (column == 5   ? s.rightAscension
       : column == 6 ? s.declination
       : column == 7 ? s.properMotionRightAscension
                     : s.properMotionDeclination) = a;
      return true;
    }
    case 9:
      if (const std::string longer = tooLong("Not a valid comment", kStarCommentRoom, text); !longer.empty())
        return refuse(message, messageSize, longer.c_str());
      copyBounded(s.comment, text, sizeof s.comment);
      if (!carriedByLine(s.comment, sizeof s.comment)) return refuse(message, messageSize, "Not a valid comment");
      return true;
    default:
      return refuse(message, messageSize, "Field not valid");
  }
}

bool starToTextLine(const star& s, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  if (!s.valid) return failWithError(buffer, size);
  // A star whose line the reader would refuse (a catalogue number below 1,
  // which a stars file may hold: "0@" would be refused, and the whole text
  // with it), or read back as another value, has no line.
  if (!readStarId(std::to_string(s.id)) || !starTextCarried(s.name, sizeof s.name) ||
      !starTextCarried(s.spectrum, sizeof s.spectrum) || !carriedByLine(s.comment, sizeof s.comment) ||
      !magnitudeKeptByLine(s.magnitude))
    return false;
  mydatehour date = s.referenceDate;
  if (!dateKept(date, true)) return false;
  myangle angles[] = {s.rightAscension, s.declination, s.properMotionRightAscension, s.properMotionDeclination};
  for (int i = 0; i < 4; ++i)
    if (!angleKept(angles[i], kStarKinds[i], kStarDecimals[i], true)) return false;
  mystring number, magnitude;
  number.setInt(s.id);
  magnitude.setDecimal(s.magnitude, 2);
  std::string line;
  line += std::string(number.getTextOrEmpty()) + "@";
  line += std::string(s.referenceDate.toText().getTextOrEmpty()) + "@";
  line += std::string(s.name, strnlen(s.name, sizeof s.name)) + "@";
  line += std::string(magnitude.getTextOrEmpty()) + "@";
  line += std::string(s.spectrum, strnlen(s.spectrum, sizeof s.spectrum)) + "@";
  for (int i = 0; i < 4; ++i)
    line += std::string(angles[i].withoutNegativeZero(kStarDecimals[i]).toText(kStarDecimals[i]).getTextOrEmpty()) + "@";
  line += std::string(s.comment, strnlen(s.comment, sizeof s.comment));
  return finishLine(line, "@", buffer, size);
}

bool starFromTextLine(star* s, const char* line) { return starFromTextLine(s, line, nullptr); }

bool starFromTextLine(star* s, const char* line, std::string* why) {
  if (!s || !line) return false;
  // The fields in the order of the line, by the messages of the editor's columns.
  static const char* const kFieldMessages[] = {
      "Not a valid ID",       "Not a valid ref date", "Not a valid name",
      "Not a valid magnitude", "Not a valid spectrum", "Not a valid longitude",
      "Not a valid latitude",  "Not a valid proper motion ar", "Not a valid proper motion dec"};
  auto fail = [s, why](int field) {
    s->valid = false;
    if (why && field >= 0) *why = kFieldMessages[field];
    return false;
  };
  // A text longer than its field, refused with its field's message and room.
  auto failLonger = [s, why](const std::string& longer) {
    s->valid = false;
    if (why) *why = longer;
    return false;
  };
  mystring text;
  int fields;
  if (!splitRecordLine(line, 10, "star", text, fields, why)) return fail(-1);
  if (fields < 9) return fail(fields);
  std::string field[9];
  for (int i = 0; i < 9; ++i) {
    field[i] = lineField(text, i, true);
    if (field[i].empty()) return fail(i);
  }
  const std::optional<int64_t> id = readStarId(field[0]);
  if (!id) return fail(0);
  s->id = static_cast<int32_t>(*id);
  mydatehour date;
  if (!date.setFromText(mystring(field[1].c_str())) || !dateKept(date)) return fail(1);
  s->referenceDate = date;
  if (const std::string longer = tooLong("Not a valid name", kStarNameRoom, field[2]); !longer.empty())
    return failLonger(longer);
  storeField(s->name, field[2], sizeof s->name);
  if (!starTextCarried(s->name, sizeof s->name)) return fail(2);
  long double magnitude;
  if (!readMagnitude(field[3].c_str(), magnitude) || !magnitudeKeptByLine(magnitude)) return fail(3);
  s->magnitude = magnitude;
  if (const std::string longer = tooLong("Not a valid spectrum", kSpectrumRoom, field[4]); !longer.empty())
    return failLonger(longer);
  storeField(s->spectrum, field[4], sizeof s->spectrum);
  if (!starTextCarried(s->spectrum, sizeof s->spectrum)) return fail(4);
  myangle* angles[] = {&s->rightAscension, &s->declination, &s->properMotionRightAscension,
                       &s->properMotionDeclination};
  using Codec = RecordCodec<star>;
  static const long double kBounds[] = {Codec::kMaxRightAscension, Codec::kMaxDeclination, Codec::kMaxProperMotion,
                                        Codec::kMaxProperMotion};
  for (int i = 0; i < 4; ++i)
    if (!readAngleOfKind(field[5 + i].c_str(), kStarKinds[i], *angles[i]) ||
        !Codec::angleIntact(*angles[i], kBounds[i]) || !angleKept(*angles[i], kStarKinds[i], kStarDecimals[i]))
      return fail(5 + i);
  const std::string comment = lineField(text, 9, true);
  if (const std::string longer = tooLong("Not a valid comment", kStarCommentRoom, comment); !longer.empty())
    return failLonger(longer);
  storeField(s->comment, comment, sizeof s->comment);
  if (!carriedByLine(s->comment, sizeof s->comment)) {
    s->valid = false;
    if (why) *why = "Not a valid comment";
    return false;
  }
  if (!RecordCodec<star>::intact(*s)) return fail(-1);
  s->valid = true;
  return true;
}

// ---------------------------------------------------------------- sort keys

bool villeLess(const Ville& a, const Ville& b) { return std::strncmp(a.city, b.city, sizeof a.city) < 0; }

bool repertoirePaysEtatLess(const RepertoirePaysEtat& a, const RepertoirePaysEtat& b) {
  return std::strncmp(a.name, b.name, sizeof a.name) < 0;
}

bool regimeHoraireLess(const RegimeHoraire& a, const RegimeHoraire& b) { return a.start < b.start; }

bool starLess(const star& a, const star& b) { return a.rightAscension < b.rightAscension; }

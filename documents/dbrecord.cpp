/*
 * Builds a chart's database record as a flat list of numbered, named fields, and looks fields up
 * in such a list by name or by number. Builder hands out numbers in append order, starting at 0,
 * so the order of the start/append pairs in buildChartFieldList fixes every field's number:
 * inserting or moving one shifts all the later numbers. Without a chart no setter runs and each
 * field keeps kind none, which gives the catalogue. Along the way, the engine's values are
 * converted: radians become degrees, dates become day numbers and then QDate, seconds become
 * hundredths and then QTime, and codes become names. fieldValueById turns one field back into a
 * QVariant and tells whether it is missing, NULL or a value.
 */
#include "documents/dbrecord.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <strings.h>

#include "documents/birthvalues.h"
#include "documents/dberror.h"
#include "platform/qttext/qttext.h"
#include "engine/carteduciel.h"
#include "foundation/myangle.h"
#include "foundation/mystring.h"
#include "foundation/names.h"
#include "platform/strings.h"

namespace {

// The subdivisions in the engine's order, by divisor.
constexpr int kSubdivisionDivisors[13] = {1, 2, 3, 7, 9, 12, 30, 4, 5, 10, 11, 16, 60};

// Infinite or NaN counts as no value; fieldValueById sends such a real as NULL.
bool undefined(long double v) { return std::isinf(v) || std::isnan(v); }

// The result starts at the error value, so that value is returned whenever getDegrees does not
// write one.
long double radiansToDegrees(long double radians) {
  myangle a;
  a.setRadians(radians);
  long double degrees = MYLONGDOUBLERROR;
  a.getDegrees(degrees);
  return degrees;
}

// Builds the list one field at a time; the caller sets no value without a chart.
class Builder {
 public:
  // The list is held by reference and must outlive the builder. A start without an append is
  // discarded, and its number goes to the next field.
  explicit Builder(MemTablf& list) : list_(list) {}

  // Starts the next field under a fixed name or a pattern.
  lf& start(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    // A fresh lf gives kind none, zero values and an empty text, so a field whose setter is
    // skipped (no chart) stays empty.
    work_ = lf{};
    work_.number = next_;
    va_list args;
    va_start(args, fmt);
    // The name is formatted into its fixed 280-byte buffer and bounded by its size.
    vformatBounded(work_.name, sizeof work_.name, fmt, args);
    va_end(args);
    return work_;
  }
  // Copies the work field into the list; only this advances the number, so each appended field has
  // the next one.
  void append() {
    list_.push_back(work_);
    ++next_;
  }

  void real(long double v) { set(FieldKind::real).floatValue = v; }
  void shortInt(int v) { set(FieldKind::shortInt).shortValue = static_cast<int16_t>(v); }
  void longInt(int32_t v) { set(FieldKind::longInt).longValue = v; }
  void text(const char* v) { copyBounded(set(FieldKind::text).text, v, sizeof work_.text); }
  void date(const QDate& v) { set(FieldKind::date).dateValue = v; }
  void time(const QTime& v) { set(FieldKind::time).timeValue = v; }
  void timestamp(const QDateTime& v) { set(FieldKind::timestamp).timestampValue = v; }

 private:
  // Each setter records the kind and writes only the member that matches it; the other members
  // keep their defaults.
  lf& set(FieldKind kind) {
    work_.kind = kind;
    return work_;
  }
  MemTablf& list_;
  lf work_;
  int32_t next_ = 0;
};

// The day number of a calendar date, Julian or Gregorian calendar, in
// astronomical years (year 0 is 1 BC); exact for every year from -4799 on.
long long dayNumber(long long year, int month, int day, bool julian) {
  // The year is counted from March, so February is last and a leap day ends the year. Worked
  // example, Gregorian 2000-01-01: a=1, y=6799, m=10, days=1+306+2481635+1699=2483641; then
  // 2483641-67+16-32045=2451545. For years from -4799 on, y is never negative, so the truncating
  // divisions behave as floor.
  const long long a = (14 - month) / 12;
  const long long y = year + 4800 - a;
  const long long m = month + 12 * a - 3;
  const long long days = day + (153 * m + 2) / 5 + 365 * y + y / 4;
  return julian ? days - 32083 : days - y / 100 + y / 400 - 32045;
}

// The day the date-hour falls on, as a (proleptic Gregorian) date; invalid
// when the date-hour is, or when its year lies before the day numbers start.
QDate encodeDate(const mydatehour& d) {
  // Years before -4799 would make y negative and break the divisions. fromJulianDay reads the day
  // number in the proleptic Gregorian calendar, so a Julian-calendar date comes out as the same
  // day written the Gregorian way.
  if (!d.isValid() || d.year() < -4799) return QDate();
  return QDate::fromJulianDay(dayNumber(d.year(), d.month(), d.day(), d.isJulianCalendar()));
}

// The seconds as the chart holds them, in hundredths (59.99 is held as
// 59.98999...: cut to milliseconds it would be 59.989); one that would round
// up to 60 (none the chart computes) stays inside its minute, at 59.99.
QTime encodeTime(int hour, int minute, long double seconds) {
  // Negative or undefined seconds give an invalid QTime, which the callers refuse. An hour or
  // minute out of range does the same through the QTime constructor.
  if (undefined(seconds) || seconds < 0) return QTime();
  // Rounding to hundredths: 59.98999... gives 5999, that is 59 s and 990 ms. The cap keeps 59.996,
  // which rounds to 6000, at 5999, so the result is 59.99.
  const long long hundredths = std::min(std::llround(seconds * 100.0L), 5999LL);
  return QTime(hour, minute, static_cast<int>(hundredths / 100), static_cast<int>(hundredths % 100) * 10);
}

QTime encodeUtTime(const mydatehour& d) {
  if (!d.isValid()) return QTime();
  return encodeTime(d.hour(), d.minute(), d.seconds());
}

// Says why the field was refused: into `refused` when the caller takes it,
// else in the database error box.
void refuse(WindowHandle owner, DbError* refused, const char* field, const char* what) {
  // Both texts are read as Latin-1.
  DbError e;
  e.text = QString::fromLatin1(what);
  e.field = QString::fromLatin1(field);
  if (refused != nullptr)
    *refused = e;
  else
    showDbError(owner, e);
}

// Codes 0, 1 and 2 give N, M and F; any other code gives '?'.
char sexLetter(int code) {
  switch (code) {
    case 0: return 'N';
    case 1: return 'M';
    case 2: return 'F';
    default: return '?';
  }
}

}  // namespace

// Each field is made the same way: start, a value only when there is a chart, then append.
// Returning early leaves in the list only the fields appended before the refused one.
bool buildChartFieldList(MemTablf& list, const CarteduCiel* chart, WindowHandle owner, DbError* refused) {
  Builder b(list);
  const CarteduCiel* c = chart;
  const mydatehour* ut = c ? &c->birthdatehourut : nullptr;
  // With an invalid date-hour, Year to Day receive the sentinels -32768 and -128, and then Date UT
  // Encode is refused. The list therefore ends with those seven fields.
  const bool valid = ut && ut->isValid();
  char buffer[64];

  b.start("Id Field");
  if (c) b.text(c->id);
  b.append();
  b.start("Name");
  if (c) b.text(chartText(c->person.lastname).c_str());
  b.append();
  b.start("First Name");
  if (c) b.text(chartText(c->person.firstname).c_str());
  b.append();
  b.start("Sex");
  if (c) {
    const char s[2] = {sexLetter(c->person.sex), '\0'};
    b.text(s);
  }
  b.append();
  b.start("Year");
  if (c) b.shortInt(valid ? ut->year() : -32768);
  b.append();
  b.start("Month");
  if (c) b.shortInt(valid ? ut->month() : -128);
  b.append();
  b.start("Day");
  if (c) b.shortInt(valid ? ut->day() : -128);
  b.append();

  b.start("Date UT Encode");
  if (c) {
    const QDate d = encodeDate(*ut);
    if (!d.isValid()) {
      refuse(owner, refused, "Date UT Encode", "The date cannot be encoded");
      return false;
    }
    b.date(d);
  }
  b.append();
  b.start("Hour");
  if (c) b.shortInt(valid ? ut->hour() : -128);
  b.append();
  b.start("Minute");
  if (c) b.shortInt(valid ? ut->minute() : -128);
  b.append();
  b.start("Second");
  // Floor, not rounding: 59.996 s gives 59 here, while Hour UT Encode holds 59.99.
  if (c) b.shortInt(valid ? static_cast<int>(std::floor(ut->seconds())) : -128);
  b.append();
  b.start("Hour UT Encode");
  if (c) {
    const QTime t = encodeUtTime(*ut);
    if (!t.isValid()) {
      refuse(owner, refused, "Hour UT Encode", "The time cannot be encoded");
      return false;
    }
    b.time(t);
  }
  b.append();
  b.start("Hour UT Decimal");
  // This line runs only after the date and time were encoded, so ut is valid here.
  if (c) b.real(ut->decimalHour());
  b.append();
  b.start("Date/Hour UT Encode");
  if (c) {
    const QDate d = encodeDate(*ut);
    const QTime t = encodeUtTime(*ut);
    if (!d.isValid() || !t.isValid()) {
      refuse(owner, refused, "Date/Hour UT Encode", "The date and time cannot be encoded");
      return false;
    }
    b.timestamp(QDateTime(d, t, Qt::UTC));
  }
  b.append();
  b.start("Sidereal Time Decimal Hours");
  // Half a turn (π radians) is 12 hours, so π/2 gives 6.
  if (c) b.real(c->siderealtime * 12.0L / std::numbers::pi_v<long double>);
  b.append();
  b.start("Is Julian Date");
  if (c) b.longInt(ut->isJulianCalendar() ? 1 : 0);
  b.append();
  b.start("Julian Day UT");
  if (c) b.real(c->birthjdut);
  b.append();
  b.start("Julian Day ET");
  if (c) b.real(c->birthjdet);
  b.append();
  b.start("City Name");
  if (c) b.text(chartText(c->birthplace.city).c_str());
  b.append();
  b.start("County Name");
  if (c) b.text(chartText(c->birthplace.county).c_str());
  b.append();
  b.start("State Name");
  if (c) b.text(chartText(c->state).c_str());
  b.append();
  b.start("Country Name");
  if (c) b.text(chartText(c->country).c_str());
  b.append();

  // The longitude is in hours, and negative means west. For example, -0.5 gives 0.5 hours, 7.5
  // degrees, and "is west" 1.
  const long double longitude = c ? c->birthplace.longitude : 0;
  const long double latitude = c ? c->birthplace.latitude : 0;
  b.start("City Longitude Decimal Hours Abs");
  if (c) b.real(std::fabs(longitude));
  b.append();
  b.start("City Longitude Hours Encode Abs");
  // The hours text is split into whole, minutes and seconds parts; the letter part is not used. A
  // value whose parts do not form a valid QTime (24 hours or more, for example) is refused.
  if (c) {
    myangle a;
    a.setHours(longitude);
    a.useEastWest();
    mystring whole, minutes, seconds, letter;
    a.splitText(whole, minutes, seconds, letter, false, 0);
    // A part with no text counts as 0; atoi reads only the leading digits.
    auto number = [](const mystring& s) { return s.getText() ? std::atoi(s.getText()) : 0; };
    const QTime t(number(whole), number(minutes), number(seconds));
    if (!t.isValid()) {
      refuse(owner, refused, "City Longitude Hours Encode Abs", "The time cannot be encoded");
      return false;
    }
    b.time(t);
  }
  b.append();
  b.start("City Longitude Decimal Degrees Abs");
  // 15 degrees per hour.
  if (c) b.real(std::fabs(longitude) * 15.0L);
  b.append();
  b.start("City Longitude Is West");
  if (c) b.longInt(longitude < 0 ? 1 : 0);
  b.append();
  b.start("City Latitude Decimal Degrees Abs");
  if (c) b.real(std::fabs(latitude));
  b.append();
  b.start("City Latitude Is South");
  if (c) b.longInt(latitude < 0 ? 1 : 0);
  b.append();
  b.start("Zero JD ET");
  if (c) b.real(c->zerodate.jdET());
  b.append();

  // House cusps: same direction as the signs, then the opposite one.
  for (int fixed = 0; fixed < 2; ++fixed) {
    // Each cusp array is indexed from 0 for houses 1 to 12.
    const long double* cusps = c ? (fixed ? c->fixhouses : c->movablehouses) : nullptr;
    const char* frame = fixed ? "Fix" : "Mov";
    for (int opposite = 0; opposite < 2; ++opposite) {
      for (int d = 1; d <= 12; ++d) {
        b.start("%s Longitude degrees House %d %s", frame, d, opposite ? "SHOD" : "SHSD");
        // Mirrors the houses around house 1: d=1 gives 1, d=2 gives 12, d=3 gives 11, and d=12
        // gives 2.
        const int cusp = opposite ? ((13 - d) % 12) + 1 : d;
        if (c) b.real(radiansToDegrees(cusps[cusp - 1]));
        b.append();
      }
    }
  }

  b.start("House division type");
  if (c) {
    const int code = c->domification;
    // Codes 0 to 4 choose the strings 3225 to 3229; any other code gets 3230.
    b.text(loadResourceStringRotating(3225 + (code >= 0 && code <= 4 ? code : 5)));
  }
  b.append();

  struct Table {
    const char* pattern;
    const BodyPosition* rows;
    bool latitude;
  };
  // Each position array appears twice, once read for longitude and once for latitude, which gives
  // eight blocks of kBodyCount fields.
  const Table tables[8] = {
      {"%s Geo Mov Longitude Degrees", c ? c->movablegeoplanetpositions : nullptr, false},
      {"%s Geo Mov Latitude Degrees", c ? c->movablegeoplanetpositions : nullptr, true},
      {"%s Geo Fix Longitude Degrees", c ? c->fixgeoplanetpositions : nullptr, false},
      {"%s Geo Fix Latitude Degrees", c ? c->fixgeoplanetpositions : nullptr, true},
      {"%s Helio Mov Longitude Degrees", c ? c->movablehelioplanetpositions : nullptr, false},
      {"%s Helio Mov Latitude Degrees", c ? c->movablehelioplanetpositions : nullptr, true},
      {"%s Helio Fix Longitude Degrees", c ? c->fixhelioplanetpositions : nullptr, false},
      {"%s Helio Fix Latitude Degrees", c ? c->fixhelioplanetpositions : nullptr, true},
  };
  char body[40];
  for (const Table& t : tables) {
    for (int i = 0; i < kBodyCount; ++i) {
      planetNameByIndex(i, body, sizeof body);
      b.start(t.pattern, body);
      if (c) b.real(t.latitude ? t.rows[i].latitude : t.rows[i].longitude);
      b.append();
    }
  }

  for (int i = 0; i < kPlanetStrengthCount; ++i) {
    planetNameByIndex(i, body, sizeof body);
    b.start("%s Strength", body);
    if (c) b.real(c->planetstrengths[i].atotal);
    b.append();
  }
  for (int d = 1; d <= 12; ++d) {
    b.start("House %d Strength SHSD", d);
    if (c) b.real(c->housestrengths[d - 1].atotal);
    b.append();
  }

  b.start("Lunar Day");
  if (c) b.shortInt(c->lunation.GetMoonDay());
  b.append();
  b.start("Solar Hour");
  if (c) b.shortInt(c->solarhour);
  b.append();
  // Pointers to members let a single loop read all four lords.
  const struct {
    const char* name;
    signed char Lords::*code;
  } lords[4] = {{"Year Lord", &Lords::yearlord},
                {"Month Lord", &Lords::monthlord},
                {"Day Lord", &Lords::daylord},
                {"Hour Lord", &Lords::hourlord}};
  for (const auto& l : lords) {
    b.start("%s", l.name);
    if (c) {
      // The lord's code is used as a planet index to get its name.
      planetNameByIndex(c->lords.*l.code, buffer, sizeof buffer);
      b.text(buffer);
    }
    b.append();
  }

  // Column s of subs matches kSubdivisionDivisors[s], which gives names like "<body> 1/9". The
  // cell holds a sign code, written out as its name.
  for (int s = 0; s < 13; ++s) {
    for (int i = 0; i < kBodyCount; ++i) {
      planetNameByIndex(i, body, sizeof body);
      b.start("%s 1/%d", body, kSubdivisionDivisors[s]);
      if (c) {
        signName(c->subs[i][s], buffer, sizeof buffer);
        b.text(buffer);
      }
      b.append();
    }
  }

  char sign[40];
  for (int s = 0; s < 12; ++s) {
    signName(s, sign, sizeof sign);
    for (int p = 0; p < kPlanetStrengthCount; ++p) {
      planetNameByIndex(p, body, sizeof body);
      for (int j = 0; j < 2; ++j) {
        b.start("%s Bindus in %s Ashtakavarga %s", sign, body,
                j ? "After Reduction" : "Before Reduction");
        // The two values of a sign and planet sit side by side: the even index holds the value
        // before reduction, the odd one the value after. For example, p=3 gives indices 6 and 7.
        if (c) b.longInt(c->signsbindus[s][2 * p + j]);
        b.append();
      }
    }
  }
  return true;
}

// A null key finds nothing. Matching ignores ASCII case only, and with duplicate names the
// earliest field wins.
int programFieldIdByName(const MemTablf& catalogue, const char* key) {
  if (key == nullptr) return -1;
  for (const lf& f : catalogue) {
    if (strcasecmp(f.name, key) == 0) return f.number;
  }
  return -1;
}

bool programFieldNameById(const MemTablf& list, int number, char* buffer, int size) {
  for (const lf& f : list) {
    if (f.number == number) {
      copyBounded(buffer, f.name, static_cast<unsigned>(size));
      return true;
    }
  }
  return false;
}

// out is cleared first, so a missing or NULL result leaves an empty QVariant.
FieldValueState fieldValueById(const MemTablf& list, int number, QVariant& out) {
  out = QVariant();
  for (const lf& f : list) {
    if (f.number != number) continue;
    switch (f.kind) {
      case FieldKind::none:
        return FieldValueState::null;
      case FieldKind::real:
        if (undefined(f.floatValue)) return FieldValueState::null;
        out = static_cast<double>(f.floatValue);
        return FieldValueState::value;
      case FieldKind::date:
        out = f.dateValue;
        return FieldValueState::value;
      case FieldKind::time:
        out = f.timeValue;
        return FieldValueState::value;
      case FieldKind::timestamp:
        out = f.timestampValue;
        return FieldValueState::value;
      case FieldKind::shortInt:
        out = static_cast<int>(f.shortValue);
        return FieldValueState::value;
      case FieldKind::longInt:
        out = static_cast<int>(f.longValue);
        return FieldValueState::value;
      case FieldKind::text:
        // The text is decoded from Windows-1252. A null QString is replaced by an empty one, so an
        // empty text is sent as an empty value and not as NULL.
        out = korvanta::fromAnsi(f.text);
        if (out.toString().isNull()) out = QString::fromLatin1("");
        return FieldValueState::value;
    }
    // A kind outside the enumerators gives NULL.
    return FieldValueState::null;
  }
  // No field with that number: the database receives nothing for it.
  return FieldValueState::missing;
}

// The database record of a chart: the 649 program fields ("Id Field",
// "Name", "Date UT Encode", ... "Pisces Bindus in Saturn Ashtakavarga After
// Reduction") that the export can write, each with its number, name, kind and
// the value taken from a computed chart. The builder never computes anything
// astronomical: it converts units, encodes dates and times and turns codes
// into names. Built without a chart it gives the catalogue: the same numbers
// and names, kind none.
//
// Dates and times are held as Qt values made from the date-hour's own numbers;
// a date that is invalid or lies before year 1, or a time that is not one, is
// refused: the builder shows the database error box and stops there. The
// timestamp is in UTC, so that no local-time gap can shift it. The six texts
// of the birth data go as every writer writes them, each control character a
// blank (chartText, birthvalues.h).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "documents/dberror.h"
#include "platform/windowhandle.h"

class CarteduCiel;

inline constexpr int kProgramFieldCount = 649;

enum class FieldKind : int32_t {
  none = 0,
  real = 1,
  date = 3,
  time = 4,
  timestamp = 5,
  shortInt = 6,
  longInt = 7,
  text = 9,
};

// One program field.
struct lf {
  int32_t number = 0;
  char name[280] = {};
  FieldKind kind = FieldKind::none;
  long double floatValue = 0;
  QDate dateValue;
  QTime timeValue;
  QDateTime timestampValue;
  int16_t shortValue = 0;
  int32_t longValue = 0;
  char text[280] = {};  // Windows-1252
};

using MemTablf = std::vector<lf>;

// Appends the 649 fields in catalogue order. With a null chart: the catalogue.
// False when a date or time was refused: the field and the reason go into
// `refused` when given, else into the database error box owned by `owner`;
// the list then holds the fields before the refused one. A date is the day
// the chart's moment falls on, written in the (proleptic) Gregorian calendar
// whatever the calendar of the chart.
bool buildChartFieldList(MemTablf& list, const CarteduCiel* chart, WindowHandle owner = nullptr,
                         DbError* refused = nullptr);

// The number of the first field whose name equals `key` without regard to
// ASCII case; -1 when none.
int programFieldIdByName(const MemTablf& catalogue, const char* key);
// The name of the first field with that number, cut to size - 1; false when none.
bool programFieldNameById(const MemTablf& list, int number, char* buffer, int size);

// What the database receives for a field: nothing (a missing field), NULL, or a value.
enum class FieldValueState { missing, null, value };
// Looks up the first field with that number. Kind none, and a float that is
// undefined (MYLONGDOUBLERROR or its negative), give null; texts are decoded
// from Windows-1252; other kinds their value.
FieldValueState fieldValueById(const MemTablf& list, int number, QVariant& out);

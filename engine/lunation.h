// The lunar month around a moment: its new moons, quarters and full moon,
// found from the loaded ephemeris library, with an eclipse record for each of
// the three syzygies, and the day of the lunar month.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/mydatehour.h"
#include "foundation/mystring.h"

// Whether, where and how an eclipse happens at one syzygy.
struct EclipseInfo {
  bool central;      // solar: |gamma| < 0.9972
  bool total;
  bool partial;
  bool annular;      // solar (with total: annular-total)
  bool north;        // gamma > 0
  bool nearequator;  // solar: |gamma| < 0.25
  bool ascnode;      // at the Moon's ascending node
  bool penumbra;     // lunar: penumbral eclipse
  long double magnitude;
  long double maxiet;  // JD (ET) of the greatest eclipse, else the syzygy tested
  bool iseclipse;
  bool forsun;  // solar record

  // Every flag false, magnitude and maxiet ERROR.
  void clear();
  // The <eclipse> element, one line per field.
  mystring ToXml() const;
  // Reads the content of an <eclipse> element; stops at the first field
  // missing (false, the fields after it cleared). A field that is not of its
  // kind (a flag 0 or 1, a decimal number or the words ERROR and NA) is
  // refused: false, with the reason naming it in `why` when given.
  bool FromXml(const char* content, std::string* why = nullptr);
};

// The quantities of the eclipse series at a syzygy instant (JD, ET).
struct EclipseElements {
  long double gamma;
  long double u;
  long double magnitude;  // solar magnitude; 0 for a lunar test
  long double argumentOfLatitude;  // F, degrees
  long double greatestEclipse;     // JDE
};
EclipseElements eclipseElements(long double jd, bool solar);
// Fill a record for the new moon (solar) or full moon (lunar) at jd.
void testSolarEclipse(EclipseInfo& record, long double jd);
void testLunarEclipse(EclipseInfo& record, long double jd);

// The text of an eclipse record ("" when there is none), cut to size.
bool describeEclipse(char* buffer, int size, const EclipseInfo& eclipse);

class lunation {
 public:
  lunation();

  // Moon day unknown, error text empty.
  void Reset();
  void SetError(const char* text);
  // Fills the lunar month in which the moment falls: the phases are the
  // moments the Moon's longitude is the Sun's plus 0, 90, 180 and 270
  // degrees, both taken in the ecliptic of the moment sought, whatever the
  // zero date (which must still be a valid date-hour, as the chart's is).
  // False, with the reason in the error text, when the
  // library cannot give the Sun and the Moon or a search fails; the five
  // dates and the moon day then keep their previous values.
  bool Compute(const mydatehour& moment, const mydatehour& zeroDate);
  int GetMoonDay() const { return moonDay_; }
  // Whether the moon day may be read: it counts from the new moon before the
  // moment, so there is none without it (a date outside the ephemeris, an
  // old file).
  bool isMoonDayKnown() const { return previousNewMoon_.isValid() && moonDay_ >= 1 && moonDay_ <= 30; }
  const char* GetError() const { return error_; }

  const mydatehour& GetPreviousNewMoon() const { return previousNewMoon_; }
  const mydatehour& GetFirstQuarter() const { return firstQuarter_; }
  const mydatehour& GetFullMoon() const { return fullMoon_; }
  const mydatehour& GetLastQuarter() const { return lastQuarter_; }
  const mydatehour& GetNextNewMoon() const { return nextNewMoon_; }
  const EclipseInfo& GetPreviousNewMoonEclipse() const { return previousNewMoonEclipse_; }
  const EclipseInfo& GetFullMoonEclipse() const { return fullMoonEclipse_; }
  const EclipseInfo& GetNextNewMoonEclipse() const { return nextNewMoonEclipse_; }

  // The <lunation> element of the horoscope file, and its reader. The reader
  // stops at the first element missing (false); an element that is not of
  // its kind (the moon day an integer, each date-hour a date-hour text or
  // ERROR, the eclipses' fields as EclipseInfo::FromXml reads them) is
  // refused: false, with the reason naming it in `why` when given ("bad
  // <fullmoon> in <lunation>"), which is left empty otherwise.
  mystring ToXml() const;
  bool FromXml(const mystring& text, std::string* why = nullptr);

 private:
  int32_t moonDay_;
  mydatehour previousNewMoon_;
  EclipseInfo previousNewMoonEclipse_;
  mydatehour firstQuarter_;
  mydatehour fullMoon_;
  EclipseInfo fullMoonEclipse_;
  mydatehour lastQuarter_;
  mydatehour nextNewMoon_;
  EclipseInfo nextNewMoonEclipse_;
  char error_[256];
};

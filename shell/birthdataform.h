// The form of the "New horoscope" dialog (600): names and sex, the local date
// and hour, the place, the date and hour in Universal Time and the
// coordinates. It finds the place and its legal-time correction in the place
// files, fills the present moment at the home place, checks every field and
// the range of the ephemeris in use, and on OK writes the birth data into the
// caller's chart.
//
// A date built from its fields must keep the typed year, month, day, hour and
// minute: 29 February of a common year is not a valid date, never 1 March.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/placerecords.h"
#include "documents/ephemerisrange.h"
#include "foundation/mydatehour.h"
#include "shell/placeforms.h"

class CarteduCiel;

namespace shell {

// The UT check's range of the ephemeris in use (documents/ephemerisrange.h).
using ::isInEphemerisRange;

// The six texts and two boxes of one date: era (B.C.E.) and Julian calendar.
struct DateFields {
  std::string day, month, year, hour, minute, second;
  bool era = false;
  bool julian = false;

  // The date-hour they name (era year y is year 1 - y); invalid when a text
  // is not a number or the date does not exist.
  mydatehour build() const;
  // Shows a date-hour: an invalid one empties the texts and clears the boxes.
  // The seconds are written as their floor, or with `hundredths` as a
  // horoscope file holds them ("56.78"; never 60).
  void show(const mydatehour& date, bool hundredths = false);
  void clear() { *this = DateFields{}; }
  bool empty() const;
};

class BirthDataForm {
 public:
  // Sex codes of the three radio buttons.
  enum Sex : int { kNeuter = 0, kMan = 1, kWoman = 2 };

  // `prefillFile` names a horoscope file whose birth data fill the form at
  // set-up, or is empty.
  BirthDataForm(OptionsHolder options, std::string prefillFile, CityChooser cities, RegimeChooser zones);

  std::string lastName, firstName;  // 218, 217
  int sex = kNeuter;                // 214 "&N", 215 "&F", 216 "&M"
  DateFields local;                 // 237, 238, 236, 234, 233, 232, 235, 231
  std::string city, county, state, country;  // 211, 210, 209, 208
  std::string feedback;                      // 202
  DateFields ut;                             // 229, 230, 228, 226, 225, 224, 227, 223
  std::string longitude, latitude;           // 206, 205
  bool backup = false;                       // 913
  bool database = false;                     // 222
  // The zone number of the last lookup, written into the chart: -1 none.
  int16_t timeZone = -1;

  // Set-up: "&N" and "Backup &Txt" checked, "Save to &DB" from the options,
  // then the prefill file's birth data.
  void setUp();
  // 200: the present moment at the home place, the clock read once.
  void forNow();
  // 201: the cities list, then the correction.
  std::optional<InputError> chooseCity();
  // 207: the lookup of the place and of the UT.
  std::optional<InputError> correction();
  // 219: the UT from a regime chosen in the time zones list.
  std::optional<InputError> daylightSaving();
  // 1: the checks, then the chart; true when the dialog closes.
  bool ok(CarteduCiel& chart, bool& backupOut, bool& databaseOut, std::optional<InputError>& error);

  // The names and place texts each within what the chart keeps: refused
  // naming the field, never cut.
  std::optional<InputError> checkTexts() const;
  std::optional<InputError> checkLocalDate() const;
  std::optional<InputError> checkUt() const;
  // The UT and the local date-hour one birth: U.T. - Legal a correction some
  // zone has kept, refused on the UT hour.
  std::optional<InputError> checkCorrection() const;
  // The birth data into the chart, in order; a step that fails ends it with
  // false, the fields before it written.
  bool writeChart(CarteduCiel& chart) const;

 private:
  const Options* options() const;
  void prefill();

  OptionsHolder options_;
  std::string prefillFile_;
  CityChooser cities_;
  RegimeChooser zones_;
  Ville place_;
  RegimeHoraire regime_;
};

}  // namespace shell

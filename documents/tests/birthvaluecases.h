// The values a chart's birth data hold (documents/birthvalues.h), each at the
// bound of its range and one past it, with the field a refusal must name.
// Every way a chart comes in feeds each case through its own fields: New
// horoscope's form, the text import line, ComputeHoroscope (which holds no
// local date-hour) and the horoscope file; the chart it makes holds the
// values whole, or the refusal names the field that holds the value.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/placerecords.h"
#include "engine/carteduciel.h"

namespace birthvaluecases {

// A date-hour by its parts, as a user types them; the year counted
// astronomically (0 is 1 B.C.E.).
struct DateParts {
  int year, month, day, hour, minute;
  std::string seconds;
  bool julian = false;

  // The text form every text way in writes: "1990-07-14 20:30:00 GD".
  std::string text() const {
    char head[64];
    std::snprintf(head, sizeof head, "%d-%02d-%02d %02d:%02d:", year, month, day, hour, minute);
    return head + seconds + (julian ? " JD" : " GD");
  }
};

// A birth the four ways take whole: a local time 5 hours before UT.
struct Birth {
  std::string lastName = "Doe", firstName = "Jane";
  std::string city = "Marbury", county = "Hills", state = "Upland", country = "Freedonia";
  DateParts local{1990, 7, 14, 15, 30, "0"};
  DateParts ut{1990, 7, 14, 20, 30, "0"};
  std::string longitude = "5h12'34.00\" W", latitude = "40d26'15.00\" N";
};

// The field a refusal names. A date's part is the part New horoscope
// refuses on its own control; the other ways name the date-hour.
enum class Field { none, lastName, firstName, city, county, state, country, local, ut, correction, longitude, latitude };
enum class Part { whole, day, month, year, hour, minute, second };

struct Case {
  std::string what;
  std::function<void(Birth&)> change;
  Field refused = Field::none;  // none: taken
  Part part = Part::whole;
  std::string shows = {};  // what the refusal shows of the value, when it says
};

inline std::vector<Case> cases() {
  const auto both = [](int year, int month, int day, int hour, int minute, const char* seconds) {
    return [=](Birth& b) {
      b.local = {year, month, day, hour, minute, seconds};
      DateParts ut = b.local;
      ut.hour = hour + 5 > 23 ? hour + 5 - 24 : hour + 5;
      ut.day = hour + 5 > 23 ? day + 1 : day;
      b.ut = ut;
    };
  };
  std::vector<Case> all;
  // The texts at their room and one character past it.
  const struct {
    const char* name;
    std::string Birth::*text;
    size_t room;
    Field field;
  } texts[] = {{"last name", &Birth::lastName, 29, Field::lastName}, {"first name", &Birth::firstName, 29, Field::firstName},
               {"city", &Birth::city, 34, Field::city},              {"county", &Birth::county, 30, Field::county},
               {"state", &Birth::state, 59, Field::state},           {"country", &Birth::country, 59, Field::country}};
  for (const auto& t : texts) {
    all.push_back({std::string(t.name) + " of " + std::to_string(t.room),
                   [t](Birth& b) { b.*t.text = std::string(t.room, 'Q'); }});
    all.push_back({std::string(t.name) + " of " + std::to_string(t.room + 1),
                   [t](Birth& b) { b.*t.text = std::string(t.room + 1, 'Q'); }, t.field});
  }
  const auto localPart = [](int DateParts::*part, int value) {
    return [=](Birth& b) { b.local.*part = value; };
  };
  const auto utPart = [](int DateParts::*part, int value) { return [=](Birth& b) { b.ut.*part = value; }; };
  const std::vector<Case> dates = {
      // Years: 1 to 5000 with or without the era box (-4999 to 5000); a
      // local year far from the UT is refused as U.T. - Legal.
      {"local year 5001", localPart(&DateParts::year, 5001), Field::local, Part::year},
      {"local year 5001 B.C.E.", localPart(&DateParts::year, -5000), Field::local, Part::year},
      {"local year 5000", localPart(&DateParts::year, 5000), Field::correction},
      {"local year 5000 B.C.E.", localPart(&DateParts::year, -4999), Field::correction},
      {"local year 6000", localPart(&DateParts::year, 6000), Field::local, Part::year},
      {"UT year 5001", utPart(&DateParts::year, 5001), Field::ut, Part::year},
      // The UT inside the dates the ephemeris computes (to 3000-06-05).
      {"UT 3000-06-06", [](Birth& b) { b.local = b.ut = {3000, 6, 6, 12, 0, "0"}; }, Field::ut},
      // Months, days, hours, minutes.
      {"month 12", both(1990, 12, 14, 15, 30, "0")},
      {"local month 13", localPart(&DateParts::month, 13), Field::local, Part::month},
      {"UT month 13", utPart(&DateParts::month, 13), Field::ut, Part::month},
      {"day 31", both(1990, 7, 31, 12, 0, "0")},
      {"local day 32", localPart(&DateParts::day, 32), Field::local, Part::day},
      {"UT day 32", utPart(&DateParts::day, 32), Field::ut, Part::day},
      {"local 29 February 1990", [](Birth& b) { b.local = {1990, 2, 29, 12, 0, "0"}; }, Field::local},
      {"hour 23 minute 59", both(1990, 7, 14, 23, 59, "0")},
      {"local hour 24", localPart(&DateParts::hour, 24), Field::local, Part::hour},
      {"UT hour 24", utPart(&DateParts::hour, 24), Field::ut, Part::hour},
      {"local minute 60", localPart(&DateParts::minute, 60), Field::local, Part::minute},
      {"UT minute 60", utPart(&DateParts::minute, 60), Field::ut, Part::minute},
      // Seconds: 0 to 59.99 as the chart keeps them; 59.995 would be the next minute.
      {"seconds 59.99", both(1990, 7, 14, 15, 30, "59.99")},
      {"seconds 59.994", both(1990, 7, 14, 15, 30, "59.994")},
      {"local seconds 59.995", [](Birth& b) { b.local.seconds = "59.995"; }, Field::local, Part::second},
      {"local seconds 59.9998", [](Birth& b) { b.local.seconds = "59.9998"; }, Field::local, Part::second},
      {"UT seconds 59.995", [](Birth& b) { b.ut.seconds = "59.995"; }, Field::ut, Part::second},
      {"UT seconds 60", [](Birth& b) { b.ut.seconds = "60"; }, Field::ut, Part::second},
      // Either calendar for any date.
      {"Julian calendar in 1990",
       [](Birth& b) {
         b.local.julian = true;
         b.ut.julian = true;
       }},
      {"Gregorian calendar in 1500", [](Birth& b) { b.local = b.ut = {1500, 3, 1, 12, 0, "0"}; }},
      // U.T. - Legal: -16 to 16 hours.
      {"U.T. - Legal of 16 hours", [](Birth& b) { b.local = {1990, 7, 14, 4, 30, "0"}; }},
      {"U.T. - Legal of 16 hours and 1 second", [](Birth& b) { b.local = {1990, 7, 14, 4, 29, "59"}; },
       Field::correction, Part::whole, "U.T. - Legal is 16h00'01.00\", not from -16 to 16 hours"},
      {"U.T. - Legal of -16 hours", [](Birth& b) { b.local = {1990, 7, 15, 12, 30, "0"}; }},
      {"U.T. - Legal of -16 hours and 1 second", [](Birth& b) { b.local = {1990, 7, 15, 12, 30, "1"}; },
       Field::correction, Part::whole, "U.T. - Legal is -16h00'01.00\", not from -16 to 16 hours"},
      // A hundredth of a second past 16 hours is shown as it was typed, not
      // as 16.00 hours.
      {"U.T. - Legal of -16 hours and 0.01 second", [](Birth& b) { b.local = {1990, 7, 15, 12, 30, "0.01"}; },
       Field::correction, Part::whole, "U.T. - Legal is -16h00'00.01\", not from -16 to 16 hours"},
      {"U.T. - Legal of 16 hours and 0.01 second", [](Birth& b) { b.local = {1990, 7, 14, 4, 29, "59.99"}; },
       Field::correction, Part::whole, "U.T. - Legal is 16h00'00.01\", not from -16 to 16 hours"},
      // The place on Earth.
      {"longitude 12h E", [](Birth& b) { b.longitude = "12h00'00.00\" E"; }},
      {"longitude 12h00'00.01\" E", [](Birth& b) { b.longitude = "12h00'00.01\" E"; }, Field::longitude},
      {"latitude 90d S", [](Birth& b) { b.latitude = "90d00'00.00\" S"; }},
      {"latitude 90d00'00.01\" S", [](Birth& b) { b.latitude = "90d00'00.01\" S"; }, Field::latitude},
  };
  all.insert(all.end(), dates.begin(), dates.end());
  return all;
}

// What a way in made of a case: the chart, or the text of its refusal (and
// New horoscope's control).
struct Outcome {
  bool taken = false;
  CarteduCiel chart;
  std::string refusal;
  int control = 0;
};

// The chart holds the birth's values whole (the local date-hour when the way
// in keeps one).
inline void expectHolds(const CarteduCiel& c, const Birth& b, bool withLocal) {
  EXPECT_EQ(std::string(c.person.lastname), b.lastName);
  EXPECT_EQ(std::string(c.person.firstname), b.firstName);
  EXPECT_EQ(std::string(c.birthplace.city), b.city);
  EXPECT_EQ(std::string(c.birthplace.county), b.county);
  EXPECT_EQ(std::string(c.state), b.state);
  EXPECT_EQ(std::string(c.country), b.country);
  const auto same = [](const mydatehour& d, const DateParts& p, const char* which) {
    SCOPED_TRACE(which);
    ASSERT_TRUE(d.isValid());
    EXPECT_EQ(d.year(), p.year);
    EXPECT_EQ(d.month(), p.month);
    EXPECT_EQ(d.day(), p.day);
    EXPECT_EQ(d.hour(), p.hour);
    EXPECT_EQ(d.minute(), p.minute);
    EXPECT_EQ(std::lround(static_cast<double>(d.seconds()) * 100), std::lround(std::stod(p.seconds) * 100));
    EXPECT_EQ(d.isJulianCalendar(), p.julian);
  };
  same(c.birthdatehourut, b.ut, "UT");
  if (withLocal) same(c.birthdatehourlocale, b.local, "local");
  long double hours = 0, degrees = 0;
  ASSERT_EQ(longitudeFromText(b.longitude.c_str(), hours), PlaceReading::taken);
  ASSERT_EQ(latitudeFromText(b.latitude.c_str(), degrees), PlaceReading::taken);
  EXPECT_NEAR(static_cast<double>(c.birthplace.longitude), static_cast<double>(hours), 1e-9);
  EXPECT_NEAR(static_cast<double>(c.birthplace.latitude), static_cast<double>(degrees), 1e-9);
}

// Runs every case through one way in: `feed` makes the outcome of a birth,
// `names` tells whether a refusal names the case's field. With `noLocal` the
// way in holds no local date-hour: its cases are left out.
inline void expectEachCase(const char* way, const std::function<Outcome(const Birth&)>& feed,
                           const std::function<bool(const Outcome&, const Case&)>& names, bool noLocal = false) {
  for (const Case& c : cases()) {
    if (noLocal && (c.refused == Field::local || c.refused == Field::correction)) continue;
    SCOPED_TRACE(std::string(way) + ": " + c.what);
    Birth birth;
    c.change(birth);
    const Outcome o = feed(birth);
    if (c.refused == Field::none) {
      ASSERT_TRUE(o.taken) << o.refusal;
      expectHolds(o.chart, birth, !noLocal);
      continue;
    }
    EXPECT_FALSE(o.taken);
    EXPECT_TRUE(names(o, c)) << o.refusal << " (control " << o.control << ")";
    if (!c.shows.empty()) {
      EXPECT_NE(o.refusal.find(c.shows), std::string::npos) << o.refusal;
    }
  }
}

}  // namespace birthvaluecases

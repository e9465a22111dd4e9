// The texts every typed angle field of both programs is fed, by the kind of
// value the field takes, with what each must give: its value, or a refusal.
// A field runs the cases of its kind through its own way in (a dialog's
// form, an editor column, a text line, the import, a script command) and
// says which ends it takes; a case at an end the field leaves out is refused
// there.
//
// Values: a longitude or a correction in hours, east positive; a latitude
// and degrees of the zodiac in degrees, north positive. Every value is one
// the text forms of the tools keep (hundredths of a second of time or arc).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace anglefieldcases {

// Where a case lies against the ends a field may leave out.
enum class End { none, west, pole };

struct Case {
  std::string text;
  std::optional<long double> value;  // nothing: refused
  End end = End::none;
};

inline constexpr long double kMinute = 1.0L / 60, kSecond = 1.0L / 3600;

// A long text as a user pastes it: the head, then 10,000 more characters.
inline std::string pasted(const std::string& head, char filler = '7') { return head + std::string(10000, filler); }

// 2d20'55.65" is 00h09'23.71" of time.
inline const long double kParisHours = 9 * kMinute + 23.71L * kSecond;
inline const long double kParisDegrees = 48 + 51 * kMinute + 12.28L * kSecond;

inline std::vector<Case> longitudes() {
  return {
      {"2d20'55.65\" E", kParisHours},
      {"00h09'23.71\" E", kParisHours},
      {" 00h09'23.71\"E ", kParisHours},
      {"2d20'55.65\" W", -kParisHours},
      {"-2d20'55.65\"", -kParisHours},
      {"-00h09'23.71\"", -kParisHours},
      // A sign once, in front of the number, blanks after it as a written
      // angle has them; blanks between the parts, never inside a number.
      {"-  2d20'55.65\"", -kParisHours},
      {"- 00h09'23.71\"", -kParisHours},
      {"+2d20'55.65\"", kParisHours},
      {"2d 20' 55.65\" E", kParisHours},
      {"--2d20'55.65\"", {}},
      {"-+2d", {}},
      {"+-2d", {}},
      {"- -2d", {}},
      {"-0-2d", {}},
      {"-1-2h", {}},
      {"2d+20'", {}},
      {"2d20'+55.65\"", {}},
      {"2d-20' E", {}},
      {"+2d E", {}},
      {"1 2d E", {}},
      {"1 2h", {}},
      {"2d2 0' E", {}},
      {"2d20'55. 65\" E", {}},
      {"2d20'5 5.65\" E", {}},
      // A latitude's letter, two letters, a letter before the value, text after it.
      {"2d20'55.65\" N", {}},
      {"2d20'55.65\" S", {}},
      {"5d N", {}},
      {"2d E W", {}},
      {"2d EE", {}},
      {"E 2d", {}},
      {"2d E x", {}},
      {"2d E.", {}},
      {"2dx E", {}},
      {"2d20'55.65\"x", {}},
      {"2d20'55.65\" e", {}},
      {"-2d W", {}},
      // Exponents, a plain number, a decimal comma.
      {"2e1d E", {}},
      {"2d20'5e1\" E", {}},
      {"2.35", {}},
      {"2", {}},
      {"2,5d E", {}},
      // The bounds and one hundredth of a second past them.
      {"12h00'00.00\" E", 12},
      {"180d00'00.00\" E", 12},
      {"180d", 12},
      {"12h00'00.01\" E", {}},
      {"180d00'00.01\" E", {}},
      {"180d00'00.01\"", {}},
      {"12h00'00.00\" W", -12, End::west},
      {"-180d", -12, End::west},
      {"12h00'00.01\" W", {}},
      {"-12h00'00.01\"", {}},
      // Huge values and long pasted texts.
      {"99999999999h E", {}},
      {"2147483646d", {}},
      {"596523h W", {}},
      {pasted("2d E"), {}},
      {pasted("2d"), {}},
      {pasted("2", '0'), {}},
      {"", {}},
      {"   ", {}},
  };
}

inline std::vector<Case> latitudes() {
  return {
      {"48d51'12.28\" N", kParisDegrees},
      {" 48d51'12.28\"N ", kParisDegrees},
      {"48d51'12.28\" S", -kParisDegrees},
      {"-48d51'12.28\"", -kParisDegrees},
      {"3h N", 45},
      // A sign once, in front of the number, blanks after it as a written
      // angle has them; blanks between the parts, never inside a number.
      {"-  48d51'12.28\"", -kParisDegrees},
      {"+48d51'12.28\"", kParisDegrees},
      {"48d 51' 12.28\" N", kParisDegrees},
      {"-4-8d", {}},
      {"--48d", {}},
      {"-5-3d", {}},
      {"- -48d", {}},
      {"-+48d", {}},
      {"48d+51' N", {}},
      {"48d51'+12.28\" N", {}},
      {"+48d N", {}},
      {"1 2d", {}},
      {"4 8d N", {}},
      {"48d5 1' N", {}},
      {"48d51'12. 28\" N", {}},
      {"4-8d", {}},
      // A longitude's letter, two letters, a letter before the value, text after it.
      {"48d51'12.28\" W", {}},
      {"48d51'12.28\" E", {}},
      {"48d W", {}},
      {"48d N S", {}},
      {"48d NN", {}},
      {"N 48d", {}},
      {"48d N x", {}},
      {"48dx N", {}},
      {"48d51'12.28\" n", {}},
      {"-48d S", {}},
      // Exponents, a plain number, a decimal comma.
      {"4e1d N", {}},
      {"48d51'1e1\" N", {}},
      {"48.85", {}},
      {"48,5d N", {}},
      // The poles and one hundredth of a second past them.
      {"90d00'00.00\" N", 90, End::pole},
      {"90d S", -90, End::pole},
      {"-90d", -90, End::pole},
      {"90d00'00.01\" N", {}},
      {"90d00'00.01\" S", {}},
      {"-90d00'00.01\"", {}},
      {"89d59'59.99\" S", -(89 + 59 * kMinute + 59.99L * kSecond)},
      // Huge values and long pasted texts.
      {"99999999999d N", {}},
      {"2147483646d N", {}},
      {pasted("48d N"), {}},
      {pasted("48d"), {}},
      {"", {}},
  };
}

// A zone correction (U.T. - Legal): an hours angle with a sign and no letter,
// from -16 to 16 hours.
inline std::vector<Case> corrections() {
  return {
      {"-1h", -1},
      {"-02h00'00\"", -2},
      {" 05h00'00.00\"", 5},
      {"-30d", -2},
      {"5h30'", 5.5L},
      {"16h", 16},
      {"-16h00'00\"", -16},
      // A sign once, in front of the number, blanks after it as a written
      // angle has them; blanks between the parts, never inside a number.
      {"- 1h", -1},
      {"-  5h 30'", -5.5L},
      {"+5h", 5},
      {"-1-2h", {}},
      {"--1h", {}},
      {"+-1h", {}},
      {"1-2h", {}},
      {"5h+30'", {}},
      {"1 2h", {}},
      {"5h3 0'", {}},
      // A letter, text after the value, a plain number, an exponent.
      {"1h E", {}},
      {"1h W", {}},
      {"1h N", {}},
      {"1h S", {}},
      {"1h x", {}},
      {"1hx", {}},
      {"1", {}},
      {"1e1h", {}},
      {"1,5h", {}},
      // One second past the bounds, huge, pasted.
      {"16h00'01\"", {}},
      {"-16h00'01\"", {}},
      {"99999999999h", {}},
      {pasted("1h"), {}},
      {"", {}},
  };
}

// Degrees of the zodiac (an exaltation): the degree mark, no hours, no
// letter, from 0 to 360.
inline std::vector<Case> zodiacDegrees() {
  return {
      {"19d", 19},
      {"10d00'00.00\"", 10},
      {" 3d30' ", 3.5L},
      {"0d", 0},
      {"360d", 360},
      // A sign once, in front of the number; blanks between the parts,
      // never inside a number.
      {"+10d", 10},
      {"10d 30'", 10.5L},
      {"5d+3'", {}},
      {"5d3'+30\"", {}},
      {"+-5d", {}},
      {"1 2d", {}},
      {"1-2d", {}},
      {"10d3 0'", {}},
      // Hours, a letter, text after the value, a plain number, an exponent.
      {"1h", {}},
      {"12h", {}},
      {"10d E", {}},
      {"10d N", {}},
      {"10d W", {}},
      {"19d x", {}},
      {"19dx", {}},
      {"19", {}},
      {"1e1d", {}},
      {"19,5d", {}},
      // Past the bounds, huge, pasted.
      {"360d00'00.01\"", {}},
      {"-0d00'00.01\"", {}},
      {"-10d", {}},
      {"99999999999d", {}},
      {pasted("19d"), {}},
  };
}

// What a field made of a text: the value it stored, or the message that
// refused it (with whatever names the field: the control focused, the column).
struct Outcome {
  std::optional<long double> value;
  std::string refusal;
};

// One input field: its name, its cases, the ends it takes, the refusal that
// names it, how a text goes in, and the value a case's value is stored as.
struct Field {
  std::string name;
  std::vector<Case> cases;
  std::string refusal;
  std::function<Outcome(const std::string& text)> feed;
  bool westEnd = true, poles = true;
  std::function<long double(long double)> stored = [](long double v) { return v; };
};

// Each case kept exactly (its value stored) or refused naming the field.
inline void expectEachCase(const Field& field) {
  for (const Case& c : field.cases) {
    SCOPED_TRACE(field.name + " <- \"" + c.text.substr(0, 40) + (c.text.size() > 40 ? "...\"" : "\""));
    const bool taken = c.value && !(c.end == End::west && !field.westEnd) && !(c.end == End::pole && !field.poles);
    const Outcome o = field.feed(c.text);
    if (taken) {
      ASSERT_TRUE(o.value) << o.refusal;
      EXPECT_NEAR(static_cast<double>(*o.value - field.stored(*c.value)), 0.0, 1e-12);
    } else {
      EXPECT_FALSE(o.value) << static_cast<double>(o.value.value_or(0));
      EXPECT_EQ(o.refusal, field.refusal);
    }
  }
}

}  // namespace anglefieldcases

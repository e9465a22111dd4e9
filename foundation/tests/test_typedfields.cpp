/*
 * Checks the field readers of typedfields.h. readIntegerField and readDecimalField take the whole
 * text, with blanks around it trimmed, as a single number inside a range, and return an empty
 * optional on refusal. FieldSign::refused makes either reader turn down any sign. A DecimalRange
 * gives the ends and whether each end is taken. textLengthRefusal returns an empty string when a
 * text fits, or else a message naming the field, its capacity and the length given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/tests/commalocale.h"
#include "foundation/typedfields.h"

namespace {

// A run of 10000 digits, far past any integer's width, checks that long input is refused; its
// length also shows in a refusal message below.
const std::string kPasted(10000, '7');

// One text of an integer field from -1 to 32767 and what it reads (nothing
// for a refusal).
struct IntegerCase {
  std::string text;
  // An empty optional means the text is refused.
  std::optional<int64_t> read;
};

TEST(IntegerField, TheWholeTextIsTheNumberWithinItsRange) {
  // Both ends of -1..32767 are taken, and one past each end is refused. Blanks around the text are
  // trimmed, but a tab is not, and "-0" reads as 0.
  const IntegerCase cases[] = {
      {"12", 12},          {" 12 ", 12},      {"+5", 5},         {"007", 7},
      {"-1", -1},          {"32767", 32767},  {"-0", 0},
      // Not an integer written in full.
      {"12.7", {}},        {"5abc", {}},      {"abc", {}},       {"2e1", {}},
      {"0x10", {}},        {"", {}},          {"  ", {}},        {"-", {}},
      {"+-5", {}},         {"1 2", {}},       {"12\t", {}},
      // A sign once, in front of the number, the blanks around the text aside.
      {" -1 ", -1},        {" +5", 5},        {"- 1", {}},       {"--1", {}},
      {"1-", {}},          {"-+1", {}},       {"5+", {}},
      // One past each end, huge, and a pasted run of digits.
      {"-2", {}},          {"32768", {}},     {"9223372036854775807", {}},
      {"99999999999999999999999999999999999999", {}}, {"-99999999999999999999999999", {}}, {kPasted, {}},
  };
  for (const IntegerCase& c : cases)
    EXPECT_EQ(readIntegerField(c.text, -1, 32767), c.read) << "\"" << c.text.substr(0, 40) << "\"";
}

// A field of digits only refuses a sign, wherever the blanks put it.
TEST(IntegerField, AFieldOfDigitsOnlyTakesNoSign) {
  const IntegerCase cases[] = {
      {"12", 12}, {" 12 ", 12}, {"0", 0},   {"+5", {}}, {" +5", {}}, {"-0", {}},
      {"-1", {}}, {" - 1", {}}, {"1 2", {}}, {"+", {}},  {"", {}},
  };
  for (const IntegerCase& c : cases)
    EXPECT_EQ(readIntegerField(c.text, 0, 32767, FieldSign::refused), c.read) << "\"" << c.text << "\"";
}

TEST(IntegerField, TheWidestRangeReadsItsEndsWithoutOverflow) {
  // The int64 ends read exactly while one past them is refused, so reading the digits must not
  // overflow on the way.
  EXPECT_EQ(readIntegerField("9223372036854775807", INT64_MIN, INT64_MAX), INT64_MAX);
  EXPECT_EQ(readIntegerField("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
  EXPECT_EQ(readIntegerField("9223372036854775808", INT64_MIN, INT64_MAX), std::nullopt);
  EXPECT_EQ(readIntegerField("-9223372036854775809", INT64_MIN, INT64_MAX), std::nullopt);
}

// A decimal field above 100 and below 100000, as a year duration.
struct DecimalCase {
  std::string text;
  std::optional<long double> read;
};

void expectDecimals(const DecimalRange& range, std::initializer_list<DecimalCase> cases) {
  for (const DecimalCase& c : cases)
    EXPECT_EQ(readDecimalField(c.text, range), c.read) << "\"" << c.text.substr(0, 40) << "\"";
}

TEST(DecimalField, TheWholeTextIsTheNumberWithinItsRange) {
  // From the cases, the two flags leave out the lower and the upper end: 100 and 100000 are
  // refused.
  const DecimalRange year{100, 100000, false, false};
  expectDecimals(year, {
                           {"365.25", 365.25L},
                           {" 365.25 ", 365.25L},
                           {"+365", 365.0L},
                           {"100.000001", 100.000001L},
                           {"99999.99", 99999.99L},
                           // Another kind of value, or a number and more.
                           {"200h", {}},
                           {"365d15'", {}},
                           {"365.25 N", {}},
                           {"365,25", {}},
                           {"3.6525e2", {}},
                           {"inf", {}},
                           {"nan", {}},
                           {".5", {}},
                           {"365.", {}},
                           {"1.2.3", {}},
                           {"", {}},
                           // The ends, left out, and past them.
                           {"100", {}},
                           {"100000", {}},
                           {"100000.01", {}},
                           {"-365", {}},
                           {std::string(40, '9'), {}},
                           {"1" + std::string(5000, '0'), {}},
                           {kPasted, {}},
                       });
}

TEST(DecimalField, ASignStandsOnceInFrontOfTheNumberWhereTheFieldTakesOne) {
  // Built with two values only, the range takes both ends, as 0 and 180 show for the angle range
  // below.
  const DecimalRange age{0, 1000};
  expectDecimals(age, {{" 2.5 ", 2.5L}, {" +2.5", 2.5L}, {"- 2.5", {}}, {"--2.5", {}}, {"2 .5", {}}, {"2. 5", {}},
                       {"2 5", {}}, {"2.5-", {}}});
  for (const DecimalCase& c : std::initializer_list<DecimalCase>{
           {"2.5", 2.5L}, {" 2.5 ", 2.5L}, {"+2.5", {}}, {" +2.5", {}}, {"-0", {}}, {" -0.0 ", {}}, {"2 .5", {}}})
    EXPECT_EQ(readDecimalField(c.text, age, FieldSign::refused), c.read) << "\"" << c.text << "\"";
}

TEST(DecimalField, IncludedEndsAreTaken) {
  // Here 0 is refused and 20 is taken, so the first flag is for the lower end and the second for
  // the upper.
  const DecimalRange width{0, 20, false, true};
  expectDecimals(width, {{"20", 20.0L}, {"20.0", 20.0L}, {"0", {}}, {"20.01", {}}, {"2e1", {}}, {"1.5px", {}}});
  const DecimalRange angle{0, 180};
  expectDecimals(angle, {{"0", 0.0L}, {"-0", 0.0L}, {"180", 180.0L}, {"180.0000001", {}}});
}

using DecimalFieldUnderACommaLocale = CommaLocale;

TEST_F(DecimalFieldUnderACommaLocale, ReadsThePointAndRefusesTheComma) {
  // The braced pair builds a DecimalRange that takes both ends.
  EXPECT_EQ(readDecimalField("365.25", {100, 1000}), 365.25L);
  EXPECT_EQ(readDecimalField("365,25", {100, 1000}), std::nullopt);
}

TEST(TextLength, AFieldTakesItsCapacityAndRefusesMoreNamingItself) {
  // Exactly 34 characters, and the empty text, fit; at 35 the message is "Name: at most N
  // characters (M given)." with M the full length, e.g. 10000 for the pasted run.
  EXPECT_EQ(textLengthRefusal("City name", 34, std::string(34, 'a')), "");
  EXPECT_EQ(textLengthRefusal("City name", 34, ""), "");
  EXPECT_EQ(textLengthRefusal("City name", 34, std::string(35, 'a')), "City name: at most 34 characters (35 given).");
  EXPECT_EQ(textLengthRefusal("Last Name", 29, kPasted), "Last Name: at most 29 characters (10000 given).");
}

}  // namespace

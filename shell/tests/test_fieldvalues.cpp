// Every number and text field of the main program's dialogs, through their
// forms: each fed trailing letters, an exponent, a value one past each bound,
// a huge value, a pasted long text and a value at each bound, is kept exactly
// or refused naming the field. (Places and angles have their own table.)
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/aspects.h"
#include "documents/tests/birthvaluecases.h"
#include "engine/carteduciel.h"
#include "platform/strings.h"
#include "shell/astroforms.h"
#include "shell/birthdataform.h"
#include "shell/homecityform.h"
#include "shell/predictionforms.h"
#include "shell/tests/placeworld.h"

namespace {

using shell::InputError;
using shell::Refusal;

// Ten thousand characters, far past the room of every field here; the refusal texts below expect
// "(10000 given)" from it.
const std::string kPasted(10000, '1');
// Forty nines: digits only, so well-formed as a number, but far beyond every range tested here.
const std::string kHuge(40, '9');

// A run of n copies of c, used to fill a field exactly to its room or one character past it.
std::string many(size_t n, char c = 'a') { return std::string(n, c); }

// The forms are built on the fixture's `options`, and the place lookups come from PlaceWorld; each
// test changes only the field it checks.
class FieldValues : public PlaceWorld {
 protected:
  // A callback that does nothing, handed to the astrology forms that take one.
  static void noRefresh(uint32_t, uint32_t) {}
  // A birth that the form takes whole, both dates 14 July 1990.
  shell::BirthDataForm validBirth() {
    // Starting each case from a form that passes means any refusal can only come from the field
    // the case changed.
    shell::BirthDataForm form(&options, "", {}, {});
    // The local time 15:30 and the UT 20:30 differ by five hours, consistent with the longitude of
    // about 5h12' west below.
    form.local = {"14", "7", "1990", "15", "30", "0"};
    form.ut = {"14", "7", "1990", "20", "30", "0"};
    form.lastName = "Doe";
    form.firstName = "Jane";
    form.city = "Marbury";
    form.longitude = "5h12'34.00\"W";
    form.latitude = "40d26'15.00\"N";
    return form;
  }
};

// ---------------------------------------------------------------- New horoscope

// Each of the twelve number fields of the two dates: its text and what the
// check says (0: taken; else the field's own string on its control).
TEST_F(FieldValues, NewHoroscopeDateFieldsTakeTheirWholeNumberWithinTheirRange) {
  // A member pointer picks which text of DateFields a row fills, so one table drives both the
  // local and the UT date.
  struct Field {
    std::string shell::DateFields::*text;
    // The string-table entry the refusal must carry: 3569 to 3573 for day, month, year, hour and
    // minute in turn.
    int stringId;
    const char* low;       // the lowest value taken
    const char* high;      // the highest
    const char* belowLow;  // one past each end
    const char* aboveHigh;
  };
  // Seconds are tested on their own below, because they take a decimal part and these fields take
  // only whole numbers.
  const Field fields[] = {
      {&shell::DateFields::day, 3569, "1", "31", "0", "32"},
      {&shell::DateFields::month, 3570, "1", "12", "0", "13"},
      {&shell::DateFields::year, 3571, "1", "5000", "0", "5001"},
      {&shell::DateFields::hour, 3572, "0", "23", "-1", "24"},
      {&shell::DateFields::minute, 3573, "0", "59", "-1", "60"},
  };
  // Control ids in the same order as `fields`; in the UT date the ids for day, month and year run
  // 230, 229, 228.
  const int localControls[5] = {238, 237, 236, 234, 233};
  const int utControls[5] = {230, 229, 228, 226, 225};
  // 5 fields times 11 texts times 2 dates gives 110 cases.
  for (bool ut : {false, true}) {
    for (size_t k = 0; k < std::size(fields); ++k) {
      const Field& f = fields[k];
      const int control = (ut ? utControls : localControls)[k];
      struct Typed {
        std::string text;
        bool taken;
      };
      // Beyond the two bounds and one past each, every text here is refused: a trailing letter, an
      // exponent, "7.0" (not a whole number), a hex prefix, an overflowing run of digits, a paste
      // and plain letters.
      const Typed typed[] = {{f.low, true},      {f.high, true},       {f.belowLow, false}, {f.aboveHigh, false},
                             {"7x", false},      {"1e1", false},       {"7.0", false},      {"0x7", false},
                             {kHuge, false},     {kPasted, false},     {"abc", false}};
      for (const Typed& t : typed) {
        // Only the first 20 characters go into the trace, so the 10,000-character paste does not
        // flood the output.
        SCOPED_TRACE((ut ? "UT " : "local ") + std::to_string(control) + " = " + t.text.substr(0, 20));
        shell::BirthDataForm form = validBirth();
        // A day 31 needs a month that has one; the year 5000 needs a UT the
        // ephemeris does not reach: only the local date is checked for it.
        (ut ? form.ut : form.local).*f.text = t.text;
        const std::optional<InputError> error = ut ? form.checkUt() : form.checkLocalDate();
        // A taken value may still fail the date for another reason (year 5000 in the UT date, for
        // instance), so the only thing ruled out is this field's own refusal.
        if (t.taken) {
          if (error) {
            EXPECT_NE(error->stringId, f.stringId) << error->text;
          }
          continue;
        }
        // A refused value must name its own control, carry its field's string id, and show exactly
        // that string's text.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->control, control);
        EXPECT_EQ(error->stringId, f.stringId);
        EXPECT_EQ(error->text, stringTableText(f.stringId));
      }
    }
  }
}

TEST_F(FieldValues, NewHoroscopeSecondsTakeTheirWholeDecimalNumber) {
  // The seconds field's string id is 3574, shared by the local and the UT date.
  const std::string second = stringTableText(3574);
  const struct {
    const char* text;
    bool taken;
  } cases[] = {{"0", true},       {"59.99", true},      {"59.994", true},  {"", true},
               // The field's sign in front of its number is no part of the
               // date-hour's text, whose reader takes none there.
               {"+5", true},       {"-0", true},         {" +30.5 ", true},
               {"60", false},      {"-1", false},        {"1e1", false},    {"5s", false},
               {"59.9999", false}, {"59.995", false},    {"59.9998", false}, {"+-5", false}};
  // The cut falls between 59.994 (taken) and 59.995 (refused), and so do 59.9998 and 59.9999. An
  // empty field, a leading "+", "-0" and surrounding blanks are all taken.
  for (bool ut : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ut ? "UT " : "local ") + c.text);
      shell::BirthDataForm form = validBirth();
      (ut ? form.ut : form.local).second = c.text;
      const std::optional<InputError> error = ut ? form.checkUt() : form.checkLocalDate();
      if (c.taken) {
        EXPECT_FALSE(error) << (error ? error->text : "");
        continue;
      }
      ASSERT_TRUE(error);
      // The seconds controls are 232 in the local date and 224 in the UT date.
      EXPECT_EQ(error->control, ut ? 224 : 232);
      EXPECT_EQ(error->text, second);
    }
    // For the overflowing and pasted texts only the control is required; their refusal text is not
    // compared.
    for (const std::string& longer : {kHuge, kPasted}) {
      shell::BirthDataForm form = validBirth();
      (ut ? form.ut : form.local).second = longer;
      const std::optional<InputError> error = ut ? form.checkUt() : form.checkLocalDate();
      ASSERT_TRUE(error);
      EXPECT_EQ(error->control, ut ? 224 : 232);
    }
  }
}

// Each value a chart holds, typed at the bound of its range and one past it:
// the chart holds it whole, or the field that holds it refuses it with its
// own box, as the import, ComputeHoroscope and the horoscope file do.
TEST_F(FieldValues, NewHoroscopeTakesEachBirthValueWithinItsRangeOrRefusesItOnItsField) {
  using namespace birthvaluecases;
  // Turns a case's DateParts into the dialog's texts. A year at or below zero is typed as 1 - year
  // with `era` set, so year 0 becomes "1" and year -44 becomes "45".
  const auto typed = [](const DateParts& p) {
    shell::DateFields d{std::to_string(p.day),  std::to_string(p.month),  std::to_string(p.year > 0 ? p.year : 1 - p.year),
                        std::to_string(p.hour), std::to_string(p.minute), p.seconds};
    d.era = p.year <= 0;
    d.julian = p.julian;
    return d;
  };
  // Fills a fresh form from one Birth case and records whether ok() took it, the chart it built,
  // and any refusal text and control.
  const auto feed = [&](const Birth& b) {
    shell::BirthDataForm form(&options, "", {}, {});
    form.local = typed(b.local);
    form.ut = typed(b.ut);
    form.lastName = b.lastName;
    form.firstName = b.firstName;
    form.city = b.city;
    form.county = b.county;
    form.state = b.state;
    form.country = b.country;
    form.longitude = b.longitude;
    form.latitude = b.latitude;
    Outcome o;
    bool backup = false, database = false;
    std::optional<InputError> error;
    // The backup and database flags ok() sets are not looked at.
    o.taken = form.ok(o.chart, backup, database, error);
    if (error) {
      o.refusal = error->text;
      o.control = error->control;
    }
    return o;
  };
  // Tells whether an outcome's refusal names the field and text the case expects refused.
  const auto names = [](const Outcome& o, const Case& c) {
    // The date's fields in the dialog's order: day, month, year, hour, minute,
    // second; the whole date on the day (local) or the year (UT).
    static const int kLocal[] = {238, 238, 237, 236, 234, 233, 232}, kUt[] = {228, 230, 229, 228, 226, 225, 224};
    // Entry 0 is never read: a whole-date refusal uses 3123 for local and 3124 for UT instead.
    static const int kStrings[] = {0, 3569, 3570, 3571, 3572, 3573, 3574};
    const int part = static_cast<int>(c.part);
    switch (c.refused) {
      // Each text case is one past its room, so a last name with room 29 arrives as 30 characters.
      case Field::lastName: return o.control == 218 && o.refusal == "Last Name: at most 29 characters (30 given).";
      case Field::firstName: return o.control == 217 && o.refusal == "First Name: at most 29 characters (30 given).";
      case Field::city: return o.control == 211 && o.refusal == "City: at most 34 characters (35 given).";
      case Field::county: return o.control == 210 && o.refusal == "County: at most 30 characters (31 given).";
      case Field::state: return o.control == 209 && o.refusal == "State: at most 59 characters (60 given).";
      case Field::country: return o.control == 208 && o.refusal == "Country: at most 59 characters (60 given).";
      case Field::local:
      case Field::ut: {
        const int control = (c.refused == Field::local ? kLocal : kUt)[part];
        const int string = c.part != Part::whole ? kStrings[part] : c.refused == Field::local ? 3123 : 3124;
        return o.control == control && o.refusal == stringTableText(string);
      }
      case Field::correction:
        // Only the start of the text is compared; the correction value that follows it varies.
        return o.control == 226 && o.refusal.rfind("Date and Hour Universal Time (UT): U.T. - Legal is ", 0) == 0;
      case Field::longitude: return o.control == 206 && o.refusal == stringTableText(3152);
      case Field::latitude: return o.control == 205 && o.refusal == stringTableText(3153);
      // A case expecting no refusal has no control to match, so it falls through to false.
      case Field::none: break;
    }
    return false;
  };
  // Runs every case of the shared birth-value table through `feed` and judges each refusal with
  // `names`.
  expectEachCase("New horoscope", feed, names);
}

// The names and place texts are kept whole up to what the chart holds, and a
// longer one (a paste of 10,000 characters) is refused naming the field:
// never cut and saved.
TEST_F(FieldValues, NewHoroscopeTextsAreKeptWholeOrRefusedNamingTheField) {
  // `room` is the number of characters the chart keeps for the field, and `control` is the dialog
  // id the refusal must name.
  const struct {
    std::string shell::BirthDataForm::*text;
    const char* name;
    size_t room;
    int control;
  } fields[] = {
      {&shell::BirthDataForm::lastName, "Last Name", 29, 218}, {&shell::BirthDataForm::firstName, "First Name", 29, 217},
      {&shell::BirthDataForm::county, "County", 30, 210},      {&shell::BirthDataForm::state, "State", 59, 209},
      {&shell::BirthDataForm::country, "Country", 59, 208},    {&shell::BirthDataForm::city, "City", 34, 211},
  };
  // Each field is filled to its room and must be stored whole; then room + 1 and the paste must be
  // refused.
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    {
      shell::BirthDataForm form = validBirth();
      form.*f.text = many(f.room, 'Q');
      CarteduCiel kept;
      bool backup = false, database = false;
      std::optional<InputError> error;
      ASSERT_TRUE(form.ok(kept, backup, database, error)) << (error ? error->text : "");
      // Picks the chart member that holds the field, keyed by the field's control id.
      const std::string stored = f.control == 218   ? kept.person.lastname
                                 : f.control == 217 ? kept.person.firstname
                                 : f.control == 210 ? kept.birthplace.county
                                 : f.control == 209 ? kept.state
                                 : f.control == 208 ? kept.country
                                                    : kept.birthplace.city;
      EXPECT_EQ(stored, many(f.room, 'Q'));
    }
    for (const std::string& longer : {many(f.room + 1, 'Q'), kPasted}) {
      shell::BirthDataForm form = validBirth();
      form.*f.text = longer;
      CarteduCiel refused;
      bool backup = false, database = false;
      std::optional<InputError> error;
      EXPECT_FALSE(form.ok(refused, backup, database, error));
      ASSERT_TRUE(error);
      EXPECT_EQ(error->control, f.control);
      // Every refusal in this test carries string 3293 as its caption.
      EXPECT_EQ(error->caption, 3293);
      EXPECT_EQ(error->text, std::string(f.name) + ": at most " + std::to_string(f.room) + " characters (" +
                                 std::to_string(longer.size()) + " given).");
      // On refusal the chart is not filled: its last name stays as built, empty.
      EXPECT_STREQ(refused.person.lastname, "");
      EXPECT_EQ(form.*f.text, longer);  // the typing is kept
    }
  }
  // The lookup refuses a place text it would otherwise cut and look up.
  shell::BirthDataForm form = validBirth();
  // 7 + 40 + 1 = 48 characters, past the city's room of 34. The final "x" keeps trimming from
  // shortening it, so correction() refuses on control 211 and leaves the feedback empty.
  form.city = "Marbury" + many(40, ' ') + "x";
  const std::optional<InputError> error = form.correction();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->control, 211);
  EXPECT_EQ(form.feedback, "");
}

TEST_F(FieldValues, HomeCityTextsAreKeptWholeOrRefusedNamingTheField) {
  // A known home city, with a correction of 5, is stored first so that a refused form can be seen
  // to leave it untouched.
  options->homeCity = placeworld::city("Hills", "Marbury", placeworld::kMarburyLongitude,
                                       placeworld::kMarburyLatitude, 7);
  options->utMinusLegal = 5;
  const struct {
    std::string shell::HomeCityForm::*text;
    const char* name;
    size_t room;
    int control;
  } fields[] = {{&shell::HomeCityForm::city, "City", 34, 2502},
                {&shell::HomeCityForm::county, "County", 30, 2501},
                {&shell::HomeCityForm::state, "State", 59, 2505},
                {&shell::HomeCityForm::country, "Country", 59, 2516}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    shell::HomeCityForm atRoom(&options, {}, {});
    atRoom.setUp();
    atRoom.*f.text = many(f.room, 'Q');
    // At exactly its room the text passes check(), which returns no error.
    EXPECT_FALSE(atRoom.check());
    shell::HomeCityForm form(&options, {}, {});
    form.setUp();
    form.*f.text = kPasted;
    std::optional<InputError> error;
    EXPECT_FALSE(form.ok(error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->control, f.control);
    EXPECT_EQ(error->text, std::string(f.name) + ": at most " + std::to_string(f.room) + " characters (10000 given).");
    // The refused paste never reaches the options: the home city is still Marbury.
    EXPECT_STREQ(options->homeCity.city, "Marbury");
  }
}

// ---------------------------------------------------------------- Astrology dialogs

// The year duration is a number of days, the whole text; never an angle.
TEST_F(FieldValues, AshtakavargaYearDurationIsANumberOfDaysWrittenWhole) {
  // Both bounds are exclusive: 100 and 100000 are refused, while 100.01 and 99999.99 are taken.
  const std::string takes = std::string(stringTableText(3283)) +
                            "\nYear duration in days: a number of days above 100 and below 100000.";
  const struct {
    std::string text;
    // Zero can serve as "refused" because no taken case has a length of zero.
    double kept;  // 0: refused
  } cases[] = {
      {"365.25", 365.25},   {"100.01", 100.01},   {"99999.99", 99999.99}, {" 360 ", 360},
      {"200h", 0},          {"365d15'", 0},       {"365.25 N", 0},        {"3.6525e2", 0},
      {"365.25x", 0},       {"100", 0},           {"100000", 0},          {"-365", 0},
      {kHuge, 0},           {kPasted, 0},         {"inf", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // Reset before each case, so a refused case can be seen to leave 365.2422 in place.
    options->astaka.yearLength = 365.2422;
    shell::AshtakaForm form(options, noRefresh);
    form.year = c.text;
    const std::optional<Refusal> refusal = form.ok();
    if (c.kept != 0) {
      EXPECT_FALSE(refusal) << (refusal ? refusal->text : "");
      EXPECT_EQ(options->astaka.yearLength, c.kept);
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, takes);
    // Focus 3004 is the year-duration field, the same for every refusal.
    EXPECT_EQ(refusal->focus, 3004);
    EXPECT_EQ(options->astaka.yearLength, 365.2422);
  }
}

// A zero date longer than its field is refused naming it, in each of the
// three dialogs that take one, rather than cut and read.
TEST_F(FieldValues, ZeroDatesLongerThanTheirFieldAreRefusedNamingIt) {
  const std::string date = "2000-01-01 00:00:00.00 GD";
  // 25 characters of date plus 100 blanks makes 125, past the room of 98.
  const std::string padded = date + many(100, ' ');
  const std::string said = "Zero date: at most 98 characters (" + std::to_string(padded.size()) + " given).";
  const struct {
    int focus;
    std::function<std::optional<Refusal>()> ok;
  } forms[] = {
      {1555, [&] { shell::AstrologyForm f(options, noRefresh); f.zeroDate = padded; return f.ok(); }},
      {3002, [&] { shell::AshtakaForm f(options, noRefresh); f.zeroDate = padded; return f.ok(); }},
      {5130, [&] { shell::ExaltationsForm f(options, noRefresh); f.absolute = false; f.zeroDate = padded; return f.ok(); }},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.focus);
    const std::optional<Refusal> refusal = form.ok();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, said);
    EXPECT_EQ(refusal->focus, form.focus);
  }
  // At its room (98 characters) the date is read.
  shell::AstrologyForm form(options, noRefresh);
  // 25 + 73 blanks = 98 characters: exactly the room, and read without refusal.
  form.zeroDate = date + many(98 - date.size(), ' ');
  EXPECT_FALSE(form.ok());
}

TEST_F(FieldValues, AspectPenSizeAngleAndNameAreReadWhole) {
  // A plain conjunction whose fields are turned into texts, each case then replacing one of them.
  const Aspect conjunction = [] {
    Aspect a;
    std::snprintf(a.name, sizeof a.name, "%s", "Conjunction");
    a.angle = 0;
    a.orb = 8;
    a.penWidth = 1;
    a.penStyle = 0;
    return a;
  }();
  // maxWidth is the largest pen width taken, and maxWidth + ".01" is just past it.
  const std::string maxWidth = std::to_string(static_cast<int>(RecordCodec<Aspect>::kMaxPenWidth));
  const struct {
    std::string shell::AspectFields::*field;
    std::string text;
    // A string id of 0 means the text is kept; 3150 refuses a width and 3148 refuses an angle.
    int stringId;  // 0: kept
    float kept;
  } cases[] = {
      {&shell::AspectFields::width, "2", 0, 2},        {&shell::AspectFields::width, "1.5", 0, 1.5f},
      {&shell::AspectFields::width, maxWidth, 0, RecordCodec<Aspect>::kMaxPenWidth},
      {&shell::AspectFields::width, "2e1", 3150, 0},   {&shell::AspectFields::width, "1.5px", 3150, 0},
      {&shell::AspectFields::width, "0", 3150, 0},     {&shell::AspectFields::width, maxWidth + ".01", 3150, 0},
      {&shell::AspectFields::width, kHuge, 3150, 0},   {&shell::AspectFields::width, kPasted, 3150, 0},
      {&shell::AspectFields::angle, "180", 0, 180},    {&shell::AspectFields::angle, "0", 0, 0},
      {&shell::AspectFields::angle, "120d", 3148, 0},  {&shell::AspectFields::angle, "1.2e2", 3148, 0},
      {&shell::AspectFields::angle, "180.01", 3148, 0}, {&shell::AspectFields::angle, kPasted, 3148, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // A fresh copy per case, so each refusal can only come from the single text replaced.
    shell::AspectFields f = shell::AspectsForm::fieldsOf(conjunction);
    f.*c.field = c.text;
    Aspect out;
    const std::optional<Refusal> refusal = shell::AspectsForm::read(f, out);
    if (c.stringId == 0) {
      ASSERT_FALSE(refusal) << (refusal ? refusal->text : "");
      EXPECT_EQ(c.field == &shell::AspectFields::width ? out.penWidth : out.angle, c.kept);
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, stringTableText(c.stringId));
    // Focus 907 is the width field and 909 the angle field.
    EXPECT_EQ(refusal->focus, c.field == &shell::AspectFields::width ? 907 : 909);
  }
  // The name: kept whole at its room, refused beyond it.
  const size_t room = Aspect::kNameSize - 1;
  shell::AspectFields f = shell::AspectsForm::fieldsOf(conjunction);
  f.name = many(room, 'N');
  Aspect out;
  ASSERT_FALSE(shell::AspectsForm::read(f, out));
  EXPECT_EQ(std::string(out.name), many(room, 'N'));
  f.name = kPasted;
  const std::optional<Refusal> refusal = shell::AspectsForm::read(f, out);
  ASSERT_TRUE(refusal);
  // A name refusal puts the focus on control 910.
  EXPECT_EQ(refusal->text, "Aspect name: at most " + std::to_string(room) + " characters (10000 given).");
  EXPECT_EQ(refusal->focus, 910);
}

TEST_F(FieldValues, NakshatraTextsAreKeptWholeOrRefusedNamingTheField) {
  shell::NakshatrasForm form(options, noRefresh);
  // A name's room is 99 characters and a meaning's is 299; both are written into the options when
  // ok() takes them.
  form.names[3] = many(99, 'n');
  form.meanings[0] = many(299, 'm');
  ASSERT_FALSE(form.ok());
  EXPECT_EQ(std::string(options->nakshatras[3].name), many(99, 'n'));
  EXPECT_EQ(std::string(options->nakshatras[0].meaning), many(299, 'm'));
  form.names[3] = kPasted;
  std::optional<Refusal> refusal = form.ok();
  ASSERT_TRUE(refusal);
  // Texts number the entries from 1, so names[3] is "Nak 4" and meanings[17] is "Nak Txt 18".
  EXPECT_EQ(refusal->text, "Nak 4: at most 99 characters (10000 given).");
  EXPECT_EQ(refusal->focus, 114);
  // The refused paste leaves the name stored by the previous, taken ok().
  EXPECT_EQ(std::string(options->nakshatras[3].name), many(99, 'n'));
  // A valid name again, so the next refusal can only come from the over-long meaning.
  form.names[3] = "Rohini";
  form.meanings[17] = many(300, 'm');
  refusal = form.ok();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->text, "Nak Txt 18: at most 299 characters (300 given).");
  EXPECT_EQ(refusal->focus, 157);
}

// ---------------------------------------------------------------- Primary directions

TEST_F(FieldValues, PrimaryDirectionsAgesAreNumbersOfYearsWithinTheirRange) {
  const struct {
    std::string first, last;
    // 2902 is the first-age field and 2903 the last-age field. 1000 is the highest last age taken,
    // and a first age of 1001 is refused.
    int refusedControl;  // 0: the ages are taken
  } cases[] = {
      {"0", "1000", 0},        {"999.5", "1000", 0},   {"0", "1000.5", 2903},   {"0", kHuge, 2903},
      {kHuge, "120", 2902},    {"0", kPasted, 2903},   {"0", "1e3", 2903},      {"0", "120y", 2903},
      {"1001", "1002", 2902},
      // Digits only: a sign is refused wherever the blanks put it, and so is
      // a blank inside the number.
      {" 5 ", " 120 ", 0},     {"+5", "120", 2902},    {" +5", "120", 2902},    {"0", " +120", 2903},
      {" -0", "120", 2902},    {"1 0", "120", 2902},   {"0", "12 0", 2903},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.substr(0, 20) + " / " + c.last.substr(0, 20));
    // The form is built with null arguments; setUp() runs before the ages are set.
    shell::PrimaryDirectionsForm form(nullptr, nullptr);
    form.setUp();
    form.firstAge = c.first;
    form.lastAge = c.last;
    std::unique_ptr<MemTabEnrDirection> list;
    std::string title;
    std::optional<InputError> error;
    // ok() is expected false in every case, even when the ages are taken; only the control of any
    // error, 0 when there is none, tells the cases apart.
    EXPECT_FALSE(form.ok(list, title, error));
    const int control = error ? error->control : 0;
    EXPECT_EQ(control, c.refusedControl) << (error ? error->text : "");
  }
}

}  // namespace

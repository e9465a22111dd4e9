// The forms of the two prediction dialogs.
//
// "Primary directions" (2900): the bodies and aspects that make the aspected
// points, the bodies and aspects a direction must involve to be kept, the
// range of ages and three options; OK runs the search of the engine and hands
// its list and a title to the caller.
//
// "Sidereal solar return" (2851): the age, the title and the place of the
// return; OK finds the moment the Sun comes back to its birth longitude,
// computes the chart of that moment at that place, puts it in the open-chart
// list and has the wheel window show it around the natal chart.
//
// The forms hold the dialogs' state, actions and checks without widgets; the
// boxes after the checks go through the message-box service, owned by the
// dialog's window.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/aspects.h"
#include "documents/birthvalues.h"
#include "documents/displayedchart.h"
#include "data/placerecords.h"
#include "engine/primarydirections.h"
#include "foundation/mydatehour.h"
#include "platform/windowhandle.h"
#include "shell/placeforms.h"

class CarteduCiel;
class QWidget;

namespace shell {

// The present moment in UT; the program reads the computer's clock, tests
// give a fixed moment.
using Clock = std::function<mydatehour()>;
Clock systemClock();

// The cities list of the new-chart dialogs, run modally over `owner`.
CityChooser citiesList(QWidget* owner, OptionsHolder options);

// The text of a failed search: the search of the engine refuses the chart
// (with latitude, a body at a pole or without a valid position).
inline constexpr const char kDirectionsCannotRun[] =
    "The primary directions cannot be computed for this chart.";

class PrimaryDirectionsForm {
 public:
  static constexpr int kBodyCount = 18;
  // The last age the fields take, in years: every direction's arc is less
  // than a whole turn, which no key makes much more than 370 years; beyond,
  // the search finds nothing more (and a 40-digit age is no float).
  static constexpr int kLastAge = 1000;

  // Either may be null (nothing is shown, OK runs nothing).
  PrimaryDirectionsForm(const CarteduCiel* chart, const MemTabAspects* aspects);

  // 2921, 2924, 2922, 2923: the chart's names, birth date-hour UT and city.
  std::string lastName, firstName, birthDate, city;
  std::string firstAge, lastAge;  // 2902, 2903
  bool sortByAge = true;          // 2925 "&Sort by age"
  bool withLatitude = true;       // 2919 "With &latitude"
  bool sunCorrection = true;      // 2929 "&RA Sun correction"
  // The items of the body lists (2928, 2927) and of the aspect lists (2920,
  // 2950), and which are checked.
  std::vector<std::string> bodyNames;
  std::vector<std::string> aspectNames;
  std::vector<bool> bodies, aspects, filterBodies, filterAspects;

  // Set-up: every item checked, the three options on, ages 0 and 120, the
  // chart's texts.
  void setUp();
  // 1: the earlier list is dropped, the fields checked, the search run. True
  // when the dialog ends (list and title then hold the result); false with
  // `error` set for a failed check or a search that could not run, or with
  // nothing set when there is no chart.
  bool ok(std::unique_ptr<MemTabEnrDirection>& list, std::string& title, std::optional<InputError>& error);

  // "Primary directions for  <last> <first> from <a> to <b> with latitude",
  // the ages truncated toward zero; at most 199 characters.
  std::string titleFor(float first, float last) const;

  // The chosen items of the last OK (indices of the checked items, in list order).
  const std::vector<signed char>& chosenBodies() const { return chosenBodies_; }
  const std::vector<int>& chosenAspects() const { return chosenAspects_; }
  const std::vector<signed char>& chosenFilterBodies() const { return chosenFilterBodies_; }
  const std::vector<int>& chosenFilterAspects() const { return chosenFilterAspects_; }

 private:
  const CarteduCiel* chart_;
  const MemTabAspects* aspectList_;
  std::vector<signed char> chosenBodies_, chosenFilterBodies_;
  std::vector<int> chosenAspects_, chosenFilterAspects_;
};

// Shows the return chart (outside) around the natal chart (inside) in a new
// wheel window; false, or an exception, when the window could not be made.
using ReturnWheelOpener = std::function<bool(EnrCarteDuCielAffiche* natal, EnrCarteDuCielAffiche* solarReturn)>;

// The age text read as a whole number of years: its whole text (blanks
// around it aside) a decimal integer with an optional sign, held to the range
// of a 32-bit integer; nothing for any other text ("abc", "30.5", "30,5").
std::optional<int32_t> returnAge(const std::string& text);

class SolarReturnForm {
 public:
  // `natal` is the caller's holder of the natal chart: once the wheel window
  // exists, the chart moves into the open-chart list (the window's leaving
  // frees it). `owner` owns the boxes.
  SolarReturnForm(OptionsHolder options, OpenChartsHolder* openCharts,
                  std::unique_ptr<EnrCarteDuCielAffiche>* natal, CityChooser cities, Clock clock,
                  ReturnWheelOpener wheel, WindowHandle owner = nullptr);
  ~SolarReturnForm();
  SolarReturnForm(const SolarReturnForm&) = delete;
  SolarReturnForm& operator=(const SolarReturnForm&) = delete;

  // 2723, 2722, 2721, 2720: the natal names, birth date-hour UT and city.
  std::string natalLastName, natalFirstName, natalBirth, natalCity;
  std::string age;                            // 2714
  bool movable = false;                       // 2715 "S.S.R. in &movable zodiac"
  std::string title;                          // 2719
  std::string city, county, state, country;   // 2702, 2701, 2705, 2717
  std::string longitude, latitude;            // 2704, 2703
  std::string feedback;                       // 2716
  // The zone number of the return chart: 0 until a place lookup sets it.
  int16_t timeZone = 0;

  // The characters the title keeps: the return chart's last name.
  static constexpr size_t kTitleRoom = kLastNameRoom;

  // Set-up: the natal texts, the box unchecked, the age reached this year and
  // the title "SR<age> <last name>".
  void setUp();
  // 2706: the cities list fills the place and its coordinates.
  void chooseCity();
  // 2718: the lookup of the typed place (no date); an empty city is refused.
  std::optional<InputError> findPlace();
  // 2714 edited: a title that is still the one proposed follows the new age;
  // a title the user typed stays.
  void ageChanged();
  // 2707: the home city of the options.
  void homeCity();
  // 1: the checks (their failure in `error`), then the return, its chart and
  // its window; the boxes of a later failure are shown here. True when the
  // dialog ends.
  bool ok(std::optional<InputError>& error);

  // The return chart not (yet) in the open-chart list, null when none.
  const EnrCarteDuCielAffiche* pendingChart() const { return returnChart_.get(); }
  // The chart that the last successful OK put in the open-chart list.
  EnrCarteDuCielAffiche* shownChart() const { return shown_; }

 private:
  const Options* options() const;
  void failure(int stringId, int caption) const;
  // False when there is no return chart; `told` when a box has said why
  // (the ephemeris gives no planets).
  bool computeReturn(const Options& o, int32_t years, bool& told);
  // "SR<age> <last name>" for the age typed, cut to the title's room: what
  // the dialog proposes, it takes.
  std::string proposedTitle() const;
  // The legal date-hour at the typed place for a UT, by the lookup that
  // turns a legal time into UT; invalid when the place or the regime in
  // force is not found.
  mydatehour legalTimeOf(const Options& o, const mydatehour& ut) const;

  OptionsHolder options_;
  OpenChartsHolder* openCharts_;
  std::unique_ptr<EnrCarteDuCielAffiche>* natal_;
  CityChooser cities_;
  Clock clock_;
  ReturnWheelOpener wheel_;
  WindowHandle owner_;
  Ville place_;
  std::string titleProposed_;  // the title last proposed for the age
  std::unique_ptr<EnrCarteDuCielAffiche> returnChart_;
  EnrCarteDuCielAffiche* shown_ = nullptr;
};

}  // namespace shell

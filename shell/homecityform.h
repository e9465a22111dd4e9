// The form of "My sweet home city" (2500): the home place of the options and
// the home correction "U.T. - Legal", the hours that turn the home legal time
// into UT. The correction can come from the computer's time zone or from a
// regime of a zone file, the coordinates from the place files. OK writes the
// options record and saves the options file; nothing else writes.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "data/placerecords.h"
#include "shell/placeforms.h"

namespace shell {

class HomeCityForm {
 public:
  HomeCityForm(OptionsHolder options, CityChooser cities, RegimeChooser zones);

  std::string city;        // 2502
  std::string county;      // 2501
  std::string state;       // 2505
  std::string country;     // 2516
  std::string longitude;   // 2504
  std::string latitude;    // 2503
  std::string correction;  // 2517
  std::string feedback;    // 2509

  // Set-up: the home place and correction of the options.
  void setUp();
  // 207: the correction of the computer's time zone at `now` (left as it is
  // when the zone cannot be read), then the coordinates from the place files.
  void find(std::time_t now);
  // 2508: the cities list, then Find.
  void chooseCity(std::time_t now);
  // 2507: the correction and comment of a regime chosen in the time zones list.
  void chooseRegime();
  // 1: the checks, then the options written and saved; true when the dialog
  // closes. A coordinate or correction whose text is still the one shown at
  // set-up keeps its stored value exactly.
  bool ok(std::optional<InputError>& error);
  std::optional<InputError> check() const;

 private:
  Options* options() const;

  OptionsHolder options_;
  CityChooser cities_;
  RegimeChooser zones_;
  Ville place_;
  RegimeHoraire regime_;
  std::string shownLongitude_, shownLatitude_, shownCorrection_;  // as set up
};

}  // namespace shell

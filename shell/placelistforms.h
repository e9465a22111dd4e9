// The forms of the two list dialogs of the place files.
//
// "Cities list" (700): a country or state of the countries directory, or any
// cities file, paged 800 cities at a time, a jump to a first letter, and the
// choice of one city with the country and state that were picked.
//
// "Time zones list" (800): a time-zone regime file paged 800 regimes at a
// time, read only for the page shown, and the choice of one regime. The file
// stays open while the form lives; a choice reads the file that the list
// shows, even when the File field was edited since.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/placerecords.h"
#include "foundation/mylist.h"
#include "platform/windowhandle.h"
#include "shell/placeforms.h"

namespace shell {

inline constexpr int kPlacePageSize = 800;

class CitiesListForm {
 public:
  // Loads the countries directory of the options (none without options).
  explicit CitiesListForm(OptionsHolder options, WindowHandle owner = nullptr);

  // 701: the entries of the drop-down list, sorted, the empty one included;
  // a state reads "<state>; <country>".
  std::vector<std::string> countries;
  std::string country;  // 701's text
  std::string file;     // 702
  // 731: the lines of the page shown.
  std::vector<std::string> lines;
  int pageStart = 0;
  bool previousEnabled = false;  // 729
  bool nextEnabled = false;      // 730
  // Not empty when no cities are installed: shown in the list, whose letters
  // and pager are then greyed.
  std::string notice;

  int count() const { return static_cast<int>(cities_.size()); }
  bool lettersEnabled() const { return notice.empty(); }

  // Set-up: the countries, the empty entry chosen.
  void setUp();
  // 701: the cities of that entry of the drop-down list.
  void selectCountry(const std::string& entry);
  // 732: the cities of a file chosen in the open dialog.
  void browse();
  void nextPage();      // 730
  void previousPage();  // 729
  // 703-728: the page begins at the first city of that capital letter.
  std::optional<InputError> jumpToLetter(char letter);
  // 1: the city of that line (-1: none selected) with the country and state of
  // the drop-down text, each cut to 59 characters. True when chosen.
  bool choose(int line, Ville& city, std::string& state, std::string& countryOut,
              std::optional<InputError>& error) const;

 private:
  void load();
  void showPage();

  OptionsHolder options_;
  WindowHandle owner_;
  std::string root_;
  mylist<RepertoirePaysEtat> directory_;
  std::vector<Ville> cities_;
  bool loaded_ = false;
};

class ZonesListForm {
 public:
  explicit ZonesListForm(WindowHandle owner = nullptr);
  ~ZonesListForm();
  ZonesListForm(const ZonesListForm&) = delete;
  ZonesListForm& operator=(const ZonesListForm&) = delete;

  std::string file;  // 807
  // 802: one line per regime of the page.
  std::vector<std::string> lines;
  int pageStart = 0;
  bool pagerVisible = false;     // 805 and 806
  bool previousEnabled = false;  // 806
  bool nextEnabled = false;      // 805

  int count() const { return count_; }

  // 804: lists the file named in the File field.
  void readFile();
  // 801: a zone file chosen in the open dialog, then listed.
  void browse();
  void nextPage();      // 805
  void previousPage();  // 806
  // 1: the regime of that line (-1: none selected). True when chosen.
  bool choose(int line, RegimeHoraire& regime, std::optional<InputError>& error);

  // The list line of one regime.
  static std::string line(const RegimeHoraire& regime);

 private:
  bool openFile();
  void updatePager();
  void closeFile();

  WindowHandle owner_;
  std::FILE* open_ = nullptr;
  std::string openPath_;
  int count_ = 0;
};

}  // namespace shell

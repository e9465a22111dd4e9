// The state, checks and texts of the astrology dialogs, without any widget:
// the interpretation file list, the aspects, the nakshatras, the astrology
// options, the ashtakavarga options and the exaltations. Each dialog
// (shell/astrodialogs.h) copies values in and out of its form, shows the
// refusals it returns and posts the refreshes the form asks for.
//
// The interpretation list and aspects forms work on a copy of the
// application's list and replace the list's contents only at OK; the other
// forms write the live options record only at OK, then save it.
//
// Texts are the system's Windows-1252 bytes; paths are file-system bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/aspects.h"
#include "documents/interpretation.h"
#include "data/options.h"
#include "shell/settingsforms.h"

namespace shell {

// The leading decimal number of a text ("5x" reads 5), in the "C"
// conventions; false when the text does not begin with one, when the number
// goes on with a decimal comma ("3,5") or it is not finite.
bool leadingDecimal(const std::string& text, long double& out);

// ---------------------------------------------------------------- 5000
class InterpretationListForm {
 public:
  static constexpr size_t kLineWidth = 311;
  static constexpr size_t kPathWidth = 259;

  explicit InterpretationListForm(InterpretationListHolder& list);

  // The list box's lines, the selected one (-1: none) and the two fields.
  std::vector<std::string> lines;
  int selected = -1;
  std::string idField;    // 5006
  std::string pathField;  // 5005

  // Selects line i (or none) and fills the two fields from it.
  void select(int i);
  // Rewrites the selected line from the two fields; false without a selection.
  bool rewrite();
  // A copy of the selected line at the end, selected; false without a selection.
  bool add();
  // Deletes the selected line unless it is the last one left; false when
  // nothing was deleted.
  bool remove();
  // The file-open dialog; true when a file was chosen (now the path field).
  bool browse(WindowHandle owner);

  struct Outcome {
    bool close = false;
    std::vector<Refusal> boxes;  // shown in order
    int select = -1;             // the line to select and show afterwards
  };
  // Checks the lines, saves them as the list file, then puts them into the
  // application's list and rebuilds every index.
  Outcome ok();

  // One line of an entry: the identifier, a blank, the path, cut to 311.
  static std::string lineOf(const Interpretation_File& entry);

 private:
  std::optional<Outcome> checkLines();
  InterpretationListHolder& list_;
  std::unique_ptr<MemTabInterpretation_File> working_;
};

// ---------------------------------------------------------------- 900
// The editable fields of one aspect.
struct AspectFields {
  std::string name;   // 910
  std::string angle;  // 909
  std::string orb;    // 908
  std::string width;  // 907
  ColorRef colour = 0;  // 912
  int penType = -1;   // 906, -1: none
  bool draw = false;  // 904
  // The refusal of a name holding letters the aspects file cannot keep
  // (see unstorableTextMessage); empty when the name can be kept as typed.
  std::string unstorableName;
};

class AspectsForm {
 public:
  AspectsForm(std::unique_ptr<MemTabAspects>& aspects, std::unique_ptr<Options>& options,
              RefreshPoster post);

  const MemTabAspects* working() const { return working_.get(); }
  std::vector<std::string> lines;
  int selected = -1;

  // Selects line i (-1: none); the fields of the selected aspect. A field
  // whose text is later the one shown here keeps the aspect's value of now.
  std::optional<AspectFields> select(int i);
  // The aspect of the fields, or the refusal of the first bad one. A field
  // whose text is still the one `shown` fills it with keeps `shown`'s value
  // exactly: the fields show numbers with at most 7 significant digits.
  static std::optional<Refusal> read(const AspectFields& fields, Aspect& out, const Aspect* shown = nullptr);
  // Takes valid fields into the selected aspect; false otherwise.
  bool update(const AspectFields& fields);
  // The fields taken into the selected aspect, or the refusal of the first bad
  // one, which leaves the aspect as it was. The dialog asks it at OK and before
  // another line is selected, so that nothing typed is dropped without a word.
  // Nothing to take without a selection.
  std::optional<Refusal> take(const AspectFields& fields);
  // A new aspect "New aspect" with the fields' values at the end, selected.
  std::optional<Refusal> add(const AspectFields& fields);
  // Deletes the selected aspect unless it is the last; selects the one before.
  bool remove();
  // Sorts, saves the file, replaces the application's list and posts the
  // refresh; the refusal is the failed save's box (the dialog closes anyway).
  std::optional<Refusal> ok();

  // The selected aspect as stored, for the sample; none without a selection.
  std::optional<Aspect> sample() const;
  // The drawing background (white without a record).
  ColorRef background() const;

  static std::string lineOf(const Aspect& a);
  static AspectFields fieldsOf(const Aspect& a);

 private:
  // The selected aspect as it was when selected: what the fields showed.
  const Aspect* shown() const { return selected >= 0 && working_ ? &shown_ : nullptr; }

  std::unique_ptr<MemTabAspects>& aspects_;
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
  std::unique_ptr<MemTabAspects> working_;
  Aspect shown_;
};

// ---------------------------------------------------------------- 2867
class NakshatrasForm {
 public:
  static constexpr int kNameLength = 99;
  static constexpr int kMeaningLength = 299;

  NakshatrasForm(std::unique_ptr<Options>& options, RefreshPoster post);
  bool hasRecord() const { return options_ != nullptr; }
  std::array<std::string, Options::kNakshatraCount> names;     // 111 + i
  std::array<std::string, Options::kNakshatraCount> meanings;  // 140 + i
  // A name or meaning longer than its field keeps is refused naming it
  // ("Nak 3: at most 99 characters (120 given)."), nothing saved.
  std::optional<Refusal> ok();

 private:
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
};

// ---------------------------------------------------------------- 1550
// The two ayanamsa texts of a zero-date text: for the year 2000 (1556) and the
// date the ayanamsa reaches 30 degrees (1559); both empty for a bad text.
struct AyanamsaPreview {
  std::string year2000;
  std::string aquariusEra;
};
AyanamsaPreview ayanamsaPreview(const std::string& zeroDate);

class AstrologyForm {
 public:
  static constexpr int kDateLength = 98;

  AstrologyForm(std::unique_ptr<Options>& options, RefreshPoster post);
  bool hasRecord() const { return options_ != nullptr; }

  std::string zeroDate;  // 1555
  int houseSystem = -1;  // 1554, -1: none
  bool fixed = false;    // 1553
  bool movable = false;  // 1552
  bool sameDirection = false;  // 1652
  bool cuspCentre = false;     // 1653

  // A field whose text is still the one shown at set-up keeps its stored
  // value exactly.
  std::optional<Refusal> ok();

 private:
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
  std::string shownZeroDate_;  // as set up
};

// ---------------------------------------------------------------- 3000
class AshtakaForm {
 public:
  static constexpr int kFieldLength = 98;
  static constexpr const char* kDefaultZeroDate = "-134-01-21 00:00:00.00 JD";

  AshtakaForm(std::unique_ptr<Options>& options, RefreshPoster post);
  bool hasRecord() const { return options_ != nullptr; }
  std::string zeroDate;  // 3002
  std::string year;      // 3004
  void defaults();
  // A field whose text is still the one shown at set-up keeps its stored
  // value exactly; the table is rebuilt only for a new year duration.
  std::optional<Refusal> ok();

 private:
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
  std::string shownZeroDate_, shownYear_;  // as set up
};

// ---------------------------------------------------------------- 2866
class ExaltationsForm {
 public:
  static constexpr int kFieldLength = 98;
  // The bodies with an edit (5111 + body).
  static constexpr std::array<int, 12> kBodies = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
  // Their labels, which also name them in a refusal.
  static constexpr std::array<const char*, 12> kLabels = {"Sun:",   "Moon:", "Mercury:", "Venus:",
                                                          "Mars:",  "Jupiter:", "Saturn:", "Rahu:",
                                                          "Ketu:",  "Uranus:", "Neptune:", "Pluto:"};

  ExaltationsForm(std::unique_ptr<Options>& options, RefreshPoster post);
  bool hasRecord() const { return options_ != nullptr; }
  std::array<std::string, 12> degrees;  // in kBodies order
  bool absolute = false;                // 5132 (else 5131)
  std::string zeroDate;                 // 5130
  // A field whose text is still the one shown at set-up keeps its stored
  // value exactly.
  // Each degree field, in kBodies order: a refused one is named below the
  // box's text ("Not a valid angle." or, for an empty field of the seven
  // visible planets, "Exaltation degrees must be given ..."), with what it
  // takes: degrees of the zodiac with their degree mark, no hours, no letter.
  std::optional<Refusal> ok();

 private:
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
  std::array<std::string, 12> shownDegrees_;  // as set up
  std::string shownZeroDate_;
};

}  // namespace shell

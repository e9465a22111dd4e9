// The state, checks and texts of the settings dialogs, without any widget:
// private directory, colours, directories and files, interface, drawing,
// ephemeris accuracy and fonts. Each dialog (shell/settingsdialogs.h) copies
// values in and out of its form, shows the refusals it returns and posts the
// refreshes the form asks for.
//
// Texts are the system's Windows-1252 bytes; paths are file-system bytes.
// The colours, drawing and fonts forms work on the live options record and
// keep a backup that every close without OK puts back, once; the other forms
// write the record only at OK.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/aspects.h"
#include "data/options.h"
#include "data/stars.h"
#include "platform/msgbox.h"
#include "platform/windowhandle.h"

namespace shell {

// A check that failed: the box to show and the control to focus (0: none).
struct Refusal {
  std::string text;
  std::string caption;
  msgbox::Icon icon = msgbox::Icon::warning;
  int focus = 0;
};

// Posts a refresh (mask, bits) to the frame.
using RefreshPoster = std::function<void(uint32_t mask, uint32_t bits)>;

// "Not a correct value for this field" under "Error", focus on `control`;
// below it, on a line of its own, `takes`: the field's name and what it
// takes.
Refusal badField(int control, const std::string& takes = {});

// ---------------------------------------------------------------- 1540
class PrivateDirectoryForm {
 public:
  PrivateDirectoryForm(std::unique_ptr<Options>& options, std::unique_ptr<MemTabAspects>& aspects)
      : options_(options), aspects_(aspects) {}

  // Reads the directory in force.
  void setup(WindowHandle owner);
  // The folder picker; true when it gave a folder (now the new directory).
  bool browse(WindowHandle owner);
  // Checks the new directory, copies the two files into it when it has none
  // of its own, stores it and reloads the options and the aspects from it.
  // With the field left empty (nothing changed) it does nothing at all.
  // Nothing on success (the dialog closes); otherwise the dialog stays, the
  // directory in force unchanged and this OK's copies removed. A refusal
  // with an empty text was already reported (the registry's own box).
  std::optional<Refusal> ok(WindowHandle owner);

  std::string current;       // 1542
  std::string newDirectory;  // 1543

 private:
  std::unique_ptr<Options>& options_;
  std::unique_ptr<MemTabAspects>& aspects_;
};

// ---------------------------------------------------------------- 1650
// The colour fields of the record by swatch number (65 swatches).
std::vector<std::pair<int, ColorRef*>> colourSwatches(Options& o);

class ColoursForm {
 public:
  ColoursForm(std::unique_ptr<Options>& options, RefreshPoster post);

  bool hasRecord() const { return options_ != nullptr; }
  // The swatch colours, read from the live record at set-up.
  std::map<int, ColorRef> swatches;

  void test();
  void ok();
  // Every way of closing: without OK the backup goes back; then the refresh.
  // Runs once.
  void close();

 private:
  void apply();
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
  std::unique_ptr<Options> backup_;
  bool accepted_ = false;
  bool closed_ = false;
};

// ---------------------------------------------------------------- 1800
struct DirectoryField {
  int edit;
  int button;  // 0: none
  char* (*field)(Options&);
  size_t width;
  bool folder;        // the button picks a folder
  const char* label;  // the field's name, as its label shows it
  const char* takes;  // what OK takes in it
};
const std::vector<DirectoryField>& directoryFields();

class DirectoriesForm {
 public:
  DirectoriesForm(std::unique_ptr<Options>& options, std::unique_ptr<mylist_star>& stars,
                  RefreshPoster post);

  // The edits' texts by edit number, and those marked modified.
  std::map<int, std::string> texts;
  std::map<int, bool> modified;

  // A "..." button: the file dialog or folder picker; true when the edit got
  // a new text (then marked modified). The dialog focuses the edit anyway.
  bool browse(int button, WindowHandle owner);
  // Checks, stores, saves; the restart note and the stars reload. Nothing
  // when the dialog may close.
  std::optional<Refusal> ok(WindowHandle owner);
  // The refusal of the field's text: its name and what it takes.
  static Refusal refusal(const DirectoryField& field);

 private:
  std::unique_ptr<Options>& options_;
  std::unique_ptr<mylist_star>& stars_;
  RefreshPoster post_;
};

// ---------------------------------------------------------------- 2000
class InterfaceForm {
 public:
  explicit InterfaceForm(std::unique_ptr<Options>& options);
  // The six boxes by control number.
  std::map<int, bool> boxes;
  void ok();

 private:
  std::unique_ptr<Options>& options_;
};

// ---------------------------------------------------------------- 2100
inline constexpr const char* kSmoothingModes[5] = {
    "SmoothingModeDefault", "SmoothingModeHighSpeed", "SmoothingModeHighQuality",
    "SmoothingModeNone", "SmoothingModeAntiAlias"};

class DrawingForm {
 public:
  DrawingForm(std::unique_ptr<Options>& options, RefreshPoster post);

  bool hasRecord() const { return options_ != nullptr; }
  int picture = 0;    // 2101 selection (-1 none)
  int smoothing = 0;  // 2140 selection
  std::string angle;  // 2110, as typed (whole degrees)
  std::map<int, bool> boxes;  // every check box by control number
  int planetTab = 0;  // 2126
  int aspectTab = 0;  // 2127

  // Tab switches: the boxes go into the set of the tab left, then show the
  // new tab's set.
  void selectPlanetTab(int tab);
  void selectAspectTab(int tab);

  // Test and OK refuse a zodiac origin that is not whole degrees from 0 to
  // 359 written in digits ("10.5", "1,5", "+5", "1 5"), naming the field, and
  // then change nothing.
  std::optional<Refusal> test();
  std::optional<Refusal> ok();
  // An arrow of the origin's up-down: the whole degrees the field's reader
  // reads (digits only), stepped within 0 to 359; a number beyond the range
  // is brought to its nearest end. A text the reader refuses stays as typed,
  // refused as Test and OK refuse it.
  std::optional<Refusal> stepOrigin(int steps);
  void close();

  uint32_t workingPlanets(int tab) const { return planets_[tab]; }
  uint32_t workingAspects(int tab) const { return aspects_[tab]; }

 private:
  std::optional<int64_t> originAngle() const;
  std::optional<Refusal> checkOrigin() const;
  void showPlanets();
  void showAspects();
  void collectPlanets();
  void collectAspects();
  void apply();
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
  std::unique_ptr<Options> backup_;
  uint32_t planets_[2] = {};  // outside, inside
  uint32_t aspects_[2] = {};  // occidental, Hindu
  bool outsideHousesShown_ = false;  // 2108 as the dialog opened
  bool accepted_ = false;
  bool tested_ = false;
  bool closed_ = false;
};

// ---------------------------------------------------------------- 2860
class AccuracyForm {
 public:
  explicit AccuracyForm(std::unique_ptr<Options>& options);

  int checked = -1;  // 2865 "Low" 1, 2864 "Medium" 2, 2863 "High" 0; -1 none
  std::string path;  // 2862
  // Whether 2862 and 2861 are usable (High, or none checked as set up).
  bool pathEnabled() const { return pathEnabled_; }
  void check(int code);

  // "...": the file dialog, in the folder of the path when it exists, else
  // in the horoscope folder; true when it gave a path.
  bool browse(WindowHandle owner);
  // Makes the choice the loaded, initialised library and saves it. A
  // failure re-selects the library in force and leaves the record alone.
  std::optional<Refusal> ok(WindowHandle owner);

 private:
  std::unique_ptr<Options>& options_;
  bool pathEnabled_ = false;
};

// ---------------------------------------------------------------- 20020
struct FontRow {
  const char* label;  // as the dialog shows it
  int face;
  int size;
  int change;  // the row's colour swatch is named "<change>-colour"
  LogFont Options::*font;
  ColorRef Options::*colour;
};
const FontRow (&fontRows())[4];

class FontsForm {
 public:
  FontsForm(std::unique_ptr<Options>& options, RefreshPoster post, int dpiY);

  bool hasRecord() const { return options_ != nullptr; }
  struct Row {
    LogFont font;
    int tenths = 0;
    ColorRef colour = 0;
  };
  Row rows[4];

  std::string faceText(int row) const;
  std::string sizeText(int row) const;

  // "Change...": the font chooser on the row; a chosen font goes into the
  // live record at once. A face name the record cannot hold is refused.
  std::optional<Refusal> change(int row, WindowHandle owner);
  // A size typed into the row's size box, in whole points (1 to
  // kMostTypedPoints): taken as "Change..." takes a size, into the live
  // record at once, the face and style kept; a size equal to the one shown
  // changes nothing. A text that is no such size changes nothing and is
  // refused, the row's size box named.
  std::optional<Refusal> typeSize(int row, const std::string& typed);
  static constexpr int kMostTypedPoints = 999;
  // The row's colour swatch: into the live record at once.
  void setColour(int row, ColorRef colour);
  void test();
  void ok();
  void close();

 private:
  std::unique_ptr<Options>& options_;
  RefreshPoster post_;
  int dpiY_ = 96;
  LogFont backupFonts_[4];
  ColorRef backupColours_[4] = {};
  bool accepted_ = false;
  bool closed_ = false;
};

}  // namespace shell

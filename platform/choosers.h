// The colour and font chooser services, built like the folder picker: the GUI
// installs choosers that show real dialogs (platform/qt/choosersqt.h); tests
// install the recording ones. Without one, every request is answered as
// cancelled at once, so nothing ever waits on a chooser without a display.
//
// Colours go in and out as ColorRef (0x00BBGGRR); fonts as the LogFont of the
// options record with their size in tenths of a point.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "foundation/textstyle.h"
#include "platform/windowhandle.h"

namespace choosers {

class ColourChooser {
 public:
  virtual ~ColourChooser() = default;
  // The colour chosen (its low 24 bits), or nothing when the user cancelled.
  virtual std::optional<ColorRef> choose(WindowHandle owner, ColorRef initial) = 0;
};

struct FontRequest {
  WindowHandle owner = nullptr;
  LogFont font;
  int tenths = 0;               // size in tenths of a point
  bool fixedPitchOnly = false;  // offer fixed-pitch fonts only
};

struct FontChoice {
  LogFont font;           // face name cut to 31 bytes
  int tenths = 0;
  std::string faceName;   // the whole face name, Windows-1252
};

class FontChooser {
 public:
  virtual ~FontChooser() = default;
  // The font chosen, or nothing when the user cancelled.
  virtual std::optional<FontChoice> choose(const FontRequest& request) = 0;
};

// Keep every request and answer from a queue (cancelled when it is empty).
class RecordingColourChooser final : public ColourChooser {
 public:
  std::optional<ColorRef> choose(WindowHandle owner, ColorRef initial) override;
  void queue(std::optional<ColorRef> answer) { answers_.push_back(answer); }
  const std::vector<ColorRef>& requests() const { return requests_; }

 private:
  std::vector<ColorRef> requests_;
  std::deque<std::optional<ColorRef>> answers_;
};

class RecordingFontChooser final : public FontChooser {
 public:
  std::optional<FontChoice> choose(const FontRequest& request) override;
  void queue(std::optional<FontChoice> answer) { answers_.push_back(std::move(answer)); }
  const std::vector<FontRequest>& requests() const { return requests_; }

 private:
  std::vector<FontRequest> requests_;
  std::deque<std::optional<FontChoice>> answers_;
};

// Install a chooser (nullptr: every request is cancelled); return the previous one.
ColourChooser* setColourChooser(ColourChooser* chooser);
FontChooser* setFontChooser(FontChooser* chooser);

// Ask the installed chooser.
std::optional<ColorRef> chooseColour(WindowHandle owner, ColorRef initial);
std::optional<FontChoice> chooseFont(const FontRequest& request);

class ScopedChoosers {
 public:
  ScopedChoosers(ColourChooser* colours, FontChooser* fonts)
      : colours_(setColourChooser(colours)), fonts_(setFontChooser(fonts)) {}
  ~ScopedChoosers() {
    setColourChooser(colours_);
    setFontChooser(fonts_);
  }
  ScopedChoosers(const ScopedChoosers&) = delete;
  ScopedChoosers& operator=(const ScopedChoosers&) = delete;

 private:
  ColourChooser* colours_;
  FontChooser* fonts_;
};

}  // namespace choosers

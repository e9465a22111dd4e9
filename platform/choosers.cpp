#include "platform/choosers.h"

#include "platform/service.h"

namespace choosers {

namespace {
ColourChooser* g_colours = nullptr;
FontChooser* g_fonts = nullptr;
}  // namespace

std::optional<ColorRef> RecordingColourChooser::choose(WindowHandle, ColorRef initial) {
  requests_.push_back(initial);
  return takeQueued(answers_);
}

std::optional<FontChoice> RecordingFontChooser::choose(const FontRequest& request) {
  requests_.push_back(request);
  return takeQueued(answers_);
}

ColourChooser* setColourChooser(ColourChooser* chooser) { return std::exchange(g_colours, chooser); }

FontChooser* setFontChooser(FontChooser* chooser) { return std::exchange(g_fonts, chooser); }

std::optional<ColorRef> chooseColour(WindowHandle owner, ColorRef initial) {
  if (!g_colours) return std::nullopt;
  const std::optional<ColorRef> chosen = g_colours->choose(owner, initial);
  if (!chosen) return std::nullopt;
  return *chosen & 0x00FFFFFFu;
}

std::optional<FontChoice> chooseFont(const FontRequest& request) {
  if (!g_fonts) return std::nullopt;
  return g_fonts->choose(request);
}

}  // namespace choosers

#include "platform/choosers.h"

namespace choosers {

namespace {
ColourChooser* g_colours = nullptr;
FontChooser* g_fonts = nullptr;
}  // namespace

std::optional<ColorRef> RecordingColourChooser::choose(WindowHandle, ColorRef initial) {
  requests_.push_back(initial);
  if (answers_.empty()) return std::nullopt;
  const std::optional<ColorRef> answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<FontChoice> RecordingFontChooser::choose(const FontRequest& request) {
  requests_.push_back(request);
  if (answers_.empty()) return std::nullopt;
  std::optional<FontChoice> answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

ColourChooser* setColourChooser(ColourChooser* chooser) {
  ColourChooser* previous = g_colours;
  g_colours = chooser;
  return previous;
}

FontChooser* setFontChooser(FontChooser* chooser) {
  FontChooser* previous = g_fonts;
  g_fonts = chooser;
  return previous;
}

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

// Choosing the current horoscope: the option words of SetCurrentHoroscope and
// the two ways a chart comes from a horoscope file (named by the script, or
// picked by the user).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/carteduciel.h"
#include "platform/windowhandle.h"

struct Options;

using ScriptOptions = std::vector<std::optional<std::string>>;

// The values of the option words (blank included, such as "-nh ") in the
// joined argument text: each word's first occurrence is found, all before
// anything changes, then blanked out; a value runs from its word to the next
// word found anywhere after it, or to the end. One entry per word, empty when
// the word does not occur.
ScriptOptions parseScriptOptions(const std::string& joined, const std::vector<std::string>& words);

// Reads the horoscope file at path into chart, without a box. False when it
// cannot be read.
bool readScriptHoroscope(const char* path, CarteduCiel& chart, WindowHandle owner);
// The file-open dialog for horoscope files (caption the title, or the
// default one when null); the chart picked, read with a warning box on
// failure. Cancelled: true with cancelled set. False when the dialog or the
// reading failed.
bool pickScriptHoroscope(CarteduCiel& chart, WindowHandle owner, const std::unique_ptr<Options>& options,
                         const char* title, bool& cancelled);

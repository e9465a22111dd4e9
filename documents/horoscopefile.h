// Horoscope files on disk: saving a displayed chart (EnrCarteDuCielAffiche::Save,
// declared in displayedchart.h), reading a file into a computed chart, and the
// open dialog that delivers a file as a displayed chart. Opening never
// recomputes: the chart is exactly what the file holds.
//
// Both dialogs go through the file-dialog service (platform/filedialogs.h)
// with the filter "(Korvanta horoscope file *.xml)|*.xml|", the default
// extension "xml" and the options' horoscopeDirectory as initial folder.
// Boxes go through msgbox with the path (and for a refused file its reason)
// as text and "Cannot open file:" as caption. Saving replaces the file atomically: a failed write keeps the old
// file, and a symbolic link is followed, not replaced.
#pragma once

#include <memory>
#include <string>

#include "documents/displayedchart.h"
#include "platform/windowhandle.h"

struct Options;

// The filter and default extension of both dialogs.
inline constexpr const char* kHoroscopeFilter = "(Korvanta horoscope file *.xml)|*.xml|";
inline constexpr const char* kHoroscopeExtension = "xml";

// Reads the file into `chart`. The file is read into a fresh chart, copied to
// `chart` only when it is accepted: on failure `chart` is untouched. With
// showError, a failure shows a warning box owned by `owner` (caption "Cannot
// open file:"; text: the path, then on a line of its own why the file was
// refused: the system's reason, an empty or too large file, or the reader's
// own words). Sets neither a modified flag nor a path.
bool loadHoroscopeFile(const char* path, CarteduCiel* chart, WindowHandle owner, bool showError);

// Reads the file into `chart` as loadHoroscopeFile does, showing nothing:
// false, with why the file was refused in `reason`, `chart` untouched.
bool readHoroscopeFile(const char* path, CarteduCiel* chart, std::string& reason);

// The text of the warning of a refused file: the path, then the reason on a
// line of its own.
std::string refusedHoroscopeText(const char* path, const std::string& reason);

// Asks for one horoscope file (title, or "Open horoscope file" when null) and
// reads it. Cancel: true with cancelled set, nothing changed. Accepted: the
// file's chart goes into *chart (a new displayed chart when it is empty,
// owned by the caller; else the existing one's chart part is replaced, its
// views kept), not modified, remembering the path. False on a failed dialog
// or a refused file (warned), *chart untouched.
bool openHoroscopeFile(std::unique_ptr<EnrCarteDuCielAffiche>* chart, WindowHandle owner,
                       WindowHandle parent, const Options* options, bool& cancelled,
                       const char* title);

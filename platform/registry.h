// Per-user settings in place of the Windows registry.
//
// The values live in one INI file in the user's XDG config folder
// ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config):
// KORVANTA_COMPANY/Korvanta_US.ini. A registry key becomes a section and a
// value a "name=value" line of that section. Values are single lines of bytes
// taken as they are (no quoting, no trimming).
#pragma once

#include <string>

namespace registry {

// Full path of the per-user settings file; empty when no home folder is known.
std::string settingsFilePath();

// Why the settings file is neither read nor written: it picks the folder
// whose files the program acts on, so it is read only where the program
// may act on it (mayActOn, foundation/atomicfile.h): empty when it may, or
// when no file is there; else the rule's reason (a link, a folder or the
// file another user could change), Windows-1252 text for a box.
std::string whySettingsFileRefused();

// Reads the value `name` of `section`. False, with `value` empty, when the file,
// the section or the value is missing, or when the file is refused
// (whySettingsFileRefused).
bool readValue(const std::string& section, const std::string& name, std::string& value);

// Sets the value `name` of `section`, creating the folders, the file and the
// section as needed and keeping every other line. The file is replaced through
// a temporary file and a rename. False when the value holds a line break or a
// NUL, or when the file cannot be written, or when a file there cannot be
// read (not a regular file, say, or one whySettingsFileRefused refuses): it
// is left as it is. `why`, when given,
// then says why in a line for a box, Windows-1252 text as every box's (the
// system's reason, and the folder when it was a folder that could not be
// made).
bool writeValue(const std::string& section, const std::string& name, const std::string& value,
                std::string* why = nullptr);

}  // namespace registry

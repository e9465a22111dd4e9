// The folder of the running program, beside which it finds its own files,
// and the user's data folder, where the program keeps what it writes for its
// user.
#pragma once

#include <string>

// The folder of the program file (from /proc/self/exe), without a trailing
// '/'; empty when it cannot be found. A folder set with setProgramDirectory
// is returned instead.
std::string programDirectory();

// Sets the folder that programDirectory returns (tests use it); an empty text
// goes back to the program's real folder.
void setProgramDirectory(const std::string& folder);

// The variables that place the user's folders (HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME). fixUserFolders(true) takes them as they are now: from
// then on userFolderVariable answers those values, whatever the process
// environment says later (a script may set ::env(HOME)), so that the
// program's folders stay where they were at start; the main program calls
// it at start. Before that call, or after fixUserFolders(false), the
// environment is read as it is. Null for a variable that is (was) unset.
void fixUserFolders(bool fixed);
const char* userFolderVariable(const char* name);

// The user's data folder of the program: $XDG_DATA_HOME/korvanta, or
// $HOME/.local/share/korvanta when XDG_DATA_HOME is unset, empty or relative;
// empty when neither gives an absolute folder. It need not exist.
std::string userDataDirectory();

// userDataDirectory() + "/" + name; empty when there is no user data folder.
std::string userDataPath(const std::string& name);

// What the text windows ask of the program around them: the help viewer. The
// shell installs its help call; tests install a recorder. With none
// installed a help request fails as a missing help file does (0, errno
// ENOENT), so the window's showLastError names the cause.
#pragma once

#include <functional>

class QWidget;

namespace display {

inline constexpr unsigned kHelpDisplayTopic = 0;
inline constexpr const char* kHelpFile = "Dorudud_ar.ade>default_dlg";
inline constexpr const char* kHelpContext = "Dorudud_ar.ade";

// (owner window, help file with its window type, command, topic) -> 0 on failure.
using HelpCall = std::function<int(QWidget* owner, const char* file, unsigned command, const char* topic)>;

HelpCall setHelpCall(HelpCall call);  // returns the previous one
int htmlHelp(QWidget* owner, const char* file, unsigned command, const char* topic);

// Shows the topic of a text window; on failure the system's message under
// "GetLastError: Dorudud_ar.ade".
void showWindowHelp(QWidget* owner, const char* topic);

}  // namespace display

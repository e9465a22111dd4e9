// The help binding of both programs: every help request (the Contents
// command, the dialogs' help buttons, the windows' help commands) goes
// through htmlHelp.
//
// A help file is named as the callers always name it, "Dorudud_ar.ade",
// optionally followed by ">window type" or "::inner file"; both tails are
// dropped. Its pages live in the folder help/<name without extension>/
// beside the program, and a topic such as "html/sujets/welcome.htm" is a page
// inside that folder (found ignoring the case of each name).
//
// Showing a page is a service with a pluggable viewer: the GUI installs the
// Qt viewer of platform/qt/helpviewer.h (one reused browser window); tests
// install a RecordingHelpViewer; with none installed the page is written to
// stderr and nothing waits. Texts are Windows-1252.
//
// A request fails with 0: before initHtmlHelp or after exitHtmlHelp (errno
// untouched, so the caller's showLastError stays silent), and for a page that
// does not exist (errno ENOENT: showLastError shows "No such file or
// directory").
//
// Context pop-ups: a dialog's F1 on a control sends its control/context pair
// (showControlHelp). The pop-up texts are the inner file of the help file
// ("Dorudud_ar.ade::ctxt/ctxt.txt": help/Dorudud_ar/ctxt/ctxt.txt, found
// like a page): lines ".topic N", each followed by the text of the context
// number N up to the next ".topic"; a line starting with ';' is a comment
// wherever it stands (no text line starts with ';'). The viewer shows the
// text beside the control; a number without a text shows kNoPopupText.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/windowhandle.h"

namespace help {

// The help commands the programs send.
enum Command : unsigned {
  kDisplayTopic = 0,      // data: the topic path (const char*)
  kHelpWmHelp = 17,       // data: the zero-ended array of control/context pairs
  kInitialize = 28,       // data: address of the cookie (uint32_t*)
  kUninitialize = 29,     // data: the cookie (cast to a pointer)
};

class Viewer {
 public:
  virtual ~Viewer() = default;
  // Shows the page file (an existing absolute path) for the owner window;
  // returns a non-zero handle of the window that shows it, 0 on failure
  // (errno then says why).
  virtual uintptr_t showPage(WindowHandle owner, const std::string& pagePath) = 0;
  // Shows a context pop-up text beside the control `item` (null: where the
  // pointer is); returns non-zero when shown.
  virtual uintptr_t showPopup(WindowHandle item, const std::string& text) = 0;
};

// What a control without a pop-up text shows.
inline constexpr const char* kNoPopupText = "No help topic is associated with this item.";

// Keeps every page asked for; answers 1 (or 0 with errno EIO when told to fail).
class RecordingHelpViewer final : public Viewer {
 public:
  struct Request {
    WindowHandle owner;
    std::string pagePath;
  };
  struct Popup {
    WindowHandle item;
    std::string text;
  };
  uintptr_t showPage(WindowHandle owner, const std::string& pagePath) override;
  uintptr_t showPopup(WindowHandle item, const std::string& text) override;
  const std::vector<Request>& requests() const { return requests_; }
  const std::vector<Popup>& popups() const { return popups_; }
  bool fail = false;

 private:
  std::vector<Request> requests_;
  std::vector<Popup> popups_;
};

// Installs a viewer (nullptr: pages go to stderr); returns the previous one.
Viewer* setViewer(Viewer* viewer);

using ScopedViewer = ScopedService<Viewer, setViewer>;

// "Dorudud_ar.ade>default_dlg" and "Dorudud_ar.ade::ctxt/ctxt.txt" give
// "Dorudud_ar.ade"; a name without a tail is kept.
std::string helpFileName(const std::string& file);

// The folder of a help file's pages: <program folder>/help/<name without its
// extension> ("Dorudud_ar.ade" -> ".../help/Dorudud_ar").
std::string helpFolder(const std::string& file);

// The inner file a help file names after "::" ("Dorudud_ar.ade::ctxt/ctxt.txt"
// gives "ctxt/ctxt.txt"); empty when none.
std::string innerFileName(const std::string& file);

// The pop-up texts of a pop-up text file by context number; false, with the
// reason when asked, when the file cannot be read (foundation/wholefile.h:
// never a FIFO or a device). A number given twice keeps its first text; a
// topic without text is left out.
bool readPopupTexts(const std::string& path, std::map<uint32_t, std::string>& texts,
                    std::string* reason = nullptr);

// The record of a control's help request (a dialog's F1 on a control).
struct HelpInfo {
  int controlId = 0;       // 0: the dialog itself; 0xFFFF: a static text
  uint32_t contextId = 0;  // the help context number of the control
  WindowHandle item = nullptr;
};

// The last control/context pair that showControlHelp took (tests read it).
struct PopupPair {
  uint32_t controlId = 0;
  uint32_t contextId = 0;
};
PopupPair lastPopupPair();

// Whether the binding is initialised (between initHtmlHelp and exitHtmlHelp).
bool helpLoaded();

// Forgets every state of the binding (tests).
void resetHelp();

}  // namespace help

// Writes the program's folder, '/' and the name into the buffer, cut to the
// buffer's size with its terminating NUL. Without a known program folder the
// buffer gets the name alone.
void helpFilePath(char* buffer, int size, const char* name);

// Starts the binding (once; later calls change nothing) and sends the
// initialise command. True.
bool initHtmlHelp();

// Sends the uninitialise command when the binding is started, then stops it.
// Always true.
bool exitHtmlHelp();

// One help request. kDisplayTopic shows the topic page of the file;
// kHelpWmHelp shows the pop-up text of the context number of the first pair
// of the zero-ended pair array, read from the file's inner pop-up file (0 and
// ENOENT when that file is missing); the other commands are accepted and
// answer 0 without an error. 0 when the binding is not started or nothing
// could be shown.
uintptr_t htmlHelp(WindowHandle owner, const char* file, unsigned command, const void* data);

// A control's help request: nothing for control 0 or 0xFFFF; otherwise the
// pair is recorded and the pop-up request sent; when it fails, the error box
// ("GetLastError"), which names the pop-up text file and the reason when that
// file is missing or cannot be read.
void showControlHelp(const help::HelpInfo& info, const char* file);

#include "documents/horoscopefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "documents/horoscopexml.h"
#include "documents/xmlelements.h"
#include "data/options.h"
#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/outsidetext.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/filedialogs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

// The longest path the dialogs hand back: the longest the system takes. A
// name the system refuses (over 255 bytes) is refused by the write, with the
// system's reason.
constexpr int kDialogPathLength = PATH_MAX - 1;

std::string cut(const std::string& text, size_t n) { return text.substr(0, std::min(n, text.size())); }

std::string resource(int id) { return loadResourceStringRotating(id); }

filedialogs::FileDialogRequest horoscopeRequest(filedialogs::Kind kind, WindowHandle owner,
                                                const std::string& title, const Options* options) {
  filedialogs::FileDialogRequest r;
  r.kind = kind;
  r.owner = owner;
  r.title = title;
  r.filter = kHoroscopeFilter;
  r.filterIndex = 1;
  r.defaultExtension = kHoroscopeExtension;
  if (options) r.initialDirectory = options->horoscopeDirectory;
  r.maxPathLength = kDialogPathLength;
  r.flags = filedialogs::kHideReadOnly | filedialogs::kPathMustExist |
            (kind == filedialogs::Kind::Save ? filedialogs::kOverwritePrompt
                                             : filedialogs::kFileMustExist);
  return r;
}

// Through a link to the file it names; a file its user may not write is left
// as it is (replaceFileContents).
bool writeHoroscope(const std::string& path, const mystring& text) {
  return replaceFileContents(path, text.getText(), static_cast<size_t>(text.getLength()));
}

}  // namespace

namespace {

// Why the chart keeps out of a file another chart holds: empty when it need not.
std::string heldBecause(const char* path, const std::vector<EnrCarteDuCielAffiche::KeptFile>& held) {
  using Tie = EnrCarteDuCielAffiche::Tie;
  for (const EnrCarteDuCielAffiche::KeptFile& h : held) {
    if (!isSameFile(path, h.path.c_str())) continue;
    switch (h.tie) {
      case Tie::source: return "This file holds the horoscope this one was read from, still open in its own window.";
      case Tie::copy: return "This file holds a copy of this horoscope, open in another window.";
      case Tie::window: break;
    }
    return "This file holds the other horoscope of the window.";
  }
  return {};
}

}  // namespace

bool EnrCarteDuCielAffiche::Save(WindowHandle owner, const Options* options, bool saveAs,
                                 bool confirm, bool* reported) {
  if (reported) *reported = false;
  auto refuse = [&](const std::string& what, const std::string& why, int caption) {
    // The box shows Windows-1252 text; a path holds the file system's bytes.
    msgbox::show(owner, what + "\n" + why, resource(caption), msgbox::Icon::error);
    if (reported) *reported = true;
    return false;
  };
  // A chart whose moment is not valid cannot be read back: nothing is written.
  if (!chart.birthdatehourut.isValid())
    return refuse(filePath[0] ? windows1252::fromPath(filePath)
                              : std::string(chart.person.lastname, strnlen(chart.person.lastname, sizeof chart.person.lastname)),
                  resource(3123), 3294);
  // Another chart shown beside this one, or the one this chart was read
  // again from, lives in this chart's file: this one needs a name of its own.
  const std::vector<KeptFile> held = filesKeptOutOf();
  if (const std::string because = saveAs ? std::string() : heldBecause(filePath, held); !because.empty()) {
    msgbox::show(owner, windows1252::fromPath(filePath) + "\n" + because + " Choose another name for this one.", resource(3294),
                 msgbox::exclamation);
    saveAs = true;
  }
  std::string path;
  if (filePath[0] == '\0' || saveAs) {
    std::string name;
    if (filePath[0] != '\0') {
      name = filePath;
      const size_t slash = name.rfind('/');
      if (slash != std::string::npos) name = name.substr(slash + 1);
      name = windows1252::fromPath(name);  // the title is text
    } else {
      name = chart.person.lastname;
    }
    const std::string title = resource(3406) + " " + cut(name, 99) + " " + resource(3407);
    const filedialogs::FileDialogResult result =
        filedialogs::runFileDialog(horoscopeRequest(filedialogs::Kind::Save, owner, title, options));
    if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return false;
    path = result.paths.front();
    if (const std::string because = heldBecause(path.c_str(), held); !because.empty())
      return refuse(windows1252::fromPath(path), because, 3291);
  } else {
    path = filePath;
    if (confirm) {
      const mystring when = chart.birthdatehourut.toText();
      const std::string caption = cut(resource(3406) + " " + chart.person.lastname + " " +
                                          (when.getText() ? when.getText() : "") + " " +
                                          resource(3407) + " :",
                                      199);
      if (msgbox::show(owner, windows1252::fromPath(path), caption, msgbox::Icon::question,
                       msgbox::Buttons::yesNo) != msgbox::Answer::yes)
        return false;
    }
  }
  if (path.size() >= sizeof filePath)
    return refuse(windows1252::fromPath(path), outsidetext::systemReason(ENAMETOOLONG), 3291);
  if (!writeHoroscope(path, horoscopeToXml(chart))) {
    const std::string reason = fileErrorText(errno);
    return refuse(windows1252::fromPath(path), reason, 3291);
  }
  modified = 0;
  copyBounded(filePath, path.c_str(), sizeof filePath);
  return true;
}

bool readHoroscopeFile(const char* path, CarteduCiel* chart, std::string& reason) {
  reason.clear();
  if (!path || !*path || !chart) return false;
  std::string bytes;
  if (!readWholeFile(path, bytes, &reason, kXmlMaxFileSize)) {
    // reason given: missing, a folder, not a regular file, too large
  } else if (bytes.empty()) {
    reason = "the file is empty";
  } else {
    mystring text;
    const auto fresh = std::make_unique<CarteduCiel>();
    if (!text.assign("") || !text.appendBytes(bytes.data(), static_cast<int32_t>(bytes.size()))) {
      reason = outsidetext::systemReason(ENOMEM);
    } else if (ReadXml(fresh.get(), text, &reason)) {
      *chart = *fresh;
      return true;
    }
  }
  return false;
}

std::string refusedHoroscopeText(const char* path, const std::string& reason) {
  // The path is the file system's bytes; the box shows Windows-1252 text.
  std::string shown = path ? windows1252::fromPath(path) : "";
  if (!reason.empty()) shown += "\n" + reason;
  return shown;
}

bool loadHoroscopeFile(const char* path, CarteduCiel* chart, WindowHandle owner, bool showError) {
  std::string reason;
  const bool accepted = readHoroscopeFile(path, chart, reason);
  if (!accepted && showError)
    msgbox::show(owner, refusedHoroscopeText(path, reason), resource(3105), msgbox::Icon::warning);
  return accepted;
}

bool openHoroscopeFile(std::unique_ptr<EnrCarteDuCielAffiche>* chart, WindowHandle owner,
                       WindowHandle parent, const Options* options, bool& cancelled,
                       const char* title) {
  cancelled = false;
  if (!chart) return false;
  const std::string heading = cut(title ? title : resource(3439), 199);
  const filedialogs::FileDialogResult result =
      filedialogs::runFileDialog(horoscopeRequest(filedialogs::Kind::Open, parent, heading, options));
  if (result.outcome == filedialogs::Outcome::Cancelled) {
    cancelled = true;
    return true;
  }
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return false;
  const std::string& path = result.paths.front();
  const auto read = std::make_unique<CarteduCiel>();
  if (!loadHoroscopeFile(path.c_str(), read.get(), owner, true)) return false;
  if (!*chart) *chart = std::make_unique<EnrCarteDuCielAffiche>();
  (*chart)->chart = *read;
  (*chart)->modified = 0;
  copyBounded((*chart)->filePath, path.c_str(), sizeof (*chart)->filePath);
  return true;
}

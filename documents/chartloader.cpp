/*
 * Gives the export a chart loader that reads each path as a horoscope file, and the words shown
 * when an export stops: how many charts were written, or that all were rolled back, and which file
 * was not written. A warning box joins a file's refusal to that outcome.
 */
#include "documents/chartloader.h"

#include "documents/horoscopefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

ChartLoader horoscopeFileLoader() {
  return [](const std::string& path, CarteduCiel& chart, std::string& reason) {
    return readHoroscopeFile(path.c_str(), &chart, reason);
  };
}

std::string exportStoppedText(size_t written, const std::vector<std::string>& files, size_t at, bool rolledBack) {
  const std::string count = std::to_string(files.size());
  if (rolledBack) return "The export stopped and was rolled back: none of the " + count + " chart(s) was written.";
  std::string text = std::to_string(written) + " of " + count + " chart(s) were written before the export stopped";
  if (at >= files.size()) return text + ".";
  // These are the files after the one that stopped: with 5 files stopped at index 1, the 3 after
  // it are named only by their count.
  const size_t after = files.size() - at - 1;
  text += ".\nNot written: " + windows1252::fromPath(files[at]);
  if (after > 0) text += " and the " + std::to_string(after) + " file(s) after it in the list";
  return text + ".";
}

void exportStoppedAtFile(WindowHandle owner, const std::string& path, const std::string& reason,
                         const std::string& outcome) {
  msgbox::show(owner, refusedHoroscopeText(path.c_str(), reason) + "\n" + outcome, loadResourceStringRotating(3105),
               msgbox::Icon::warning);
}

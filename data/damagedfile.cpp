#include "data/damagedfile.h"

#include <cerrno>

#include "foundation/atomicfile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

bool replaceDamagedFile(const std::string& path, const std::string& found, DamagedKeeping keeping,
                        DefaultsName defaults, const std::function<bool()>& writeDefaults, WindowHandle owner) {
  bool setAside = keeping == DamagedKeeping::setAside;
  std::string kept = setAside ? setDamagedAside(path) : keepDamagedCopy(path);
  // A file too large to be copied is set aside whole instead.
  if (!setAside && kept.empty() && errno == EFBIG) {
    setAside = true;
    kept = setDamagedAside(path);
  }
  const std::string subject = defaults.subject;
  const std::string used = subject + (defaults.plural ? " are used" : " is used");
  std::string said = found;
  bool written = false;
  if (kept.empty()) {
    said += (setAside ? "It could not be set aside: " : "No copy of it could be kept: ") +
            fileErrorText(errno) + ".\n" + used + "; the file is left as it is.";
  } else {
    const std::string keptAs =
        (setAside ? "The file is kept as " : "A copy of the old file is kept as ") + windows1252::fromPath(kept) + ".";
    written = writeDefaults();
    if (written)
      said += subject + (defaults.plural ? " replace it.\n" : " replaces it.\n") + keptAs;
    else
      said += keptAs + "\n" + used + ", but " + (defaults.plural ? "they" : "it") +
              " could not be written in the file: " + fileErrorText(errno) + ".";
  }
  msgbox::show(owner, windows1252::fromPath(path) + "\n" + said, loadResourceStringRotating(3106),
               msgbox::Icon::warning);  // "Cannot read file:"
  return written;
}

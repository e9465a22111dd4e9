/*
 * Keeps a damaged file, by renaming it aside or copying it, and calls the writer only once the
 * file is kept. replaceDamagedFile runs that sequence, turns the result into one warning box and
 * leaves errno as the failing step's value.
 */
#include "data/damagedfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "foundation/atomicfile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

DamagedReplacement keepThenReplace(const std::string& path, DamagedKeeping keeping,
                                   const std::function<bool()>& write) {
  DamagedReplacement done;
  done.setAside = keeping == DamagedKeeping::setAside;
  done.kept = done.setAside ? setDamagedAside(path) : keepDamagedCopy(path);
  // A file too large to be copied is set aside whole instead; a copy that
  // failed for want of room (a full disk, a file-size limit) sets nothing
  // aside.
  if (!done.setAside && done.kept.empty()) {
    // Saved before stat, which can overwrite errno.
    const int copyError = errno;
    struct stat st {};
    if (copyError == EFBIG && ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxCopiedBytes) {
      done.setAside = true;
      done.kept = setDamagedAside(path);
    } else {
      errno = copyError;
    }
  }
  if (done.kept.empty()) {
    done.error = errno;
    return done;
  }
  // Never reached unless the file was kept.
  done.written = write();
  // errno is read right after write, before anything else can change it.
  if (!done.written) done.error = errno;
  return done;
}

bool replaceDamagedFile(const std::string& path, const std::string& found, DamagedKeeping keeping,
                        DefaultsName defaults, const std::function<bool()>& writeDefaults, WindowHandle owner) {
  const DamagedReplacement done = keepThenReplace(path, keeping, writeDefaults);
  const std::string subject = defaults.subject;
  const std::string used = subject + (defaults.plural ? " are used" : " is used");
  std::string said = found;
  if (done.kept.empty()) {
    said += (done.setAside ? "It could not be set aside: " : "No copy of it could be kept: ") +
            fileErrorText(done.error) + ".\n" + used + "; the file is left as it is.";
  } else {
    const std::string keptAs = (done.setAside ? "The file is kept as " : "A copy of the old file is kept as ") +
                               windows1252::fromPath(done.kept) + ".";
    if (done.written)
      said += subject + (defaults.plural ? " replace it.\n" : " replaces it.\n") + keptAs;
    else
      said += keptAs + "\n" + used + ", but " + (defaults.plural ? "they" : "it") +
              " could not be written in the file: " + fileErrorText(done.error) + ".";
  }
  msgbox::show(owner, windows1252::fromPath(path) + "\n" + said, loadResourceStringRotating(3106),
               msgbox::Icon::warning);  // "Cannot read file:"
  // Zero when the defaults were written, since done.error then keeps its initial 0.
  errno = done.error;
  return done.written;
}

#include "tools/datafiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/outsidetext.h"
#include "foundation/recordcodec.h"
#include "foundation/temporaries.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "tools/textforms.h"

namespace {

ToolsBeepHook gBeep = nullptr;

// A line holds at most 398 characters, its line end included (399 bytes with
// the terminating zero); a UTF-8 line may take up to three bytes for each.
constexpr int kLineBufferSize = 399;
constexpr size_t kLineLimit = kLineBufferSize - 1;
constexpr size_t kLineBytesLimit = 3 * kLineLimit;
constexpr int kLineWriterSize = 400;

std::string lineTooLong() {
  return "The line is longer than a line may be (" + std::to_string(kLineLimit) + " characters)";
}

// folder + '/' (unless it ends with one) + name, or false when that path does
// not fit kToolsMaxPath bytes.
bool joinPath(const std::string& folder, const std::string& name, std::string& out) {
  out = folder;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return static_cast<int>(out.size()) <= kToolsMaxPath;
}

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A source read from its start to its end: a regular file only
// (foundation/wholefile.h), with the reason otherwise.
File openSource(const char* path, std::string* why = nullptr) { return File(openStreamToRead(path, why)); }

void setReason(std::string* why, const std::string& reason) {
  if (why) *why = reason;
}

template <typename T>
void appendRecord(std::string& out, const T& value) {
  uint8_t bytes[RecordCodec<T>::kStoredSize];
  encodeRecord(value, bytes);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// How a job writes its destination: one the user named (through a link to
// the file it names), or one the job names itself in a folder the user
// chose (a text or binary file of a countries folder, a temporary beside
// one), which is a file the program derives: never written through a link
// at its name, only when new or the writer's own, a new file renamed over
// it (replaceDerivedFileContents).
enum class Named { byUser, byJob };

// The whole output of a job put in place of destination at once, so that a
// failed write leaves it as it was; false with the reason otherwise.
bool writeDestination(const char* destination, const std::string& bytes, std::string* why,
                      Named named = Named::byUser) {
  std::string target;
  if (named == Named::byJob) {
    if (!destination || !*destination) {
      setReason(why, outsidetext::systemReason(ENOENT));
      return false;
    }
    if (replaceDerivedFileContents(destination, bytes.data(), bytes.size())) return true;
  } else {
    if (!destinationTarget(destination, target, why)) return false;
    if (replaceFileContents(target, bytes.data(), bytes.size())) return true;
  }
  setReason(why, fileErrorText(errno));
  return false;
}

// A list written in place of destination; false with the reason otherwise.
template <typename T>
bool saveListTo(mylist<T>& list, const char* destination, std::string* why, Named named = Named::byUser) {
  if (named == Named::byJob) {
    std::string bytes;
    for (uint32_t i = 0; i < list.getCount(); ++i) appendRecord(bytes, *list.at(i));
    return writeDestination(destination, bytes, why, named);
  }
  std::string target;
  if (!destinationTarget(destination, target, why)) return false;
  errno = 0;
  if (list.saveToFile(target.c_str(), true, false)) return true;
  setReason(why, outsidetext::systemReason(errno ? errno : EIO));
  return false;
}

// A stream destination (a log, the directory file of a rebuild), created or
// started anew by the rule of every writer (openFileToWrite): never another
// user's file, a FIFO refused at once, a link written through. One the
// program names itself beside a folder the user chose (`derived`) is
// written only when it is new or the writer's own, root's too.
File openDestination(const char* destination, std::string* why, bool derived = false) {
  setReason(why, std::string());
  if (!destination || !*destination) {
    setReason(why, outsidetext::systemReason(ENOENT));
    return File();
  }
  WriteOpening how;
  how.start = WriteStart::anew;
  how.derived = derived;
  const int fd = openFileToWrite(destination, how);
  File f(fd < 0 ? nullptr : ::fdopen(fd, "w"));
  if (!f) {
    const int error = errno;
    setReason(why, fileErrorText(error));
    if (fd >= 0) ::close(fd);
    errno = error;
  }
  return f;
}

// The length of a file that can be opened for reading; -1 when it cannot,
// with the reason.
int64_t lengthOfReadableFile(const char* path, std::string* why = nullptr) {
  File f = openSource(path, why);
  if (!f) return -1;
  struct stat st;
  if (fstat(fileno(f.get()), &st) != 0) {
    setReason(why, outsidetext::systemReason(errno));
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

// Why a file of `length` bytes is no file of whole records; empty when it is one.
std::string wholeRecordsProblem(int64_t length, size_t recordSize) {
  if (length % static_cast<int64_t>(recordSize) == 0) return std::string();
  return "its length, " + std::to_string(length) + " bytes, is not a whole number of " +
         std::to_string(recordSize) + "-byte records";
}

// The refusal of a text line: its number (from 1), the line as read, the
// field it could not take when it is known ("Longitude not valid") and the
// file it stands in. refusal, when given, receives the number, the line and
// the field, on one line.
void lineNotValid(const char* source, long number, const char* line, const std::string& field,
                  std::string* refusal) {
  std::string text = "Line " + std::to_string(number) + ": " + line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (refusal) *refusal = text + (field.empty() ? "" : " (" + field + ")");
  if (!field.empty()) text += "\n" + field;
  text += "\n" + windows1252::fromPath(source ? source : "");
  msgbox::showTaskModal(text.c_str(), "Line not valid:", msgbox::Icon::error);
}

}  // namespace

LineRead readTextLine(FILE* in, std::string& line, std::string& end, size_t limit, std::string& why) {
  line.clear();
  end.clear();
  why.clear();
  bool nul = false;
  int c;
  while ((c = std::getc(in)) != EOF) {
    if (c == '\n' || c == '\r') {
      end += static_cast<char>(c);
      if (c == '\r') {
        const int next = std::getc(in);
        if (next == '\n')
          end += '\n';
        else if (next != EOF)
          std::ungetc(next, in);
      }
      break;
    }
    if (line.size() == limit) {
      why = lineTooLong();
      return LineRead::notWhole;
    }
    if (c == '\0') nul = true;
    line += c == '\0' ? ' ' : static_cast<char>(c);
  }
  if (std::ferror(in)) return LineRead::error;
  if (line.empty() && end.empty()) return LineRead::end;
  if (nul) {
    why = "The line holds a NUL byte";
    return LineRead::notWhole;
  }
  return LineRead::line;
}

namespace {

// The bound of the lists that read a file of T, as a refusal names it.
template <typename T>
std::string tooManyRecords() {
  return tooManyRecordsText(RecordCodec<T>::kMaxCount);
}

// The records of a binary source, read whole into list; the numbers of the
// damaged records that the reader passes over go to leftOut. False when the
// source cannot be opened or read, is not a whole number of records or holds
// more than the list takes; why then receives the system's reason when there
// is one.
template <typename T>
bool readSource(const char* source, mylist<T>& list, std::vector<uint32_t>& leftOut, std::string& why) {
  constexpr int64_t kSize = static_cast<int64_t>(RecordCodec<T>::kStoredSize);
  why.clear();
  errno = 0;
  const int64_t length = lengthOfReadableFile(source, &why);
  if (length < 0) {
    if (why.empty()) why = outsidetext::systemReason(errno ? errno : ENOENT);
    return false;
  }
  why = wholeRecordsProblem(length, static_cast<size_t>(kSize));
  if (!why.empty()) return false;
  if (length == 0) return true;
  if (length / kSize > static_cast<int64_t>(RecordCodec<T>::kMaxCount)) {
    why = "it holds " + std::to_string(length / kSize) + " records, " + tooManyRecords<T>();
    return false;
  }
  errno = 0;
  if (list.loadFromFile(source, &leftOut)) return true;
  // Nothing read: every record damaged, or the file refused after all.
  if (list.getCount() == 0 && static_cast<int64_t>(leftOut.size()) == length / kSize) return true;
  if (errno) why = outsidetext::systemReason(errno);
  return false;
}

template <typename T>
bool writeRecord(FILE* f, const T& value) {
  uint8_t bytes[RecordCodec<T>::kStoredSize];
  encodeRecord(value, bytes);
  return std::fwrite(bytes, sizeof bytes, 1, f) == 1;
}

// The reading of a text form stopped at a line the source could not give:
// the system's reason with the source's path.
void unreadableText(const char* source) {
  badFileTypeBox(nullptr, source ? source : "", outsidetext::systemReason(errno ? errno : EIO));
}

// One record per line; see textToCities. With comments set, a line whose
// first byte after blanks and TABs is '#' is passed over.
template <typename T, bool (*FromLine)(T*, const char*, std::string*), bool comments = false>
int textToRecords(const char* source, const char* destination, std::string* why, std::string* refusal,
                  Named named = Named::byUser) {
  setReason(why, std::string());
  setReason(refusal, std::string());
  if (!source || !*source || !destination || !*destination) return -1;
  std::string refused;
  File in = openSource(source, &refused);
  if (!in) {
    badFileTypeBox(nullptr, source, refused);
    return -1;
  }
  T record{};
  int count = 0;
  std::string out, line, end, field;
  for (long number = 1;; ++number) {
    LineRead read = readTextLine(in.get(), line, end, kLineBytesLimit, field);
    if (read == LineRead::error) {
      unreadableText(source);
      return -1;
    }
    if (read == LineRead::end) break;
    // The line as its reader takes it (UTF-8 or Windows-1252, the mark at
    // its start passed over: windows1252::readLineText), which the refusal
    // shows and whose characters the limit counts.
    const std::string shown = windows1252::readLineText(line).text;
    if (read == LineRead::line && shown.size() + end.size() > kLineLimit) {
      read = LineRead::notWhole;
      field = lineTooLong();
    }
    if (comments && read == LineRead::line && shown[std::strspn(shown.c_str(), " \t")] == '#') continue;
    if (read == LineRead::notWhole || !FromLine(&record, line.c_str(), &field)) {
      lineNotValid(source, number, shown.substr(0, kLineLimit).c_str(), field, refusal);
      return -1;
    }
    // A file its readers would refuse is not written.
    if (static_cast<uint32_t>(count) >= RecordCodec<T>::kMaxCount) {
      lineNotValid(source, number, shown.c_str(), "The file would hold " + tooManyRecords<T>(), refusal);
      return -1;
    }
    appendRecord(out, record);
    ++count;
  }
  return writeDestination(destination, out, why, named) ? count : -1;
}

// The lines of the records of a list read from a file, in its order. leftOut
// holds on entry the numbers of the records the reader left out, and on
// return those of every record left out, the ones the line writer refused
// too; each of them beeps when beepOnLeftOut is set.
template <typename T, bool (*ToLine)(const T&, char*, int)>
int writeLines(const mylist<T>& list, std::string& out, std::vector<uint32_t>& leftOut, bool beepOnLeftOut) {
  const std::vector<uint32_t> damaged = std::move(leftOut);
  leftOut.clear();
  size_t nextDamaged = 0;
  uint32_t number = 0;  // in the file
  // The damaged records that stood at `number` and after it in the file, up
  // to the next record of the list.
  const auto passDamaged = [&] {
    while (nextDamaged < damaged.size() && damaged[nextDamaged] == number) {
      leftOut.push_back(number++);
      ++nextDamaged;
    }
  };
  int count = 0;
  char line[kLineWriterSize];
  for (uint32_t i = 0; i < list.getCount(); ++i, ++number) {
    passDamaged();
    if (ToLine(*list.at(i), line, kLineBufferSize)) {
      out += line;
      ++count;
    } else {
      leftOut.push_back(number);
    }
  }
  passDamaged();
  if (beepOnLeftOut)
    for (size_t i = 0; i < leftOut.size(); ++i) toolsBeep();
  return count;
}

template <typename T, bool (*ToLine)(const T&, char*, int)>
FileJobResult binaryToTextOf(const char* source, const char* destination, bool beepOnLeftOut) {
  FileJobResult result;
  mylist<T> list;
  if (!readSource(source, list, result.leftOut, result.reason)) {
    result.status = FileJobResult::badFileType;
    return result;
  }
  std::string text;
  result.count = writeLines<T, ToLine>(list, text, result.leftOut, beepOnLeftOut);
  if (!writeDestination(destination, text, &result.reason)) {
    result.status = FileJobResult::cannotCreate;
    result.count = 0;
  }
  return result;
}

template <typename T>
FileJobResult sortFile(const char* source, const char* destination) {
  FileJobResult result;
  mylist<T> list;
  if (!readSource(source, list, result.leftOut, result.reason)) {
    result.status = FileJobResult::badFileType;
    return result;
  }
  sortList(list);
  if (!saveListTo(list, destination, &result.reason)) {
    result.status = FileJobResult::cannotCreate;
    return result;
  }
  result.count = static_cast<int>(list.getCount());
  return result;
}

// The text of one binary file through its line writer; see regenerateCitiesText.
// sourceWhy, when given, receives why the source could not be read, for the
// log of a tree walk (its "Bad file type" box is shown too).
template <typename T, bool (*ToLine)(const T&, char*, int)>
bool regenerateText(const char* source, const char* destination, std::string* why, std::vector<uint32_t>* leftOut,
                    std::string* sourceWhy = nullptr, Named named = Named::byUser) {
  setReason(why, std::string());
  if (!source || !destination || isSameFile(source, destination)) return false;
  mylist<T> list;
  std::vector<uint32_t> numbers;
  std::string reason;
  if (!readSource(source, list, numbers, reason)) {
    if (sourceWhy) *sourceWhy = reason.empty() ? std::string(stringTableText(2527)) : reason;
    badFileTypeBox(nullptr, source, reason);
    return false;
  }
  std::string text;  // empty for an empty source
  writeLines<T, ToLine>(list, text, numbers, true);
  if (!writeDestination(destination, text, why, named)) return false;
  if (leftOut) *leftOut = std::move(numbers);
  return true;
}

using FolderId = std::pair<dev_t, ino_t>;

bool folderId(const char* path, FolderId& id) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

bool isAmong(const FolderId& id, const std::vector<FolderId>& ancestors) {
  for (const FolderId& a : ancestors)
    if (a == id) return true;
  return false;
}

// A line of a tree job's log, which is Windows-1252 text as the tools'
// boxes are: the paths it names (`a`, `b`; a number is as well) shown as
// every path is (windows1252::fromPath).
void logLine(FILE* log, const char* fmt, const std::string& a, const std::string& b = std::string()) {
  if (log) std::fprintf(log, fmt, windows1252::fromPath(a).c_str(), windows1252::fromPath(b).c_str());
}

// A line that names a path and why: the reason is Windows-1252 text already
// (the system's reason through outsidetext::systemReason, the tools' words).
void logWhy(FILE* log, const char* fmt, const std::string& path, const std::string& why) {
  if (log) std::fprintf(log, fmt, windows1252::fromPath(path).c_str(), why.c_str());
}

// What a tree walk tells its end boxes: each file it names itself that it
// could not write, with why ("path: why"), and how many texts it left out
// unread.
struct WalkNotes {
  std::vector<std::string> notWritten;
  int textsLeftOut = 0;
};

void noteNotWritten(WalkNotes* notes, const std::string& path, const std::string& why) {
  if (notes && !why.empty()) notes->notWritten.push_back(windows1252::fromPath(path) + ": " + why);
}

bool regenerateWalk(const std::string& folder, FILE* log, std::vector<FolderId>& ancestors,
                    std::vector<LeftOutRecord>* leftOut, WalkNotes* notes) {
  FolderId self;
  DIR* listing = nullptr;
  // A folder met again below itself (a link loop) cannot be listed; it is
  // walked already, so that is no failure.
  const bool known = folderId(folder.c_str(), self);
  const bool loop = known && isAmong(self, ancestors);
  if (known && !loop) listing = opendir(folder.c_str());
  if (!listing) {
    // A link loop is named as the folder it leads back to; the walk did not
    // go round it, and says so.
    logLine(log, loop ? "Cannot open directory %s: a link leads back to a folder above it\n"
                      : "Cannot open directory %s\n",
            folder);
    return false;
  }
  ancestors.push_back(self);
  bool ok = true;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path;
    struct stat st;
    // A step that fails is logged and counted; the walk goes on with the
    // other files and folders.
    const bool joined = joinPath(folder, name, path);
    if (!joined || stat(path.c_str(), &st) != 0) {
      // A temporary listed before a write of this walk swept it away (a
      // stale one a stopped job left) or renamed it into place is gone
      // rightly: nothing was to be written from it.
      if (joined && errno == ENOENT && parseTemporaryName(name)) continue;
      logWhy(log, "Cannot stat %s: %s\n", folder + "/" + name,
              outsidetext::systemReason(joined ? errno : ENAMETOOLONG));
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (!regenerateWalk(path, log, ancestors, leftOut, notes)) ok = false;
      continue;
    }
    // The zone files by the lookup's own test of their names; a file that
    // looks like one and is passed over is named, as a step that failed.
    const bool cities = mystring(name.c_str()).equalsIgnoreCase(mystring("lonlat.kvt"));
    int zone = -1;
    const bool isZone = !cities && zoneFileNumber(name, "kvt", zone);
    std::string passedOver = cities ? std::string() : zoneFilePassedOver(folder, name, "kvt");
    if (passedOver.empty() && (cities || isZone) && !S_ISREG(st.st_mode)) passedOver = kNotARegularFile;
    if (!passedOver.empty()) {
      logWhy(log, "*** %s passed over: %s\n", path, passedOver);
      ok = false;
      continue;
    }
    if (!cities && !isZone) continue;
    std::string destination = cities ? std::string() : zoneFilePath(folder, zone, "txt"), why;
    if (cities ? !joinPath(folder, "lonlat.txt", destination) : static_cast<int>(destination.size()) > kToolsMaxPath) {
      logLine(log, "*** Error translating %s to %s\n", path, cities ? folder + "/lonlat.txt" : destination);
      ok = false;
      continue;
    }
    // A text that is the binary itself (a link to it) would be written over it.
    if (isSameFile(path.c_str(), destination.c_str())) {
      logLine(log, "*** %s passed over: %s is the same file; the binary file is kept\n", path, destination);
      ok = false;
      continue;
    }
    // The text's name is the walk's own choice: never written through a
    // link another user put there, nor over another user's file; a new
    // file takes its name, and another name of the old one keeps its bytes.
    std::vector<uint32_t> numbers;
    std::string sourceWhy;
    const bool converted =
        cities ? regenerateText<Ville, villeToTextLine>(path.c_str(), destination.c_str(), &why, &numbers, &sourceWhy,
                                                        Named::byJob)
               : regenerateText<RegimeHoraire, regimeHoraireToTextLine>(path.c_str(), destination.c_str(), &why,
                                                                         &numbers, &sourceWhy, Named::byJob);
    for (uint32_t number : numbers) {
      logLine(log, "*** Record %s of %s left out\n", std::to_string(number), path);
      if (leftOut) leftOut->push_back({path, number});
    }
    if (!converted) {
      logLine(log, "*** Error translating %s to %s\n", path, destination);
      if (!sourceWhy.empty()) logWhy(log, "%s: %s\n", path, sourceWhy);
      if (!why.empty()) logWhy(log, "%s: %s\n", destination, why);
      noteNotWritten(notes, destination, why);
      ok = false;
    }
  }
  closedir(listing);
  ancestors.pop_back();
  return ok;
}

// One binary file of a folder from its text: text -> a temporary beside the
// binary file (the one name form of temporaries, foundation/temporaries.h)
// -> list sorted by its key -> stem.kvt; a time-zone file must then pass the
// check. The temporary file goes whatever the outcome: a run stopped
// meanwhile leaves one that the next write into the folder removes.
template <typename T, bool (*FromLine)(T*, const char*, std::string*)>
bool rebuildBinary(const std::string& folder, const std::string& text, const std::string& stem,
                   const char* loadError, const char* saveError, FILE* log, WalkNotes* notes) {
  std::string temporary, binary, why, refusal;
  if (!joinPath(folder, stem + ".kvt", binary)) {
    logLine(log, "*** Error path too long: %s/%s\n", folder, stem + ".kvt");
    return false;
  }
  // A text that is the binary itself (a link to it): the binary is kept.
  if (isSameFile(text.c_str(), binary.c_str())) {
    logLine(log, "*** %s passed over: %s is the same file; the binary file is kept\n", text, binary);
    return false;
  }
  // A text the walk can look at but not read (another member's text that
  // only its owner may read) is passed over as one it cannot look at: the
  // log names it with the system's reason, and it is counted.
  if (const std::string unreadable = reasonNotToRead(text.c_str()); !unreadable.empty()) {
    logWhy(log, "*** %s passed over: it cannot be read: %s\n", text, unreadable);
    if (notes) ++notes->textsLeftOut;
    return false;
  }
  // The binary's name, and its temporary's, are the job's own choice in
  // a folder the user chose: files the program derives, never written
  // through a link at their names, nor over another user's file; the
  // temporary, read back, only while it has one name.
  // The temporary is made beside the binary, in the folder the door's walk
  // of its path reached.
  const int fd = createTemporaryToWrite(binary, temporary, 0600, nullptr, true);
  if (fd < 0) {
    why = fileErrorText(errno);
    logLine(log, "*** Error translating %s to %s\n", text, binary);
    logWhy(log, "%s: %s\n", binary, why);
    noteNotWritten(notes, binary, why);
    return false;
  }
  ::close(fd);
  struct RemovedAtEnd {
    const std::string& path;
    ~RemovedAtEnd() { removeOwnFile(path); }
  } removed{temporary};
  const auto failed = [&](const char* format, const std::string& path) {
    logLine(log, format, path, temporary);
    if (!why.empty()) logWhy(log, "%s: %s\n", path == text ? temporary : path, why);
    noteNotWritten(notes, path == text ? temporary : path, why);
    return false;
  };
  // An empty text is an empty binary file.
  const int count = textToRecords<T, FromLine>(text.c_str(), temporary.c_str(), &why, &refusal, Named::byJob);
  if (count < 0) {
    failed("*** Error translating %s to %s\n", text);
    if (!refusal.empty()) logWhy(log, "%s: %s\n", text, refusal);
    return false;
  }
  mylist<T> list;
  // Read back only while it is still the job's own file (no link another
  // user put in its place).
  std::string own;
  if (count > 0 && !mayWriteTarget(temporary, own, true)) {
    why = fileErrorText(errno);
    return failed(loadError, temporary);
  }
  if (count > 0 && !list.loadFromFile(temporary.c_str())) return failed(loadError, temporary);
  sortList(list);
  if (!saveListTo(list, binary.c_str(), &why, Named::byJob)) return failed(saveError, binary);
  if constexpr (std::is_same_v<T, RegimeHoraire>) {
    File check = openSource(binary.c_str());
    long count = 0;
    if (!checkTimeZoneFile(check.get(), count, false)) {
      logLine(log, "*** Error time zone file %s has errors \n", binary);
      return false;
    }
  }
  logLine(log, "File %s created\n", binary);
  return true;
}

// The directory record of a folder from its name.txt: "name" or
// "name;owner", the one line end a text editor leaves at its end taken off.
// Each field must pass the directories editor's check of its column; false
// with the editor's message otherwise.
bool directoryEntryFromNameFile(const std::string& path, const std::string& folderName, RepertoirePaysEtat& entry,
                                std::string& why) {
  mystring content;
  myfile f(path.c_str());
  if (!f.readAll(content)) {
    why = outsidetext::systemReason(errno ? errno : EIO);
    return false;
  }
  std::string text = content.isNull() ? std::string() : std::string(content.getText(), content.getLength());
  // Read as the other texts are (recordLineText): a UTF-8 mark at its start
  // passed over, UTF-8 or Windows-1252 by the rule of every line.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (!recordLineText(text, text, &why)) return false;
  const size_t first = text.find(';');
  std::string pieces[2] = {text.substr(0, first), std::string()};
  if (first != std::string::npos) pieces[1] = text.substr(first + 1, text.find(';', first + 1) - first - 1);
  for (std::string& piece : pieces)
    if (piece.find_first_not_of(' ') == std::string::npos) piece.clear();  // a blank field is empty
  char message[100] = {};
  entry = RepertoirePaysEtat();
  const std::string* fields[] = {&pieces[0], &folderName, &pieces[1]};
  for (int column = 0; column < 3; ++column)
    if (!repertoirePaysEtatTextToField(column, entry, fields[column]->c_str(), message, sizeof message)) {
      why = message;
      return false;
    }
  return true;
}

// dirError receives the system's reason of the first write of the directory
// file that failed (0 while none did).
bool rebuildWalk(const std::string& parent, const std::string& name, FILE* dir, FILE* log,
                 std::vector<FolderId>& ancestors, int& dirError, WalkNotes* notes) {
  std::string folder;
  if (!joinPath(parent, name, folder)) return false;
  FolderId self;
  // A folder met again below itself (a link loop) is one that cannot be
  // listed: the walk does not go round it, and says so.
  if (!folderId(folder.c_str(), self)) return true;
  if (isAmong(self, ancestors)) {
    logLine(log, "Cannot open directory %s: a link leads back to a folder above it\n", folder);
    return false;
  }
  ancestors.push_back(self);
  bool failed = false;
  mydir listing;
  listing.setPath(folder.c_str());
  listing.readSubFolders();
  for (mystring sub; listing.nextSubFolder(sub);) {
    if (!rebuildWalk(folder, sub.getTextOrEmpty(), dir, log, ancestors, dirError, notes)) {
      logLine(log, "*** Error rebuilding directory %s\n", sub.getTextOrEmpty());
      failed = true;
    }
  }
  // A text that is no regular file (a FIFO), or that cannot be looked at
  // (a link to nothing, a link the system does not follow), is not read;
  // it is named with why, and counted.
  if (DIR* others = opendir(folder.c_str())) {
    while (dirent* entry = readdir(others)) {
      const std::string other = entry->d_name;
      struct stat st;
      int zone;
      if (other != "lonlat.txt" && !zoneFileNumber(other, "txt", zone)) continue;
      std::string why;
      if (fstatat(dirfd(others), other.c_str(), &st, 0) != 0) {
        const int error = errno;
        struct stat itself;
        why = error == ENOENT && fstatat(dirfd(others), other.c_str(), &itself, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(itself.st_mode)
                  ? "a symbolic link to nothing stands there"
                  : "it cannot be looked at: " + outsidetext::systemReason(error);
      } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        why = kNotARegularFile;
      }
      if (why.empty()) continue;
      logWhy(log, "*** %s passed over: %s\n", folder + "/" + other, why);
      if (notes) ++notes->textsLeftOut;
      failed = true;
    }
    closedir(others);
  }
  listing.readFiles();
  for (mystring file; listing.nextFile(file);) {
    const std::string fileName = file.getTextOrEmpty();
    std::string path;
    if (!joinPath(folder, fileName, path)) {
      logLine(log, "*** Error path too long: %s/%s\n", folder, fileName);
      failed = true;
      continue;
    }
    if (fileName == "name.txt") {
      RepertoirePaysEtat entry;
      std::string why;
      if (!directoryEntryFromNameFile(path, name, entry, why)) {
        logWhy(log, "*** Error %s: %s\n", path, why);
        failed = true;
        continue;
      }
      // Each record is pushed to the file before the log says it was
      // added: a full disk fails it here, with its reason.
      errno = 0;
      if (!writeRecord(dir, entry) || std::fflush(dir) != 0) {
        const int error = errno ? errno : EIO;
        if (dirError == 0) dirError = error;
        logWhy(log, "*** Error cannot write the record of %s to dircountries.tmp: %s\n", path,
               outsidetext::systemReason(error));
        failed = true;
        continue;
      }
      if (log)
        std::fprintf(log, "Record added to dircountries.tmp Country=%s Owner=%s Directory= %s \n", entry.name,
                     entry.owner, windows1252::fromPath(entry.directory).c_str());
    } else if (fileName == "lonlat.txt") {
      if (!rebuildBinary<Ville, villeFromTextLine>(folder, path, "lonlat", "*** Error loading %s \n",
                                                   "*** Error saving %s to disk\n", log, notes))
        failed = true;
    } else if (int number; zoneFileNumber(fileName, "txt", number)) {
      // The text the lookup's test takes for its zone, into the binary file
      // it opens for that zone ("Z1.kvt" when that is there).
      const std::string passedOver = zoneFilePassedOver(folder, fileName, "txt");
      if (!passedOver.empty()) {
        logWhy(log, "*** %s passed over: %s\n", path, passedOver);
        failed = true;
        continue;
      }
      const std::string binary = zoneFilePath(folder, number, "kvt");
      const size_t slash = binary.rfind('/');
      const std::string stem = binary.substr(slash + 1, binary.size() - slash - 5);
      if (!rebuildBinary<RegimeHoraire, regimeHoraireFromTextLine>(folder, path, stem, "Cannot load %s\n",
                                                                   "Cannot save %s\n", log, notes))
        failed = true;
    } else if (const std::string passedOver = zoneFilePassedOver(folder, fileName, "txt"); !passedOver.empty()) {
      logWhy(log, "*** %s passed over: %s\n", path, passedOver);
      failed = true;
    }
  }
  ancestors.pop_back();
  return !failed;
}

}  // namespace

ToolsBeepHook setToolsBeep(ToolsBeepHook hook) { return std::exchange(gBeep, hook); }

void toolsBeep() {
  if (gBeep) gBeep();
}

std::string tooManyRecordsText(uint32_t maxCount) {
  return "more than the " + std::to_string(maxCount) + " records its readers take";
}

void sortList(mylist<Ville>& list) { list.sortBy(villeLess); }
void sortList(mylist<RepertoirePaysEtat>& list) { list.sortBy(repertoirePaysEtatLess); }
void sortList(mylist<RegimeHoraire>& list) { list.sortBy(regimeHoraireLess); }
void sortList(mylist<star>& list) { list.sortBy(starLess); }

FileJobResult sortDataFile(DataKind kind, const char* source, const char* destination) {
  switch (kind) {
    case DataKind::cities:
      return sortFile<Ville>(source, destination);
    case DataKind::timeZones:
      return sortFile<RegimeHoraire>(source, destination);
    case DataKind::directories:
      return sortFile<RepertoirePaysEtat>(source, destination);
    case DataKind::stars:
      return sortFile<star>(source, destination);
  }
  return {};
}

FileJobResult binaryToText(DataKind kind, const char* source, const char* destination) {
  switch (kind) {
    case DataKind::cities:
      return binaryToTextOf<Ville, villeToTextLine>(source, destination, true);
    case DataKind::timeZones:
      return binaryToTextOf<RegimeHoraire, regimeHoraireToTextLine>(source, destination, true);
    case DataKind::directories:
      return binaryToTextOf<RepertoirePaysEtat, repertoirePaysEtatToTextLine>(source, destination, false);
    case DataKind::stars:
      return binaryToTextOf<star, starToTextLine>(source, destination, false);
  }
  return {};
}

namespace {

constexpr size_t kNamedInBox = 10;      // numbers of one file named in a closing box
constexpr size_t kNamedInTreeBox = 5;  // records of a tree walk, one a line

std::string leftOutHead(size_t count) { return "Records left out: " + std::to_string(count); }

}  // namespace

std::string leftOutText(const std::vector<uint32_t>& numbers) {
  if (numbers.empty()) return std::string();
  std::string text = leftOutHead(numbers.size()) + (numbers.size() == 1 ? " (record " : " (records ");
  for (size_t i = 0; i < numbers.size() && i < kNamedInBox; ++i)
    text += (i ? ", " : "") + std::to_string(numbers[i]);
  return text + (numbers.size() > kNamedInBox ? ", ...)" : ")");
}

std::string leftOutText(const std::vector<LeftOutRecord>& records) {
  if (records.empty()) return std::string();
  std::string text = leftOutHead(records.size()) + ", named in the log";
  for (size_t i = 0; i < records.size() && i < kNamedInTreeBox; ++i)
    text += "\n" + windows1252::fromPath(records[i].file) + " record " + std::to_string(records[i].number);
  return text + (records.size() > kNamedInTreeBox ? "\n..." : "");
}

void badFileTypeBox(WindowHandle owner, const std::string& path, const std::string& why) {
  msgbox::show(owner, destinationFailureText(stringTableText(2527), path, why), stringTableText(2532),
               msgbox::Icon::none);
}

int textToCities(const char* source, const char* destination, std::string* why, std::string* refusal) {
  return textToRecords<Ville, villeFromTextLine>(source, destination, why, refusal);
}

int textToTimeZone(const char* source, const char* destination, std::string* why, std::string* refusal) {
  return textToRecords<RegimeHoraire, regimeHoraireFromTextLine>(source, destination, why, refusal);
}

int textToStars(const char* source, const char* destination, std::string* why, std::string* refusal) {
  return textToRecords<star, starFromTextLine, true>(source, destination, why, refusal);
}

std::string recordFileProblem(const char* path, size_t recordSize) {
  std::string why;
  const int64_t length = lengthOfReadableFile(path, &why);
  if (length < 0) return why.empty() ? outsidetext::systemReason(errno ? errno : ENOENT) : why;
  return wholeRecordsProblem(length, recordSize);
}

bool checkTimeZoneFile(FILE* stream, long& count, bool show) {
  if (!stream) return false;
  count = 0;
  struct stat st;
  constexpr size_t kSize = RecordCodec<RegimeHoraire>::kStoredSize;
  if (fstat(fileno(stream), &st) != 0 || st.st_size % kSize != 0) return false;
  uint8_t bytes[kSize];
  RegimeHoraire previous;
  for (;;) {
    if (std::fread(bytes, kSize, 1, stream) != 1) return !std::ferror(stream);
    const RegimeHoraire regime = decodeRecord<RegimeHoraire>(bytes);
    const char* why = nullptr;
    if (!RecordCodec<RegimeHoraire>::boundsInOrder(regime))
      why = "End date must be past begin date";
    else if (!RecordCodec<RegimeHoraire>::correctionIntact(regime.correction))
      why = "Bad time zone correction";
    else if (count > 0 && !(regime.start == previous.end))
      why = "Mismatch begin/end date";
    if (why) {
      if (show) {
        char caption[100];
        formatBounded(caption, sizeof caption, "Error record number: %li", count);
        msgbox::show(nullptr, why, caption, msgbox::Icon::error);
      }
      return false;
    }
    previous = regime;
    ++count;
  }
}

bool regenerateCitiesText(const char* source, const char* destination, std::string* why,
                          std::vector<uint32_t>* leftOut) {
  return regenerateText<Ville, villeToTextLine>(source, destination, why, leftOut);
}

bool regenerateTimeZoneText(const char* source, const char* destination, std::string* why,
                            std::vector<uint32_t>* leftOut) {
  return regenerateText<RegimeHoraire, regimeHoraireToTextLine>(source, destination, why, leftOut);
}

namespace {

bool regenerateTree(const char* folder, FILE* log, std::vector<LeftOutRecord>* leftOut, WalkNotes* notes) {
  if (!folder) return false;
  std::vector<FolderId> ancestors;
  return regenerateWalk(folder, log, ancestors, leftOut, notes);
}

}  // namespace

bool regenerateFolderTexts(const char* folder, FILE* log, std::vector<LeftOutRecord>* leftOut) {
  return regenerateTree(folder, log, leftOut, nullptr);
}

void mydir::setPath(const char* path) {
  folders_.clear();
  files_.clear();
  foldersRead_ = filesRead_ = false;
  path_.assign(path);
}

void mydir::read(bool folders) {
  std::vector<std::string>& names = folders ? folders_ : files_;
  names.clear();
  (folders ? foldersRead_ : filesRead_) = false;
  (folders ? nextFolder_ : nextFileIndex_) = 0;
  if (path_.isNull()) return;
  DIR* listing = opendir(path_.getText());
  if (!listing) return;
  (folders ? foldersRead_ : filesRead_) = true;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The status by the listing's own folder: a name whose whole path would
    // be too long is still listed, and fails where its path is needed.
    struct stat st;
    if (fstatat(dirfd(listing), name.c_str(), &st, 0) != 0) continue;
    if (folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(listing);
}

void mydir::readSubFolders() { read(true); }
void mydir::readFiles() { read(false); }

bool mydir::nextSubFolder(mystring& out) {
  if (!foldersRead_ || nextFolder_ >= folders_.size()) return false;
  return out.assign(folders_[nextFolder_++].c_str());
}

bool mydir::nextFile(mystring& out) {
  if (!filesRead_ || nextFileIndex_ >= files_.size()) return false;
  return out.assign(files_[nextFileIndex_++].c_str());
}

bool deleteFile(const char* path) { return path && unlink(path) == 0; }

bool destinationTarget(const char* destination, std::string& target, std::string* why) {
  setReason(why, std::string());
  if (!destination || !*destination) {
    setReason(why, outsidetext::systemReason(ENOENT));
    return false;
  }
  // The rule of every writer of both programs (foundation/atomicfile.h).
  if (mayReplaceTarget(destination, target)) return true;
  setReason(why, fileErrorText(errno));
  return false;
}

std::string destinationFailureText(const std::string& message, const std::string& path, const std::string& why) {
  std::string text = message;
  for (const std::string& line : {windows1252::fromPath(path), why}) {
    if (line.empty()) continue;
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

bool deleteFileText(const mystring& path) { return !path.isNull() && deleteFile(path.getText()); }

bool rebuildCountryFolder(const char* parent, const char* name, FILE* dir, FILE* log) {
  if (!parent || !name) return false;
  std::vector<FolderId> ancestors;
  int dirError = 0;
  return rebuildWalk(parent, name, dir, log, ancestors, dirError, nullptr);
}

namespace {

// The boxes of the tree jobs, under "ERROR" with the error icon.
void treeJobError(void* owner, const std::string& text) { msgbox::show(owner, text, "ERROR", msgbox::Icon::error); }

// A tree job's log once the job is over: flushed and closed, every write
// checked. When it does not hold the whole run, a box says so with its path
// and the system's reason, and false tells the job to point no one to it.
bool closeLog(FILE* log, const std::string& logPath, void* owner) {
  errno = 0;
  bool written = std::fflush(log) == 0 && !std::ferror(log);
  int error = written ? 0 : errno;
  if (std::fclose(log) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written)
    treeJobError(owner, destinationFailureText("Cannot write log file; it does not hold this run", logPath,
                                               outsidetext::systemReason(error ? error : EIO)));
  return written;
}

// The box at the end of a tree job: `done`, and, with a log that holds
// the run and that has something to read, the reader sent to it.
void treeJobEnd(void* owner, const std::string& done, bool sendToLog, const std::string& more) {
  std::string text = sendToLog ? done + " Please check the log file for errors" : done;
  if (!more.empty()) text += "\n" + more;
  msgbox::show(owner, text, "End of Job", more.empty() ? msgbox::Icon::information : msgbox::Icon::warning);
}

// The most files a box names one a line.
constexpr size_t kFilesNamedInBox = 5;

// The box of a walk that failed somewhere, naming the files the walk named
// itself and could not write, with why.
void treeWalkFailed(void* owner, bool logWritten, const WalkNotes& notes) {
  std::string text = logWritten ? "Error during rebuid, please check log file" : "Error during rebuild: some steps failed";
  const std::vector<std::string>& files = notes.notWritten;
  if (!files.empty()) text += "\nFiles not written: " + std::to_string(files.size());
  for (size_t i = 0; i < files.size() && i < kFilesNamedInBox; ++i) text += "\n" + files[i];
  if (files.size() > kFilesNamedInBox) text += "\n...";
  treeJobError(owner, text);
}

// Whether anything was written to the log: a log with nothing in it has
// nothing to send the reader to.
bool somethingLogged(FILE* log) { return std::ftell(log) > 0; }

// The log of a tree job, created (or emptied) before anything else is done.
File openTreeLog(const char* logPath, void* owner) {
  std::string why;
  File log = openDestination(logPath, &why);
  if (!log) treeJobError(owner, destinationFailureText("Cannot open log file", logPath ? logPath : "", why));
  return log;
}

}  // namespace

RebuildResult rebuildCountriesDirectory(const char* folder, const char* logPath, void* owner) {
  File log = openTreeLog(logPath, owner);
  if (!log) return RebuildResult();
  return rebuildCountriesDirectory(folder, log.release(), logPath ? logPath : "", owner);
}

RebuildResult regenerateCountriesTexts(const char* folder, const char* logPath, void* owner) {
  File log = openTreeLog(logPath, owner);
  if (!log) return RebuildResult();
  return regenerateCountriesTexts(folder, log.release(), logPath ? logPath : "", owner);
}

RebuildResult regenerateCountriesTexts(const char* folder, FILE* logStream, const std::string& logPath,
                                       void* owner) {
  RebuildResult result;
  if (!logStream) return result;
  result.started = true;
  std::vector<LeftOutRecord> leftOut;
  WalkNotes notes;
  result.walkOk = regenerateTree(folder, logStream, &leftOut, &notes);
  // The regeneration logs its problems alone: a run without any leaves an
  // empty log, to which no box sends the reader.
  const bool logged = somethingLogged(logStream);
  result.logWritten = closeLog(logStream, logPath, owner);
  if (!result.walkOk) treeWalkFailed(owner, result.logWritten, notes);
  std::string more;
  if (!result.walkOk)
    more = std::string("Some texts were not written") + (result.logWritten ? "; the log names them." : ".");
  if (!leftOut.empty()) more += (more.empty() ? "" : "\n") + leftOutText(leftOut);
  treeJobEnd(owner, "Regeneration finished.", result.logWritten && logged, more);
  return result;
}

RebuildResult rebuildCountriesDirectory(const char* folder, FILE* logStream, const std::string& logPath,
                                        void* owner) {
  RebuildResult result;
  File log(logStream);
  if (!log) return result;
  std::string chosen = folder ? folder : "";
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  // A file the job cannot write: the message, the path and the system's reason.
  auto cannotWrite = [owner](const char* message, const std::string& path, const std::string& why) {
    treeJobError(owner, destinationFailureText(message, path, why));
  };
  std::string dirPath, why;
  const bool fits = !chosen.empty() && joinPath(chosen, "dircountries.tmp", dirPath);
  File dir = fits ? openDestination(dirPath.c_str(), &why, true) : File();
  // The directory file is written where it stands, so one with a second
  // name (a hard-link backup of the countries folder) is not written into:
  // a new empty file is renamed over its name, as every other file of the
  // job is replaced, the other name keeping its bytes, and that is opened.
  // Where no new file may take its name (another user's file), the second
  // name stays the reason told, for root as for any account.
  if (!dir && fits && errno == EMLINK && replaceDerivedFileContents(dirPath, "", 0))
    dir = openDestination(dirPath.c_str(), &why, true);
  if (!dir) {
    closeLog(log.release(), logPath, owner);
    cannotWrite("Cannot create dircountries.tmp file", dirPath, fits ? why : outsidetext::systemReason(ENAMETOOLONG));
    return result;
  }
  return rebuildCountriesDirectory(folder, log.release(), logPath, dir.release(), dirPath, owner);
}

RebuildResult rebuildCountriesDirectory(const char* folder, FILE* logStream, const std::string& logPath,
                                        FILE* dirStream, const std::string& dirPath, void* owner) {
  RebuildResult result;
  File log(logStream), dir(dirStream);
  if (!log || !dir) return result;
  std::string chosen = folder ? folder : "";
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  auto error = [owner](const std::string& message) { treeJobError(owner, message); };
  auto cannotWrite = [owner](const char* message, const std::string& path, const std::string& why) {
    treeJobError(owner, destinationFailureText(message, path, why));
  };
  std::string resultPath, why;
  if (chosen.empty() || !joinPath(chosen, "dircountries.kvt", resultPath)) {
    closeLog(log.release(), logPath, owner);
    cannotWrite("Cannot write dircountries.kvt file", resultPath, outsidetext::systemReason(ENAMETOOLONG));
    return result;
  }
  result.started = true;
  const size_t slash = chosen.rfind('/');
  const std::string parent =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : chosen.substr(0, slash));
  const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  std::vector<FolderId> ancestors;
  int dirError = 0;
  WalkNotes notes;
  result.walkOk = rebuildWalk(parent, name, dir.get(), log.get(), ancestors, dirError, &notes);
  result.logWritten = closeLog(log.release(), logPath, owner);
  if (!result.walkOk) treeWalkFailed(owner, result.logWritten, notes);
  // The directory file's close is checked: what a full disk kept back of it
  // fails here, with the file and the reason.
  errno = 0;
  const bool flushed = std::fflush(dir.get()) == 0 && !std::ferror(dir.get());
  if (!flushed && dirError == 0) dirError = errno;
  if (std::fclose(dir.release()) != 0 && dirError == 0) dirError = errno ? errno : EIO;
  if (!flushed || dirError != 0) {
    cannotWrite("Cannot write dircountries.tmp file", dirPath, outsidetext::systemReason(dirError ? dirError : EIO));
    return result;
  }
  mylist<RepertoirePaysEtat> entries;
  if (!entries.loadFromFile(dirPath.c_str())) {
    error(destinationFailureText("Cannot load dircountries.tmp file", dirPath,
                                 recordFileProblem(dirPath.c_str(), RecordCodec<RepertoirePaysEtat>::kStoredSize)));
    return result;
  }
  sortList(entries);
  // dircountries.kvt is named by the job in the folder the user chose: a
  // file the program derives, never written through a link at its name.
  if (!saveListTo(entries, resultPath.c_str(), &why, Named::byJob)) {
    cannotWrite("Cannot write dircountries.kvt file", resultPath, why);
    return result;
  }
  result.directoryWritten = true;
  std::string more;
  if (notes.textsLeftOut > 0)
    more = "Texts left out: " + std::to_string(notes.textsLeftOut) +
           (result.logWritten ? "; the log names them and why." : ".");
  treeJobEnd(owner, "Rebuild finish.", result.logWritten, more);
  return result;
}

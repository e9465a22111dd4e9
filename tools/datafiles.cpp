#include "tools/datafiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/recordcodec.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "tools/textforms.h"

namespace {

ToolsBeepHook gBeep = nullptr;

// Lines are read with room for 398 bytes and the terminating zero.
constexpr int kLineBufferSize = 399;
constexpr int kLineWriterSize = 400;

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

File openFile(const char* path, const char* mode) { return File(path ? std::fopen(path, mode) : nullptr); }

// A source read from its start to its end: a regular file only
// (foundation/wholefile.h), with the reason otherwise.
File openSource(const char* path, std::string* why = nullptr) { return File(openStreamToRead(path, why)); }

void setReason(std::string* why, const std::string& reason) {
  if (why) *why = reason;
}

// The whole output of a job put in place of destination at once, so that a
// failed write leaves it as it was; false with the reason otherwise.
bool writeDestination(const char* destination, const std::string& bytes, std::string* why) {
  std::string target;
  if (!destinationTarget(destination, target, why)) return false;
  if (replaceFileContents(target, bytes.data(), bytes.size())) return true;
  setReason(why, std::strerror(errno));
  return false;
}

// A list written in place of destination; false with the reason otherwise.
template <typename T>
bool saveListTo(mylist<T>& list, const char* destination, std::string* why) {
  std::string target;
  if (!destinationTarget(destination, target, why)) return false;
  errno = 0;
  if (list.saveToFile(target.c_str(), true, false)) return true;
  setReason(why, std::strerror(errno ? errno : EIO));
  return false;
}

// A stream destination (a log, the directory file of a rebuild) opened with mode.
File openDestination(const char* destination, const char* mode, std::string* why) {
  std::string target;
  if (!destinationTarget(destination, target, why)) return File();
  File f = openFile(target.c_str(), mode);
  if (!f) setReason(why, std::strerror(errno));
  return f;
}

// The length of a file that can be opened for reading; -1 when it cannot,
// with the reason.
int64_t lengthOfReadableFile(const char* path, std::string* why = nullptr) {
  File f = openSource(path, why);
  if (!f) return -1;
  struct stat st;
  if (fstat(fileno(f.get()), &st) != 0) {
    setReason(why, std::strerror(errno));
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

// The refusal of a text line: its number (from 1) and the line as read.
void lineNotValid(long number, const char* line) {
  const std::string text = "Line " + std::to_string(number) + ": " + line;
  msgbox::showTaskModal(text.c_str(), "Line not valid:", msgbox::Icon::error);
}

enum class LineRead { line, end, notWhole, error };

// One line of a text form, its line end included, into `line` (size bytes,
// so at most size - 1 of them). A line that does not fit (more is left before
// its line end) or that holds a NUL byte cannot be read whole: notWhole, with
// as much of it as fits, so that it is refused rather than cut into pieces.
LineRead readLine(FILE* in, char* line, size_t size) {
  size_t n = 0;
  bool nul = false;
  int c = EOF;
  while (n + 1 < size && (c = std::getc(in)) != EOF) {
    if (c == '\0') nul = true;
    line[n++] = c == '\0' ? ' ' : static_cast<char>(c);  // shown in the refusal
    if (c == '\n') break;
  }
  line[n] = '\0';
  if (std::ferror(in)) return LineRead::error;
  if (n == 0) return LineRead::end;
  if (nul) return LineRead::notWhole;
  if (line[n - 1] != '\n' && n + 1 == size) {
    const int next = std::getc(in);
    if (next != EOF) return LineRead::notWhole;
  }
  return LineRead::line;
}

// "Bad file type", then the file and why it is refused, each on a line.
void badFileTypeBox(const char* path, const std::string& why) {
  msgbox::show(nullptr, std::string(stringTableText(2527)) + "\n" + windows1252::fromPath(path) + "\n" + why,
               stringTableText(2532), msgbox::Icon::none);
}

// Why a file of `length` bytes is no file of `size`-byte records; empty when it is one.
std::string recordLengthFault(int64_t length, size_t size) {
  if (length % static_cast<int64_t>(size) == 0) return {};
  return "its length, " + std::to_string(length) + " bytes, is not a whole number of " + std::to_string(size) +
         "-byte records";
}

template <typename T>
void appendRecord(std::string& out, const T& value) {
  uint8_t bytes[RecordCodec<T>::kStoredSize];
  encodeRecord(value, bytes);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

template <typename T>
bool writeRecord(FILE* f, const T& value) {
  uint8_t bytes[RecordCodec<T>::kStoredSize];
  encodeRecord(value, bytes);
  return std::fwrite(bytes, sizeof bytes, 1, f) == 1;
}

// Cities and time zones: one record per line; 0 on any failure. The records
// before a refused line are written all the same.
template <typename T, bool (*FromLine)(T*, const char*)>
int textToRecords(const char* source, const char* destination, std::string* why) {
  setReason(why, std::string());
  if (!source || !*source || !destination || !*destination) return 0;
  File in = openSource(source);
  if (!in) return 0;
  T record{};
  int count = 0;
  bool failed = false;
  std::string out;
  char line[kLineBufferSize];
  for (long number = 1;; ++number) {
    const LineRead read = readLine(in.get(), line, sizeof line);
    if (read == LineRead::error) {
      failed = true;
      break;
    }
    if (read == LineRead::end) break;
    if (read == LineRead::notWhole || !FromLine(&record, line)) {
      lineNotValid(number, line);
      failed = true;
      break;
    }
    appendRecord(out, record);
    ++count;
  }
  if (!writeDestination(destination, out, why)) return 0;
  return failed ? 0 : count;
}

template <typename T, bool (*ToLine)(const T&, char*, int)>
int writeLines(const mylist<T>& list, std::string& out, bool beepOnRefusal) {
  int count = 0;
  char line[kLineWriterSize];
  for (uint32_t i = 0; i < list.getCount(); ++i) {
    if (ToLine(*list.at(i), line, kLineBufferSize)) {
      out += line;
      ++count;
    } else if (beepOnRefusal) {
      toolsBeep();
    }
  }
  return count;
}

template <typename T, bool (*ToLine)(const T&, char*, int)>
BinaryToTextResult binaryToTextOf(const char* source, const char* destination, bool beepOnRefusal) {
  BinaryToTextResult result;
  const int64_t length = lengthOfReadableFile(source);
  if (length < 0 || length % static_cast<int64_t>(RecordCodec<T>::kStoredSize) != 0) {
    result.status = BinaryToTextResult::badFileType;
    return result;
  }
  mylist<T> list;
  list.loadFromFile(source);
  std::string text;
  result.lines = writeLines<T, ToLine>(list, text, beepOnRefusal);
  if (!writeDestination(destination, text, &result.reason)) {
    result.status = BinaryToTextResult::cannotCreate;
    result.lines = 0;
  }
  return result;
}

template <typename T>
int sortFile(const char* source, const char* destination, std::string* why) {
  mylist<T> list;
  list.loadFromFile(source);
  sortList(list);
  return saveListTo(list, destination, why) ? static_cast<int>(list.getCount()) : -1;
}

// The text of one binary file through its line writer; see regenerateCitiesText.
template <typename T, bool (*ToLine)(const T&, char*, int)>
bool regenerateText(const char* source, const char* destination, std::string* why) {
  setReason(why, std::string());
  if (!source || !destination || std::strcmp(source, destination) == 0) return false;
  std::string refused;
  const int64_t length = lengthOfReadableFile(source, &refused);
  if (length >= 0) refused = recordLengthFault(length, RecordCodec<T>::kStoredSize);
  if (!refused.empty()) {
    badFileTypeBox(source, refused);
    return false;
  }
  mylist<T> list;
  if (!list.loadFromFile(source)) return false;
  std::string text;
  writeLines<T, ToLine>(list, text, true);
  return writeDestination(destination, text, why);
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

void logLine(FILE* log, const char* fmt, const std::string& a, const std::string& b = std::string()) {
  if (log) std::fprintf(log, fmt, a.c_str(), b.c_str());
}

bool regenerateWalk(const std::string& folder, FILE* log, std::vector<FolderId>& ancestors) {
  FolderId self;
  DIR* listing = nullptr;
  // A folder met again below itself (a link loop) cannot be listed.
  if (folderId(folder.c_str(), self) && !isAmong(self, ancestors)) listing = opendir(folder.c_str());
  if (!listing) {
    logLine(log, "Cannot open directory %s\n", folder);
    return false;
  }
  ancestors.push_back(self);
  bool ok = true;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path;
    struct stat st;
    if (!joinPath(folder, name, path) || stat(path.c_str(), &st) != 0) {
      logLine(log, "Cannot stat %s\n", folder + "/" + name);
      ok = false;
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      regenerateWalk(path, log, ancestors);  // its errors are in the log
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    std::string destination, why;
    bool converted;
    if (mystring(name.c_str()).equalsIgnoreCase(mystring("lonlat.kvt"))) {
      if (!joinPath(folder, "lonlat.txt", destination)) {
        logLine(log, "*** Error translating %s to %s\n", path, folder + "/lonlat.txt");
        ok = false;
        break;
      }
      converted = regenerateCitiesText(path.c_str(), destination.c_str(), &why);
    } else if (name[0] == 'z' && name.size() > 5 && name.compare(name.size() - 4, 4, ".kvt") == 0) {
      // Only a name that ends in ".kvt": "z3.kvt.bak" is no zone file.
      const std::string number = name.substr(1, name.size() - 5);
      if (std::strtol(number.c_str(), nullptr, 10) == 0) continue;
      if (!joinPath(folder, "z" + number + ".txt", destination)) {
        logLine(log, "*** Error translating %s to %s\n", path, folder + "/z" + number + ".txt");
        ok = false;
        break;
      }
      converted = regenerateTimeZoneText(path.c_str(), destination.c_str(), &why);
    } else {
      continue;
    }
    if (!converted) {
      logLine(log, "*** Error translating %s to %s\n", path, destination);
      if (!why.empty()) logLine(log, "%s: %s\n", destination, why);
      ok = false;
      break;
    }
  }
  closedir(listing);
  ancestors.pop_back();
  return ok;
}

// The zone number of a zone text file name ("z" ... ".txt"), false when the
// name is none: the part after the last '.' must be "txt" and what remains
// once every "z" and ".txt" is removed an integer.
bool zoneTextNumber(const std::string& name, int& number) {
  if (name.empty() || name[0] != 'z') return false;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.compare(dot + 1, std::string::npos, "txt") != 0) return false;
  mystring rest(name.c_str());
  rest.removeAll("z");
  rest.removeAll(".txt");
  return rest.getInt(number);
}

// One binary file of a folder from its text: text -> stem.tmp -> list sorted
// by its key -> stem.kvt; a time-zone file must then pass the check. The
// temporary file is deleted once the binary file is accepted, and when the
// text cannot be taken whole into it.
template <typename T>
bool rebuildBinary(const std::string& folder, const std::string& text, const std::string& stem,
                   int (*toBinary)(const char*, const char*, std::string*), const char* loadError,
                   const char* saveError, FILE* log) {
  std::string temporary, binary, why;
  if (!joinPath(folder, stem + ".tmp", temporary) || !joinPath(folder, stem + ".kvt", binary)) {
    logLine(log, "*** Error path too long: %s/%s\n", folder, stem + ".tmp");
    return false;
  }
  const auto failed = [&](const char* format, const std::string& path) {
    logLine(log, format, path, temporary);
    if (!why.empty()) logLine(log, "%s: %s\n", path == text ? temporary : path, why);
    deleteFile(temporary.c_str());
    return false;
  };
  if (toBinary(text.c_str(), temporary.c_str(), &why) == 0)
    return failed("*** Error translating %s to %s\n", text);
  mylist<T> list;
  if (!list.loadFromFile(temporary.c_str())) return failed(loadError, temporary);
  sortList(list);
  if (!saveListTo(list, binary.c_str(), &why)) return failed(saveError, binary);
  if constexpr (std::is_same_v<T, RegimeHoraire>) {
    File check = openSource(binary.c_str());
    long count = 0;
    if (!checkTimeZoneFile(check.get(), count, false)) {
      logLine(log, "*** Error time zone file %s has errors \n", binary);
      return false;
    }
  }
  logLine(log, "File %s created\n", binary);
  deleteFile(temporary.c_str());
  return true;
}

bool rebuildWalk(const std::string& parent, const std::string& name, FILE* dir, FILE* log,
                 std::vector<FolderId>& ancestors) {
  std::string folder;
  if (!joinPath(parent, name, folder)) return false;
  FolderId self;
  // A folder met again below itself (a link loop) is one that cannot be listed.
  if (!folderId(folder.c_str(), self) || isAmong(self, ancestors)) return true;
  ancestors.push_back(self);
  bool failed = false;
  mydir listing;
  listing.setPath(folder.c_str());
  listing.readSubFolders();
  for (mystring sub; listing.nextSubFolder(sub);) {
    if (!rebuildWalk(folder, sub.getTextOrEmpty(), dir, log, ancestors)) {
      logLine(log, "*** Error rebuilding directory %s\n", sub.getTextOrEmpty());
      failed = true;
    }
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
      mystring content;
      myfile f(path.c_str());
      if (!f.readAll(content)) {
        logLine(log, "*** Error cannot read %s\n", path);
        failed = true;
        continue;
      }
      const int pieces = content.tokenize(";");
      auto piece = [&](int i) {
        if (i >= pieces) return std::string();
        const mystring p = content.getToken(i);
        return std::string(p.isNullOrBlank() ? "" : p.getTextOrEmpty());
      };
      RepertoirePaysEtat entry;
      copyBounded(entry.name, piece(0).c_str(), sizeof entry.name);
      copyBounded(entry.directory, name.c_str(), sizeof entry.directory);
      copyBounded(entry.owner, piece(1).c_str(), sizeof entry.owner);
      if (!writeRecord(dir, entry)) {
        logLine(log, "*** Error cannot write the record of %s\n", path);
        failed = true;
        continue;
      }
      if (log)
        std::fprintf(log, "Record added to dircountries.tmp Country=%s Owner=%s Directory= %s \n", entry.name,
                     entry.owner, entry.directory);
    } else if (fileName == "lonlat.txt") {
      if (!rebuildBinary<Ville>(folder, path, "lonlat", textToCities, "*** Error loading %s \n",
                                "*** Error saving %s to disk\n", log))
        failed = true;
    } else if (int number; zoneTextNumber(fileName, number)) {
      if (!rebuildBinary<RegimeHoraire>(folder, path, "z" + std::to_string(number), textToTimeZone,
                                        "Cannot load %s\n", "Cannot save %s\n", log))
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

bool sameFilePath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

void sortList(mylist<Ville>& list) { list.sortBy(villeLess); }
void sortList(mylist<RepertoirePaysEtat>& list) { list.sortBy(repertoirePaysEtatLess); }
void sortList(mylist<RegimeHoraire>& list) { list.sortBy(regimeHoraireLess); }
void sortList(mylist<star>& list) { list.sortBy(starLess); }

int sortDataFile(DataKind kind, const char* source, const char* destination, std::string* why) {
  setReason(why, std::string());
  switch (kind) {
    case DataKind::cities:
      return sortFile<Ville>(source, destination, why);
    case DataKind::timeZones:
      return sortFile<RegimeHoraire>(source, destination, why);
    case DataKind::directories:
      return sortFile<RepertoirePaysEtat>(source, destination, why);
    case DataKind::stars:
      return sortFile<star>(source, destination, why);
  }
  return -1;
}

BinaryToTextResult binaryToText(DataKind kind, const char* source, const char* destination) {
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

int textToCities(const char* source, const char* destination, std::string* why) {
  return textToRecords<Ville, villeFromTextLine>(source, destination, why);
}

int textToTimeZone(const char* source, const char* destination, std::string* why) {
  return textToRecords<RegimeHoraire, regimeHoraireFromTextLine>(source, destination, why);
}

int textToStars(const char* source, const char* destination, std::string* why) {
  setReason(why, std::string());
  if (!source || !*source || !destination || !*destination) return 0;
  File in = openSource(source);
  if (!in) return 0;
  std::string out;
  star record;
  int count = 0;
  char line[kLineBufferSize];
  for (long number = 1;; ++number) {
    const LineRead read = readLine(in.get(), line, sizeof line);
    if (read == LineRead::error || read == LineRead::end) break;
    const char* first = line;
    while (*first == ' ' || *first == '\t') ++first;
    if (read == LineRead::line && *first == '#') continue;
    if (read == LineRead::notWhole || !starFromTextLine(&record, line)) {
      lineNotValid(number, line);
      break;
    }
    appendRecord(out, record);
    ++count;
  }
  return writeDestination(destination, out, why) ? count : 0;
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
    const long double c = regime.correction;
    if (regime.start > regime.end)
      why = "End date must be past begin date";
    else if (!((c >= -14 && c <= 14) || c == RegimeHoraire::kLocalMeanTime))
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

bool regenerateCitiesText(const char* source, const char* destination, std::string* why) {
  return regenerateText<Ville, villeToTextLine>(source, destination, why);
}

bool regenerateTimeZoneText(const char* source, const char* destination, std::string* why) {
  return regenerateText<RegimeHoraire, regimeHoraireToTextLine>(source, destination, why);
}

bool regenerateFolderTexts(const char* folder, FILE* log) {
  if (!folder) return false;
  std::vector<FolderId> ancestors;
  return regenerateWalk(folder, log, ancestors);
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
    setReason(why, std::strerror(ENOENT));
    return false;
  }
  struct stat st;
  if (lstat(destination, &st) != 0) {
    if (errno != ENOENT) {
      setReason(why, std::strerror(errno));
      return false;
    }
    target = destination;  // a new file
    return true;
  }
  target = destination;
  if (S_ISLNK(st.st_mode)) {
    // The file the link names is replaced; the link stays.
    char* resolved = realpath(destination, nullptr);
    if (!resolved || stat(resolved, &st) != 0) {
      setReason(why, std::strerror(errno));
      std::free(resolved);
      return false;
    }
    target = resolved;
    std::free(resolved);
  }
  if (S_ISREG(st.st_mode)) return true;
  setReason(why, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kNotARegularFile);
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
  return rebuildWalk(parent, name, dir, log, ancestors);
}

RebuildResult rebuildCountriesDirectory(const char* folder, const char* logPath, void* owner) {
  RebuildResult result;
  std::string chosen = folder ? folder : "";
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  auto error = [owner](const char* message) { msgbox::show(owner, message, "ERROR", msgbox::Icon::error); };
  // A file the job cannot write: the message, the path and the system's reason.
  auto cannotWrite = [owner](const char* message, const std::string& path, const std::string& why) {
    msgbox::show(owner, destinationFailureText(message, path, why), "ERROR", msgbox::Icon::error);
  };
  std::string dirPath, resultPath, why;
  const bool fits = !chosen.empty() && joinPath(chosen, "dircountries.tmp", dirPath) &&
                    joinPath(chosen, "dircountries.kvt", resultPath);
  File log = openDestination(logPath, "w+", &why);
  if (!log) {
    cannotWrite("Cannot open log file", logPath ? logPath : "", why);
    return result;
  }
  File dir = fits ? openDestination(dirPath.c_str(), "w+b", &why) : File();
  if (!dir) {
    cannotWrite("Cannot create dircountries.tmp file", dirPath, fits ? why : std::strerror(ENAMETOOLONG));
    return result;
  }
  result.started = true;
  const size_t slash = chosen.rfind('/');
  const std::string parent =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : chosen.substr(0, slash));
  const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  result.walkOk = rebuildCountryFolder(parent.c_str(), name.c_str(), dir.get(), log.get());
  if (!result.walkOk) error("Error during rebuid, please check log file");
  log.reset();
  dir.reset();
  mylist<RepertoirePaysEtat> entries;
  if (!entries.loadFromFile(dirPath.c_str())) {
    error("Cannot load dircountries.tmp file");
    return result;
  }
  sortList(entries);
  if (!saveListTo(entries, resultPath.c_str(), &why)) {
    cannotWrite("Cannot write dircountries.kvt file", resultPath, why);
    return result;
  }
  result.directoryWritten = true;
  msgbox::show(owner, "Rebuild finish. Please check the log file for errors", "End of Job",
               msgbox::Icon::information);
  return result;
}

#include "documents/interpretation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/texttrim.h"
#include "data/damagedfile.h"
#include "data/privatedir.h"
#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/outsidetext.h"
#include "foundation/recordbytes.h"
#include "foundation/recordreport.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/notice.h"
#include "platform/programdir.h"
#include "platform/strings.h"

using namespace recordbytes;

// ------------------------------------------------------------------ records

void RecordCodec<Interpretation_File>::encode(const Interpretation_File& e, uint8_t* b) {
  putI32(b, 0, e.id);
  putText(b, 4, 260, e.path);
  const InterpretationFileStatus& s = e.status;
  putI16(b, 264, s.device);
  putU16(b, 266, s.serial);
  putU16(b, 268, s.mode);
  putI16(b, 270, s.links);
  putI32(b, 272, s.owner);
  putI32(b, 276, s.group);
  putI16(b, 280, s.specialDevice);
  putU32(b, 284, s.size);
  putU32(b, 288, s.accessTime);
  putU32(b, 292, s.modifyTime);
  putU32(b, 296, s.changeTime);
  putI32(b, 300, e.state);
}

void RecordCodec<Interpretation_File>::decode(const uint8_t* b, Interpretation_File& e) {
  e.id = getI32(b, 0);
  getText(b, 4, 260, e.path);
  InterpretationFileStatus& s = e.status;
  s.device = getI16(b, 264);
  s.serial = getU16(b, 266);
  s.mode = getU16(b, 268);
  s.links = getI16(b, 270);
  s.owner = getI32(b, 272);
  s.group = getI32(b, 276);
  s.specialDevice = getI16(b, 280);
  s.size = getU32(b, 284);
  s.accessTime = getU32(b, 288);
  s.modifyTime = getU32(b, 292);
  s.changeTime = getU32(b, 296);
  e.state = getI32(b, 300);
}

void RecordCodec<InterpretationIndexEntry>::encode(const InterpretationIndexEntry& e, uint8_t* b) {
  putText(b, 0, 200, e.identifier);
  putText(b, 200, 200, e.title);
  putI32(b, 400, e.start);
  putI32(b, 404, e.end);
}

void RecordCodec<InterpretationIndexEntry>::decode(const uint8_t* b, InterpretationIndexEntry& e) {
  getText(b, 0, 200, e.identifier);
  getText(b, 200, 200, e.title);
  e.start = getI32(b, 400);
  e.end = getI32(b, 404);
}

std::string RecordCodec<Interpretation_File>::damage(const Interpretation_File& e) {
  if (e.id == 0) return "its file number is 0 (the text file " + windows1252::fromPath(e.path) + ")";
  return {};
}

bool RecordCodec<InterpretationIndexEntry>::intact(const InterpretationIndexEntry& e) {
  return e.start >= 0 && e.end > e.start && e.end - e.start <= 449;
}

namespace {

constexpr size_t kEntrySize = RecordCodec<InterpretationIndexEntry>::kStoredSize;
constexpr int kAnchorBytes = 449;

// Closes a stdio file at the end of a scope.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A text or index file read from its start: a regular file only (foundation/wholefile.h).
File openForReading(const char* path) { return File(path && *path ? openStreamToRead(path) : nullptr); }

// Whether the text file `path`, whose embedded Tcl runs, may be read: only
// where the program may act on it (mayActOn), as the menu's scripts. False
// with `why` the rule's reason; a file that is not there, no regular file,
// or one the system does not let its user reach, is left to its opening,
// which says so.
bool textMayBeActedOn(const char* path, std::string& why) {
  bool byTheRule = false;
  if (mayActOn(path, why, &byTheRule) || !byTheRule) {
    why.clear();
    return true;
  }
  return false;
}

// The status the list keeps of a text, from the system's.
void statusFrom(const struct stat& st, InterpretationFileStatus& s) {
  s.device = static_cast<int16_t>(st.st_dev);
  s.serial = static_cast<uint16_t>(st.st_ino);
  s.mode = static_cast<uint16_t>(st.st_mode);
  s.links = static_cast<int16_t>(st.st_nlink);
  s.owner = static_cast<int32_t>(st.st_uid);
  s.group = static_cast<int32_t>(st.st_gid);
  s.specialDevice = static_cast<int16_t>(st.st_rdev);
  s.size = static_cast<uint32_t>(st.st_size);
  s.accessTime = static_cast<uint32_t>(st.st_atime);
  s.modifyTime = static_cast<uint32_t>(st.st_mtime);
  s.changeTime = static_cast<uint32_t>(st.st_ctime);
}

bool statusOf(const char* path, InterpretationFileStatus& s) {
  struct stat st;
  if (!path || ::stat(path, &st) != 0) return false;
  statusFrom(st, s);
  return true;
}

void setMessage(char* message, int size, const std::string& text) {
  if (message && size > 0) copyBounded(message, text.c_str(), static_cast<unsigned>(size));
}

long fileSize(std::FILE* f) {
  const long here = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return size;
}

bool readEntry(std::FILE* index, int32_t i, InterpretationIndexEntry& entry) {
  uint8_t bytes[kEntrySize];
  if (std::fseek(index, static_cast<long>(i) * static_cast<long>(kEntrySize), SEEK_SET) != 0 ||
      std::fread(bytes, 1, kEntrySize, index) != kEntrySize)
    return false;
  entry = decodeRecord<InterpretationIndexEntry>(bytes);
  return true;
}

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// The entry of an identifier, with the messages shared by the passage calls.
const Interpretation_File* usableEntry(const MemTabInterpretation_File& list, int32_t id,
                                       char* message, int size) {
  uint32_t position;
  if (!findInterpretationFile(list, id, position)) return nullptr;
  const Interpretation_File* entry = list.at(position);
  if (entry->state != kInterpretationReady) {
    // Why the check left it unread, by the one verdict on a text: the
    // rule's reason, the system's, or its size.
    const std::string path = expectedInterpretationPath(*entry);
    const std::string why = judgeInterpretationText(path.c_str()).reason;
    setMessage(message, size,
               " Error opening file: " + windows1252::fromPath(path) + (why.empty() ? "" : ": " + why));
    return nullptr;
  }
  return entry;
}

// The index of file id opened for reading, its path in indexPath
// (MYMAXPATH bytes); null with the message of the step that failed.
File openIndex(int32_t id, char* indexPath, char* message, int size) {
  if (!interpretationIndexPath(id, indexPath, MYMAXPATH)) {
    setMessage(message, size, "Cannot find file name from id ");
    return nullptr;
  }
  File index = openForReading(indexPath);
  if (!index) setMessage(message, size, "Cannot open file: " + windows1252::fromPath(indexPath));
  return index;
}

// An anchor as the text's bytes hold it.
struct RawAnchor {
  std::string identifier, title;
  long start = 0, end = 0;
};

// The anchor whose "<" is the first of the `got` bytes (at most
// kAnchorBytes), at offset p of the text: `<a name=ID>TITLE</a>`, blanks
// allowed around its parts.
bool parseAnchor(const char* bytes, size_t got, long p, RawAnchor& anchor) {
  if (got == 0 || bytes[0] != '<') return false;
  // Most tags of a text are other tags: an anchor's "a" comes first.
  size_t first = 1;
  while (first < got && bytes[first] == ' ') ++first;
  if (first == got || (bytes[first] != 'a' && bytes[first] != 'A')) return false;
  const std::string b(bytes, got);
  const size_t equals = b.find('=', 1);
  if (equals == std::string::npos) return false;
  const std::string tag = b.substr(1, equals - 1);
  const size_t idEnd = b.find('>', equals + 1);
  if (idEnd == std::string::npos) return false;
  const std::string identifier = b.substr(equals + 1, idEnd - equals - 1);
  const size_t titleEnd = b.find('<', idEnd + 1);
  if (titleEnd == std::string::npos) return false;
  const std::string title = b.substr(idEnd + 1, titleEnd - idEnd - 1);
  const size_t closeEnd = b.find('>', titleEnd + 1);
  if (closeEnd == std::string::npos) return false;
  const std::string closing = b.substr(titleEnd + 1, closeEnd - titleEnd - 1);
  if (tag.find_first_of("<>") != std::string::npos || identifier.find('<') != std::string::npos ||
      title.find('>') != std::string::npos || closing.find('<') != std::string::npos)
    return false;
  std::string compact;
  for (char c : closing)
    if (c != ' ') compact += c;
  if (lowered(compact) != "/a") return false;
  std::string collapsed;
  for (char c : trimmed(tag, " "))
    if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += c;
  if (lowered(collapsed) != "a name") return false;
  anchor.identifier = identifier;
  anchor.title = title;
  anchor.start = p;
  anchor.end = p + static_cast<long>(closeEnd) + 1;
  return true;
}

// Whether the line of a text that holds a given byte is UTF-8 rather than
// Windows-1252, by the rule of every line read (windows1252::readLineText:
// the line's end taken off, a mark at its start passed over). The line is
// read by the file's descriptor, so that the stream stays where it stands;
// the last line asked is kept for the next byte of the same line.
class LineKinds {
 public:
  explicit LineKinds(std::FILE* text) : fd_(text ? fileno(text) : -1) {}

  // False, too, when the line cannot be read: its bytes are then taken as
  // they stand.
  bool utf8At(long p) {
    if (p >= start_ && p <= end_) return utf8_;
    utf8_ = false;
    start_ = end_ = -1;
    char chunk[4096];
    long from = p;  // the line's first byte
    while (from > 0) {
      const long n = std::min(static_cast<long>(sizeof chunk), from);
      if (::pread(fd_, chunk, static_cast<size_t>(n), from - n) != n) return false;
      if (const void* newline = ::memrchr(chunk, '\n', static_cast<size_t>(n))) {
        from = from - n + (static_cast<const char*>(newline) - chunk) + 1;
        break;
      }
      from -= n;
    }
    std::string line;
    long at = from;
    for (;;) {
      const ssize_t got = ::pread(fd_, chunk, sizeof chunk, at);
      if (got < 0) return false;
      if (got == 0) break;
      if (const void* newline = std::memchr(chunk, '\n', static_cast<size_t>(got))) {
        const long n = static_cast<const char*>(newline) - chunk;
        line.append(chunk, static_cast<size_t>(n));
        at += n;
        break;
      }
      line.append(chunk, static_cast<size_t>(got));
      at += got;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start_ = from;
    end_ = at;
    utf8_ = windows1252::judgeLine(line).utf8;
    return utf8_;
  }

 private:
  int fd_;
  long start_ = -1, end_ = -1;  // the last line: its first byte, and its '\n' or the text's end
  bool utf8_ = false;
};

// A piece of one line of a text, cut at an ASCII byte (an anchor's
// "<" or ">", a line end), as the program's Windows-1252 text: decoded when
// the whole line is UTF-8, else its bytes as they stand. A piece that begins
// the line passes over the line's mark, whatever the line's kind, as the
// whole line read would; elsewhere U+FEFF is a character like any other.
std::string pieceOfLine(std::string_view piece, bool lineIsUtf8, bool beginsLine) {
  if (beginsLine) piece = windows1252::judgeLine(piece).text;
  return lineIsUtf8 ? windows1252::fromUtf8(piece) : std::string(piece);
}

// The index entry of an anchor, its identifier and title read as their line.
InterpretationIndexEntry entryOf(const RawAnchor& anchor, LineKinds& lines) {
  const bool utf8 = lines.utf8At(anchor.start);
  InterpretationIndexEntry entry;
  copyBounded(entry.identifier, trimmed(pieceOfLine(anchor.identifier, utf8, false), " ").c_str(),
              sizeof entry.identifier);
  copyBounded(entry.title, trimmed(pieceOfLine(anchor.title, utf8, false), " ").c_str(), sizeof entry.title);
  entry.start = static_cast<int32_t>(anchor.start);
  entry.end = static_cast<int32_t>(anchor.end);
  if (entry.title[0] == '\0' && entry.identifier[0] != '\0')
    copyBounded(entry.title, trimmed(entry.identifier, "\"").c_str(), sizeof entry.title);
  return entry;
}

// A passage's bytes, from offset `from` of the text (just after its anchor),
// as the program's text: each line by its own kind. The first line began
// before the passage, and the last one goes on after it unless the passage
// runs to the text's end (`toEnd`): their kinds are those of the whole lines.
std::string passageText(std::FILE* text, long from, std::string_view bytes, bool toEnd) {
  LineKinds lines(text);
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t newline = bytes.find('\n', i);
    const size_t stop = newline == std::string_view::npos ? bytes.size() : newline;
    std::string_view piece = bytes.substr(i, stop - i);
    const bool crlf = newline != std::string_view::npos && !piece.empty() && piece.back() == '\r';
    if (crlf) piece.remove_suffix(1);
    const bool whole = i > 0 && (newline != std::string_view::npos || toEnd);
    if (whole)
      out += windows1252::readLineText(piece).text;
    else
      out += pieceOfLine(piece, lines.utf8At(from + static_cast<long>(i)), i > 0);
    if (crlf) out += '\r';
    if (newline == std::string_view::npos) break;
    out += '\n';
    i = newline + 1;
  }
  return out;
}

// A text read once from its start through a buffer that holds a whole
// anchor's bytes after each "<" looked at.
class TextScanner {
 public:
  explicit TextScanner(std::FILE* text) : text_(text), lines_(text), buffer_(kChunk) {
    ok_ = std::fseek(text_, 0, SEEK_SET) == 0;
  }
  bool failed() const { return !ok_; }

  // The next anchor from where the scan stands whose "<" lies before
  // `limit`: true with the entry, the scan then after it; false at the end
  // of the text, at the limit or on a read error (failed()).
  bool nextAnchor(long limit, InterpretationIndexEntry& entry) {
    while (have(pos_, 1)) {
      const char* from = buffer_.data() + (pos_ - start_);
      const size_t available = static_cast<size_t>(end() - pos_);
      const void* found = std::memchr(from, '<', available);
      if (!found) {
        pos_ += static_cast<long>(available);
        continue;
      }
      const long p = pos_ + (static_cast<const char*>(found) - from);
      if (p >= limit) return false;
      if (!have(p, kAnchorBytes)) return false;
      const size_t got = std::min(static_cast<size_t>(kAnchorBytes), static_cast<size_t>(end() - p));
      if (RawAnchor anchor; parseAnchor(buffer_.data() + (p - start_), got, p, anchor)) {
        entry = entryOf(anchor, lines_);
        pos_ = anchor.end;
        return true;
      }
      pos_ = p + 1;
    }
    return false;
  }

 private:
  static constexpr size_t kChunk = size_t{1} << 20;

  long end() const { return start_ + static_cast<long>(length_); }

  // Makes the buffer hold the bytes from `at` on, `count` of them or those
  // up to the end of the text; false when none is there or a read failed.
  bool have(long at, size_t count) {
    if (!ok_) return false;
    if (at >= start_ && at + static_cast<long>(count) <= end()) return true;
    if (!atEnd_) {
      // What is kept moves to the front; the text that follows is read after it.
      const size_t keep = at < end() ? static_cast<size_t>(end() - at) : 0;
      if (keep > 0) std::memmove(buffer_.data(), buffer_.data() + (at - start_), keep);
      start_ = at < end() ? at : end();
      length_ = keep;
      while (length_ < buffer_.size()) {
        const size_t got = std::fread(buffer_.data() + length_, 1, buffer_.size() - length_, text_);
        length_ += got;
        if (got == 0) {
          if (std::ferror(text_)) ok_ = false;
          atEnd_ = true;
          break;
        }
      }
    }
    return ok_ && at >= start_ && at < end();
  }

  std::FILE* text_;
  LineKinds lines_;
  std::vector<char> buffer_;
  long start_ = 0;      // the text's offset of the buffer's first byte
  size_t length_ = 0;   // bytes in the buffer
  long pos_ = 0;        // where the scan stands
  bool atEnd_ = false;  // the text was read to its end
  bool ok_ = true;
};

// Whether the index still describes the text: a whole number of entries,
// each the anchor that the text holds at its offsets, in file order, and no
// other anchor in the text (an index cut short, or overwritten, would make
// passages run over others or not be found). One pass over the text.
bool indexAgreesWithText(const char* indexPath, std::FILE* text) {
  const File index = openForReading(indexPath);
  if (!index) return false;
  const long indexSize = fileSize(index.get());
  if (indexSize < 0 || indexSize % static_cast<long>(kEntrySize) != 0) return false;
  const int32_t count = static_cast<int32_t>(indexSize / static_cast<long>(kEntrySize));
  TextScanner scanner(text);
  InterpretationIndexEntry entry, found;
  for (int32_t i = 0; i < count; ++i) {
    if (!readEntry(index.get(), i, entry) || !RecordCodec<InterpretationIndexEntry>::intact(entry) ||
        !scanner.nextAnchor(LONG_MAX, found) || found.start != entry.start || found.end != entry.end ||
        std::strcmp(found.identifier, entry.identifier) != 0 || std::strcmp(found.title, entry.title) != 0)
      return false;
  }
  return !scanner.nextAnchor(LONG_MAX, found) && !scanner.failed();
}

}  // namespace

// ------------------------------------------------------------------ the list

std::string interpretationTextTooLarge(int64_t bytes) {
  if (bytes <= kMaxInterpretationTextBytes) return {};
  return "it holds " + std::to_string(bytes) + " bytes, more than the " +
         std::to_string(kMaxInterpretationTextBytes) + " bytes an index addresses";
}

std::FILE* openInterpretationText(const char* path, InterpretationTextVerdict& verdict) {
  verdict = InterpretationTextVerdict{};
  std::string why;
  bool byTheRule = false;
  const int fd = openToActOn(path ? path : "", why, &byTheRule);
  if (fd < 0) {
    const int error = errno;
    verdict.fault = byTheRule                               ? InterpretationTextFault::refused
                    : error == ENOENT || error == ENOTDIR ? InterpretationTextFault::missing
                                                          : InterpretationTextFault::unreadable;
    // The rule's words name the link, folder or file by its path; the
    // system's are its reason for the error.
    verdict.reason = byTheRule ? why
                     : error == EINVAL ? std::string(kNotRegularFile)
                                       : outsidetext::systemReason(error);
    return nullptr;
  }
  struct stat st {};
  std::FILE* text = ::fstat(fd, &st) == 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!text) {
    const int error = errno;
    ::close(fd);
    verdict.fault = InterpretationTextFault::unreadable;
    verdict.reason = outsidetext::systemReason(error);
    return nullptr;
  }
  verdict.bytes = static_cast<int64_t>(st.st_size);
  statusFrom(st, verdict.status);
  verdict.reason = interpretationTextTooLarge(verdict.bytes);
  if (verdict.reason.empty()) return text;
  verdict.fault = InterpretationTextFault::tooLarge;
  std::fclose(text);
  return nullptr;
}

InterpretationTextVerdict judgeInterpretationText(const char* path) {
  InterpretationTextVerdict verdict;
  if (std::FILE* text = openInterpretationText(path, verdict)) std::fclose(text);
  return verdict;
}

bool interpretationIndexPath(int32_t id, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  buffer[0] = '\0';
  char directory[MYMAXPATH] = {};
  if (!getPrivateDirectory(directory, sizeof directory, nullptr)) return false;
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += "index" + std::to_string(id) + ".kvt";
  if (static_cast<int>(path.size()) > size - 1) return false;
  copyBounded(buffer, path.c_str(), static_cast<unsigned>(size));
  return true;
}

std::string defaultInterpretationPath(int32_t id) {
  if (id < 1 || id > kDefaultInterpretationFiles) return {};
  const std::string program = programDirectory();
  if (program.empty()) return {};
  return program + "/txtinterpretation/us/inter_us" + std::to_string(id) + ".txt";
}

std::string expectedInterpretationPath(const Interpretation_File& entry) {
  return entry.path[0] != '\0' ? std::string(entry.path) : defaultInterpretationPath(entry.id);
}

void makeDefaultInterpretationList(InterpretationListHolder* holder) {
  if (!holder) return;
  if (!*holder) *holder = std::make_unique<MemTabInterpretation_File>();
  if ((*holder)->getCount() > 0) return;
  if (programDirectory().empty()) return;
  for (int32_t i = 1; i <= kDefaultInterpretationFiles; ++i) {
    Interpretation_File entry;
    entry.id = i;
    const std::string path = defaultInterpretationPath(i);
    // A text the rule refuses (something stands at its name) is listed,
    // never followed to look: the check of the texts names it and why.
    std::string why;
    const bool refused = !textMayBeActedOn(path.c_str(), why) && nameTaken(path.c_str());
    if (path.size() < sizeof entry.path &&
        (refused || (isRegularFile(path.c_str()) && statusOf(path.c_str(), entry.status)))) {
      copyBounded(entry.path, path.c_str(), sizeof entry.path);
      entry.state = kInterpretationBuildIndex;
    } else {
      entry.state = kInterpretationNoTextFile;
    }
    (*holder)->append(entry);
  }
}

bool findInterpretationFile(const MemTabInterpretation_File& list, int32_t id, uint32_t& position) {
  if (list.getCount() == 0) return false;
  if (list.isSorted()) {
    bool found;
    position = list.search(0, list.getCount() - 1, id, found);
    return found;
  }
  for (uint32_t i = 0; i < list.getCount(); ++i) {
    if (list.at(i)->id == id) {
      position = i;
      return true;
    }
  }
  return false;
}

bool checkInterpretationIndexes(InterpretationListHolder* holder) {
  if (!holder || !*holder || (*holder)->getCount() == 0) return false;
  MemTabInterpretation_File& list = **holder;
  bool named = true, changed = false;
  std::string unwritten;  // the indexes that could not be written, with why
  std::string refused;    // the texts the rule of what the program acts on refuses, with why
  std::string tooLarge;   // the texts too large to be indexed, with their sizes
  for (uint32_t i = 0; i < list.getCount(); ++i) {
    Interpretation_File entry = *list.at(i);
    char indexPath[MYMAXPATH];
    // The text opened by the one verdict on a text: the rule first, so that
    // a link it refuses is named, never followed to look; what is indexed
    // is the file it looked at.
    InterpretationTextVerdict verdict;
    const File text(openInterpretationText(entry.path, verdict));
    if (!text && verdict.fault != InterpretationTextFault::tooLarge) {
      entry.state |= kInterpretationNoTextFile;
      list.setValue(i, entry);
      if (verdict.fault == InterpretationTextFault::refused)
        refused += "\n" + windows1252::fromPath(entry.path) + ": " + verdict.reason;
      continue;
    }
    if (!interpretationIndexPath(entry.id, indexPath, sizeof indexPath)) {
      entry.state |= kInterpretationNoIndexName;
      list.setValue(i, entry);
      named = false;
      continue;
    }
    const InterpretationFileStatus& now = verdict.status;
    // A text its index cannot address is not indexed: its passages are refused.
    if (verdict.fault == InterpretationTextFault::tooLarge) {
      entry.state |= kInterpretationBuildIndex;
      entry.status = now;
      list.setValue(i, entry);
      tooLarge += "\n" + windows1252::fromPath(entry.path) + ": " + verdict.reason;
      continue;
    }
    // Up to date only when nothing is flagged (an entry whose text file was
    // missing at an earlier check is indexed again once the file is back, and
    // so is one whose state holds bits of no meaning) and the index still
    // points at the anchors of the text.
    if (entry.status.size == now.size && entry.status.modifyTime == now.modifyTime &&
        entry.status.changeTime == now.changeTime && entry.state == kInterpretationReady &&
        indexAgreesWithText(indexPath, text.get()))
      continue;
    entry.state |= kInterpretationBuildIndex;
    entry.status = now;
    list.setValue(i, entry);
    if (std::FILE* index = buildInterpretationIndex(indexPath, text.get())) {
      std::fclose(index);
      entry.state = kInterpretationReady;
      list.setValue(i, entry);
      changed = true;
    } else {
      unwritten += "\n" + windows1252::fromPath(indexPath) + ": " + fileErrorText(errno);
    }
  }
  if (changed) list.saveToFile(nullptr, true, false);
  if (!refused.empty())
    msgbox::show(nullptr,
                 "An interpretation file is not read: another user could change the code its texts run. Its "
                 "passages cannot be read, and nothing of it runs, until it is yours alone." +
                     refused,
                 loadResourceStringRotating(3106), msgbox::Icon::warning);
  if (!tooLarge.empty())
    msgbox::show(nullptr,
                 "An interpretation file is too large for its index; its passages cannot be read until it "
                 "is made smaller or split." +
                     tooLarge,
                 loadResourceStringRotating(3106), msgbox::Icon::warning);  // "Cannot read file:"
  if (!unwritten.empty())
    msgbox::show(nullptr,
                 "The index of an interpretation file cannot be written; its passages cannot be read "
                 "until it can. The file in its place is left as it is." +
                     unwritten,
                 loadResourceStringRotating(3104), msgbox::Icon::warning);  // "Cannot write in file:"
  return named;
}

InterpretationListHolder loadInterpretationList() {
  char directory[MYMAXPATH] = {};
  const std::string caption = loadResourceStringRotating(3105);
  // Without a private directory nothing is said here: getPrivateDirectory has
  // told what keeps the program from its folder, or the user gave it up.
  if (!getPrivateDirectory(directory, sizeof directory, nullptr)) return nullptr;
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += kInterpretationListFileName;
  auto list = std::make_unique<MemTabInterpretation_File>();
  RecordFileReport report;
  const bool read = list->readRecords(path.c_str(), report);
  std::string said;  // what the box says under the list's path
  // The default list, written over the file when `write`; otherwise a list
  // that remembers no file, so that no index check saves over it.
  const auto useDefaults = [&](bool write) {
    list = std::make_unique<MemTabInterpretation_File>();
    makeDefaultInterpretationList(&list);
    if (write) list->saveToFile(path.c_str(), true, true);
  };
  // The defaults over a damaged file, once it is kept; a list that was not
  // written over it remembers no file.
  const auto defaultsOver = [&](const std::string& found, DamagedKeeping keeping) {
    useDefaults(false);
    const bool written = replaceDamagedFile(path, found, keeping, {"The default list", false}, [&] {
      return list->saveToFile(path.c_str(), true, true);
    });
    if (!written) list->forgetName();
  };
  if (!read && report.size < 0 && report.error == ENOENT) {
    useDefaults(true);  // the first start
  } else if (!read && report.error == EFBIG) {
    // Far beyond any list of text files: set aside unread, whatever its size.
    defaultsOver("The file cannot be read: " + report.reason + ".\n", DamagedKeeping::setAside);
  } else if (!read) {
    useDefaults(false);
    said = std::string("The file cannot be read: ") + outsidetext::systemReason(report.error) +
           ".\nThe default list is used; the file is left as it is.";
  } else if (report.size == 0) {
    useDefaults(true);  // nothing to lose
  } else if (report.cutBytes > 0) {
    defaultsOver("The file is " + std::to_string(report.size) + " bytes long, not a whole number of " +
                     std::to_string(RecordCodec<Interpretation_File>::kStoredSize) + "-byte records.\n",
                 DamagedKeeping::copy);
  } else if (report.leftSomethingOut() && static_cast<uint64_t>(report.size) > kMaxCopiedBytes) {
    // Too large for a copy to be kept: set aside, as any damaged file.
    defaultsOver(leftOutText(report, "record", RecordCodec<Interpretation_File>::kStoredSize),
                 DamagedKeeping::setAside);
  } else if (report.leftSomethingOut()) {
    said = leftOutText(report, "record", RecordCodec<Interpretation_File>::kStoredSize);
    if (list->getCount() == 0) {
      useDefaults(false);
      said += "The default list is used; the file is left as it is.\n";
    } else {
      said += "The other entries are used.\n";
    }
    const std::string copy = keepDamagedCopy(path);
    if (copy.empty()) {
      said += std::string("No copy of the file could be kept: ") + outsidetext::systemReason(errno) +
              ".\nThe file is left as it is: the list is not saved in it.";
      // Nothing written over what could not be kept.
      list->forgetName();
    } else {
      said += "A copy of the file is kept as " + windows1252::fromPath(copy) + ".";
    }
  }
  if (!said.empty())
    msgbox::show(nullptr, windows1252::fromPath(path) + "\n" + said, loadResourceStringRotating(3106),
                 msgbox::Icon::warning);  // "Cannot read file:"
  list->sort();
  if (!checkInterpretationIndexes(&list))
    msgbox::show(nullptr, windows1252::fromPath(path), caption, msgbox::Icon::error);
  return list;
}

// ------------------------------------------------------------------ indexes

bool readInterpretationAnchor(std::FILE* text, InterpretationIndexEntry& entry) {
  char buffer[kAnchorBytes] = {};
  const long p = std::ftell(text) - 1;
  auto fail = [&] {
    std::fseek(text, p + 1, SEEK_SET);
    return false;
  };
  if (p < 0 || std::fseek(text, p, SEEK_SET) != 0) return fail();
  const size_t got = std::fread(buffer, 1, kAnchorBytes, text);
  if (std::ferror(text)) {
    std::clearerr(text);
    return fail();
  }
  RawAnchor anchor;
  if (!parseAnchor(buffer, got, p, anchor)) return fail();
  LineKinds lines(text);
  entry = entryOf(anchor, lines);
  std::fseek(text, anchor.end - 1, SEEK_SET);
  return true;
}

std::FILE* buildInterpretationIndex(const char* indexPath, std::FILE* text) {
  if (!indexPath || !*indexPath || !text) return nullptr;
  const notice::ScopedNotice wait(nullptr, loadResourceStringRotating(3410));
  TextScanner scanner(text);
  std::string bytes;
  for (InterpretationIndexEntry entry; !scanner.failed() && scanner.nextAnchor(LONG_MAX, entry);) {
    uint8_t record[kEntrySize];
    encodeRecord(entry, record);
    bytes.append(reinterpret_cast<const char*>(record), kEntrySize);
  }
  if (scanner.failed()) return nullptr;
  // By the rule of every replaced file: the index takes the place of the old
  // one whole, through a link, keeping its mode and owner; a run stopped
  // meanwhile leaves a temporary that the next start removes.
  if (!replaceFileContents(indexPath, bytes.data(), bytes.size())) return nullptr;
  return openStreamToRead(indexPath);
}

int32_t findIndexEntry(std::FILE* index, const char* identifier) {
  if (!index || !identifier) return -1;
  InterpretationIndexEntry entry;
  for (int32_t i = 0; readEntry(index, i, entry); ++i)
    if (trimmed(entry.identifier, "\"") == identifier) return i;
  return -1;
}

int32_t countInterpretationTexts(int32_t id) {
  char indexPath[MYMAXPATH];
  if (!interpretationIndexPath(id, indexPath, sizeof indexPath)) return -1;
  const File index = openForReading(indexPath);
  if (!index) return -1;
  const long size = fileSize(index.get());
  return size < 0 ? -1 : static_cast<int32_t>(size / static_cast<long>(kEntrySize));
}

// ------------------------------------------------------------------ passages

// One pass: the text is copied onto itself as it is scanned, and a block
// that closes goes back out of the copy at once, so the time grows with the
// text alone. The copy's positions are those the text would have after each
// removal, hence the same blocks go as when each is cut out in place and the
// scan resumes where it began.
bool stripHtmlComments(char* text) {
  if (!text) return false;
  bool removed = false;
  int depth = 0;
  size_t read = 0, write = 0;
  long start = -1, end = -1;
  auto copy = [&](size_t n) {
    for (size_t k = 0; k < n; ++k) text[write++] = text[read++];
  };
  while (text[read] != '\0') {
    if (std::strncmp(text + read, "<!--", 4) == 0) {
      if (++depth == 1) start = static_cast<long>(write);
      copy(4);
    } else if (std::strncmp(text + read, "-->", 3) == 0) {
      --depth;
      end = static_cast<long>(write);
      copy(3);
    } else {
      copy(1);
    }
    if (depth == 0 && start >= 0 && end >= 0 && start < end) {
      write = static_cast<size_t>(start);
      start = end = -1;
      removed = true;
    }
  }
  text[write] = '\0';
  return removed;
}

bool readInterpretationText(int32_t n, std::FILE* text, std::FILE* index, bool withTitle,
                            bool withIdentifier, bool withPassage, bool keepComments, char** out) {
  if (!out) return false;
  *out = nullptr;
  if (!text || !index) return false;
  const long textSize = fileSize(text);
  const long indexSize = fileSize(index);
  const long count = indexSize < 0 ? 0 : indexSize / static_cast<long>(kEntrySize);
  if (textSize <= 0 || count < 1 || n < 1 || n > count) return false;
  InterpretationIndexEntry entry, next;
  if (!readEntry(index, n - 1, entry)) return false;
  long length;
  if (n < count) {
    if (!readEntry(index, n, next)) return false;
    length = static_cast<long>(next.start) - entry.end;
  } else {
    length = textSize - entry.end;
  }
  // A damaged or stale index: an anchor out of its bounds, or a passage that
  // would run backwards or past the end of the text.
  if (!RecordCodec<InterpretationIndexEntry>::intact(entry) || entry.end > textSize || length < 0 ||
      entry.end + length > textSize)
    return false;
  if (n < count && !RecordCodec<InterpretationIndexEntry>::intact(next)) return false;
  std::string passage;
  if (withPassage) {
    std::string bytes(static_cast<size_t>(length), '\0');
    if (std::fseek(text, entry.end, SEEK_SET) != 0) return false;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), text);
    if (std::ferror(text)) return false;
    bytes.resize(got);
    passage = passageText(text, entry.end, bytes, n == count);
  }
  const size_t idLength = withIdentifier ? std::strlen(entry.identifier) : 0;
  const size_t titleLength = withTitle ? std::strlen(entry.title) : 0;
  char* result = static_cast<char*>(std::calloc(idLength + titleLength + passage.size() + 1, 1));
  if (!result) return false;
  std::memcpy(result, entry.identifier, idLength);
  std::memcpy(result + idLength, entry.title, titleLength);
  std::memcpy(result + idLength + titleLength, passage.data(), passage.size());
  if (!keepComments) stripHtmlComments(result);
  *out = result;
  return true;
}

bool getInterpretationText(int32_t id, int32_t n, InterpretationListHolder* holder, bool withTitle,
                           bool withIdentifier, bool withPassage, bool keepComments, char** out,
                           char* message, int size) {
  if (out) *out = nullptr;
  if (!holder || !*holder || !out || (*holder)->getCount() == 0) return false;
  setMessage(message, size, "");
  const Interpretation_File* entry = usableEntry(**holder, id, message, size);
  if (!entry) return false;
  // The text the rule looked at, or the one verdict's words: the rule's
  // reason, the system's, or its size.
  InterpretationTextVerdict verdict;
  const File text(openInterpretationText(entry->path, verdict));
  if (!text) {
    setMessage(message, size,
               "Cannot open file: " + windows1252::fromPath(entry->path) +
                   (verdict.reason.empty() ? "" : ": " + verdict.reason));
    return false;
  }
  char indexPath[MYMAXPATH];
  const File index = openIndex(id, indexPath, message, size);
  if (!index) return false;
  if (!readInterpretationText(n, text.get(), index.get(), withTitle, withIdentifier, withPassage,
                              keepComments, out)) {
    setMessage(message, size, "Cannot find interpretation for file: " + windows1252::fromPath(indexPath));
    return false;
  }
  return true;
}

bool findInterpretationByIdString(int32_t id, const char* identifier,
                                  InterpretationListHolder* holder, int32_t& index, char* message,
                                  int size) {
  if (!identifier || !*identifier || !holder || !*holder || (*holder)->getCount() == 0) return false;
  index = -1;
  const Interpretation_File* entry = usableEntry(**holder, id, message, size);
  if (!entry) return false;
  char indexPath[MYMAXPATH];
  const File file = openIndex(id, indexPath, message, size);
  if (!file) return false;
  index = findIndexEntry(file.get(), identifier);
  return true;
}

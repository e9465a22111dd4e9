#include "documents/scriptmenu.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/outsidetext.h"
#include "foundation/texttrim.h"
#include "data/privatedir.h"
#include "foundation/atomicfile.h"
#include "foundation/mymath.h"
#include "foundation/myfile.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/qttext/qttext.h"
#include "platform/strings.h"

namespace {

// The longest piece of a line taken at once (a longer line is read in pieces).
constexpr size_t kLinePiece = 778;
constexpr size_t kFieldLength = 258;

std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t cut; (cut = s.find(separator, at)) != std::string::npos; at = cut + 1)
    fields.push_back(s.substr(at, cut - at));
  fields.push_back(s.substr(at));
  return fields;
}

// "[+-]digits" and nothing else; out of the 32-bit range gives MYINTERROR.
bool menuPosition(const std::string& field, int32_t& out) {
  size_t i = field.size() > 0 && (field[0] == '+' || field[0] == '-') ? 1 : 0;
  if (i == field.size()) return false;
  for (size_t k = i; k < field.size(); ++k)
    if (field[k] < '0' || field[k] > '9') return false;
  errno = 0;
  const long long v = std::strtoll(field.c_str(), nullptr, 10);
  out = (errno != 0 || v < INT32_MIN || v > INT32_MAX) ? MYINTERROR : static_cast<int32_t>(v);
  return true;
}

enum class LineKind { entry, comment, blank };

// The fields of the script file (a path, the file system's bytes) and of
// the menu text.
constexpr size_t kFileNameField = 1;
constexpr size_t kMenuTextField = 2;

// The entry of one line, or why the line is bad (empty when it is good).
// The line is read by the one verdict of every reader of lines
// (windows1252::judgeLine): the texts of a UTF-8 line (position, menu text,
// kind) are its letters in Windows-1252, a menu text holding a character
// Windows-1252 lacks refusing the line; those of any other line its bytes.
// The script file is a path, its bytes as they stand either way.
std::string parseLine(const std::string& piece, script_tcl_tk& entry, LineKind& kind) {
  const std::string bytes = trimmed(trimmed(piece, "\n"), "\r");
  const windows1252::LineBytes judged = windows1252::judgeLine(bytes);
  const std::string line = trimmed(std::string(judged.text), " ");
  kind = line.empty() ? LineKind::blank : line[0] == '#' ? LineKind::comment : LineKind::entry;
  if (kind != LineKind::entry) return {};
  std::vector<std::string> fields = split(line, ';');
  if (fields.size() < 4) return "it has fewer than four fields separated by \";\"";
  if (judged.utf8 && !judged.ascii) {
    for (size_t f = 0; f < fields.size(); ++f) {
      if (f == kFileNameField) continue;
      const QString characters = QString::fromUtf8(fields[f].data(), static_cast<qsizetype>(fields[f].size()));
      if (f == kMenuTextField) {
        if (const std::u32string outside = korvanta::charactersOutsideAnsi(characters); !outside.empty())
          return "in its menu text, " + windows1252::unstorableCharactersText(outside);
      }
      fields[f] = korvanta::toAnsi(characters);
    }
  }
  if (!menuPosition(fields[0], entry.menuPosition))
    return "its menu position \"" + fields[0].substr(0, 40) + "\" is not a whole number written right before the first \";\"";
  for (size_t f = 1; f < 4; ++f) fields[f] = trimmed(fields[f], " ");
  copyBounded(entry.fileName, fields[kFileNameField].substr(0, kFieldLength).c_str(), sizeof entry.fileName);
  copyBounded(entry.menuText, fields[kMenuTextField].substr(0, kFieldLength).c_str(), sizeof entry.menuText);
  std::string kind4 = fields[3];
  for (char& c : kind4) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (kind4 == "TCL")
    entry.tcl = 1;
  else if (kind4 == "TK")
    entry.tcl = 0;
  else
    return "its kind \"" + fields[3].substr(0, 40) + "\" is neither TCL nor TK";
  return {};
}

}  // namespace

std::string scriptMenuLine(const script_tcl_tk& entry) {
  const std::string line = std::to_string(entry.menuPosition) + "; " + entry.fileName + ";" + entry.menuText + "; " +
                           (entry.tcl ? "TCL" : "TK");
  return windows1252::markedLine(line, ";") + "\r\n";
}

bool writeDefaultScriptMenu(const char* path) {
  if (!path || !*path || fileExists(path)) return false;
  std::string text = "#menu position; filename; menu txt; TCL or TK\r\n";
  const struct {
    const char* file;
    int text;  // in the string table
  } defaults[] = {{"interpre.tcl", 3589}, {"yogas.tcl", 3590}, {"rs.tcl", 3591}, {"", 3582}};
  int32_t position = 0;
  for (const auto& d : defaults) {
    script_tcl_tk entry;
    entry.menuPosition = position++;
    copyBounded(entry.fileName, d.file, sizeof entry.fileName);
    copyBounded(entry.menuText, stringTableText(d.text), sizeof entry.menuText);
    text += scriptMenuLine(entry);
  }
  return replaceFileContents(path, text.data(), text.size());
}

bool readScriptMenu(ScriptMenuHolder* holder, const char* path, RecordFileReport* report) {
  RecordFileReport ignored;
  RecordFileReport& r = report ? *report : ignored;
  r = RecordFileReport{};
  if (!holder) return false;
  holder->reset();
  if (!path) return false;
  if (!fileExists(path) && !writeDefaultScriptMenu(path)) {
    r.error = errno ? errno : EIO;
    return false;
  }
  // An empty file holds no line: an empty list. What is not a regular file
  // or is too large is not read (foundation/wholefile.h).
  std::string text;
  errno = 0;
  if (!readWholeFile(path, text, &r.reason, kMaxScriptMenuFileSize)) {
    r.error = errno ? errno : EIO;
    return false;
  }
  r.size = static_cast<int64_t>(text.size());
  auto list = std::make_unique<MemTab_script_tcl_tk>();
  uint64_t line = 1;  // the number of the line the piece belongs to
  size_t at = 0;
  while (at < text.size()) {
    // One piece: up to and including the next LF, at most kLinePiece bytes.
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (end - at > kLinePiece) end = at + kLinePiece;
    script_tcl_tk entry;
    LineKind kind;
    const std::string bad = parseLine(text.substr(at, end - at), entry, kind);
    if (!bad.empty()) {
      r.leftOut.push_back({line, bad});
    } else if (kind == LineKind::entry) {
      if (list->getCount() == kMaxScriptMenuEntries)
        r.leftOut.push_back({line, "the menu holds " + std::to_string(kMaxScriptMenuEntries) + " items already"});
      else if (!list->append(entry))
        return false;
    }
    if (text[end - 1] == '\n') ++line;
    at = end;
  }
  r.records = list->getCount() + r.leftOut.size();
  *holder = std::move(list);
  return true;
}

ScriptMenuHolder loadScriptMenu() {
  char directory[MYMAXPATH] = {};
  if (!getPrivateDirectory(directory, sizeof directory, nullptr)) return nullptr;
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += kScriptMenuFileName;
  ScriptMenuHolder list;
  RecordFileReport report;
  std::string said;
  if (!readScriptMenu(&list, path.c_str(), &report)) {
    // A file that is missing and cannot be made goes unsaid, as the other
    // private files whose folder cannot be written.
    if (fileExists(path.c_str()))
      said = std::string("The file cannot be read: ") +
             (report.reason.empty() ? outsidetext::systemReason(report.error) : report.reason) +
           ".\nThe program runs without the Interpretation menu.";
  } else if (report.leftSomethingOut()) {
    said = leftOutText(report, "line", 0) + "The other items are in the Interpretation menu.";
  }
  if (!said.empty())
    msgbox::show(nullptr, windows1252::fromPath(path) + "\n" + said, loadResourceStringRotating(3106),
                 msgbox::Icon::warning);  // "Cannot read file:"
  return list;
}

#include "documents/scriptmenu.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/texttrim.h"
#include "data/privatedir.h"
#include "foundation/atomicfile.h"
#include "foundation/mymath.h"
#include "foundation/myfile.h"
#include "foundation/wholefile.h"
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

bool parseLine(std::string line, script_tcl_tk& entry, bool& comment) {
  line = trimmed(trimmed(trimmed(line, "\n"), "\r"), " ");
  comment = !line.empty() && line[0] == '#';
  if (comment) return true;
  std::vector<std::string> fields = split(line, ';');
  if (fields.size() < 4 || !menuPosition(fields[0], entry.menuPosition)) return false;
  for (size_t f = 1; f < 4; ++f) fields[f] = trimmed(fields[f], " ");
  copyBounded(entry.fileName, fields[1].substr(0, kFieldLength).c_str(), sizeof entry.fileName);
  copyBounded(entry.menuText, fields[2].substr(0, kFieldLength).c_str(), sizeof entry.menuText);
  std::string kind = fields[3];
  for (char& c : kind) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (kind == "TCL")
    entry.tcl = 1;
  else if (kind == "TK")
    entry.tcl = 0;
  else
    return false;
  return true;
}

}  // namespace

bool writeDefaultScriptMenu(const char* path) {
  if (!path || !*path || fileExists(path)) return false;
  const std::string text = std::string("#menu position; filename; menu txt; TCL or TK\r\n") +
                           "0; interpre.tcl;" + stringTableText(3589) + "; TCL\r\n" +
                           "1; yogas.tcl;" + stringTableText(3590) + "; TCL\r\n" +
                           "2; rs.tcl;" + stringTableText(3591) + "; TCL\r\n" +
                           "3; ;" + stringTableText(3582) + "; TCL\r\n";
  return replaceFileContents(path, text.data(), text.size());
}

bool readScriptMenu(ScriptMenuHolder* holder, const char* path, std::string* reason) {
  if (reason) reason->clear();
  if (!holder) return false;
  holder->reset();
  if (!path) return false;
  if (!fileExists(path) && !writeDefaultScriptMenu(path)) return false;
  // An empty file holds no line: an empty list.
  std::string text;
  if (!readWholeFile(path, text, reason, kMaxScriptMenuFileSize)) return false;
  auto list = std::make_unique<MemTab_script_tcl_tk>();
  size_t at = 0;
  while (at < text.size()) {
    // One piece: up to and including the next LF, at most kLinePiece bytes.
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (end - at > kLinePiece) end = at + kLinePiece;
    script_tcl_tk entry;
    bool comment = false;
    if (!parseLine(text.substr(at, end - at), entry, comment)) return false;
    if (!comment && (list->getCount() == kMaxScriptMenuEntries || !list->append(entry))) return false;
    at = end;
  }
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
  readScriptMenu(&list, path.c_str());
  return list;
}

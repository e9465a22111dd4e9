/*
 * Reads the user's access map into an AccessProfile and turns it into the table names and
 * per-table field maps the export uses. loadText converts the file to Windows-1252 once and parses
 * it in one pass, keeping sections and keys in file order with lower-case indexes; find, value and
 * keyNames look up through those indexes. readFieldMap then resolves each key of a section to a
 * program field of the catalogue and each value to a column of the table. At the first failure it
 * empties the map and shows its boxes.
 */
#include "documents/accessmap.h"

#include <fstream>
#include <string_view>
#include <sstream>

#include "documents/dberror.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/qttext/qttext.h"
#include "foundation/texttrim.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

// The name as it is matched: ASCII letters in lower case.
std::string matchForm(const std::string& name) {
  // Only A-Z are lowered; bytes above 0x7F stay as they are, so accented letters match only in the
  // same case.
  std::string lowered = name;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// The map as the system's Windows-1252 text, each line read as every reader
// of lines reads it (windows1252::judgeLine): UTF-8 or Windows-1252, a
// byte-order mark at its start passed over.
std::string systemText(const std::string& text) { return windows1252::fromUtf8(windows1252::utf8LinesText(text)); }

}  // namespace

bool AccessProfile::load(const std::string& path) {
  std::string text;
  // When the file cannot be read, loadText does not run and the profile keeps what it held.
  if (!readWholeFile(path.c_str(), text, nullptr, kMaxAccessFileSize)) return false;
  loadText(text);
  return true;
}

// One pass over the text; every section and key is found through its index,
// so the time grows with the text alone, whatever the number of keys.
void AccessProfile::loadText(const std::string& file) {
  const std::string text = systemText(file);
  // Each load replaces everything read before.
  sections_.clear();
  sectionIndex_.clear();
  Section* current = nullptr;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    const std::string line = trimmed(text.substr(from, to - from));
    from = to + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      // Without a closing ']' the rest of the line is the name: "[Clients" gives "Clients". Text
      // after ']' is ignored.
      const std::string name = trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      const auto known = sectionIndex_.find(matchForm(name));
      if (known != sectionIndex_.end()) {
        // A repeated section continues the first one, so its keys join it and its later name is
        // not kept.
        current = &sections_[known->second];
      } else if (sections_.size() < kMaxSections) {
        sectionIndex_.emplace(matchForm(name), sections_.size());
        sections_.push_back(Section{name, {}, {}});
        current = &sections_.back();
      } else {
        // Past the section limit, keys up to the next section header are dropped.
        current = nullptr;
      }
      continue;
    }
    // Keys that come before any section header are dropped.
    if (current == nullptr) continue;
    const size_t eq = line.find('=');
    // A line without '=' is all key, with an empty value.
    std::string key = trimmed(line.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : trimmed(line.substr(eq + 1));
    // Quotes are removed only as a matching pair at both ends: 'abc' gives abc, but "abc' is kept
    // as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (key.empty() || current->entries.size() >= kMaxKeysPerSection) continue;
    // The index insert fails for a key already seen in any case, so "Name=a" followed by "NAME=b"
    // keeps a.
    if (current->keyIndex.emplace(matchForm(key), current->entries.size()).second)
      current->entries.emplace_back(std::move(key), std::move(value));
  }
}

const AccessProfile::Section* AccessProfile::find(const std::string& name) const {
  const auto known = sectionIndex_.find(matchForm(name));
  // The pointer into sections_ stays valid until the next load replaces the sections.
  return known == sectionIndex_.end() ? nullptr : &sections_[known->second];
}

std::vector<std::string> AccessProfile::sectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

bool AccessProfile::keyNames(const std::string& section, std::vector<std::string>& keys) const {
  keys.clear();
  const Section* s = find(section);
  if (s == nullptr) return false;
  for (const auto& entry : s->entries) keys.push_back(entry.first);
  return true;
}

std::string AccessProfile::value(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  const Section* s = find(section);
  if (s == nullptr) return fallback;
  const auto known = s->keyIndex.find(matchForm(key));
  return known == s->keyIndex.end() ? fallback : s->entries[known->second].second;
}

bool readIniTableNames(std::vector<std::string>& names, const std::string& path) {
  names.clear();
  AccessProfile profile;
  return profile.load(path) && readIniTableNames(names, profile);
}

bool readIniTableNames(std::vector<std::string>& names, const AccessProfile& profile) {
  names.clear();
  const std::vector<std::string> sections = profile.sectionNames();
  // An empty profile, or an empty first section name, gives no names.
  if (sections.empty() || sections.front().empty()) return false;
  // The names joined as the profile functions give them, then cut at '='.
  std::string joined;
  // Each name is followed by '='. Sections "T1" and "T2" give "T1=T2=", which splits into T1 and
  // T2; a section named "A=B" gives A and B; an empty piece ends the list.
  for (const std::string& s : sections) joined += s + "=";
  size_t at = 0;
  while (at < joined.size()) {
    const size_t eq = joined.find('=', at);
    // eq always finds a '=', because joined ends with one.
    const std::string piece = trimmed(joined.substr(at, eq - at));
    if (piece.empty()) break;
    names.push_back(piece);
    at = eq + 1;
  }
  return true;
}

int findTableField(const std::string& wanted, const QSqlRecord& columns, uint16_t& number,
                   QString& columnName, WindowHandle owner) {
  // On failure the caller gets the sentinel 0xFFFF and an empty column name.
  number = 0xFFFF;
  columnName.clear();
  // The whole name: a cut one could land in another column.
  const QString name = korvanta::fromAnsi(wanted);
  for (int i = 0; i < columns.count(); ++i) {
    // The columns are scanned in order, ignoring case, and the first match wins.
    if (columns.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) {
      // Positions are counted from 1.
      number = static_cast<uint16_t>(i + 1);
      columnName = columns.fieldName(i);
      return 0;
    }
  }
  msgbox::show(owner, wanted, loadResourceStringRotating(3436), msgbox::exclamation);
  return kDbUnknownField;
}

bool readFieldMap(std::string& tableName, const QSqlRecord& columns, std::vector<DbFieldMap>& map,
                  const AccessProfile& profile, const MemTablf& catalogue, WindowHandle owner) {
  map.clear();
  // The trimmed name is written back into the caller's string.
  tableName = trimmed(tableName);
  std::vector<std::string> keys;
  if (!profile.keyNames(tableName, keys) || keys.empty()) return false;
  for (const std::string& key : keys) {
    const std::string value = profile.value(tableName, key);
    // "?" is the fallback that value returns for a missing key, so it counts as naming no column.
    if (value.empty() || value == "?") {
      msgbox::showTaskModal("The access map names no column for \"" + key + "\" in [" + tableName + "].",
                            "Error getting infos for field:", msgbox::Icon::error);
      map.clear();
      return false;
    }
    DbFieldMap entry;
    entry.tableName = tableName;
    entry.programFieldName = key;
    // A negative id means the catalogue has no program field of that name.
    const int id = programFieldIdByName(catalogue, key.c_str());
    if (id < 0) {
      msgbox::showTaskModal(key, "Error getting infos for Korvanta field (may not exists):",
                            msgbox::Icon::error);
      map.clear();
      return false;
    }
    entry.programFieldNumber = static_cast<uint16_t>(id);
    entry.tableFieldName = trimmed(value);
    const int code = findTableField(entry.tableFieldName, columns, entry.tableFieldNumber,
                                    entry.columnName, owner);
    if (code != 0) {
      DbError e;
      e.text = QStringLiteral("Unknown database field");
      e.table = korvanta::fromAnsi(tableName);
      e.field = korvanta::fromAnsi(entry.tableFieldName);
      // An unknown column gives three messages in turn: findTableField's box, this database error,
      // then the box naming the column.
      showDbError(owner, e);
      msgbox::showTaskModal(entry.tableFieldName, "Error getting infos for field:", msgbox::Icon::error);
      map.clear();
      return false;
    }
    map.push_back(entry);
  }
  return true;
}

// The database access map: a profile ("ini") file the user writes, whose
// sections name the tables of the export and whose keys name program fields
// (see dbrecord.h), each valued with the table column that receives it.
//
// AccessProfile is the reader: sections and keys in file order, the first
// value of a key, "?" for a missing section or key, names and keys matched
// without regard to ASCII case, ';' and '#' comment lines, blanks around
// names, keys and values removed, one pair of matching quotes around a value
// dropped. A file that is valid UTF-8 (a byte-order mark passed over) is read
// as UTF-8, any other as Windows-1252; either gives the system's Windows-1252
// text, so a column name holds only letters Windows-1252 has.
//
// The export run reads the section names before it opens the database
// (readIniTableNames) and each table's map once the table's own column list
// is known (readFieldMap), so that only columns the table has reach SQL.
#pragma once

#include <QSqlRecord>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "documents/dbrecord.h"
#include "platform/windowhandle.h"

inline constexpr uint64_t kMaxAccessFileSize = 16 * 1024 * 1024;

class AccessProfile {
 public:
  // False when the file cannot be read (foundation/wholefile.h: a regular
  // file of at most kMaxAccessFileSize bytes).
  bool load(const std::string& path);
  void loadText(const std::string& text);

  // Every section name, in file order (a repeated section once).
  std::vector<std::string> sectionNames() const;
  // The section's keys in file order (a repeated key once); false when the
  // section does not exist.
  bool keyNames(const std::string& section, std::vector<std::string>& keys) const;
  // The first value of the key, or `fallback` when the section or key is missing.
  std::string value(const std::string& section, const std::string& key,
                    const std::string& fallback = "?") const;

  // Bounds of what one file can give: the map of a table counts its fields in
  // 16 bits, and no database has so many tables or columns. Sections and keys
  // beyond them are not read.
  static constexpr size_t kMaxSections = 65535;
  static constexpr size_t kMaxKeysPerSection = 65535;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    // Each key in ASCII lower case -> its entry, for lookups in constant time.
    std::unordered_map<std::string, size_t> keyIndex;
  };
  const Section* find(const std::string& name) const;
  std::vector<Section> sections_;
  // Each section name in ASCII lower case -> its section.
  std::unordered_map<std::string, size_t> sectionIndex_;
};

// One mapping of a table: program field -> table column.
struct DbFieldMap {
  std::string tableName;         // the section name
  std::string programFieldName;  // the key as the file gives it
  uint16_t programFieldNumber = 0;
  std::string tableFieldName;    // the value, blanks removed
  QString columnName;            // the column of the table it matched, as the database names it
  uint16_t tableFieldNumber = 0xFFFF;  // position of that column, from 1
};

// Results the run treats like the database's own failures.
inline constexpr int kDbOutOfMemory = 9473;
inline constexpr int kDbLoginCancelled = 10015;
inline constexpr int kDbUnknownField = 10038;

// The table names: the section names, each split at '=' and trimmed, up to the
// first empty piece. False when the file gives no section names (or cannot be
// read); true with the names otherwise.
bool readIniTableNames(std::vector<std::string>& names, const std::string& path);
// The same from a profile already read.
bool readIniTableNames(std::vector<std::string>& names, const AccessProfile& profile);

// The map of one table whose columns are `columns`. The section name is
// trimmed in `tableName`. False (map emptied) when the section is missing or
// has no keys, a key has an empty value or "?" (box "Error getting infos for
// field:" naming the key and the section), a key names no program field
// (box "Error getting infos for Korvanta field (may not exists):"), or a value
// names no column of the table (the boxes of findTableField, then "Error
// getting infos for field:"). `owner` owns the run's boxes.
bool readFieldMap(std::string& tableName, const QSqlRecord& columns, std::vector<DbFieldMap>& map,
                  const AccessProfile& profile, const std::vector<lf>& catalogue,
                  WindowHandle owner);

// The column whose name equals `wanted` cut to 30 characters, without regard
// to case, the first one winning: 0 with its position (from 1) and name.
// Otherwise the box "Unknown database field:" with the cut name and
// kDbUnknownField.
int findTableField(const std::string& wanted, const QSqlRecord& columns, uint16_t& number,
                   QString& columnName, WindowHandle owner);

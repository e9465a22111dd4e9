// The access map: the profile reader, the table names and one table's map.
#include <gtest/gtest.h>

#include <QSqlField>

#include "documents/accessmap.h"
#include "data/tests/privatefixture.h"

namespace {

// Each test gets a map file under the fixture's root, string columns to match against, and the
// program's chart field catalogue.
class AccessMap : public PrivateWorld {
 protected:
  // Overwrites the same map.ini on every call, so each case in a loop reads only its own text.
  std::string write(const std::string& text) {
    const std::string p = (root / "map.ini").string();
    writeWhole(p, text);
    return p;
  }
  static QSqlRecord columns(std::initializer_list<const char*> names) {
    // Every column is declared a string, since only the names take part in the matching.
    QSqlRecord r;
    for (const char* n : names) r.append(QSqlField(QString::fromLatin1(n), QMetaType(QMetaType::QString)));
    return r;
  }
  std::vector<DbFieldMap> map;
  // Built once per test by buildChartFieldList. The program field numbers checked below, such as 0
  // and 482, are positions in this catalogue.
  MemTablf catalogue = [] {
    MemTablf c;
    buildChartFieldList(c, nullptr);
    return c;
  }();
};

TEST_F(AccessMap, TheReaderKeepsFileOrderAndTheFirstValue) {
  AccessProfile p;
  // Sections are trimmed and matched without regard to case, so [ZETA] adds key c to the
  // first-seen zeta. A repeated b keeps its first value, quotes around a value are dropped, and a
  // missing section or key reads as ?.
  p.loadText(
      "; a comment\r\n"
      "[ zeta ]\r\n"
      "b = 2\r\n"
      "A=1\r\n"
      "b = later\r\n"
      "[Alpha]\n"
      "x = \"quoted value\" \n"
      "[ZETA]\n"
      "c = 3\n");
  EXPECT_EQ(p.sectionNames(), (std::vector<std::string>{"zeta", "Alpha"}));
  std::vector<std::string> keys;
  ASSERT_TRUE(p.keyNames("Zeta", keys));
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "A", "c"}));
  EXPECT_EQ(p.value("zeta", "B"), "2");
  EXPECT_EQ(p.value("alpha", "x"), "quoted value");
  EXPECT_EQ(p.value("alpha", "y"), "?");
  EXPECT_EQ(p.value("none", "x"), "?");
  EXPECT_FALSE(p.keyNames("none", keys));
}

TEST_F(AccessMap, TableNamesAreTrimmedAndCutAtEquals) {
  struct Case {
    const char* file;
    bool ok;
    std::vector<std::string> names;
  };
  // [a=b] is cut at the equals sign into two names. [ = ] leaves no name and ends the list, so [c]
  // after it is never reached.
  const Case cases[] = {
      {"[ people ]\nName=n\n[places]\n", true, {"people", "places"}},
      {"[a=b]\nx=y\n[c]\n", true, {"a", "b", "c"}},
      {"[a]\n[ = ]\n[c]\n", true, {"a"}},
      {"", false, {}},
      {"no section at all\n", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(readIniTableNames(names, write(c.file)), c.ok) << c.file;
    EXPECT_EQ(names, c.names) << c.file;
  }
  std::vector<std::string> names;
  EXPECT_FALSE(readIniTableNames(names, (root / "absent.ini").string()));
}

TEST_F(AccessMap, KeysFindProgramFieldsAndValuesFindColumnsWithoutRegardToCase) {
  AccessProfile p;
  p.loadText("[ people ]\nID FIELD =  Ident  \nname=LASTNAME\naries bindus in sun ashtakavarga after reduction = b\n");
  std::string table = " people ";
  // The table name is trimmed in place. Column numbers count from 1: IDENT is the third column, so
  // 3, and lastname the second, so 2. IDENT comes before ident, and the first match is taken.
  ASSERT_TRUE(readFieldMap(table, columns({"other", "lastname", "IDENT", "ident", "b"}), map, p, catalogue, nullptr));
  EXPECT_EQ(table, "people");
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].programFieldName, "ID FIELD");
  EXPECT_EQ(map[0].programFieldNumber, 0);
  EXPECT_EQ(map[0].tableFieldName, "Ident");
  EXPECT_EQ(map[0].columnName, "IDENT");  // the first matching column
  EXPECT_EQ(map[0].tableFieldNumber, 3);
  EXPECT_EQ(map[1].tableFieldNumber, 2);
  EXPECT_EQ(map[2].programFieldNumber, 482);
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(AccessMap, ColumnNamesAreMatchedWhole) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const std::string longer = thirty + "456789";
  AccessProfile p;
  p.loadText("[t]\nName = " + longer + "\n");
  std::string table = "t";
  // The 36-letter value does not match a column holding only its first 30 letters, and the refusal
  // names the value.
  EXPECT_FALSE(readFieldMap(table, columns({thirty.c_str()}), map, p, catalogue, nullptr));
  ASSERT_FALSE(messages.messages().empty());
  EXPECT_EQ(messages.messages()[0].text, longer);
  table = "t";
  ASSERT_TRUE(readFieldMap(table, columns({thirty.c_str(), longer.c_str()}), map, p, catalogue, nullptr));
  EXPECT_EQ(map[0].columnName.toStdString(), longer);
}

TEST_F(AccessMap, AFaultyMapFailsWithItsBoxes) {
  struct Case {
    const char* file;
    std::vector<std::string> captions;
  };
  // A missing section or an empty one fails without a box. The last case, an unknown column, gives
  // three boxes, which the checks after the loop read.
  const Case cases[] = {
      {"[other]\nName = lastname\n", {}},
      {"[t]\n", {}},
      {"[t]\nName =\n", {"Error getting infos for field:"}},
      {"[t]\nName = ?\n", {"Error getting infos for field:"}},
      {"[t]\nNme = lastname\n", {"Error getting infos for Korvanta field (may not exists):"}},
      {"[t]\nName = surname\n", {"Unknown database field:", "BDE Error", "Error getting infos for field:"}},
  };
  for (const Case& c : cases) {
    messages.clear();
    AccessProfile p;
    p.loadText(c.file);
    std::string table = "t";
    EXPECT_FALSE(readFieldMap(table, columns({"lastname"}), map, p, catalogue, nullptr)) << c.file;
    EXPECT_TRUE(map.empty());
    std::vector<std::string> captions;
    for (const auto& m : messages.messages()) captions.push_back(m.caption);
    EXPECT_EQ(captions, c.captions) << c.file;
  }
  // The messages still hold the last case's boxes.
  EXPECT_EQ(messages.messages()[0].text, "surname");
  EXPECT_NE(messages.messages()[1].text.find("field name = surname"), std::string::npos);
}

// The map is read as UTF-8 when it is valid UTF-8 (a byte-order mark passed
// over), else as Windows-1252: either way a column named with an accented
// letter is found.
TEST_F(AccessMap, AUtf8OrWindows1252MapFindsAnAccentedColumn) {
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"UTF-8", "[t]\nFirst Name = pr\xC3\xA9nom\n"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[t]\nFirst Name = pr\xC3\xA9nom\n"},
      {"Windows-1252", "[t]\nFirst Name = pr\xE9nom\n"},
  };
  // Each encoding must map the accented value onto the one column, numbered 1, without a box.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    AccessProfile p;
    p.loadText(c.file);
    std::vector<std::string> tables;
    ASSERT_TRUE(readIniTableNames(tables, p));
    EXPECT_EQ(tables, std::vector<std::string>{"t"});
    std::string table = "t";
    QSqlRecord r;
    r.append(QSqlField(QString::fromUtf8("pr\xC3\xA9nom"), QMetaType(QMetaType::QString)));
    ASSERT_TRUE(readFieldMap(table, r, map, p, catalogue, nullptr)) << messages.messages().size();
    EXPECT_EQ(map[0].tableFieldNumber, 1);
    EXPECT_TRUE(messages.messages().empty());
  }
}

}  // namespace

// A shell world with a countries tree written with the place records' codecs:
// Freedonia with the state Upland, whose cities file holds Marbury (whole
// seconds of longitude and latitude, zone 7) and whose "z7.kvt" holds a
// standard (5 h) and a daylight (4 h) regime of 1990; Plainland without
// states. The options, loaded from the private folder, point at the tree.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/citylookup.h"
#include "data/options.h"
#include "foundation/mylist.h"
#include "shell/tests/shellworld.h"

namespace placeworld {

inline RepertoirePaysEtat entry(const char* name, const char* directory, const char* owner) {
  RepertoirePaysEtat r;
  std::snprintf(r.name, sizeof r.name, "%s", name);
  std::snprintf(r.directory, sizeof r.directory, "%s", directory);
  std::snprintf(r.owner, sizeof r.owner, "%s", owner);
  return r;
}

inline Ville city(const char* county, const char* name, long double lon, long double lat, int16_t zone) {
  Ville v;
  std::snprintf(v.county, sizeof v.county, "%s", county);
  std::snprintf(v.city, sizeof v.city, "%s", name);
  v.longitude = lon;
  v.latitude = lat;
  v.timezone = zone;
  return v;
}

inline mydatehour at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  mydatehour t;
  t.setFields(y, m, d, h, mi, s, false);
  return t;
}

inline RegimeHoraire regime(mydatehour start, mydatehour end, long double correction, const char* comment) {
  RegimeHoraire r;
  r.start = start;
  r.end = end;
  r.correction = correction;
  std::snprintf(r.comment, sizeof r.comment, "%s", comment);
  return r;
}

template <typename T>
void save(const std::filesystem::path& file, const std::vector<T>& records) {
  std::filesystem::create_directories(file.parent_path());
  mylist<T> list;
  for (const T& r : records) list.append(r);
  ASSERT_TRUE(list.saveToFile(file.c_str(), true, false));
}

// Marbury: 5h12'34" W, 40d26'15" N.
inline const long double kMarburyLongitude = -(5.0L + 12.0L / 60 + 34.0L / 3600);
inline const long double kMarburyLatitude = 40.0L + 26.0L / 60 + 15.0L / 3600;

}  // namespace placeworld

class PlaceWorld : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    using namespace placeworld;
    countries = root / "countries";
    save<RepertoirePaysEtat>(countries / "dircountries.kvt",
                             {entry("Freedonia", "fr", ""), entry("Upland", "up", "Freedonia"),
                              entry("Plainland", "plain", "")});
    upland = countries / "fr" / "up";
    save<Ville>(upland / "lonlat.kvt", {city("Hills", "Marbury", kMarburyLongitude, kMarburyLatitude, 7),
                                        city("Vale", "Ashton", -5.0L, 41.0L, 7)});
    save<RegimeHoraire>(upland / "z7.kvt",
                        {regime(at(1990, 1, 1), at(1990, 4, 1, 1, 59, 59), 5, "Standard time"),
                         regime(at(1990, 4, 1, 2), at(1990, 10, 28, 1, 59, 59), 4, "Daylight time")});
    save<Ville>(countries / "plain" / "lonlat.kvt", {city("Flat", "Levelton", 1.0L, 10.0L, 3)});
    options = loadOptions(nullptr, false);
    ASSERT_NE(options, nullptr);
    setField(options->countriesDirectory, countries.string());
    setField(options->defaultCountry, "Freedonia");
    setField(options->defaultState, "Upland");
    options->ephemerisAccuracy = 2;
  }

  template <size_t N>
  static void setField(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
  }

  // The control of that number in a dialog.
  template <typename W = QLineEdit>
  static W* control(QWidget& dialog, int id) {
    W* w = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  static void type(QWidget& dialog, int id, const char* text) {
    if (QLineEdit* e = control(dialog, id)) e->setText(QString::fromLatin1(text));
  }
  static std::string shown(QWidget& dialog, int id) {
    QLineEdit* e = control(dialog, id);
    return e ? e->text().toStdString() : std::string();
  }
  // A text field given characters Windows-1252 cannot hold, the button then
  // pressed, and the start of the box that refuses them.
  struct UnstorableText {
    int field;
    const char* utf8;
    int button;
    const char* box;
  };
  // Types the case's text and presses its button: one box under "Bad input",
  // the focus on the field with its text selected, the text kept as typed and
  // the dialog open.
  void expectRefused(QWidget& dialog, const UnstorableText& c) {
    SCOPED_TRACE(c.utf8);
    control(dialog, c.field)->setText(QString::fromUtf8(c.utf8));
    messages.clear();
    if (auto* b = dialog.findChild<QPushButton*>(QString::number(c.button))) b->click();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(lastBox().first.rfind(c.box, 0), 0u) << lastBox().first;
    EXPECT_EQ(lastBox().second, "Bad input");
    ASSERT_NE(dialog.focusWidget(), nullptr);
    EXPECT_EQ(dialog.focusWidget()->objectName(), QString::number(c.field));
    EXPECT_EQ(control(dialog, c.field)->selectedText(), QString::fromUtf8(c.utf8));
    EXPECT_TRUE(dialog.isVisible());
  }

  // The last box: text and caption.
  std::pair<std::string, std::string> lastBox() const {
    if (messages.messages().empty()) return {};
    return {messages.messages().back().text, messages.messages().back().caption};
  }

  std::filesystem::path countries;
  std::filesystem::path upland;
  std::unique_ptr<Options> options;
};

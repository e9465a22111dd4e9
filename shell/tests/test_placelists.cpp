/*
 * Tests of the city and time-zone list forms and of the dialogs built on them, over the country
 * and zone files a PlaceWorld fixture lays out. PlaceLists adds a country of 1,700 cities and a
 * country directory of five entries: one whose folder differs in case from its folder on disk, and
 * one whose folder climbs out of the countries folder. zoneFile writes zone files of numbered
 * regimes. Form tests call CitiesListForm and ZonesListForm directly and read their public fields
 * after each step. Dialog tests find widgets by numeric object names and check what the fake file
 * dialogs and message boxes recorded.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

#include "shell/horoscopedialogs.h"
#include "shell/placelistforms.h"
#include "shell/tests/placeworld.h"

namespace {

using shell::CitiesListForm;
using shell::ZonesListForm;
namespace fs = std::filesystem;

class PlaceLists : public PlaceWorld {
 protected:
  // The base SetUp runs first. Then Bigland's cities go into their own folder and the directory
  // gets its five entries, so the paging tests have three pages to walk.
  void SetUp() override {
    PlaceWorld::SetUp();
    using namespace placeworld;
    // 1,700 cities: B0000 to B0949, then M0950 to M1699.
    std::vector<Ville> many;
    for (int i = 0; i < 1700; ++i) {
      char name[8];
      // The split at 950 makes the letter M start in the middle of a page: i = 949 gives "B0949"
      // and i = 950 gives "M0950". The eight-byte buffer holds one letter, four digits and the
      // terminator.
      std::snprintf(name, sizeof name, "%c%04d", i < 950 ? 'B' : 'M', i);
      many.push_back(city("Big", name, 1.0L, 2.0L, 1));
    }
    save<Ville>(countries / "big" / "lonlat.kvt", many);
    // Upland names Freedonia in its third field and is listed as "Upland; Freedonia". PLAIN is
    // looked up against the folder "plain". Escape's folder starts with ".." and must be refused.
    save<RepertoirePaysEtat>(countries / "dircountries.kvt",
                             {entry("Freedonia", "fr", ""), entry("Upland", "up", "Freedonia"),
                              entry("Plainland", "PLAIN", ""), entry("Bigland", "big", ""),
                              entry("Escape", "..\\countries\\plain", "")});
  }
  // A zone file of `count` regimes, the comment of each its number.
  fs::path zoneFile(const char* name, int count) {
    std::vector<RegimeHoraire> regimes;
    // Regime i lies in the year 1900 + i % 100, with correction i % 12 and comment i, so regime
    // 499 is in 1999 with correction 7 and comment "499".
    for (int i = 0; i < count; ++i)
      regimes.push_back(placeworld::regime(placeworld::at(1900 + i % 100, 1, 1), placeworld::at(1900 + i % 100, 12, 31),
                                           i % 12, std::to_string(i).c_str()));
    const fs::path path = root / "zones" / name;
    placeworld::save<RegimeHoraire>(path, regimes);
    return path;
  }
};

TEST_F(PlaceLists, CountriesAndStatesAreListedSorted) {
  CitiesListForm form(&options);
  form.setUp();
  // The entries come back sorted behind an empty first choice. Until a country is chosen, the form
  // has no file, no lines and no notice.
  EXPECT_EQ(form.countries,
            (std::vector<std::string>{"", "Bigland", "Escape", "Freedonia", "Plainland", "Upland; Freedonia"}));
  EXPECT_EQ(form.country, "");
  EXPECT_EQ(form.file, "");
  EXPECT_TRUE(form.lines.empty());
  EXPECT_TRUE(form.notice.empty());

  // Selecting a state entry reads the cities file in that state's folder. Each line shows name,
  // longitude, latitude and zone.
  form.selectCountry("Upland; Freedonia");
  EXPECT_EQ(form.file, (upland / "lonlat.kvt").string());
  ASSERT_EQ(form.lines.size(), 2u);
  EXPECT_EQ(form.lines[0], "Marbury Hills Lon:05h12'34.00\" W Lat: 40d26'15.00\" N TZ:7");
  // The folder is found whatever the case of its name in the directory.
  form.selectCountry("Plainland");
  EXPECT_EQ(form.file, (countries / "plain" / "lonlat.kvt").string());
  EXPECT_EQ(form.count(), 1);
  // A folder that climbs out of the countries folder is refused.
  form.selectCountry("Escape");
  // A refusal leaves the form with no file rather than keeping Plainland's file, which was set
  // just before.
  EXPECT_EQ(form.file, "");
  EXPECT_EQ(form.count(), 0);
}

// Pages hold 800 cities, so Bigland's 1,700 make pages at 0, 800 and 1600, the last one of 100
// lines. Stepping past either end keeps the page and the button states as they were.
TEST_F(PlaceLists, CitiesArePagedAndFoundByTheirFirstLetter) {
  CitiesListForm form(&options);
  form.setUp();
  form.selectCountry("Bigland");
  const struct {
    // A null step checks the page that selectCountry opened, without calling anything.
    void (CitiesListForm::*step)();
    int start;
    size_t lines;
    bool previous, next;
  } steps[] = {
      {nullptr, 0, 800, false, true},
      {&CitiesListForm::nextPage, 800, 800, true, true},
      {&CitiesListForm::nextPage, 1600, 100, true, false},
      {&CitiesListForm::nextPage, 1600, 100, true, false},
      {&CitiesListForm::previousPage, 800, 800, true, true},
      {&CitiesListForm::previousPage, 0, 800, false, true},
      {&CitiesListForm::previousPage, 0, 800, false, true},
  };
  for (const auto& s : steps) {
    if (s.step) (form.*s.step)();
    SCOPED_TRACE(s.start);
    EXPECT_EQ(form.pageStart, s.start);
    EXPECT_EQ(form.lines.size(), s.lines);
    EXPECT_EQ(form.previousEnabled, s.previous);
    EXPECT_EQ(form.nextEnabled, s.next);
  }
  // jumpToLetter returns an error only on failure. Success opens a page at the first M city, 950,
  // holding the 750 cities to the end, so Next is off and Previous is on.
  EXPECT_FALSE(form.jumpToLetter('M'));
  EXPECT_EQ(form.pageStart, 950);
  EXPECT_EQ(form.lines.size(), 750u);
  EXPECT_EQ(form.lines.front().substr(0, 5), "M0950");
  EXPECT_TRUE(form.previousEnabled);
  EXPECT_FALSE(form.nextEnabled);

  // A letter that no city starts with gives the error text and caption, and leaves the form on its
  // first page rather than on the M page it showed.
  const auto error = form.jumpToLetter('Q');
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "No city with first letter being Q");
  EXPECT_EQ(error->caption, 3294);
  EXPECT_EQ(form.pageStart, 0);
  EXPECT_EQ(form.lines.front().substr(0, 5), "B0000");
  // The letter is a capital, compared byte for byte.
  EXPECT_TRUE(form.jumpToLetter('m'));
}

// choose fills in the city and, for a directory entry, overwrites state and country. The "x" and
// "y" presets show that both are written even when empty.
TEST_F(PlaceLists, AChosenCityComesWithItsCountryAndState) {
  CitiesListForm form(&options);
  form.setUp();
  const struct {
    const char* entry;
    const char* city;
    const char* state;
    const char* country;
  } cases[] = {
      {"Upland; Freedonia", "Marbury", "Upland", "Freedonia"},
      {"Plainland", "Levelton", "", "Plainland"},
  };
  for (const auto& c : cases) {
    form.selectCountry(c.entry);
    Ville chosen;
    std::string state = "x", country = "y";
    std::optional<shell::InputError> error;
    ASSERT_TRUE(form.choose(0, chosen, state, country, error)) << c.entry;
    EXPECT_STREQ(chosen.city, c.city);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(country, c.country);
  }
  // Any cities file through Browse: no country, no state.
  fileDialogs.queueChosen({(upland / "lonlat.kvt").string()});
  form.browse();
  ASSERT_EQ(fileDialogs.requests().size(), 1u);
  EXPECT_EQ(fileDialogs.requests()[0].filter, "(*.*)|*.*|");
  EXPECT_EQ(form.country, "");
  Ville chosen;
  std::string state = "x", country = "y";
  std::optional<shell::InputError> error;
  ASSERT_TRUE(form.choose(1, chosen, state, country, error));
  EXPECT_STREQ(chosen.city, "Ashton");
  EXPECT_EQ(state, "");
  EXPECT_EQ(country, "");
  // No line selected, or a line past the list.
  EXPECT_FALSE(form.choose(-1, chosen, state, country, error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "You must select a city please.");
  EXPECT_EQ(error->caption, 3294);
  EXPECT_FALSE(form.choose(2, chosen, state, country, error));
  EXPECT_FALSE(error);
}

TEST_F(PlaceLists, TheCitiesDialogShowsItsFormAndSaysWhatIsMissing) {
  Ville chosen;
  std::string state, country;
  shell::DlgListeVilles d(nullptr, &options, chosen, state, country);
  d.show();
  d.activateWindow();
  // Object names are the numeric ids: 1 is the choose button, 701 the countries box and 731 the
  // city list. With no city selected, the click puts up one box owned by the dialog window, and
  // the dialog stays open.
  auto* choose = d.findChild<QPushButton*>(QStringLiteral("1"));
  ASSERT_NE(choose, nullptr);
  choose->click();
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(lastBox(), std::make_pair(std::string("You must select a city please."), std::string("Error")));
  EXPECT_EQ(messages.messages().back().owner, korvanta::windowHandle(&d));
  EXPECT_TRUE(d.isVisible());

  auto* countriesBox = d.findChild<QComboBox*>(QStringLiteral("701"));
  ASSERT_NE(countriesBox, nullptr);
  // Setting the box's text alone is enough to fill the list.
  countriesBox->setCurrentText(QStringLiteral("Upland; Freedonia"));
  auto* list = d.findChild<QListWidget*>(QStringLiteral("731"));
  ASSERT_EQ(list->count(), 2);
  list->setCurrentRow(1);
  choose->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_STREQ(chosen.city, "Ashton");
  EXPECT_EQ(state, "Upland");
  EXPECT_EQ(country, "Freedonia");
}

TEST_F(PlaceLists, WithoutACountriesDirectoryTheListSaysSo) {
  fs::remove(countries / "dircountries.kvt");
  Ville chosen;
  std::string state, country;
  shell::DlgListeVilles d(nullptr, &options, chosen, state, country);
  d.show();
  auto* list = d.findChild<QListWidget*>(QStringLiteral("731"));
  // Without the directory file, the list holds one line naming the missing path. Of the buttons
  // checked, only 732 stays enabled, and choosing that line does not accept the dialog.
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text().toStdString(),
            "No cities are installed (" + (countries / "dircountries.kvt").string() +
                " is missing): type the coordinates by hand.");
  for (int id : {703, 716, 728, 729, 730})
    EXPECT_FALSE(d.findChild<QPushButton*>(QString::number(id))->isEnabled()) << id;
  EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("732"))->isEnabled());
  list->setCurrentRow(0);
  d.findChild<QPushButton*>(QStringLiteral("1"))->click();
  EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(PlaceLists, RegimesArePagedFromTheOpenFile) {
  ZonesListForm form;
  form.file = zoneFile("z1000.kvt", 1000).string();
  // readFile reads the path held in form.file. The 1,000 regimes fill a first page of 800 and a
  // second of 200, and each line ends in a tab followed by the regime's comment.
  form.readFile();
  EXPECT_EQ(form.count(), 1000);
  EXPECT_EQ(form.lines.size(), 800u);
  EXPECT_TRUE(form.pagerVisible);
  EXPECT_FALSE(form.previousEnabled);
  EXPECT_TRUE(form.nextEnabled);
  form.nextPage();
  EXPECT_EQ(form.pageStart, 800);
  ASSERT_EQ(form.lines.size(), 200u);
  EXPECT_EQ(form.lines.front().substr(form.lines.front().rfind('\t') + 1), "800");
  EXPECT_EQ(form.lines.back().substr(form.lines.back().rfind('\t') + 1), "999");
  EXPECT_TRUE(form.previousEnabled);
  EXPECT_FALSE(form.nextEnabled);

  // Another file starts at its first regime; its pager is hidden.
  form.file = zoneFile("z500.kvt", 500).string();
  // A new file resets the page to its start, even though the previous file was on its second page.
  // With 500 regimes, all fit on one page and the pager is hidden.
  form.readFile();
  EXPECT_EQ(form.pageStart, 0);
  EXPECT_EQ(form.lines.size(), 500u);
  EXPECT_EQ(form.lines.front().substr(form.lines.front().rfind('\t') + 1), "0");
  EXPECT_FALSE(form.pagerVisible);

  // The File field edited since: the choice reads the file the list shows.
  form.file = zoneFile("z1000.kvt", 1000).string();
  RegimeHoraire chosen;
  std::optional<shell::InputError> error;
  // form.file names the 1,000-regime file again, but readFile is not called, so choose reads the
  // 500-regime file the list shows. Index 499 is its last regime: comment "499" and correction 499
  // % 12 = 7.
  ASSERT_TRUE(form.choose(499, chosen, error));
  EXPECT_STREQ(chosen.comment, "499");
  EXPECT_EQ(chosen.correction, 499 % 12);
  EXPECT_FALSE(form.choose(-1, chosen, error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "You must choose a correction please.");
  EXPECT_EQ(error->caption, 3294);

  // A file whose length is no multiple of 200 bytes lists nothing and says
  // nothing.
  std::ofstream(root / "zones" / "z201.kvt", std::ios::binary) << std::string(201, 'x');
  // 201 bytes is not a whole number of 200-byte records, so the file yields no regimes, choose(0)
  // finds nothing, and no message box appears.
  form.file = (root / "zones" / "z201.kvt").string();
  form.readFile();
  EXPECT_TRUE(form.lines.empty());
  EXPECT_EQ(form.count(), 0);
  EXPECT_FALSE(form.choose(0, chosen, error));
  EXPECT_FALSE(error);
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(PlaceLists, ARegimeLineShowsItsCorrectionWithItsSign) {
  using placeworld::at;
  using placeworld::regime;
  const struct {
    long double correction;
    const char* shown;
  } cases[] = {{-5, "GMT = Legal-05h00'00.00\""}, {5, "GMT = Legal+05h00'00.00\""},
               {7777, "GMT = Legal+7777h00'00.00\""}};
  // Each regime line joins start, end, correction and comment with tabs. The correction carries
  // its sign, and its hours are not cut to two digits, as 7777 shows.
  for (const auto& c : cases)
    EXPECT_EQ(ZonesListForm::line(regime(at(1990, 1, 1), at(1990, 4, 1, 1, 59, 59), c.correction, "Winter")),
              std::string("1990-01-01 00:00:00.00 GD\t1990-04-01 01:59:59.00 GD\t") + c.shown + "\tWinter");
}

TEST_F(PlaceLists, BrowseOffersZoneFilesWhateverTheirCase) {
  RegimeHoraire chosen;
  shell::DlgListeZones d(nullptr, chosen);
  d.show();
  auto* next = d.findChild<QPushButton*>(QStringLiteral("805"));
  // The next-page button 805 is hidden before any file is read. The browse filter lists both
  // z*.kvt and Z*.kvt, so Z9.kvt opens; its row 2 is regime 2, with correction 2 % 12 = 2.
  EXPECT_TRUE(next->isHidden());
  fileDialogs.queueChosen({zoneFile("Z9.kvt", 3).string()});
  d.findChild<QPushButton*>(QStringLiteral("801"))->click();
  ASSERT_EQ(fileDialogs.requests().size(), 1u);
  EXPECT_EQ(fileDialogs.requests()[0].filter, "(z*.kvt)|z*.kvt;Z*.kvt|(*.*)|*.*|");
  auto* list = d.findChild<QListWidget*>(QStringLiteral("802"));
  ASSERT_EQ(list->count(), 3);
  list->setCurrentRow(2);
  d.findChild<QPushButton*>(QStringLiteral("1"))->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_STREQ(chosen.comment, "2");
  EXPECT_EQ(chosen.correction, 2);
}

}  // namespace

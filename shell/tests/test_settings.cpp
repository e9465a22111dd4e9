// The seven settings dialogs of the Options menu, each through its command:
// a change kept by OK, and undone by every other way of closing.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>

#include "data/aspects.h"
#include "shell/tests/settingsworld.h"

namespace {

using shell::SettingsDialog;

enum class Close { cancelButton, escape, titleBar };

struct Case {
  int command;
  int test;  // the Test button, 0 when none
  std::function<void(QDialog&)> change;
  std::function<bool(const Options&)> changed;
  Refreshes okRefreshes;
  Refreshes testAndCancelRefreshes;
};

class SettingsDialogs : public SettingsWorld {
 protected:
  std::vector<Case> cases() {
    std::filesystem::create_directory(root / "other");
    return {
        {10608, 2112,
         [this](QDialog& d) {
           colours.queue(0x00123456);
           d.findChild<korvanta::ColourSwatch*>("1651")->choose();
         },
         [](const Options& o) { return o.spectrumColours[0] == 0x00123456; },
         {{31, 6}},
         {{31, 6}, {31, 6}}},
        {10607, 20030,
         [this](QDialog& d) {
           choosers::FontChoice c;
           c.font = options().titleFont;
           c.font.setFaceName("DejaVu Serif");
           c.faceName = "DejaVu Serif";
           c.tenths = 140;
           fonts.queue(c);
           click(d, 20022);
         },
         [](const Options& o) { return std::strcmp(o.titleFont.faceName, "DejaVu Serif") == 0; },
         {{7, 1}, {24, 0}},
         {{7, 1}, {31, 6}, {7, 1}, {24, 0}}},
        {10611, 0, [](QDialog& d) { setText(d, 1801, "France"); },
         [](const Options& o) { return std::strcmp(o.defaultCountry, "France") == 0; }, {}, {}},
        {10613, 0,
         [](QDialog& d) { d.findChild<QCheckBox*>("2023")->toggle(); },
         [](const Options& o) { return o.statusBarTop == 1; }, {}, {}},
        {10614, 2112,
         [](QDialog& d) { d.findChild<QCheckBox*>("2139")->toggle(); },
         [](const Options& o) { return o.aspectsOnHouses == 1; },
         {{24, 8}},
         {{24, 8}, {24, 16}}},
        {10603, 0, [](QDialog& d) { click(d, 2865); },
         [](const Options& o) { return o.ephemerisAccuracy == 1; }, {}, {}},
        {10602, 0,
         [this](QDialog& d) { setText(d, 1543, QString::fromStdString((root / "other").string())); },
         [](const Options&) { return true; }, {}, {}},
    };
  }
};

// An options file holding the user's own settings and one that the program
// cannot use: the start says which, and every other setting goes through an
// Options dialog's OK and quitting; the first rewrite keeps the file found
// beside it.
TEST_F(SettingsDialogs, UnusableSettingKeepsEveryOtherThroughOkAndQuitting) {
  Options& mine = options();
  ASSERT_TRUE(mine.astro.zeroDate.setFields(397, 3, 21, 0, 0, 0.0L, true));
  mine.astaka.yearLength = 365.26;
  mine.astaka.buildDasaPeriodTable();
  mine.signColours[0] = 0x00123456;
  std::snprintf(mine.databaseName, sizeof mine.databaseName, "charts");
  std::snprintf(mine.databaseLogin, sizeof mine.databaseLogin, "astrologer");
  std::snprintf(mine.nakshatras[3].name, sizeof mine.nakshatras[3].name, "Rohini of mine");
  ASSERT_TRUE(saveOptions(&mine));
  const std::vector<uint8_t> users = readBytes(optionsFile());
  const std::filesystem::path copy = optionsFile().string() + ".damaged";
  const struct {
    const char* what;
    size_t at;
    uint8_t found, used;
  } cases[] = {{"smoothing mode 7", 3148, 7, 0}, {"ephemeris accuracy 9", 3384, 9, 2}};
  endForStartsWithoutScripting();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.reset();
    std::filesystem::remove(copy);
    std::vector<uint8_t> found = users;
    found[c.at] = c.found;
    writeBytes(optionsFile(), found);
    messages.clear();
    start();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Settings that cannot be used:");
    EXPECT_EQ(readBytes(optionsFile()), found);

    run<SettingsDialog>(10613, [](SettingsDialog& d) { click(d, 1); });
    EXPECT_EQ(readBytes(copy), found);
    std::vector<uint8_t> expected = found;
    expected[c.at] = c.used;
    EXPECT_EQ(readBytes(optionsFile()), expected);

    frame()->EvCommand(10705);
    frame()->EvCommand(10705);
    ASSERT_TRUE(app->closeMainWindow());
    EXPECT_EQ(readBytes(optionsFile()), expected);
    EXPECT_EQ(readBytes(copy), found);
  }
}

TEST_F(SettingsDialogs, OkKeepsTheChange) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.command);
    takeRefreshes();
    run<SettingsDialog>(c.command, [&](SettingsDialog& d) {
      c.change(d);
      click(d, 1);
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(c.changed(options()));
    if (c.command == 10602) {
      EXPECT_EQ(storedPath(), (root / "other").string());
      usePrivateDirectory(privateDir);
    } else {
      EXPECT_TRUE(c.changed(stored()));
    }
    EXPECT_EQ(takeRefreshes(), c.okRefreshes);
  }
}

TEST_F(SettingsDialogs, EveryOtherCloseWritesNothingAndUndoesTheChange) {
  for (Close how : {Close::cancelButton, Close::escape, Close::titleBar}) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(testing::Message() << c.command << " close " << static_cast<int>(how));
      const std::vector<uint8_t> before = recordBytes(options());
      const std::vector<uint8_t> file = readBytes(optionsFile());
      const int64_t mtime = mtimeOf(optionsFile());
      takeRefreshes();
      run<SettingsDialog>(c.command, [&](SettingsDialog& d) {
        c.change(d);
        if (c.test) click(d, c.test);
        switch (how) {
          case Close::cancelButton: click(d, 2); break;
          case Close::escape: QTest::keyClick(&d, Qt::Key_Escape); break;
          case Close::titleBar: d.close(); break;
        }
        EXPECT_EQ(d.result(), QDialog::Rejected);
        // Refreshes travel as posted events only.
        EXPECT_TRUE(refreshes.seen.empty());
      });
      EXPECT_EQ(recordBytes(options()), before);
      EXPECT_EQ(readBytes(optionsFile()), file);
      EXPECT_EQ(mtimeOf(optionsFile()), mtime);
      EXPECT_EQ(storedPath(), privateDir.string());
      EXPECT_EQ(takeRefreshes(), c.testAndCancelRefreshes);
    }
  }
}

// OK in each dialog of the Options menu with nothing changed: the options
// file and the aspects file keep every byte, with the user's own planet sets
// and aspect modes (bits no box shows, AS and MH apart from the outside
// houses, one cross-chart aspect box alone) and values finer than their
// fields show (the home city's coordinates and correction, zero dates, a
// year length, fall points); and the chart pictures keep their own
// settings: the drawing dialog asks them to confirm theirs (4), as Cancel
// does, and not to take the options' (8).
TEST_F(SettingsDialogs, OkWithNothingChangedKeepsEveryByte) {
  Options& mine = options();
  mine.outsidePlanetSet = 0xFFFFFFFF;
  mine.insidePlanetSet = 0x00A1125F;
  mine.occidentalAspectMode = 1 | 8;
  mine.hinduAspectMode = 4 | 16 | 64;
  // Values finer than their fields show.
  mine.utMinusLegal = -5.1234567f;
  ASSERT_TRUE(mine.astro.zeroDate.setFields(285, 3, 20, 10, 11, 12.3456789L, false));
  ASSERT_TRUE(mine.astaka.zeroDate.setFields(-134, 1, 21, 7, 8, 9.87654321L, true));
  mine.astaka.yearLength = 365.256363;
  mine.astaka.buildDasaPeriodTable();
  mine.chutes.debilitations[SUN].setDegrees(190.123456789L);
  mine.chutes.debilitations[RAHU].setDegrees(45.0000001L);
  ASSERT_TRUE(mine.chutes.zeroDate.setFields(1950, 1, 1, 0, 0, 0.123456L, false));
  ASSERT_TRUE(saveOptions(&mine));
  endForStartsWithoutScripting();
  start();
  frame()->installEventFilter(&refreshes);
  // (The interpretation list's OK reads its text files' status anew and
  // rebuilds their indexes, as it is there to do.)
  const std::filesystem::path files[] = {optionsFile(), privateDir / kAspectsFileName};
  const struct {
    int command;
    Refreshes refreshes;
  } cases[] = {{10602, {}}, {10603, {}}, {10604, {{8, 4}}}, {10605, {{8, 4}}}, {10606, {{8, 4}}},
               {10607, {{7, 1}, {24, 0}}}, {10608, {{31, 6}}}, {10609, {{8, 4}}}, {10610, {{8, 4}}},
               {10611, {}}, {10612, {}}, {10613, {}}, {10614, {{24, 4}}}, {10615, {}}, {10616, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<std::vector<uint8_t>> before;
    for (const auto& file : files) before.push_back(readBytes(file));
    messages.clear();
    takeRefreshes();
    run<QDialog>(c.command, [](QDialog& d) { click(d, 1); });
    EXPECT_TRUE(messages.messages().empty()) << messages.messages().front().text;
    for (size_t i = 0; i < std::size(files); ++i) EXPECT_TRUE(readBytes(files[i]) == before[i]) << files[i];
    EXPECT_EQ(takeRefreshes(), c.refreshes);
  }
  EXPECT_EQ(stored().insidePlanetSet, 0x00A1125Fu);
  EXPECT_EQ(stored().occidentalAspectMode, 9u);
  EXPECT_EQ(stored().hinduAspectMode, 84u);
}

// Without Test, closing the drawing dialog asks the wheels to confirm their
// own settings (bits 4); after a Test, to take back the tested ones (16).
TEST_F(SettingsDialogs, DrawingCancelWithoutTestAsksTheWheelsToConfirm) {
  const std::vector<uint8_t> before = recordBytes(options());
  takeRefreshes();
  run<SettingsDialog>(10614, [&](SettingsDialog& d) {
    d.findChild<QCheckBox*>("2139")->toggle();
    click(d, 2);
  });
  EXPECT_EQ(recordBytes(options()), before);
  EXPECT_EQ(takeRefreshes(), (Refreshes{{24, 4}}));
}

// Test shows the change at once; deleting the dialog while it is open still
// puts the record back, once.
TEST_F(SettingsDialogs, TestAppliesAndDeletionWhileOpenRestores) {
  const std::vector<uint8_t> before = recordBytes(options());
  {
    shell::DlgOptCouleurs d(frame(), app->holders.options);
    d.show();
    colours.queue(0x00ABCDEF);
    d.findChild<korvanta::ColourSwatch*>("1742")->choose();
    click(d, 2112);
    EXPECT_EQ(options().normalTextColour, 0x00ABCDEFu);
    EXPECT_EQ(takeRefreshes(), (Refreshes{{31, 6}}));
  }
  EXPECT_EQ(recordBytes(options()), before);
  EXPECT_EQ(takeRefreshes(), (Refreshes{{31, 6}}));
  {
    shell::DlgOptDessin d(frame(), app->holders.options);
    d.show();
    d.findChild<QCheckBox*>("2105")->toggle();
    click(d, 2112);
    EXPECT_NE(recordBytes(options()), before);
    d.close();
  }
  EXPECT_EQ(recordBytes(options()), before);
  EXPECT_EQ(takeRefreshes(), (Refreshes{{24, 8}, {24, 16}}));
}

// F1 asks for the focused control's context help where the dialog has it;
// in the colours dialog it does nothing.
TEST_F(SettingsDialogs, ContextHelp) {
  const std::pair<int, int> withHelp[] = {{10602, 1543}, {10611, 1808}, {10607, 20023}, {10608, 1742}};
  for (const auto& [command, control] : withHelp) {
    SCOPED_TRACE(command);
    EXPECT_EQ(contextHelpOf(command, control), command == 10608 ? 0u : static_cast<uint32_t>(control));
  }
}

// Each dialog as a user sees it, kept for a look under build/screenshots/.
TEST_F(SettingsDialogs, Screenshots) {
  const std::pair<int, const char*> dialogs[] = {
      {10602, "private-directory"}, {10603, "ephemeris-accuracy"}, {10607, "fonts"},
      {10608, "colours"}, {10611, "directories"}, {10613, "interface"}, {10614, "drawing"}};
  for (const auto& [command, file] : dialogs) {
    SCOPED_TRACE(file);
    run<SettingsDialog>(command, [&, file = file](SettingsDialog& d) {
      screenshot(d, QStringLiteral("settings-") + file);
      click(d, 2);
    });
  }
}

}  // namespace

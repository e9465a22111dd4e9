// The colours, interface, drawing and fonts dialogs.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/desktop.h"
#include "platform/qt/choosersqt.h"
#include "shell/tests/settingsworld.h"

namespace {

using korvanta::ColourSwatch;
using shell::DlgKorvantaFonte;
using shell::DlgOptCouleurs;
using shell::DlgOptDessin;
using shell::DlgOptInterface;

class LookDialogs : public SettingsWorld {};

// 65 swatches, each writing its own field; the fields without a swatch and a
// value no one chose stay as they were, high byte included.
TEST_F(LookDialogs, ColoursEverySwatchItsField) {
  options().normalTextColour = 0x01000080;  // a value with a high byte
  options().bodyColours[7][0] = 0x00070707;
  options().informationTextColour = 0x00090909;
  const Options before = options();
  run<DlgOptCouleurs>(10608, [&](DlgOptCouleurs& d) {
    const QList<ColourSwatch*> swatches = d.findChildren<ColourSwatch*>();
    ASSERT_EQ(swatches.size(), 65);
    std::set<QString> names;
    for (ColourSwatch* s : swatches) names.insert(s->objectName());
    EXPECT_EQ(names.size(), 65u);
    EXPECT_EQ(d.findChild<ColourSwatch*>("1742")->colour(), 0x01000080u);
    for (ColourSwatch* s : swatches) {
      if (s->objectName() == "1742") continue;  // left unchosen
      colours.queue(0x00100000u + s->objectName().toUInt());
      s->choose();
    }
    click(d, 1);
  });
  Options readBack = stored();
  for (auto& [id, field] : shell::colourSwatches(readBack)) {
    SCOPED_TRACE(id);
    EXPECT_EQ(*field, id == 1742 ? 0x01000080u : 0x00100000u + id);
  }
  for (int body : {7, 8, 15, 16, 17})
    for (int j = 0; j < 2; ++j) EXPECT_EQ(readBack.bodyColours[body][j], before.bodyColours[body][j]);
  EXPECT_EQ(readBack.informationTextColour, 0x00090909u);
}

// Each box writes its own flag alone; the frame places its bars again after
// OK and after Cancel.
TEST_F(LookDialogs, InterfaceBoxesAndBars) {
  const std::pair<int, uint8_t Options::*> boxes[] = {
      {2020, &Options::showSpeedBar}, {2025, &Options::speedBarHorizontal},
      {2024, &Options::speedBarLeft}, {2021, &Options::speedBarTop},
      {2022, &Options::showStatusBar}, {2023, &Options::statusBarTop}};
  for (const auto& [id, field] : boxes) {
    SCOPED_TRACE(id);
    const Options before = options();
    run<DlgOptInterface>(10613, [&](DlgOptInterface& d) {
      d.findChild<QCheckBox*>(QString::number(id))->toggle();
      click(d, 1);
    });
    const Options after = stored();
    for (const auto& [other, f] : boxes)
      EXPECT_EQ(after.*f != 0, other == id ? before.*f == 0 : before.*f != 0) << other;
  }
  // OK: the frame shows or hides its speed bar as the record now says.
  const bool shown = frame()->speedBarVisible();
  run<DlgOptInterface>(10613, [&](DlgOptInterface& d) {
    d.findChild<QCheckBox*>("2020")->toggle();
    click(d, 1);
  });
  EXPECT_NE(frame()->speedBarVisible(), shown);
  // Cancel: whatever the record says is placed again.
  run<DlgOptInterface>(10613, [&](DlgOptInterface& d) {
    options().showSpeedBar = shown ? 1 : 0;
    click(d, 2);
  });
  EXPECT_EQ(frame()->speedBarVisible(), shown);
}

class DrawingDialog : public LookDialogs {
 public:
  void setPlanets(QDialog& d, uint32_t set) {
    for (int id = 2113; id <= 2125; ++id) {
      const int body = id - 2113 < 7 ? id - 2113 : id - 2111;
      d.findChild<QCheckBox*>(QString::number(id))->setChecked((set >> body) & 1);
    }
  }
  void check(QDialog& d, int id, bool on) { d.findChild<QCheckBox*>(QString::number(id))->setChecked(on); }
  void tab(QDialog& d, int id, int index) { d.findChild<QTabBar*>(QString::number(id))->setCurrentIndex(index); }
  // The zodiac origin's edit with its text typed over, key by key as a user
  // types it (a long text pasted at once).
  QAbstractSpinBox* typeOrigin(QDialog& d, const std::string& typed) {
    auto* box = d.findChild<QAbstractSpinBox*>("2110");
    EXPECT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    if (typed.size() > 100) box->findChild<QLineEdit*>()->insert(QString::fromStdString(typed));
    else QTest::keyClicks(box, QString::fromStdString(typed));
    return box;
  }
};

// The boxes write their own bodies' bits; the bits no box shows (Gulika,
// Mandi, Arudha and those above) stay, and AS and MH (0x180) follow "Show
// outside houses" when that box is changed.
TEST_F(DrawingDialog, PlanetSetsAndAspectModes) {
  struct Case {
    const char* name;
    uint32_t outsideStart;
    std::function<void(DrawingDialog&, QDialog&)> drive;
    uint32_t outside, inside, occidental, hindu;
  };
  const std::vector<Case> cases = {
      {"nothing inside, outside houses", 0xFFFFFFFF,
       [](DrawingDialog& t, QDialog& d) {
         t.tab(d, 2126, 1);
         t.setPlanets(d, 0);
         t.check(d, 2108, true);
       },
       0xFFFFFFFF, 0xFFFF8180, 29, 0},
      {"nothing inside, no outside houses", 0xFFFFFFFF,
       [](DrawingDialog& t, QDialog& d) {
         t.check(d, 2108, false);
         t.tab(d, 2126, 1);
         t.setPlanets(d, 0);
       },
       0xFFFFFE7F, 0xFFFF8000, 29, 0},
      {"occidental: outside on inside alone", 0xFFFFFFFF,
       [](DrawingDialog& t, QDialog& d) {
         for (int id : {2104, 2102, 2103, 2130}) t.check(d, id, id == 2103);
       },
       0xFFFFFFFF, 0xFFFFFFFF, 24, 0},
      {"Hindu: outside on inside alone", 0xFFFFFFFF,
       [](DrawingDialog& t, QDialog& d) {
         t.tab(d, 2127, 1);
         for (int id : {2104, 2102, 2103, 2130}) t.check(d, id, id == 2103);
       },
       0xFFFFFFFF, 0xFFFFFFFF, 29, 8},
      // Tab switches keep each set: a change made on one tab survives a
      // visit to the other.
      {"tabs keep their sets", 0x3,
       [](DrawingDialog& t, QDialog& d) {
         t.check(d, 2108, false);
         t.setPlanets(d, 0x5);
         t.tab(d, 2126, 1);
         t.setPlanets(d, 0x4000);
         t.tab(d, 2126, 0);
         EXPECT_TRUE(d.findChild<QCheckBox*>("2115")->isChecked());
         EXPECT_FALSE(d.findChild<QCheckBox*>("2114")->isChecked());
         t.tab(d, 2127, 1);
         t.check(d, 2130, true);
         t.tab(d, 2127, 0);
         t.check(d, 2104, false);
         t.tab(d, 2126, 1);
       },
       0x5, 0xFFFFC000, 28, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options().outsidePlanetSet = c.outsideStart;
    options().insidePlanetSet = 0xFFFFFFFF;
    options().occidentalAspectMode = 29;
    options().hinduAspectMode = 0;
    options().houseDisplay = 3;
    run<DlgOptDessin>(10614, [&](DlgOptDessin& d) {
      c.drive(*this, d);
      click(d, 1);
    });
    const Options after = stored();
    EXPECT_EQ(after.outsidePlanetSet, c.outside);
    EXPECT_EQ(after.insidePlanetSet, c.inside);
    EXPECT_EQ(after.occidentalAspectMode, c.occidental);
    EXPECT_EQ(after.hinduAspectMode, c.hindu);
  }
}

TEST_F(DrawingDialog, FlagsSmoothingAndHouses) {
  options().smoothingMode = 7;
  options().houseDisplay = 0x1D;  // bits beyond the two boxes
  options().colourSigns = 2;      // shown checked only when 1
  options().zodiacDirection = -1;
  options().showStars = 1;
  run<DlgOptDessin>(10614, [&](DlgOptDessin& d) {
    EXPECT_EQ(d.findChild<QComboBox*>("2140")->currentText(), "SmoothingModeDefault");
    EXPECT_EQ(d.findChild<QComboBox*>("2101")->currentText(), "Choisnard's drawing");
    EXPECT_FALSE(d.findChild<QCheckBox*>("2133")->isChecked());
    EXPECT_FALSE(d.findChild<QCheckBox*>("2106")->isChecked());
    EXPECT_FALSE(d.findChild<QCheckBox*>("2131")->isChecked());
    check(d, 2108, false);
    check(d, 2131, true);
    check(d, 2106, true);
    typeOrigin(d, "90");
    click(d, 1);
  });
  const Options after = stored();
  EXPECT_EQ(after.smoothingMode, 0);
  EXPECT_EQ(after.houseDisplay, 0x1Cu);
  EXPECT_EQ(after.colourSigns, 0);
  EXPECT_EQ(after.zodiacDirection, 1);
  EXPECT_EQ(after.showStars, 0);
  EXPECT_EQ(after.zodiacOriginAngle, 90);
}

// A typed zodiac origin stays as typed, every key of it, under the C and a
// decimal-comma locale alike: OK and Test read its whole text as whole
// degrees from 0 to 359 in digits and refuse anything else by name, changing
// nothing; the arrows stay within the range.
TEST_F(DrawingDialog, ATypedZodiacOriginIsWholeDegreesInDigitsOrRefused) {
  const struct {
    std::string typed;
    std::optional<int> kept;
  } cases[] = {
      {"359", 359}, {"0", 0},     {" 90 ", 90},  {"007", 7},
      // Past the range, another number, a sign, a blank inside, a group mark.
      {"400", {}},  {"360", {}},  {"-1", {}},    {"1000", {}},  {"10.5", {}},  {"45.5", {}},
      {"0.090", {}}, {"1,5", {}}, {"1.000", {}}, {"+5", {}},    {" +5", {}},   {"-0", {}},
      {"1 5", {}},  {"1e2", {}},  {"90d", {}},   {"abc", {}},   {"", {}},      {std::string(10000, '1'), {}},
  };
  const QLocale before;
  for (const char* locale : {"C", "de_DE"}) {
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(locale) + " \"" + c.typed.substr(0, 20) + "\"");
      options().zodiacOriginAngle = 180;
      saveOptions(&options());
      run<DlgOptDessin>(10614, [&](DlgOptDessin& d) {
        QAbstractSpinBox* box = typeOrigin(d, c.typed);
        EXPECT_EQ(box->text().toStdString(), c.typed);
        // Leaving the field (a click on OK with the mouse) keeps the text.
        QFocusEvent leaving(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(box, &leaving);
        EXPECT_EQ(box->text().toStdString(), c.typed);
        for (int button : {2112, 1}) {
          messages.clear();
          click(d, button);
          if (c.kept) continue;
          ASSERT_EQ(messages.messages().size(), 1u);
          EXPECT_EQ(messages.messages()[0].text,
                    "Not a correct value for this field\nZodiac origin angle: whole degrees from 0 to 359.");
          EXPECT_TRUE(d.isVisible());
          EXPECT_TRUE(d.focusWidget() == box || box->isAncestorOf(d.focusWidget()));
          EXPECT_EQ(box->text().toStdString(), c.typed);
          EXPECT_EQ(options().zodiacOriginAngle, 180);
        }
        if (c.typed == "10.5" && std::string(locale) == "de_DE") screenshot(d, QStringLiteral("drawing-origin-refused"));
        if (!c.kept) click(d, 2);
      });
      EXPECT_EQ(stored().zodiacOriginAngle, c.kept.value_or(180));
    }
  }
  QLocale::setDefault(before);
  // The arrows step the whole degrees the field reads, within 0 to 359 (a
  // number beyond comes to 359); a text that is no origin is refused as OK
  // refuses it and stays as typed (once "10.5" gave 1 and "+5" gave 6).
  run<DlgOptDessin>(10614, [&](DlgOptDessin& d) {
    QAbstractSpinBox* box = typeOrigin(d, "359");
    box->stepUp();
    EXPECT_EQ(box->text(), "359");
    typeOrigin(d, "400");
    box->stepDown();
    EXPECT_EQ(box->text(), "359");
    typeOrigin(d, "400");
    box->stepUp();
    EXPECT_EQ(box->text(), "359");
    typeOrigin(d, "0");
    box->stepDown();
    EXPECT_EQ(box->text(), "0");
    box->stepUp();
    EXPECT_EQ(box->text(), "1");
    typeOrigin(d, "007");
    box->stepUp();
    EXPECT_EQ(box->text(), "8");
    for (const char* typed : {"10.5", "+5", "-1", "1,5", "abc", "", "9 0"}) {
      SCOPED_TRACE(typed);
      messages.clear();
      typeOrigin(d, typed);
      box->stepUp();
      box->stepDown();
      ASSERT_EQ(messages.messages().size(), 2u);
      EXPECT_EQ(messages.messages()[0].text,
                "Not a correct value for this field\nZodiac origin angle: whole degrees from 0 to 359.");
      EXPECT_EQ(box->text().toStdString(), typed);
    }
    click(d, 2);
  });
}

class FontsDialog : public LookDialogs {
 protected:
  void SetUp() override {
    LookDialogs::SetUp();
    DesktopLook look = desktopLook();
    look.logPixelsY = 96;
    setDesktopLook(look);
  }
  void TearDown() override {
    resetDesktopLook();
    LookDialogs::TearDown();
  }
};

TEST_F(FontsDialog, SizesFacesAndFixedPitch) {
  options().globalFont.height = -16;
  options().titleFont.height = 16;  // a cell height: the same size
  LogFont start = options().eclipseFont;
  QFont tenAndAHalf = korvanta::requestFont(start, 105);
  tenAndAHalf.setFamily(QStringLiteral("DejaVu Sans"));
  fonts.queue(korvanta::chosenFont(tenAndAHalf, start, 96));
  // DejaVu Sans Mono 12 bold italic for the global text.
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setPointSize(12);
  mono.setBold(true);
  mono.setItalic(true);
  fonts.queue(korvanta::chosenFont(mono, options().globalFont, 96));
  run<DlgKorvantaFonte>(10607, [&](DlgKorvantaFonte& d) {
    EXPECT_EQ(textOf(d, 20026), "12");
    EXPECT_EQ(textOf(d, 20025), "12");
    click(d, 20021);
    EXPECT_EQ(textOf(d, 20024), "10");
    EXPECT_EQ(textOf(d, 20029), "DejaVu Sans");
    click(d, 20023);
    click(d, 1);
  });
  ASSERT_EQ(fonts.requests().size(), 2u);
  EXPECT_FALSE(fonts.requests()[0].fixedPitchOnly);
  EXPECT_TRUE(fonts.requests()[1].fixedPitchOnly);
  EXPECT_EQ(fonts.requests()[1].tenths, 120);
  const Options after = stored();
  EXPECT_EQ(after.eclipseFont.height, -14);
  EXPECT_STREQ(after.globalFont.faceName, "DejaVu Sans Mono");
  EXPECT_EQ(after.globalFont.height, -16);
  EXPECT_EQ(after.globalFont.weight, 700);
  EXPECT_EQ(after.globalFont.italic, 1);
  EXPECT_EQ(after.globalFont.charSet, options().globalFont.charSet);
  // The stored font opens the dialog as it was chosen.
  run<DlgKorvantaFonte>(10607, [&](DlgKorvantaFonte& d) {
    EXPECT_EQ(textOf(d, 20027), "DejaVu Sans Mono");
    EXPECT_EQ(textOf(d, 20026), "12");
    click(d, 2);
  });
  const QFont back = korvanta::requestFont(after.globalFont, 120);
  EXPECT_EQ(back.family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_TRUE(back.bold());
  EXPECT_TRUE(back.italic());
}

// A size typed into a size box is taken as "Change..." takes one: into the
// live record with the face kept, shown, given to the chooser next, sent to
// the windows by "&Test" and saved by "Ok". A text that is no size stays as
// typed and changes nothing: "&Test", "Change..." (of any row) and "Ok"
// refuse it by name, its box selected, the dialog open and no chooser run.
TEST_F(FontsDialog, ATypedSizeIsTheNewSize) {
  options().titleFont.height = -16;  // 12 points
  const std::string face = options().titleFont.faceName;
  const LogFont global = options().globalFont;
  fonts.queue(std::nullopt);
  takeRefreshes();
  // Typing, then leaving the box.
  auto type = [](QLineEdit* box, const QString& text) {
    box->selectAll();
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
    else QTest::keyClicks(box, text);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &leave);
  };
  run<DlgKorvantaFonte>(10607, [&](DlgKorvantaFonte& d) {
    auto* size = d.findChild<QLineEdit*>(QStringLiteral("20025"));
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->isReadOnly());
    type(size, QStringLiteral("14"));
    EXPECT_EQ(textOf(d, 20025), "14");
    EXPECT_EQ(options().titleFont.height, -19);  // 14 points at 96 dots an inch
    EXPECT_EQ(options().titleFont.faceName, face);
    for (const char* bad : {"x", "0", "", "1000", "-3", "1 2", "12.5"}) {
      SCOPED_TRACE(bad);
      type(size, QString::fromLatin1(bad));
      EXPECT_EQ(textOf(d, 20025), QString::fromLatin1(bad));
      EXPECT_EQ(options().titleFont.height, -19);
      for (int button : {20030, 20021, 20022, 1}) {
        messages.clear();
        click(d, button);
        ASSERT_EQ(messages.messages().size(), 1u) << button;
        EXPECT_EQ(messages.messages()[0].text,
                  "Not a correct value for this field\nTitle text size: whole points from 1 to 999.");
        EXPECT_EQ(messages.messages()[0].caption, "Error");
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(focused(d, 20025));
        EXPECT_EQ(size->selectedText(), size->text());
        EXPECT_EQ(options().titleFont.height, -19);
      }
    }
    type(size, QStringLiteral("14"));
    screenshot(d, QStringLiteral("fonts-typed-size"));
    click(d, 20022);  // the chooser starts at the typed size; cancelled
    click(d, 20030);
    click(d, 1);
  });
  ASSERT_EQ(fonts.requests().size(), 1u);
  EXPECT_EQ(fonts.requests()[0].tenths, 140);
  const Refreshes refreshes = takeRefreshes();
  EXPECT_NE(std::find(refreshes.begin(), refreshes.end(), std::make_pair(31u, 6u)), refreshes.end());
  EXPECT_EQ(stored().titleFont.height, -19);
  EXPECT_EQ(stored().globalFont.height, global.height);  // the other rows untouched
  EXPECT_STREQ(stored().globalFont.faceName, global.faceName);
}

// Enter in a size box is "Ok": a size is taken and saved, the dialog closed.
// A text that is no size (0, the box emptied) is said, its box selected, and
// the dialog stays open with nothing saved.
TEST_F(FontsDialog, EnterOnATextThatIsNoSizeSaysItAndStaysOpen) {
  options().globalFont.height = -16;  // 12 points
  saveOptions(&options());
  const std::vector<uint8_t> before = recordBytes(stored());
  for (const char* bad : {"0", ""}) {
    SCOPED_TRACE(bad);
    run<DlgKorvantaFonte>(10607, [&](DlgKorvantaFonte& d) {
      auto* size = d.findChild<QLineEdit*>(QStringLiteral("20026"));
      ASSERT_NE(size, nullptr);
      size->setFocus();
      size->selectAll();
      if (*bad) QTest::keyClicks(size, QString::fromLatin1(bad));
      else QTest::keyClick(size, Qt::Key_Backspace);
      messages.clear();
      QTest::keyClick(size, Qt::Key_Return);
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_EQ(messages.messages()[0].text,
                "Not a correct value for this field\nGlobal Text size: whole points from 1 to 999.");
      EXPECT_TRUE(d.isVisible());
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_TRUE(focused(d, 20026));
      EXPECT_EQ(size->text(), QString::fromLatin1(bad));
      EXPECT_EQ(size->selectedText(), size->text());
      EXPECT_EQ(recordBytes(stored()), before);
      if (*bad) screenshot(d, QStringLiteral("fonts-size-refused"));
      // Mended, Enter saves the size and closes.
      messages.clear();
      QTest::keyClicks(size, QStringLiteral("14"));
      QTest::keyClick(size, Qt::Key_Return);
      EXPECT_TRUE(messages.messages().empty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(stored().globalFont.height, -19);
    options().globalFont.height = -16;
    saveOptions(&options());
  }
}

// A changed title font and colour go back at Cancel; the windows rebuild.
TEST_F(FontsDialog, CancelRestoresFontAndColour) {
  const Options before = options();
  choosers::FontChoice serif;
  serif.font = options().titleFont;
  serif.font.setFaceName("DejaVu Serif");
  serif.faceName = "DejaVu Serif";
  serif.tenths = 200;
  fonts.queue(serif);
  colours.queue(0x0000FF00);
  takeRefreshes();
  run<DlgKorvantaFonte>(10607, [&](DlgKorvantaFonte& d) {
    click(d, 20022);
    d.findChild<ColourSwatch*>("20022-colour")->choose();
    EXPECT_STREQ(options().titleFont.faceName, "DejaVu Serif");
    EXPECT_EQ(options().titleTextColour, 0x0000FF00u);
    click(d, 2);
  });
  EXPECT_EQ(recordBytes(options()), recordBytes(before));
  EXPECT_EQ(takeRefreshes(), (Refreshes{{7, 1}, {24, 0}}));
}

// A face longer than the record's 31 bytes is refused, not cut into another
// font's name.
TEST_F(FontsDialog, RefusesAFaceTheRecordCannotHold) {
  const Options before = options();
  choosers::FontChoice longFace;
  longFace.faceName = std::string(32, 'F');
  longFace.font = options().titleFont;
  longFace.font.setFaceName(longFace.faceName.c_str());
  longFace.tenths = 120;
  fonts.queue(longFace);
  run<DlgKorvantaFonte>(10607, [&](DlgKorvantaFonte& d) {
    click(d, 20022);
    click(d, 1);
  });
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Not a correct value for this field");
  EXPECT_EQ(messages.messages()[0].caption, "Error");
  EXPECT_EQ(recordBytes(stored()), recordBytes(before));
}

}  // namespace

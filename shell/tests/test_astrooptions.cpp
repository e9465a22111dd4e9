// The nakshatras, astrology options, ashtakavarga options and exaltations
// dialogs: what OK stores and saves, what they refuse, and that Cancel writes
// nothing. Also every astrology dialog opened by its command and grabbed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <cmath>
#include <cstring>

#include "foundation/myangle.h"
#include "foundation/tests/hostiledates.h"
#include "platform/help.h"
#include "platform/strings.h"
#include "shell/astrodialogs.h"
#include "shell/tests/settingsworld.h"

namespace {

using shell::DlgAstaka;
using shell::DlgExaltations;
using shell::DlgNaks;
using shell::DlgOptAstro;
using shell::SettingsDialog;

class AstrologyDialogs : public SettingsWorld {
 protected:
  // The message shown last, its caption, and whether the dialog stayed open
  // with the focus on `field`.
  void expectRefused(QDialog& d, const std::string& text, int field) {
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back().text, text);
    EXPECT_EQ(messages.messages().back().caption, "Error");
    EXPECT_EQ(messages.messages().back().icon, msgbox::exclamation);
    EXPECT_TRUE(focused(d, field));
    EXPECT_TRUE(d.isVisible());
    messages.clear();
  }
  static std::string dateText(const mydatehour& d) { return d.toText().getText(); }
  static long double degreesOf(const myangle& a) { return a.degrees(); }
};

struct Change {
  int command;
  std::function<void(QDialog&)> change;
  std::function<bool(const Options&)> changed;
};

// A change kept by OK is saved and read back, with one refresh; Cancel
// writes nothing and posts nothing.
TEST_F(AstrologyDialogs, OkSavesTheChangeCancelWritesNothing) {
  const std::vector<Change> changes = {
      {10610, [](QDialog& d) { setText(d, 111 + 4, QStringLiteral("Mriga")); },
       [](const Options& o) { return std::strcmp(o.nakshatras[4].name, "Mriga") == 0; }},
      {10604, [](QDialog& d) { d.findChild<QComboBox*>("1554")->setCurrentIndex(4); },
       [](const Options& o) { return o.astro.houseSystem == 4; }},
      {10605, [](QDialog& d) { setText(d, 3004, QStringLiteral("360")); },
       [](const Options& o) { return o.astaka.yearLength == 360.0; }},
      {10609, [](QDialog& d) { setText(d, 5122, QStringLiteral("10d00'00\"")); },
       [](const Options& o) { return std::fabs(static_cast<double>(o.chutes.debilitations[11].degrees()) - 190) < 1e-9; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.command);
    const std::vector<uint8_t> record = recordBytes(options());
    const std::vector<uint8_t> file = readBytes(optionsFile());
    const int64_t time = mtimeOf(optionsFile());
    takeRefreshes();
    run<SettingsDialog>(c.command, [&](SettingsDialog& d) {
      c.change(d);
      click(d, 2);
    });
    EXPECT_EQ(recordBytes(options()), record);
    EXPECT_EQ(readBytes(optionsFile()), file);
    EXPECT_EQ(mtimeOf(optionsFile()), time);
    EXPECT_TRUE(takeRefreshes().empty());

    run<SettingsDialog>(c.command, [&](SettingsDialog& d) {
      c.change(d);
      click(d, 1);
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(c.changed(options()));
    EXPECT_NE(readBytes(optionsFile()), file);
    EXPECT_TRUE(c.changed(stored()));
    EXPECT_EQ(takeRefreshes(), (Refreshes{{8, 4}}));
  }
}

TEST_F(AstrologyDialogs, NakshatraTextsAreStoredWhole) {
  const std::string name(99, 'N'), meaning(299, 'm');
  run<DlgNaks>(10610, [&](DlgNaks& d) {
    EXPECT_EQ(textOf(d, 111).toStdString(), std::string(options().nakshatras[0].name));
    // A longer text is refused naming its field, never cut; at its room it is kept whole.
    setText(d, 111, QString::fromStdString(name + "cut"));
    setText(d, 140, QString::fromStdString(meaning + "cut"));
    setText(d, 137, QString());
    click(d, 1);
    expectRefused(d, "Nak 1: at most 99 characters (102 given).", 111);
    EXPECT_EQ(textOf(d, 111).toStdString(), name + "cut");
    setText(d, 111, QString::fromStdString(name));
    click(d, 1);
    expectRefused(d, "Nak Txt 1: at most 299 characters (302 given).", 140);
    setText(d, 140, QString::fromStdString(meaning));
    click(d, 1);
  });
  const Options o = stored();
  EXPECT_EQ(std::string(o.nakshatras[0].name), name);
  EXPECT_EQ(std::string(o.nakshatras[0].meaning), meaning);
  EXPECT_STREQ(o.nakshatras[26].name, "");
  EXPECT_EQ(o.nakshatras[26].number, options().nakshatras[26].number);
}

// A nakshatra name or meaning Windows-1252 cannot hold is refused with its
// characters; nothing is saved. Accented Western letters are kept.
TEST_F(AstrologyDialogs, NakshatraTextsWindows1252CannotHoldAreRefused) {
  const std::vector<uint8_t> file = readBytes(optionsFile());
  run<DlgNaks>(10610, [&](DlgNaks& d) {
    setText(d, 111 + 2, QString::fromUtf8("Kṛttikā"));
    setText(d, 140 + 5, QString::fromUtf8("रुद्र"));
    click(d, 1);
    expectRefused(d, "Nak 3: the characters U+1E5B U+0101 cannot be stored: the program keeps its texts in "
                     "Windows-1252 (Western European letters).", 113);
    EXPECT_EQ(textOf(d, 113), QString::fromUtf8("Kṛttikā"));
    setText(d, 111 + 2, QString::fromUtf8("Krittikâ"));
    click(d, 1);
    expectRefused(d, "Nak Txt 6: the characters U+0930 U+0941 U+0926 U+094D cannot be stored: the program keeps "
                     "its texts in Windows-1252 (Western European letters).", 145);
    EXPECT_EQ(readBytes(optionsFile()), file);
    setText(d, 140 + 5, QStringLiteral("Rudra"));
    click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_STREQ(stored().nakshatras[2].name, "Krittik\xE2");
}

TEST_F(AstrologyDialogs, AstrologyOptionsPresetsPreviewsAndRefusals) {
  run<DlgOptAstro>(10604, [&](DlgOptAstro& d) {
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("G\u00e9n\u00e9ral"));
    EXPECT_EQ(textOf(d, 1555), "-134-01-21 00:00:00.00 JD");
    const QString ayanamsa = textOf(d, 1556), era = textOf(d, 1559);
    EXPECT_FALSE(ayanamsa.isEmpty());
    EXPECT_FALSE(era.isEmpty());
    // A half-typed date empties both texts, and OK refuses it.
    setText(d, 1555, QStringLiteral("2000-13"));
    EXPECT_TRUE(textOf(d, 1556).isEmpty());
    EXPECT_TRUE(textOf(d, 1559).isEmpty());
    click(d, 1);
    expectRefused(d, stringTableText(3255), 1555);
    // A zero date so near that the ayanamsa cannot reach 30 degrees in range.
    setText(d, 1555, QStringLiteral("2000-01-01"));
    EXPECT_FALSE(textOf(d, 1556).isEmpty());
    EXPECT_TRUE(textOf(d, 1559).isEmpty());
    click(d, 1562);
    EXPECT_EQ(textOf(d, 1555), "-134-01-21 00:00:00.00 JD");
    EXPECT_EQ(textOf(d, 1556), ayanamsa);
    EXPECT_EQ(textOf(d, 1559), era);
    click(d, 1560);
    EXPECT_EQ(textOf(d, 1555), "222-03-13 15:19:32.89 JD");
    click(d, 1561);
    EXPECT_EQ(textOf(d, 1555), "390-03-21");
    EXPECT_NE(textOf(d, 1556), ayanamsa);
    d.findChild<QRadioButton*>("1552")->setChecked(true);
    click(d, 1);
  });
  const Options o = stored();
  EXPECT_EQ(dateText(o.astro.zeroDate), "0390-03-21 00:00:00.00 JD");
  EXPECT_TRUE(o.astro.zeroDate.isJulianCalendar());
  EXPECT_EQ(o.astro.movableZodiac, 1);
}

// A zero date whose day the month does not have is refused at OK, not moved
// into the next month; a leap day of its calendar is kept.
TEST_F(AstrologyDialogs, AZeroDateOnADayTheMonthDoesNotHaveIsRefused) {
  const struct {
    const char* typed;
    const char* stored;  // none: refused
  } cases[] = {
      {"0285-02-30 00:00:00.00 JD", nullptr},
      {"1991-02-29", nullptr},
      {"1900-02-29 GD", nullptr},
      {"0300-02-29 JD", "0300-02-29 00:00:00.00 JD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string before = dateText(stored().astro.zeroDate);
    run<DlgOptAstro>(10604, [&](DlgOptAstro& d) {
      setText(d, 1555, QString::fromLatin1(c.typed));
      EXPECT_EQ(textOf(d, 1556).isEmpty(), c.stored == nullptr);
      click(d, 1);
      if (c.stored) {
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return;
      }
      EXPECT_EQ(stringTableText(3255), std::string("Not a valid date for zodiacs concordance."));
      expectRefused(d, stringTableText(3255), 1555);
      click(d, 2);
    });
    EXPECT_EQ(dateText(stored().astro.zeroDate), c.stored ? c.stored : before);
  }
}

// A zero date is read by the one rule of a date-hour text, in the
// astrology options and the ashtakavarga options alike: each hostile text
// is refused at OK (most were once read as another date), nothing is
// stored; the presets of the page and the written forms are taken.
TEST_F(AstrologyDialogs, AZeroDateFollowsTheOneRuleOfADateHourText) {
  const std::string before = dateText(stored().astro.zeroDate), beforeAstaka = dateText(stored().astaka.zeroDate);
  for (const char* text : hostiledates::kHostileDates) {
    SCOPED_TRACE(text);
    run<DlgOptAstro>(10604, [&](DlgOptAstro& d) {
      setText(d, 1555, QString::fromLatin1(text));
      EXPECT_TRUE(textOf(d, 1556).isEmpty());
      click(d, 1);
      expectRefused(d, stringTableText(3255), 1555);
      click(d, 2);
    });
    run<DlgAstaka>(10605, [&](DlgAstaka& d) {
      setText(d, 3002, QString::fromLatin1(text));
      click(d, 1);
      expectRefused(d, stringTableText(3255), 3002);
      click(d, 2);
    });
  }
  EXPECT_EQ(dateText(stored().astro.zeroDate), before);
  EXPECT_EQ(dateText(stored().astaka.zeroDate), beforeAstaka);
  const struct {
    const char* typed;
    const char* stored;
  } taken[] = {{"222-03-13 15:19:32.89 JD", "0222-03-13 15:19:32.89 JD"},
               {"390-03-21", "0390-03-21 00:00:00.00 JD"},
               {"-134-01-21 00:00:00.00 JD", "-134-01-21 00:00:00.00 JD"},
               {"+2000-01-01 12", "2000-01-01 12:00:00.00 GD"}};
  for (const auto& t : taken) {
    SCOPED_TRACE(t.typed);
    run<DlgOptAstro>(10604, [&](DlgOptAstro& d) {
      setText(d, 1555, QString::fromLatin1(t.typed));
      EXPECT_FALSE(textOf(d, 1556).isEmpty());
      click(d, 1);
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(dateText(stored().astro.zeroDate), t.stored);
  }
}

// A house system outside the six is refused at OK; nothing is saved.
TEST_F(AstrologyDialogs, AstrologyOptionsWithoutHouseSystemRefuse) {
  options().astro.houseSystem = 9;
  const std::vector<uint8_t> file = readBytes(optionsFile());
  run<DlgOptAstro>(10604, [&](DlgOptAstro& d) {
    EXPECT_EQ(d.findChild<QComboBox*>("1554")->currentIndex(), -1);
    d.findChild<QRadioButton*>("1552")->setChecked(true);
    click(d, 1);
    expectRefused(d, stringTableText(3283), 1554);
    click(d, 2);
  });
  EXPECT_EQ(readBytes(optionsFile()), file);
  EXPECT_EQ(options().astro.houseSystem, 9);
  EXPECT_EQ(options().astro.movableZodiac, 0);
}

TEST_F(AstrologyDialogs, AshtakavargaYearAndDate) {
  options().astaka.yearLength = 300;
  options().astaka.buildDasaPeriodTable();
  const struct {
    const char* year;
    bool kept;
    bool comma = false;  // the refusal says a point is wanted
  } years[] = {{"100", false},  {"NA", false},     {"ERROR", false},     {"", false},
               {"abc", false},  {"1e6", false},    {"100000", false},    {"365,2422", false, true},
               {"100.01", true}};
  for (const auto& y : years) {
    SCOPED_TRACE(y.year);
    run<DlgAstaka>(10605, [&](DlgAstaka& d) {
      setText(d, 3004, QString::fromLatin1(y.year));
      click(d, 1);
      if (y.kept) {
        EXPECT_EQ(d.result(), QDialog::Accepted);
      } else {
        expectRefused(d,
                      std::string("Not a correct value for this field\nYear duration in days: a number of days "
                                  "above 100 and below 100000.") +
                          (y.comma ? "\nType a decimal point, not a comma." : ""),
                      3004);
        click(d, 2);
      }
    });
  }
  EXPECT_EQ(stored().astaka.yearLength, 100.01);
  run<DlgAstaka>(10605, [&](DlgAstaka& d) {
    EXPECT_EQ(textOf(d, 3004), "100.01");
    setText(d, 3002, QStringLiteral("2000-02-30x"));
    click(d, 1);
    expectRefused(d, stringTableText(3255), 3002);
    click(d, 3006);
    EXPECT_EQ(textOf(d, 3002), "-134-01-21 00:00:00.00 JD");
    EXPECT_EQ(textOf(d, 3004), "365.25");
    click(d, 1);
  });
  Options o = stored();
  EXPECT_EQ(dateText(o.astaka.zeroDate), "-134-01-21 00:00:00.00 JD");
  EXPECT_EQ(o.astaka.yearLength, 365.25);
  EXPECT_NEAR(o.astaka.periods[728].endDays, 43830.0, 1e-6);
  run<DlgAstaka>(10605, [&](DlgAstaka& d) {
    setText(d, 3004, QStringLiteral("360"));
    click(d, 1);
  });
  EXPECT_NEAR(stored().astaka.periods[728].endDays, 43200.0, 1e-6);
}

// OK without a change stores nothing new: a year of 365.256363 days shown as
// 365.26 and a zero date shown to the hundredth of a second keep their
// stored values, the table is not built again, and the file is the same,
// also after the year was typed back to what it showed.
TEST_F(AstrologyDialogs, AshtakavargaOkWithoutChangeKeepsTheStoredValues) {
  CAstaka& a = options().astaka;
  a.yearLength = 365.256363;
  a.buildDasaPeriodTable();
  ASSERT_TRUE(a.zeroDate.setFields(285, 3, 21, 12, 30, 7.123456L, false));
  ASSERT_TRUE(saveOptions(&options()));
  const std::vector<uint8_t> before = readBytes(optionsFile());
  const CAstaka was = a;
  for (bool typedBack : {false, true}) {
    SCOPED_TRACE(typedBack);
    run<DlgAstaka>(10605, [&](DlgAstaka& d) {
      EXPECT_EQ(textOf(d, 3004), "365.26");
      EXPECT_EQ(textOf(d, 3002), "0285-03-21 12:30:07.12 GD");
      if (typedBack) {
        setText(d, 3004, QStringLiteral("365.2"));
        setText(d, 3004, QStringLiteral("365.26"));
      }
      click(d, 1);
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(options().astaka.yearLength, 365.256363);
    EXPECT_EQ(options().astaka.periods[728].endDays, was.periods[728].endDays);
    EXPECT_EQ(readBytes(optionsFile()), before);
  }
}

TEST_F(AstrologyDialogs, ExaltationsShowAndStoreOppositePoints) {
  const int shown[] = {19, 33, 165, 357, 298, 105, 201, 45, 225, 249, 318, 108};
  run<DlgExaltations>(10609, [&](DlgExaltations& d) {
    for (size_t k = 0; k < 12; ++k) {
      myangle a;
      a.setDegrees(shown[k]);
      EXPECT_EQ(textOf(d, 5111 + shell::ExaltationsForm::kBodies[k]).toStdString(), a.toText(2).getText()) << k;
    }
    EXPECT_TRUE(d.findChild<QRadioButton*>("5131")->isChecked());
    EXPECT_TRUE(d.findChild<QLineEdit*>("5130")->isEnabled());
    const struct {
      int field;
      const char* text;
      int message;
    } refused[] = {{5111, "19", 3148},     {5112, "NA", 3148},           {5113, "360d00'36\"", 3148},
                   {5111, "", 3524},       {5117, "", 3524},             {5122, "-1d00'00\"", 3148},
                   {5112, "12h00'00\"", 3148}};  // hours are no degrees of the zodiac
    for (const auto& r : refused) {
      SCOPED_TRACE(r.text);
      const QString old = textOf(d, r.field);
      setText(d, r.field, QString::fromLatin1(r.text));
      click(d, 1);
      // The box names the body below its text.
      size_t k = 0;
      while (5111 + shell::ExaltationsForm::kBodies[k] != r.field) ++k;
      expectRefused(d,
                    std::string(stringTableText(r.message)) + "\n" + shell::ExaltationsForm::kLabels[k] +
                        " degrees of the zodiac from 0 to 360, with the degree mark (10d, 10d30'); no hours, no letter.",
                    r.field);
      setText(d, r.field, old);
    }
    setText(d, 5111, QStringLiteral("19d00'00\""));
    setText(d, 5112, QStringLiteral("180d00'00\""));
    setText(d, 5113, QStringLiteral("360d00'00\""));
    setText(d, 5122, QString());
    setText(d, 5130, QStringLiteral("bad"));
    click(d, 1);
    expectRefused(d, stringTableText(3255), 5130);
    d.findChild<QRadioButton*>("5132")->setChecked(true);
    EXPECT_FALSE(d.findChild<QLineEdit*>("5130")->isEnabled());
    click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  const Options o = stored();
  EXPECT_NEAR(static_cast<double>(degreesOf(o.chutes.debilitations[0])), 199, 1e-9);
  EXPECT_NEAR(static_cast<double>(degreesOf(o.chutes.debilitations[1])), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(degreesOf(o.chutes.debilitations[2])), 180, 1e-9);
  EXPECT_FALSE(o.chutes.debilitations[11].isValid());
  EXPECT_EQ(o.chutes.absoluteLongitudes, 1);
  EXPECT_EQ(dateText(o.chutes.zeroDate), "0222-03-13 15:19:32.89 JD");
  // The fall point 0 shows again as 180 degrees, and OK keeps it.
  run<DlgExaltations>(10609, [&](DlgExaltations& d) {
    EXPECT_EQ(textOf(d, 5112).toStdString(), " 180d00'00.00\"");
    EXPECT_TRUE(textOf(d, 5122).isEmpty());
    EXPECT_FALSE(d.findChild<QLineEdit*>("5130")->isEnabled());
    d.findChild<QRadioButton*>("5131")->setChecked(true);
    setText(d, 5130, QStringLiteral("2000-01-01 12:00"));
    click(d, 1);
  });
  EXPECT_TRUE(messages.messages().empty());
  const Options again = stored();
  EXPECT_NEAR(static_cast<double>(degreesOf(again.chutes.debilitations[1])), 0, 1e-9);
  EXPECT_EQ(again.chutes.absoluteLongitudes, 0);
  EXPECT_EQ(dateText(again.chutes.zeroDate), "2000-01-01 12:00:00.00 GD");
}

// The help buttons ask their topics, the Ashtakavargas and Exaltations
// dialogs' included, and each topic is a page of the program's help.
TEST_F(AstrologyDialogs, HelpButtonsAskTheirTopics) {
  help::RecordingHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  const struct {
    int command, button;
    const char* topic;
  } topics[] = {{10612, 9, "adlglistinter.htm"}, {10606, 9, "adlgaspects.htm"}, {10604, 1551, "adlgoa.htm"},
                {10605, 9, "adlgastaka.htm"},     {10609, 9, "adlgexalt.htm"}};
  std::filesystem::create_directories(root / "program/help/Dorudud_ar/html/dialogs");
  for (const auto& t : topics) {
    SCOPED_TRACE(t.topic);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(KORVANTA_BIN_DIR "/help/Dorudud_ar/html/dialogs") / t.topic));
    std::ofstream(root / "program/help/Dorudud_ar/html/dialogs" / t.topic) << "<p>Help</p>";
    run<SettingsDialog>(t.command, [&](SettingsDialog& d) {
      EXPECT_TRUE(d.findChild<QPushButton*>(QString::number(t.button))->isEnabled());
      click(d, t.button);
      ASSERT_FALSE(viewer.requests().empty());
      EXPECT_NE(viewer.requests().back().pagePath.find(std::string("html/dialogs/") + t.topic), std::string::npos)
          << viewer.requests().back().pagePath;
      click(d, 2);
    });
  }
  EXPECT_TRUE(messages.messages().empty());
}

// F1 asks for the focused control's context help in every astrology dialog.
TEST_F(AstrologyDialogs, ContextHelp) {
  const std::pair<int, int> controls[] = {{10612, 5005}, {10606, 909}, {10610, 140},
                                          {10604, 1555}, {10605, 3004}, {10609, 5113}};
  for (const auto& [command, control] : controls) {
    SCOPED_TRACE(command);
    EXPECT_EQ(contextHelpOf(command, control), static_cast<uint32_t>(control));
  }
}

// Each command opens its dialog; each dialog grabbed for a look under
// build/screenshots/.
TEST_F(AstrologyDialogs, CommandsOpenTheirDialogsScreenshots) {
  const struct {
    int command;
    const char* className;
    const char* file;
  } dialogs[] = {{10604, "shell::DlgOptAstro", "astrology"},      {10605, "shell::DlgAstaka", "ashtakavarga"},
                 {10606, "shell::DlgAspects", "aspects"},         {10609, "shell::DlgExaltations", "exaltations"},
                 {10610, "shell::DlgNaks", "nakshatras"},         {10612, "shell::DlgListInter", "interpretation-list"}};
  for (const auto& [command, className, file] : dialogs) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(frame()->commandEnabled(command));
    run<SettingsDialog>(command, [&, className = className, file = file](SettingsDialog& d) {
      EXPECT_STREQ(d.metaObject()->className(), className);
      EXPECT_EQ(d.parentWidget(), frame());
      // The sextile's line (ff0000: blue) in the sample.
      if (command == 10606) d.findChild<QListWidget*>("911")->setCurrentRow(1);
      screenshot(d, QStringLiteral("astrology-") + file);
      click(d, 2);
    });
  }
}

}  // namespace

// The aspects dialog: fields read into the selected aspect or refused, list
// lines, Add and Delete, OK sorting and saving the copy before it replaces
// the application's list, and the sample line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include <functional>

#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/namingcalls.h"
#include "platform/strings.h"
#include "shell/astrodialogs.h"
#include "shell/tests/settingsworld.h"

namespace {

using shell::DlgAspects;

class AspectsDialog : public SettingsWorld {
 protected:
  std::filesystem::path aspectsFile() const { return privateDir / kAspectsFileName; }
  static QListWidget* listOf(QDialog& d) { return d.findChild<QListWidget*>("911"); }
  static QComboBox* typeOf(QDialog& d) { return d.findChild<QComboBox*>("906"); }
  static const Aspect& aspectAt(DlgAspects& d, uint32_t i) { return *d.form().working()->at(i); }
  static Aspect aspectOf(const char* name, float angle, float orb, float penWidth, int32_t penStyle) {
    Aspect a;
    std::snprintf(a.name, sizeof a.name, "%s", name);
    a.angle = angle;
    a.orb = orb;
    a.penWidth = penWidth;
    a.penStyle = penStyle;
    return a;
  }
  std::vector<float> appAngles() {
    std::vector<float> out;
    for (uint32_t i = 0; i < app->holders.aspects->getCount(); ++i) out.push_back(app->holders.aspects->at(i)->angle);
    return out;
  }
};

TEST_F(AspectsDialog, LinesOfTheDefaultAspects) {
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    QListWidget* list = listOf(d);
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->text(), "Conjunction\t0.00\t5.00\t1.50\tffffff\tSolid\tNo");
    EXPECT_EQ(list->item(1)->text(), "Sextil\t60.00\t4.00\t1.50\tff0000\tSolid\tYes");
    EXPECT_EQ(list->item(4)->text(), "Opposition\t180.00\t7.00\t1.50\t0\tDot\tYes");
    // The fields of the selected aspect in their shortest form.
    list->setCurrentRow(1);
    EXPECT_EQ(textOf(d, 910), "Sextil");
    EXPECT_EQ(textOf(d, 909), "60");
    EXPECT_EQ(textOf(d, 908), "4");
    EXPECT_EQ(textOf(d, 907), "1.5");
    EXPECT_EQ(d.findChild<korvanta::ColourSwatch*>("912")->colour(), 0xFF0000u);
    EXPECT_EQ(typeOf(d)->currentIndex(), 0);
    setText(d, 908, "0.5");
    setText(d, 910, "");
    EXPECT_EQ(list->item(1)->text(), "\t60.00\t0.50\t1.50\tff0000\tSolid\tYes");
    list->setCurrentRow(2);
    list->setCurrentRow(1);
    EXPECT_EQ(textOf(d, 908), "0.5");
    click(d, 2);
  });
}

// Each field text is taken into the selected aspect or refused there; Add
// shows the refusal with its message and focus.
TEST_F(AspectsDialog, FieldsAreReadOrRefused) {
  struct Case {
    int field;
    const char* text;
    bool kept;
    float value;  // what the field gives the aspect when kept
    int message;  // Add's string when refused
  } cases[] = {
      {909, "abc", false, 0, 3148},  {909, "5x", false, 0, 3148},  {909, "180.5", false, 0, 3148},
      {909, "nan", false, 0, 3148},  {909, "inf", false, 0, 3148}, {909, "", true, 0, 0},
      {909, " 180", true, 180, 0},   {908, "0", false, 0, 3149},   {908, "180", true, 180, 0},
      {908, "180.5", false, 0, 3149}, {908, "5x", true, 5, 0},     {908, "nan", false, 0, 3149},
      {907, "0", false, 0, 3150},    {907, "2.5 px", false, 0, 3150}, {907, "1e999", false, 0, 3150},
      {907, "2.5", true, 2.5f, 0},
      {907, "1000", true, 1000, 0},  {907, "1000.5", false, 0, 3150},
      // A decimal comma does not read: neither 3 nor 2 was typed.
      {908, "3,5", false, 0, 3149},  {908, "3.5", true, 3.5f, 0},   {907, "2,5", false, 0, 3150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
    run<DlgAspects>(10606, [&](DlgAspects& d) {
      listOf(d)->setCurrentRow(1);
      const Aspect before = aspectAt(d, 1);
      setText(d, c.field, QString::fromLatin1(c.text));
      const Aspect& now = aspectAt(d, 1);
      const float got = c.field == 909 ? now.angle : c.field == 908 ? now.orb : now.penWidth;
      const float was = c.field == 909 ? before.angle : c.field == 908 ? before.orb : before.penWidth;
      EXPECT_EQ(got, c.kept ? c.value : was);
      messages.clear();
      click(d, 903);
      if (c.kept) {
        EXPECT_TRUE(messages.messages().empty());
        EXPECT_EQ(listOf(d)->count(), 6);
        EXPECT_STREQ(aspectAt(d, 5).name, "New aspect");
      } else {
        ASSERT_EQ(messages.messages().size(), 1u);
        // A decimal comma is told to be typed as a point.
        const bool comma = std::string(c.text).find(',') != std::string::npos;
        EXPECT_EQ(messages.messages()[0].text,
                  std::string(stringTableText(c.message)) + (comma ? "\nType a decimal point, not a comma." : ""));
        EXPECT_EQ(messages.messages()[0].caption, "Error");
        EXPECT_EQ(messages.messages()[0].icon, msgbox::exclamation);
        EXPECT_TRUE(focused(d, c.field));
        EXPECT_EQ(listOf(d)->count(), 5);
      }
      click(d, 2);
    });
  }
}

TEST_F(AspectsDialog, NameKeepsThirtyCharactersAndPenTypeIsNeeded) {
  app->holders.aspects->append(aspectOf("Odd", 45, 2, 1, 7));
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    QListWidget* list = listOf(d);
    EXPECT_EQ(list->item(5)->text(), "Odd\t45.00\t2.00\t1.00\t0\t???\tNo");
    list->setCurrentRow(5);
    EXPECT_EQ(typeOf(d)->currentIndex(), -1);
    setText(d, 908, "3");
    EXPECT_EQ(aspectAt(d, 5).orb, 2.0f);  // not taken without a pen type
    click(d, 903);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Not a valid pen type.");
    EXPECT_TRUE(focused(d, 906));
    typeOf(d)->setCurrentIndex(3);
    EXPECT_EQ(aspectAt(d, 5).orb, 3.0f);
    EXPECT_EQ(aspectAt(d, 5).penStyle, 3);
    const std::string thirty(30, 'n');
    setText(d, 910, QString::fromStdString(thirty));
    EXPECT_EQ(std::string(aspectAt(d, 5).name), thirty);
    EXPECT_EQ(list->item(5)->text(), QString::fromStdString(thirty + "\t45.00\t3.00\t1.00\t0\tDash-Dot\tNo"));
    click(d, 2);
  });
}

TEST_F(AspectsDialog, DeleteSelectsThePreviousAndKeepsTheLast) {
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    QListWidget* list = listOf(d);
    list->setCurrentRow(3);
    click(d, 902);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(textOf(d, 910), "Square");
    list->setCurrentRow(0);
    click(d, 902);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(textOf(d, 910), "Conjunction");  // the fields stay
    click(d, 902);
    EXPECT_EQ(list->count(), 3);  // nothing selected: nothing deleted
    for (int i = 0; i < 3; ++i) {
      list->setCurrentRow(0);
      click(d, 902);
    }
    EXPECT_EQ(list->count(), 1);
    click(d, 2);
  });
  EXPECT_EQ(app->holders.aspects->getCount(), 5u);
}

// OK sorts the copy by angle, saves it and replaces the application's list;
// Cancel leaves list and file alone.
TEST_F(AspectsDialog, OkSortsSavesAndReplacesCancelDoesNot) {
  const std::vector<uint8_t> fileBefore = readBytes(aspectsFile());
  takeRefreshes();
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    listOf(d)->setCurrentRow(1);
    setText(d, 909, "45");
    click(d, 903);
    click(d, 2);
  });
  EXPECT_EQ(readBytes(aspectsFile()), fileBefore);
  EXPECT_EQ(appAngles(), std::vector<float>({0, 60, 90, 120, 180}));
  EXPECT_TRUE(takeRefreshes().empty());

  run<DlgAspects>(10606, [&](DlgAspects& d) {
    listOf(d)->setCurrentRow(1);
    setText(d, 909, "45");
    listOf(d)->setCurrentRow(4);
    setText(d, 909, "150");
    click(d, 903);
    click(d, 1);
  });
  EXPECT_TRUE(messages.messages().empty());
  const std::vector<float> sorted{0, 45, 90, 120, 150, 150};
  EXPECT_EQ(appAngles(), sorted);
  std::unique_ptr<MemTabAspects> reread(loadAspects());
  ASSERT_EQ(reread->getCount(), 6u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(reread->at(i)->angle, sorted[i]);
  EXPECT_STREQ(reread->at(5)->name, "New aspect");
  EXPECT_EQ(takeRefreshes(), (Refreshes{{8, 4}}));
}

// Typed a key at a time, a text passes through valid values ("100" on the way
// to "1000"): at OK and before another line is selected, fields that do not
// read are refused with their message, the focus on the field and the dialog
// open, so that nothing shown differs from what is stored.
TEST_F(AspectsDialog, OkAndAnotherLineRefuseFieldsThatDoNotRead) {
  struct Case {
    int field;
    const char* typed;
    const char* message;
  } cases[] = {
      {908, "1000", "Not a valid orb."},
      {908, "-5", "Not a valid orb."},
      // A decimal comma, never read as 3, and said to want a point.
      {908, "3,5", "Not a valid orb.\nType a decimal point, not a comma."},
      {908, "6,5", "Not a valid orb.\nType a decimal point, not a comma."},
      {909, "30,5", "Not a valid angle.\nType a decimal point, not a comma."},
      {909, "400", "Not a valid angle."},
      {908, "3,5,1", "Not a valid orb."},
  };
  const std::vector<uint8_t> fileBefore = readBytes(aspectsFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    run<DlgAspects>(10606, [&](DlgAspects& d) {
      listOf(d)->setCurrentRow(1);
      const std::string typed = c.typed;
      for (size_t n = 1; n <= typed.size(); ++n) setText(d, c.field, QString::fromStdString(typed.substr(0, n)));
      for (int attempt = 0; attempt < 2; ++attempt) {
        messages.clear();
        if (attempt == 0) click(d, 1);
        else listOf(d)->setCurrentRow(3);
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, c.message);
        EXPECT_EQ(messages.messages()[0].caption, "Error");
        EXPECT_TRUE(focused(d, c.field));
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(listOf(d)->currentRow(), 1);
        EXPECT_EQ(textOf(d, c.field), QString::fromLatin1(c.typed));
        EXPECT_EQ(readBytes(aspectsFile()), fileBefore);
      }
      // Mended, the field is taken at OK.
      messages.clear();
      setText(d, c.field, "45");
      click(d, 1);
      EXPECT_TRUE(messages.messages().empty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_NE(readBytes(aspectsFile()), fileBefore);
    std::unique_ptr<MemTabAspects> reread(loadAspects());
    bool found = false;
    for (uint32_t i = 0; i < reread->getCount(); ++i)
      found |= std::string(reread->at(i)->name) == "Sextil" &&
               (c.field == 908 ? reread->at(i)->orb : reread->at(i)->angle) == 45.0f;
    EXPECT_TRUE(found);
    std::filesystem::remove(aspectsFile());
    app->holders.aspects.reset(loadAspects());
  }
  EXPECT_EQ(readBytes(aspectsFile()), fileBefore);
}

// After a refused value the list highlights the line whose fields are shown:
// Degrees 720 on Conjunction, then a click (left or right) on Sextil or the
// Down key in the list gives the angle's message and leaves Conjunction the
// current and only highlighted line, its fields shown, and the next edit goes
// to it. Mended, a click selects Sextil.
TEST_F(AspectsDialog, AfterARefusedValueTheListHighlightsTheLineShown) {
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    QListWidget* list = listOf(d);
    ASSERT_EQ(list->currentRow(), 0);
    const QPoint sextil = list->visualItemRect(list->item(1)).center();
    auto expectConjunctionShown = [&] {
      EXPECT_EQ(list->currentRow(), 0);
      ASSERT_EQ(list->selectedItems().size(), 1);
      EXPECT_EQ(list->selectedItems()[0], list->item(0));
      EXPECT_EQ(textOf(d, 910), "Conjunction");
      EXPECT_EQ(textOf(d, 909), "720");
    };
    setText(d, 909, "720");
    const std::function<void()> tries[] = {
        [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sextil); },
        [&] { QTest::mouseClick(list->viewport(), Qt::RightButton, {}, sextil); },
        [&] {
          list->setFocus();
          QTest::keyClick(list, Qt::Key_Down);
        },
    };
    for (const auto& attempt : tries) {
      SCOPED_TRACE(&attempt - tries);
      messages.clear();
      attempt();
      QApplication::processEvents();
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_EQ(messages.messages()[0].text, "Not a valid angle.");
      EXPECT_TRUE(focused(d, 909));
      expectConjunctionShown();
    }
    // The next edit goes to the line shown.
    setText(d, 909, "1");
    EXPECT_EQ(aspectAt(d, 0).angle, 1.0f);
    EXPECT_EQ(aspectAt(d, 1).angle, 60.0f);
    EXPECT_EQ(list->item(0)->text(), "Conjunction\t1.00\t5.00\t1.50\tffffff\tSolid\tNo");
    messages.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sextil);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(list->currentRow(), 1);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems()[0], list->item(1));
    EXPECT_EQ(textOf(d, 910), "Sextil");
    click(d, 2);
  });
}

// OK without a change stores nothing new: an aspect of 102.857143 degrees,
// shown as 102.8571, keeps its angle when it is selected, left for another
// line and the dialog closed with OK; the file is the same.
TEST_F(AspectsDialog, OkWithoutChangeKeepsTheStoredValues) {
  app->holders.aspects->append(aspectOf("Biseptile", 102.857143f, 1.2345678f, 0.33333334f, 1));
  app->holders.aspects->sort();
  ASSERT_TRUE(app->holders.aspects->saveToFile(nullptr, true, false));
  const std::vector<uint8_t> before = readBytes(aspectsFile());
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    listOf(d)->setCurrentRow(3);
    EXPECT_EQ(textOf(d, 909), "102.8571");
    EXPECT_EQ(textOf(d, 908), "1.234568");
    setText(d, 908, "1.2");  // typed back
    setText(d, 908, "1.234568");
    listOf(d)->setCurrentRow(4);
    EXPECT_EQ(aspectAt(d, 3).angle, 102.857143f);
    EXPECT_EQ(aspectAt(d, 3).orb, 1.2345678f);
    listOf(d)->setCurrentRow(3);
    click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(readBytes(aspectsFile()), before);
  EXPECT_EQ(app->holders.aspects->at(3)->angle, 102.857143f);
}

// A name in letters the aspects file cannot keep is never taken, not even
// while it is typed: at OK, before another line is selected and at Add the
// box names the field and the characters, the focus goes to the name, and
// nothing is stored.
TEST_F(AspectsDialog, NameOutsideWindows1252IsRefused) {
  const std::vector<uint8_t> before = readBytes(aspectsFile());
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    listOf(d)->setCurrentRow(1);
    setText(d, 910, QString::fromUtf8("\u0391\u03bb\u03c6\u03b1"));
    EXPECT_STREQ(aspectAt(d, 1).name, "Sextil");
    EXPECT_EQ(listOf(d)->item(1)->text(), "Sextil\t60.00\t4.00\t1.50\tff0000\tSolid\tYes");
    for (int attempt = 0; attempt < 3; ++attempt) {
      SCOPED_TRACE(attempt);
      messages.clear();
      if (attempt == 0) click(d, 1);
      else if (attempt == 1) listOf(d)->setCurrentRow(3);
      else click(d, 903);
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_EQ(messages.messages()[0].text,
                "Aspect name: the characters U+0391 U+03BB U+03C6 U+03B1 cannot be stored: the program keeps its "
                "texts in Windows-1252 (Western European letters).");
      EXPECT_EQ(messages.messages()[0].caption, "Error");
      EXPECT_TRUE(focused(d, 910));
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_EQ(listOf(d)->currentRow(), 1);
      EXPECT_EQ(listOf(d)->count(), 5);
    }
    EXPECT_STREQ(aspectAt(d, 1).name, "Sextil");
    click(d, 2);
  });
  EXPECT_EQ(readBytes(aspectsFile()), before);
  EXPECT_STREQ(app->holders.aspects->at(1)->name, "Sextil");
}

// A save that fails (a full disk, here the file-size limit; a file made
// read-only for everyone, root included) names the file and the reason, and
// leaves it as it was; the program's list takes the change all the same.
TEST_F(AspectsDialog, FailedSaveIsReportedAndTheListReplacedAllTheSame) {
  const std::vector<uint8_t> fileBefore = readBytes(aspectsFile());
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    messages.clear();
    app->holders.aspects.reset(loadAspectsFrom(privateDir.c_str()));
    if (readOnly) {
      ASSERT_EQ(::chmod(aspectsFile().c_str(), 0444), 0);
    }
    takeRefreshes();
    run<DlgAspects>(10606, [&](DlgAspects& d) {
      listOf(d)->setCurrentRow(2);
      click(d, 903);
      ScopedFileSizeLimit limit(readOnly ? RLIM_INFINITY : 100);
      click(d, 1);
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Cannot write aspects file. Check your private Korvanta directory.\n" +
                                               aspectsFile().string() + "\n" +
                                               (readOnly ? "Permission denied" : "File too large"));
    EXPECT_EQ(messages.messages()[0].caption, "Cannot open file for writing");
    EXPECT_EQ(readBytes(aspectsFile()), fileBefore);
    EXPECT_EQ(appAngles(), std::vector<float>({0, 60, 90, 90, 120, 180}));
    EXPECT_EQ(takeRefreshes(), (Refreshes{{8, 4}}));
  }
}

// A damaged aspects file of which no copy could be kept at start is left as
// it is: OK writes nothing over it and says why; the program's list takes
// the change all the same.
TEST_F(AspectsDialog, OkWritesNothingOverADamagedFileThatWasNotKept) {
  const std::vector<uint8_t> damaged(53, 0xAB);  // not a whole number of records
  writeBytes(aspectsFile(), damaged);
  {
    const ScopedNamingCalls noNames(EIO, EIO);
    app->holders.aspects.reset(loadAspectsFrom(privateDir.c_str()));
  }
  ASSERT_EQ(messages.messages().size(), 1u);  // the start's box
  messages.clear();
  takeRefreshes();
  run<DlgAspects>(10606, [&](DlgAspects& d) {
    listOf(d)->setCurrentRow(2);
    click(d, 903);
    click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            "Cannot write aspects file. Check your private Korvanta directory.\n"
            "The aspects file found at start is left as it is: the aspects are used, but not saved in it.");
  EXPECT_EQ(messages.messages()[0].caption, "Cannot open file for writing");
  EXPECT_EQ(readBytes(aspectsFile()), damaged);
  EXPECT_FALSE(std::filesystem::exists(aspectsFile().string() + ".damaged"));
  EXPECT_EQ(appAngles(), std::vector<float>({0, 60, 90, 90, 120, 180}));
  EXPECT_EQ(takeRefreshes(), (Refreshes{{8, 4}}));
}

// The sample: the drawing background, and the aspect's pen across the middle.
TEST(AspectSample, BackgroundAndDashedLine) {
  Aspect a;
  a.colour = 0x000000FF;  // red
  a.penWidth = 4;
  a.penStyle = ASPECT_DASH;
  QImage image(200, 20, QImage::Format_RGB32);
  {
    QPainter p(&image);
    shell::drawAspectSample(p, image.rect(), 0x00FF0000 /* blue */, a);
  }
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(199, 19), qRgb(0, 0, 255));
  int red = 0, gaps = 0;
  bool inLine = false;
  for (int x = 0; x < 200; ++x) {
    const QRgb c = image.pixel(x, 10);
    if (c == qRgb(255, 0, 0)) {
      ++red;
      inLine = true;
    } else if (inLine && c == qRgb(0, 0, 255)) {
      ++gaps;
      inLine = false;
    }
  }
  EXPECT_GT(red, 40);
  EXPECT_GT(gaps, 2);  // a dashed line

  a.penStyle = 9;  // unknown styles draw solid
  {
    QPainter p(&image);
    shell::drawAspectSample(p, image.rect(), 0x00FFFFFF, a);
  }
  for (int x = 0; x < 200; x += 7) EXPECT_EQ(image.pixel(x, 10), qRgb(255, 0, 0)) << x;
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  {
    QPainter p(&image);
    shell::drawAspectSample(p, image.rect(), 0x00FFFFFF, std::nullopt);
  }
  EXPECT_EQ(image.pixel(100, 10), qRgb(255, 255, 255));
}

}  // namespace

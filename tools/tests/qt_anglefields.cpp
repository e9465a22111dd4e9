// The editors' windows, offscreen: a coordinate typed with the other pair's
// letter is refused naming its column, and every key typed stays in its
// field (the stars' n° included).
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/programdir.h"
#include "platform/qt/tests/qtapp.h"
#include "tools/qt/toolswindow.h"
#include "tools/tests/qttoolsfixture.h"

using korvanta::RecordEditorDialog;

namespace {

// Adds three helpers to the fixture; the tests reach each control by its object name, which is its
// numeric id written in decimal.
class EditorFields : public ToolsWindowTest {
 protected:
  // Looks the line edit up by the id as text, e.g. 1104 becomes "1104"; a missing control fails
  // the test with its id in the message.
  static QLineEdit* field(QWidget& dialog, int id) {
    auto* found = dialog.findChild<QLineEdit*>(QString::number(id));
    EXPECT_NE(found, nullptr) << id;
    return found;
  }
  // Focus first, then select all, so the typed keys replace the field's whole text instead of
  // being inserted at the cursor.
  static void retype(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
  }
  static void screenshot(QWidget& widget, const char* name) {
    const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png")) << name;
  }
};

// Column 1104 takes the latitude and 1103 the longitude, so W in a latitude or N in a longitude is
// the other pair's letter; the third case adds trailing text after a valid letter.
TEST_F(EditorFields, ACityCoordinateWithTheOtherPairsLetterIsRefusedNamingItsColumn) {
  const std::string france = std::string(KORVANTA_BIN_DIR) + "/countries/France/lonlat.kvt";
  std::filesystem::copy_file(france, path("lonlat.kvt"));
  FILE* file = std::fopen(path("lonlat.kvt").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  {
    RecordEditor editor(recordKind(DataKind::cities), file, path("lonlat.kvt"));
    RecordEditorDialog dialog(editor);
    dialog.show();
    const struct {
      int id;
      const char* text;
      const char* box;
    } cases[] = {{1104, "48d51'12.28\" W", "Latitude not valid"},
                 {1103, "2d20'55.65\" N", "Longitude not valid"},
                 {1104, "48d N x", "Latitude not valid"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      // Cleared for each case, so the count of one below covers only this case's Save.
      boxes_.clear();
      QLineEdit* edit = field(dialog, c.id);
      const QString before = edit->text();
      retype(edit, c.text);
      dialog.findChild<QPushButton*>(QStringLiteral("5008"))->click();
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text, c.box);
      EXPECT_EQ(dialog.focusWidget(), edit);
      EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
      dialog.resize(900, 480);
      if (&c == &cases[0]) screenshot(dialog, "tools_cities_editor_latitude_west_refused");
      // Typing the old text back leaves a valid record for the next case and for the byte
      // comparison after the dialog closes.
      retype(edit, before.toLatin1().constData());
    }
    // Answers No to the prompt the close button (id 2) raises, so nothing typed is saved.
    boxes_.queueAnswer(msgbox::Answer::no);
    dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
  }
  std::fclose(file);
  EXPECT_EQ(readWhole(path("lonlat.kvt")), readWhole(france));
}

TEST_F(EditorFields, TheStarsNumberKeepsEveryKeyTyped) {
  const std::string stars = std::string(KORVANTA_BIN_DIR) + "/stars/stars2000_min.skvt";
  std::filesystem::copy_file(stars, path("stars.skvt"));
  FILE* file = std::fopen(path("stars.skvt").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  {
    RecordEditor editor(recordKind(DataKind::stars), file, path("stars.skvt"));
    RecordEditorDialog dialog(editor);
    dialog.show();
    QLineEdit* number = field(dialog, 5212);
    number->setFocus();
    // Moves the cursor to the end without selecting, so "x.5" is appended to "677" and the
    // expected "677x.5" shows that no key is filtered out.
    number->end(false);
    QTest::keyClicks(number, QStringLiteral("x.5"));
    EXPECT_EQ(number->text(), QStringLiteral("677x.5"));
    dialog.resize(900, 500);
    screenshot(dialog, "tools_stars_editor_number_typed");
    boxes_.queueAnswer(msgbox::Answer::no);
    dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
  }
  std::fclose(file);
}

}  // namespace

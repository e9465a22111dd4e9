// The tools program's windows, offscreen: controls found by their numbers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/placerecords.h"
#include "data/stars.h"
#include "foundation/mylist.h"
#include "platform/filedialogs.h"
#include "platform/help.h"
#include "platform/programdir.h"
#include "platform/qt/ansi.h"
#include "platform/qt/helpviewer.h"
#include "platform/qt/keyboardindicators.h"
#include "platform/qt/modal.h"
#include "platform/qt/presenters.h"
#include "platform/qt/tests/qtapp.h"
#include "tools/qt/toolswindow.h"
#include "tools/tests/qttoolsfixture.h"

using namespace korvanta;

namespace {

// Saves a grab of the widget, rendered offscreen, as a PNG in a screenshots folder beside the
// build's bin folder, creating that folder if it is absent.
void screenshot(QWidget& widget, const char* name) {
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png")) << name;
}

// Finds a child of type T by its numeric object name; when none exists, the test fails with the
// id.
template <typename T>
T* child(QWidget& parent, int id) {
  T* found = parent.findChild<T*>(QString::number(id));
  EXPECT_NE(found, nullptr) << id;
  return found;
}

}  // namespace

class ToolsWindows : public ToolsWindowTest {};

// The five menus must hold 23 commands in all, every one enabled; a separator may follow only item
// 2116 or 2129, and only 2127 has no status tip.
TEST_F(ToolsWindows, MenuOfTwentyThreeCommandsAtTheTopLeft) {
  ToolsMainWindow window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvanta tools"));
  EXPECT_EQ(window.pos(), QPoint(0, 0));
  const QList<QAction*> menus = window.menuBar()->actions();
  ASSERT_EQ(menus.size(), 5);
  QStringList titles;
  int commands = 0;
  for (QAction* m : menus) {
    titles << m->text();
    const QList<QAction*> items = m->menu()->actions();
    for (int i = 0; i < items.size(); ++i) {
      if (items[i]->isSeparator()) {
        // A separator in first place would leave no item before it to check, so it fails the test.
        ASSERT_GT(i, 0);
        const QString before = items[i - 1]->objectName();
        EXPECT_TRUE(before == "2116" || before == "2129") << before.toStdString();
        continue;
      }
      ++commands;
      const int id = items[i]->objectName().toInt();
      EXPECT_EQ(items[i]->statusTip().isEmpty(), id == 2127) << id;
      EXPECT_TRUE(items[i]->isEnabled());
    }
  }
  EXPECT_EQ(commands, 23);
  EXPECT_EQ(titles, (QStringList{"&Edit", "&Sort", "&Transfer", "&Miscellaneous", "&?"}));
  QAction* transfer = window.findChild<QAction*>(QStringLiteral("2118"));
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(transfer->text(), QStringLiteral("Text to Time &zone..."));
  EXPECT_EQ(transfer->statusTip(), QStringLiteral("Import a Korvanta Time Zone file from a text file. "));

  // About through its menu item.
  window.findChild<QAction*>(QStringLiteral("2130"))->trigger();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "KorvantaTools US");
  window.resize(500, 300);
  window.show();
  screenshot(window, "tools_main_window");
  // Index 2 is the Transfer menu, by the order of the titles checked above.
  QMenu* transferMenu = menus[2]->menu();
  // The menu is never popped up, so it is given its size here before the grab.
  transferMenu->adjustSize();
  screenshot(*transferMenu, "tools_transfer_menu");
}

// The 64x32 picture is red on the left half and blue on the right; each size is sampled three
// pixels inside its corners.
TEST_F(ToolsWindows, PictureStretchedOverTheClient) {
  // A picture of two halves: red on the left, blue on the right.
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::red);
  for (int y = 0; y < 32; ++y)
    for (int x = 32; x < 64; ++x) picture.setPixelColor(x, y, Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(path("sky.bmp")), "BMP"));
  // The client is expected to find sky.bmp through the program directory, which is set here to the
  // test folder.
  setProgramDirectory(dir_.string());
  // At 40x400 the bottom samples sit at y = 397, far past the picture's 32 rows, so red and blue
  // there show the picture is stretched to the client rather than drawn at its own size.
  for (const QSize size : {QSize(300, 200), QSize(40, 400)}) {
    SkyClient client;
    client.resize(size);
    const QImage shot = client.grab().toImage();
    EXPECT_TRUE(client.pictureLoaded());
    ASSERT_EQ(shot.size(), size);
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::red)) << size.width();
    EXPECT_EQ(shot.pixelColor(2, size.height() - 3), QColor(Qt::red)) << size.width();
    EXPECT_EQ(shot.pixelColor(size.width() - 3, size.height() - 3), QColor(Qt::blue)) << size.width();
    screenshot(client, size.width() == 300 ? "tools_client_300x200" : "tools_client_40x400");
  }
  // Without the picture: the window colour, silently.
  std::filesystem::remove(path("sky.bmp"));
  SkyClient plain;
  plain.resize(100, 80);
  const QImage shot = plain.grab().toImage();
  EXPECT_FALSE(plain.pictureLoaded());
  // With no picture, the client paints the palette's Base colour, and the empty box list shows it
  // does so without any message.
  EXPECT_EQ(shot.pixelColor(50, 40), plain.palette().color(QPalette::Base));
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(ToolsWindows, CitiesEditorOnFrance) {
  const std::string france = std::string(KORVANTA_BIN_DIR) + "/countries/France/lonlat.kvt";
  std::filesystem::copy_file(france, path("lonlat.kvt"));
  mylist<Ville> cities;
  ASSERT_TRUE(cities.loadFromFile(france.c_str()));
  // Linear search for Paris in the shipped file; the assertion below stops the test if Paris is
  // missing.
  uint32_t paris = 0;
  while (paris < cities.getCount() && std::string(cities.at(paris)->city) != "Paris") ++paris;
  ASSERT_LT(paris, cities.getCount());

  FILE* file = std::fopen(path("lonlat.kvt").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  {
    RecordEditor editor(recordKind(DataKind::cities), file, path("lonlat.kvt"));
    RecordEditorDialog dialog(editor);
    dialog.show();
    // Label 5009 shows the current record's index and 5010 the last index, count minus one.
    EXPECT_EQ(child<QLabel>(dialog, 5009)->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLabel>(dialog, 5010)->text(), QString::number(cities.getCount() - 1));
    EXPECT_EQ(child<QLineEdit>(dialog, 1101)->text(), fromAnsi(cities.at(0)->city));

    // Go to Paris with Enter in the field.
    QLineEdit* goTo = child<QLineEdit>(dialog, 5003);
    goTo->setText(QString::number(paris));
    // Enter in the Go to field moves the editor to that record; no button is pressed.
    QTest::keyClick(goTo, Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(dialog, 5009)->text(), QString::number(paris));
    EXPECT_EQ(child<QLineEdit>(dialog, 1101)->text(), QStringLiteral("Paris"));
    EXPECT_EQ(child<QLineEdit>(dialog, 1102)->text(), QString::fromUtf8("Île-de-France"));
    EXPECT_EQ(child<QLineEdit>(dialog, 1103)->text(), QStringLiteral("00h09'23.71\" E"));
    EXPECT_EQ(goTo->text(), QString::number(paris));
    dialog.resize(900, 480);
    screenshot(dialog, "tools_cities_editor_paris");

    // A refused field: the message, the focus on the field, nothing written.
    QLineEdit* zone = child<QLineEdit>(dialog, 1105);
    zone->setFocus();
    zone->selectAll();
    QTest::keyClicks(zone, "-2");
    child<QPushButton>(dialog, 5008)->click();
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, "Time Zone not valid");
    EXPECT_EQ(boxes_.messages()[0].caption, "Error");
    EXPECT_EQ(dialog.focusWidget(), zone);
    // The refused text stays selected, so whatever is typed next replaces it.
    EXPECT_EQ(zone->selectedText(), QStringLiteral("-2"));
    screenshot(dialog, "tools_cities_editor_refused");

    // Del at with No: nothing moves.
    boxes_.queueAnswer(msgbox::Answer::no);  // drop the typed change
    boxes_.queueAnswer(msgbox::Answer::no);  // keep the record
    QLineEdit* deleteAt = child<QLineEdit>(dialog, 5007);
    deleteAt->setText(QString::number(paris));
    QTest::keyClick(deleteAt, Qt::Key_Return);
    EXPECT_EQ(editor.count(), cities.getCount());
    // \xB0 is the degree sign in Windows-1252, the byte the box text carries for "n°".
    EXPECT_EQ(boxes_.messages().back().text, "Do you want to delete record Paris n\xB0: " + std::to_string(paris));
    // The zone is back to the stored 1, so the typed -2 was thrown away, not saved.
    EXPECT_EQ(child<QLineEdit>(dialog, 1105)->text(), QStringLiteral("1"));

    // Typing, then No on close: the dialog ends and nothing is written.
    QTest::keyClicks(child<QLineEdit>(dialog, 1101), "x");
    boxes_.queueAnswer(msgbox::Answer::no);
    child<QPushButton>(dialog, 2)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  std::fclose(file);
  // The copy still equals the shipped file byte for byte: neither the refused value, the deletion
  // nor the typed "x" reached it.
  EXPECT_EQ(readWhole(path("lonlat.kvt")), readWhole(france));
}

// Go to and Del at read the whole text typed or pasted: leading zeros that
// run past fourteen characters still name the record, never record 0.
TEST_F(ToolsWindows, GoToReadsTheWholeTextTypedOrPasted) {
  // Thirty valid records named "City 00" to "City 29", so record 17 is recognisable by its name.
  std::vector<Ville> cities(30);
  for (size_t i = 0; i < cities.size(); ++i) {
    std::snprintf(cities[i].city, sizeof cities[i].city, "City %02zu", i);
    cities[i].longitude = 0.5L;
    cities[i].latitude = 45;
    cities[i].timezone = 1;
  }
  writeWhole(path("lonlat.kvt"), recordsBytes(cities));
  FILE* file = std::fopen(path("lonlat.kvt").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  {
    RecordEditor editor(recordKind(DataKind::cities), file, path("lonlat.kvt"));
    RecordEditorDialog dialog(editor);
    dialog.show();
    QLineEdit* goTo = child<QLineEdit>(dialog, 5003);
    // Twenty zeros followed by "17" make 22 characters; the field keeps them all and the whole
    // text is read as 17.
    const QString pasted = QString(20, QLatin1Char('0')) + QStringLiteral("17");
    goTo->setText(pasted);
    EXPECT_EQ(goTo->text(), pasted);
    QTest::keyClick(goTo, Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(dialog, 5009)->text(), QStringLiteral("17"));
    EXPECT_EQ(child<QLineEdit>(dialog, 1101)->text(), QStringLiteral("City 17"));
  }
  std::fclose(file);
}

// The directory column holds a folder name: the file system's bytes, shown
// and typed as such, while the country's name is Windows-1252 text.
TEST_F(ToolsWindows, DirectoriesEditorKeepsFolderNamesAsTheFileSystemsBytes) {
  mylist<RepertoirePaysEtat> list;
  RepertoirePaysEtat entry;
  // \xF4 is ô in Windows-1252, while the directory holds ô as its two UTF-8 bytes; both columns
  // must show "Côte".
  std::snprintf(entry.name, sizeof entry.name, "C\xF4te d'Ivoire");         // Windows-1252
  std::snprintf(entry.directory, sizeof entry.directory, "C\xC3\xB4te");     // UTF-8 bytes
  ASSERT_TRUE(list.append(entry));
  ASSERT_TRUE(list.saveToFile(path("dircountries.kvt").c_str(), true, false));
  FILE* file = std::fopen(path("dircountries.kvt").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  {
    RecordEditor editor(recordKind(DataKind::directories), file, path("dircountries.kvt"));
    RecordEditorDialog dialog(editor);
    dialog.show();
    EXPECT_EQ(child<QLineEdit>(dialog, 5111)->text(), QString::fromUtf8("Côte d'Ivoire"));
    QLineEdit* folder = child<QLineEdit>(dialog, 5112);
    EXPECT_EQ(folder->text(), QString::fromUtf8("Côte"));
    folder->selectAll();
    // The typed name ends in U+2019, which the saved directory holds as the UTF-8 bytes E2 80 99,
    // and no box refuses it.
    for (const QChar c : QString::fromUtf8("Côte_d’Ivoire")) {  // typed as a user types it
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(folder, &key);
    }
    child<QPushButton>(dialog, 5008)->click();
    EXPECT_TRUE(boxes_.messages().empty());
    dialog.resize(900, 480);
    screenshot(dialog, "tools_directories_editor_utf8");
  }
  std::fclose(file);
  mylist<RepertoirePaysEtat> saved;
  ASSERT_TRUE(saved.loadFromFile(path("dircountries.kvt").c_str()));
  ASSERT_EQ(saved.getCount(), 1u);
  EXPECT_STREQ(saved.at(0)->name, "C\xF4te d'Ivoire");
  EXPECT_STREQ(saved.at(0)->directory, "C\xC3\xB4te_d\xE2\x80\x99Ivoire");
}

// The shipped file is opened read-only and the dialog is never shown, so this only reads the first
// rows into their fields.
TEST_F(ToolsWindows, StarsAndTimeZoneEditorsShowTheirLayout) {
  const std::string shipped = KORVANTA_BIN_DIR "/stars/stars2000_min.skvt";
  FILE* file = std::fopen(shipped.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  {
    RecordEditor editor(recordKind(DataKind::stars), file, shipped);
    RecordEditorDialog dialog(editor);
    EXPECT_EQ(child<QLineEdit>(dialog, 5212)->text(), QStringLiteral("677"));
    EXPECT_EQ(child<QLineEdit>(dialog, 5213)->text(), QStringLiteral("Alpheratz"));
    mylist<star> stars;
    ASSERT_TRUE(stars.loadFromFile(KORVANTA_BIN_DIR "/stars/stars2000_min.skvt"));
    // The comment is compared with the third record read directly from the file, decoded as the
    // field decodes it.
    EXPECT_EQ(child<QLineEdit>(dialog, 5241)->text(), fromAnsi(stars.at(2)->comment));  // the third star's comment
    dialog.resize(900, 500);
    screenshot(dialog, "tools_stars_editor");
  }
  std::fclose(file);
}

// On the stars file the build made: a magnitude retyped changes its own ten
// bytes, and a right ascension typed without its unit is refused.
TEST_F(ToolsWindows, StarsEditorWritesOnlyWhatWasTyped) {
  const std::string stars = std::string(KORVANTA_BIN_DIR) + "/stars/stars2000_min.skvt";
  std::filesystem::copy_file(stars, path("stars.skvt"));
  const std::string before = readWhole(stars);
  FILE* file = std::fopen(path("stars.skvt").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::string saved;
  {
    RecordEditor editor(recordKind(DataKind::stars), file, path("stars.skvt"));
    RecordEditorDialog dialog(editor);
    dialog.show();
    QLineEdit* magnitude = child<QLineEdit>(dialog, 5215);
    magnitude->setFocus();
    magnitude->selectAll();
    QTest::keyClicks(magnitude, "2.5");
    child<QPushButton>(dialog, 5008)->click();
    EXPECT_TRUE(boxes_.messages().empty());
    EXPECT_EQ(magnitude->text(), QStringLiteral("2.5"));
    // The editor writes through this same FILE*, so the stream is flushed before the file is read
    // back by name.
    std::fflush(file);
    saved = readWhole(path("stars.skvt"));
    ASSERT_EQ(saved.size(), before.size());
    for (size_t i = 0; i < saved.size(); ++i)
      if (i < 40 || i >= 50) {
        ASSERT_EQ(saved[i], before[i]) << "byte " << i;
      }
    EXPECT_NE(saved.substr(40, 10), before.substr(40, 10));

    QLineEdit* rightAscension = child<QLineEdit>(dialog, 5227);  // the second star's AR
    rightAscension->setFocus();
    rightAscension->selectAll();
    // "30" has no unit, so it is refused with the message naming a longitude, and the text stays
    // selected in the field.
    QTest::keyClicks(rightAscension, "30");
    child<QPushButton>(dialog, 5008)->click();
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, "Not a valid longitude");
    EXPECT_EQ(boxes_.messages()[0].caption, "Error");
    EXPECT_EQ(dialog.focusWidget(), rightAscension);
    EXPECT_EQ(rightAscension->selectedText(), QStringLiteral("30"));
    dialog.resize(900, 500);
    screenshot(dialog, "tools_stars_editor_unitless_refused");
    boxes_.queueAnswer(msgbox::Answer::no);
    child<QPushButton>(dialog, 2)->click();
  }
  std::fclose(file);
  // Closing with No after the refusal leaves the file exactly as it was after the magnitude was
  // saved.
  EXPECT_EQ(readWhole(path("stars.skvt")), saved);
}

// A letter that Windows-1252 cannot hold, typed in any text column of the four
// editors, is refused at Save as the main program's dialogs refuse it: the
// column named, the letters as U+ numbers, the focus on the cell, nothing
// stored.
TEST_F(ToolsWindows, LettersOutsideWindows1252AreRefusedInEveryTextColumn) {
  // Each pair names a record kind and the index of one of its text columns; the label at that
  // index names the column in the trace and in the expected message.
  const std::pair<DataKind, int> textColumns[] = {
      {DataKind::cities, 0},      {DataKind::cities, 1},      {DataKind::timeZones, 3}, {DataKind::directories, 0},
      {DataKind::directories, 2}, {DataKind::stars, 1},       {DataKind::stars, 4},     {DataKind::stars, 9}};
  for (const auto& [kind, column] : textColumns) {
    const RecordKind& settings = recordKind(kind);
    SCOPED_TRACE(settings.labels[static_cast<size_t>(column)]);
    boxes_.clear();
    // Each run starts from an empty file, so the editor offers one empty row, row 0, to type into.
    writeWhole(path("records.bin"), "");
    FILE* file = std::fopen(path("records.bin").c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    {
      RecordEditor editor(settings, file, path("records.bin"));
      RecordEditorDialog dialog(editor);
      dialog.show();
      // The other columns receive the values of a fresh row, so only the column under test can be
      // refused.
      const std::vector<const char*> row = freshRow(kind);
      for (int c = 0; c < settings.fields; ++c) {
        // None of the four Greek letters exists in Windows-1252; the message lists them as U+0391
        // U+03BB U+03C6 U+03B1.
        const QString typed = c == column ? QString::fromUtf8("Αλφα") : QString::fromLatin1(row[static_cast<size_t>(c)]);
        for (const QChar ch : typed) {  // typed as a user types it
          QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
          QApplication::sendEvent(dialog.cell(0, c), &key);
        }
      }
      child<QPushButton>(dialog, 5008)->click();
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text,
                std::string(settings.labels[static_cast<size_t>(column)]) +
                    ": the characters U+0391 U+03BB U+03C6 U+03B1 cannot be stored: the program keeps its texts in "
                    "Windows-1252 (Western European letters).");
      EXPECT_EQ(boxes_.messages()[0].caption, "Error");
      EXPECT_EQ(dialog.focusWidget(), dialog.cell(0, column));
      EXPECT_EQ(dialog.cell(0, column)->selectedText(), QString::fromUtf8("Αλφα"));
      if (kind == DataKind::stars && column == 1) {
        dialog.resize(900, 500);
        screenshot(dialog, "tools_stars_editor_greek_refused");
      }
      boxes_.queueAnswer(msgbox::Answer::no);
      child<QPushButton>(dialog, 2)->click();
    }
    std::fclose(file);
    // The file is still empty after the refusal and the closing No.
    EXPECT_EQ(readWhole(path("records.bin")), "");
  }
}

TEST_F(ToolsWindows, Calculators) {
  // Date in 2544, ayanamsa in 2543, button 1 computes, and label 2542 shows the zero date.
  CalculatorDialog toZero(Calculator::ayanamsaToZeroDate);
  child<QLineEdit>(toZero, 2544)->setText(QStringLiteral("2000-01-01 12:00:00.00 GD"));
  child<QLineEdit>(toZero, 2543)->setText(QStringLiteral("23d51'10\""));
  child<QPushButton>(toZero, 1)->click();
  const QString zeroDate = child<QLabel>(toZero, 2542)->text();
  EXPECT_FALSE(zeroDate.isEmpty());
  screenshot(toZero, "tools_aya2date");
  // A refused input empties the zero date of the earlier one.
  child<QLineEdit>(toZero, 2543)->setText(QStringLiteral("80d"));
  child<QPushButton>(toZero, 1)->click();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Cannot compute Zero date");
  EXPECT_TRUE(child<QLabel>(toZero, 2542)->text().isEmpty());
  // The same input gives the same zero date again after a refusal, so the refusal left no state
  // behind.
  child<QLineEdit>(toZero, 2543)->setText(QStringLiteral("23d51'10\""));
  child<QPushButton>(toZero, 1)->click();
  EXPECT_EQ(child<QLabel>(toZero, 2542)->text(), zeroDate);
  child<QLineEdit>(toZero, 2544)->clear();
  child<QPushButton>(toZero, 1)->click();
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(boxes_.messages()[1].text, "Not a valid date");
  EXPECT_TRUE(child<QLabel>(toZero, 2542)->text().isEmpty());
  boxes_.clear();

  // The zero date computed above is fed back with the same date, and 23d51'10" comes out again,
  // written with two leading spaces and two decimals.
  CalculatorDialog toAyanamsa(Calculator::zeroDateToAyanamsa);
  child<QLineEdit>(toAyanamsa, 2544)->setText(QStringLiteral("2000-01-01 12:00:00.00 GD"));
  child<QLineEdit>(toAyanamsa, 2551)->setText(zeroDate);
  child<QPushButton>(toAyanamsa, 1)->click();
  EXPECT_EQ(child<QLabel>(toAyanamsa, 2552)->text(), QStringLiteral("  23d51'10.00\""));
  child<QLineEdit>(toAyanamsa, 2551)->setText(QStringLiteral("never"));
  child<QPushButton>(toAyanamsa, 1)->click();
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].text, "Not a valid zero date");
  EXPECT_TRUE(child<QLabel>(toAyanamsa, 2552)->text().isEmpty());  // no result of the earlier zero date
  child<QLineEdit>(toAyanamsa, 2551)->setText(zeroDate);
  child<QPushButton>(toAyanamsa, 1)->click();
  EXPECT_EQ(child<QLabel>(toAyanamsa, 2552)->text(), QStringLiteral("  23d51'10.00\""));
  child<QLineEdit>(toAyanamsa, 2551)->clear();
  child<QPushButton>(toAyanamsa, 1)->click();
  ASSERT_EQ(boxes_.messages().size(), 2u);
  // An empty zero date is refused too; only the box count and the emptied label are checked.
  EXPECT_TRUE(child<QLabel>(toAyanamsa, 2552)->text().isEmpty());
  boxes_.clear();
  child<QPushButton>(toAyanamsa, 9)->click();  // Help does nothing
  EXPECT_TRUE(boxes_.messages().empty());
  screenshot(toAyanamsa, "tools_date2aya");

  // With the same date at both ends, the coordinate in 1008 must come out unchanged in the
  // read-only field 1013, written with five decimals.
  CalculatorDialog equinox(Calculator::changeEquinox);
  child<QLineEdit>(equinox, 1003)->setText(QStringLiteral("2000-01-01 12:00:00.00 GD"));
  child<QLineEdit>(equinox, 1004)->setText(QStringLiteral("2000-01-01 12:00:00.00 GD"));
  child<QLineEdit>(equinox, 1008)->setText(QStringLiteral("123d45'06\""));
  child<QLineEdit>(equinox, 1009)->setText(QStringLiteral("-5d04'03\""));
  child<QLineEdit>(equinox, 1010)->setText(QStringLiteral("1.5"));
  EXPECT_FALSE(child<QCheckBox>(equinox, 1020)->isChecked());
  child<QPushButton>(equinox, 1011)->click();
  EXPECT_EQ(child<QLineEdit>(equinox, 1013)->text(), QStringLiteral(" 123d45'06.00000\""));
  EXPECT_TRUE(child<QLineEdit>(equinox, 1013)->isReadOnly());
  screenshot(equinox, "tools_change_equinox");
}

TEST_F(ToolsWindows, EditorHelpGoesThroughTheHelpBinding) {
  // "w+b" creates z1.kvt empty, so the time-zone editor opens on no records.
  FILE* file = std::fopen(path("z1.kvt").c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  // The recording viewer is installed for this scope and keeps each page request instead of
  // showing it.
  help::RecordingHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  help::resetHelp();
  initHtmlHelp();
  setProgramDirectory(dir_.string());
  {
    RecordEditor editor(recordKind(DataKind::timeZones), file, path("z1.kvt"));
    RecordEditorDialog dialog(editor);
    // Without the page beside the program: the system's error under "GetLastError".
    QTest::keyClick(&dialog, Qt::Key_F1);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].caption, "GetLastError: korvantatools_us.chm>default_dlg");
    // With the page beside the program, the viewer shows the dialog's topic.
    makeFolder("help/korvantatools_us/html");
    writeWhole(path("help/korvantatools_us/html/iddlgzh_hlp.htm"), "<p>Time zones</p>");
    QTest::keyClick(&dialog, Qt::Key_F1);
    // With the page present, F1 produces exactly one request for the time-zone dialog's page and
    // no second box.
    ASSERT_EQ(viewer.requests().size(), 1u);
    EXPECT_EQ(viewer.requests()[0].pagePath, path("help/korvantatools_us/html/iddlgzh_hlp.htm"));
    EXPECT_EQ(boxes_.messages().size(), 1u);
  }
  exitHtmlHelp();
  std::fclose(file);
}

// With the program folder as the build lays it out, the Contents command and
// F1 in each record editor show their pages of the tools' book in the help
// window.
TEST_F(ToolsWindows, ContentsAndEditorsShowTheirPagesInTheHelpWindow) {
  // A real help window, with the program directory set to the build folder so the book laid out
  // there is read.
  QtHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  help::resetHelp();
  initHtmlHelp();
  setProgramDirectory(KORVANTA_BIN_DIR);
  const std::string book = KORVANTA_BIN_DIR "/help/korvantatools_us/";
  {
    ToolsMainWindow window;
    QAction* contents = window.findChild<QAction*>(QStringLiteral("2129"));
    ASSERT_NE(contents, nullptr);
    contents->trigger();
    ASSERT_NE(viewer.browser(), nullptr);
    // The page must have loaded: its source is aindex.htm in the book, it has a title, and it
    // holds more than 200 characters of text.
    EXPECT_EQ(viewer.browser()->source().toLocalFile().toStdString(), book + "html/aindex.htm");
    EXPECT_FALSE(viewer.browser()->documentTitle().isEmpty());
    EXPECT_GT(viewer.browser()->toPlainText().size(), 200);
    screenshot(*viewer.window(), "tools_help_contents");
  }
  // Each record editor's F1 must open its own page of the book.
  const std::pair<DataKind, const char*> editors[] = {{DataKind::cities, "html/iddlgville_hlp.htm"},
                                                      {DataKind::timeZones, "html/iddlgzh_hlp.htm"},
                                                      {DataKind::directories, "html/iddlgrep_hlp.htm"},
                                                      {DataKind::stars, "html/iddlgetoiles_hlp.htm"}};
  for (const auto& [kind, page] : editors) {
    SCOPED_TRACE(page);
    // "w+b" empties records.bin for each kind, so each editor opens on no records.
    FILE* file = std::fopen(path("records.bin").c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    {
      RecordEditor editor(recordKind(kind), file, path("records.bin"));
      RecordEditorDialog dialog(editor);
      QTest::keyClick(&dialog, Qt::Key_F1);
      ASSERT_NE(viewer.browser(), nullptr);
      EXPECT_EQ(viewer.browser()->source().toLocalFile().toStdString(), book + page);
      EXPECT_FALSE(viewer.browser()->documentTitle().isEmpty());
    }
    std::fclose(file);
  }
  EXPECT_TRUE(boxes_.messages().empty());
  exitHtmlHelp();
}

// The keyboard as the X server would report it: Num Lock on, Caps Lock off.
class NumOnly final : public KeyboardLockSource {
 public:
  // The first member is Caps Lock and the second Num Lock, by the labels checked below: CAPS shows
  // nothing, NUM shows "NUM".
  std::optional<KeyboardLocks> read() override { return KeyboardLocks{false, true}; }
};

TEST_F(ToolsWindows, StatusBarCarriesTheKeyboardIndicators) {
  NumOnly keyboard;
  // setKeyboardLockSource returns the source it replaces, which is put back after each stage.
  KeyboardLockSource* previous = setKeyboardLockSource(&keyboard);
  ToolsMainWindow window;
  window.show();
  QStatusBar* bar = window.statusBar();
  // All three labels are shown even when a lock is off; an off lock leaves its label's text empty,
  // and OVR is empty here.
  for (const auto& [name, shown] : {std::pair{"CAPS", ""}, std::pair{"NUM", "NUM"}, std::pair{"OVR", ""}}) {
    QLabel* label = bar->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    EXPECT_FALSE(label->isHidden()) << name;
    EXPECT_EQ(label->text(), QString::fromLatin1(shown)) << name;
  }
  screenshot(*bar, "tools_status_bar");
  // Without a keyboard that can be read, only OVR remains.
  setKeyboardLockSource(previous);
  struct Unreadable final : KeyboardLockSource {
    std::optional<KeyboardLocks> read() override { return std::nullopt; }
  } none;
  previous = setKeyboardLockSource(&none);
  // Once the source reads nothing, CAPS and NUM are hidden while OVR stays visible.
  EXPECT_TRUE(bar->findChild<QLabel*>(QStringLiteral("CAPS"))->isHidden());
  EXPECT_TRUE(bar->findChild<QLabel*>(QStringLiteral("NUM"))->isHidden());
  EXPECT_FALSE(bar->findChild<QLabel*>(QStringLiteral("OVR"))->isHidden());
  setKeyboardLockSource(previous);
}

// The boxes that end a job with records left out and an Edit on a file that
// cannot be written, as the user sees them.
TEST_F(ToolsWindows, JobBoxesSayWhatWasLeftOutAndWhy) {
  std::vector<Ville> cities(3);
  for (Ville& v : cities) {
    std::strcpy(v.city, "Lyon");
    v.longitude = 0.3L;
    v.latitude = 45.75L;
    v.timezone = 1;
  }
  // A latitude of 95 lies outside the valid range, so record 1 of three is left out and the text
  // file gets two lines.
  cities[1].latitude = 95;  // damaged
  writeWhole(path("lonlat.kvt"), recordsBytes(cities));
  // A folder named like a data file: opening it for writing fails and the box gives the system's
  // reason, "Is a directory".
  makeFolder("folder.kvt");
  // The recording dialogs answer the file prompts in the order queued: the transfer asks for its
  // input and then its output file.
  filedialogs::RecordingFileDialogs dialogs;
  filedialogs::ScopedFileDialogs scopedDialogs(dialogs);
  ToolsMainWindow window;
  const struct {
    int command;
    std::vector<std::string> files;
    const char* screenshotName;
    std::string text;
  } cases[] = {
      {2113, {path("lonlat.kvt"), path("lonlat.txt")}, "tools_transfer_left_out",
       "Total line in output file: 2 \nRecords left out: 1 (record 1)"},
      {2101, {path("folder.kvt")}, "tools_edit_cannot_write",
       "Cannot open file for writing, giving up\n" + path("folder.kvt") + "\nIs a directory"},
  };
  for (const auto& c : cases) {
    boxes_.clear();
    dialogs.clear();
    for (const std::string& file : c.files) dialogs.queueChosen({file});
    // Runs the command by its menu id, as choosing the menu item does.
    runToolsCommand(c.command, window);
    ASSERT_EQ(boxes_.messages().size(), 1u) << c.command;
    // A real message box is built from the recorded message so that its text and its look can be
    // checked.
    const std::unique_ptr<QMessageBox> box = makeMessageBox(boxes_.messages()[0]);
    EXPECT_EQ(box->text().toStdString(), c.text);
    box->adjustSize();
    screenshot(*box, c.screenshotName);
  }
}

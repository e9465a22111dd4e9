#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>

#include "shell/tests/shellworld.h"

namespace {

class MainWindowPicture : public ShellWorld {};

// The main window as a user first sees it, with a text child open, kept for a
// look under build/screenshots/.
TEST_F(MainWindowPicture, RendersMenuBarsAndChildren) {
  start();
  app->holders.options->showStatusBar = 1;
  frame()->PlaceStatusBar();
  frame()->resize(1024, 700);
  frame()->show();
  for (const char* title : {"Result", "TCL-TK Error"}) {
    CountingText* text = openText(QString::fromLatin1(title), 32);
    text->setPlainText(QStringLiteral("Sun in Leo, Moon in Cancer.\nAscendant in Scorpio."));
  }
  QApplication::processEvents();
  const QImage picture = frame()->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 4)
    for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 8);  // not blank
  const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(folder + QStringLiteral("/main-window.png")));
}

}  // namespace

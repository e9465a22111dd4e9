// The settings dialogs' world: the shell's private world with the settings
// commands wired, the recording choosers, the three ephemeris libraries
// beside the program, the refreshes that reach the frame, and a modal hook
// that drives the dialog a command opens.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "engine/ephemerisbinding.h"
#include "platform/choosers.h"
#include "platform/help.h"
#include "platform/qt/colourswatch.h"
#include "shell/settingsdialogs.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"

using Refreshes = std::vector<std::pair<uint32_t, uint32_t>>;

// Keeps the refresh events that reach the frame.
class RefreshLog : public QObject {
 public:
  Refreshes seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == korvanta::kRefreshEventType) {
      auto* r = static_cast<korvanta::RefreshEvent*>(e);
      seen.emplace_back(r->mask(), r->bits());
    }
    return QObject::eventFilter(watched, e);
  }
};

class SettingsWorld : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    shell::wireParts();
    for (const char* lib : {"libquickeph.so", "libexacteph.so"})
      std::filesystem::create_symlink(std::string(KORVANTA_BIN_DIR "/") + lib, root / "program" / lib);
    start();
    frame()->installEventFilter(&refreshes);
    messages.clear();  // the start-up's own boxes
  }
  void TearDown() override {
    unloadEphemerisLibrary();
    if (frame()) frame()->removeEventFilter(&refreshes);
    ShellWorld::TearDown();
  }

  // Runs the command; `drive` works the dialog it opens, then the dialog's
  // result is what the modal loop would have given.
  template <class Dialog>
  void run(int command, const std::function<void(Dialog&)>& drive) {
    bool opened = false;
    korvanta::ScopedModalHook hook([&](QDialog& d) {
      auto* dialog = dynamic_cast<Dialog*>(&d);
      EXPECT_NE(dialog, nullptr) << d.metaObject()->className();
      if (!dialog) return 0;
      opened = true;
      d.show();
      drive(*dialog);
      return d.result();
    });
    frame()->EvCommand(command);
    EXPECT_TRUE(opened) << command;
  }

  static void click(QDialog& d, int id) {
    auto* button = d.findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  static void setText(QDialog& d, int id, const QString& text) {
    auto* edit = d.findChild<QLineEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
    emit edit->textEdited(text);  // as typing does: the edit is marked modified
  }
  static QString textOf(QDialog& d, int id) { return d.findChild<QLineEdit*>(QString::number(id))->text(); }
  static bool focused(QDialog& d, int id) {
    return d.focusWidget() && d.focusWidget()->objectName() == QString::number(id);
  }
  // F1 on that control of the command's dialog, then Cancel: the control
  // whose context help was asked for.
  uint32_t contextHelpOf(int command, int control) {
    help::resetHelp();
    run<shell::SettingsDialog>(command, [&](shell::SettingsDialog& d) {
      d.control(control)->setFocus();
      QTest::keyClick(&d, Qt::Key_F1);
      click(d, 2);
    });
    return help::lastPopupPair().controlId;
  }

  // The dialog as a user sees it, saved under build/screenshots/ for a look.
  static void screenshot(QDialog& d, const QString& file) {
    const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    d.adjustSize();
    QApplication::processEvents();
    const QImage picture = d.grab().toImage();
    QSet<QRgb> seen;
    for (int y = 0; y < picture.height(); y += 3)
      for (int x = 0; x < picture.width(); x += 3) seen.insert(picture.pixel(x, y));
    EXPECT_GT(seen.size(), 4);  // not blank
    EXPECT_TRUE(picture.save(folder + "/" + file + ".png"));
  }

  Options& options() { return *app->holders.options; }
  std::filesystem::path optionsFile() const { return privateDir / kOptionsFileName; }
  static std::vector<uint8_t> recordBytes(const Options& o) {
    std::vector<uint8_t> bytes(Options::kStoredSize);
    encodeOptions(o, bytes.data());
    return bytes;
  }
  static int64_t mtimeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  // The record as the options file holds it now.
  Options stored() {
    std::unique_ptr<Options> o = loadOptions(nullptr, false);
    return *o;
  }
  // The refreshes posted since the last look, once the events have run.
  Refreshes takeRefreshes() {
    QApplication::processEvents();
    Refreshes r = std::move(refreshes.seen);
    refreshes.seen.clear();
    return r;
  }

  RefreshLog refreshes;
  choosers::RecordingColourChooser colours;
  choosers::RecordingFontChooser fonts;
  choosers::ScopedChoosers choosing{&colours, &fonts};
};

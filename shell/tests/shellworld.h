// A private world for the shell's tests: its own settings, program and
// private folders, recorded boxes and pickers, no parts, UTC as the time zone,
// a modal hook that refuses to wait, and the application object on demand.
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>
#include <QDialog>
#include <QTextEdit>

#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <functional>
#include <memory>

#include "documents/horoscopexml.h"
#include "documents/tests/samplechart.h"
#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "platform/filedialogs.h"
#include "platform/help.h"
#include "platform/qt/events.h"
#include "platform/qt/modal.h"
#include "platform/qt/tests/qtapp.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/parts.h"


// A document window that counts the refresh events it receives and answers the
// modified-flags question as told.
class CountingText : public QTextEdit {
 public:
  int refreshes = 0;
  std::optional<std::vector<int32_t>> flags;
  int saves = 0;
  bool refuseClose = false;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == korvanta::kRefreshEventType) ++refreshes;
    if (e->type() == korvanta::kModifiedFlagsEventType && flags) {
      auto* m = static_cast<korvanta::ModifiedFlagsEvent*>(e);
      m->answered = true;
      m->flags = *flags;
      return true;
    }
    if (e->type() == korvanta::kSaveEventType) {
      ++saves;
      auto* s = static_cast<korvanta::SaveEvent*>(e);
      s->handled = true;
      s->result = true;
      return true;
    }
    return QTextEdit::event(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (refuseClose) e->ignore();
    else QTextEdit::closeEvent(e);
  }
};

// A horoscope file of the sample chart under that last name, in `folder`.
inline std::string writeSampleHoroscope(const std::filesystem::path& folder, const std::string& name) {
  CarteduCiel chart;
  fillSampleChart(chart);
  std::snprintf(chart.person.lastname, sizeof chart.person.lastname, "%s", name.c_str());
  const std::filesystem::path path = folder / (name + ".xml");
  const mystring xml = horoscopeToXml(chart);
  std::ofstream(path, std::ios::binary).write(xml.getText(), xml.getLength());
  return path.string();
}

// A script menu of these entries, in this order.
inline ScriptMenuHolder scriptMenuOf(std::initializer_list<shell::ScriptEntry> entries) {
  auto list = std::make_unique<MemTab_script_tcl_tk>();
  for (const shell::ScriptEntry& e : entries) {
    script_tcl_tk entry;
    std::snprintf(entry.fileName, sizeof entry.fileName, "%s", e.fileName.c_str());
    std::snprintf(entry.menuText, sizeof entry.menuText, "%s", e.menuText.c_str());
    entry.menuPosition = e.position;
    entry.tcl = e.tcl ? 1 : 0;
    list->append(entry);
  }
  return list;
}

class ShellWorld : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    testApplication();
    privateDir = root / "private";
    std::filesystem::create_directory(privateDir);
    usePrivateDirectory(privateDir);
    savedParts_ = shell::parts();
    shell::parts() = shell::Parts{};
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz, hadTz_ = true;
    setenv("TZ", "UTC", 1);
    tzset();
    shell::childPlacementPosition() = QPoint(0, 0);
    help::resetHelp();
    dialogsScope_ = std::make_unique<filedialogs::ScopedFileDialogs>(fileDialogs);
    furnishProgramFolder();
  }

  // What the default options name beside the program, so that a start finds
  // its configuration complete: folders, the stars and database files, the
  // medium-accuracy ephemeris library, the three interpretation texts.
  void furnishProgramFolder() {
    const std::filesystem::path program = root / "program";
    for (const char* folder : {"horoscopes", "TCLTKscript", "stars", "countries", "db/access",
                               "txtinterpretation/us"})
      std::filesystem::create_directories(program / folder);
    std::ofstream(program / "stars/stars2000_min.skvt");
    std::ofstream(program / "db/access/kr_access_db.ini");
    for (int i = 1; i <= 3; ++i)
      std::ofstream(program / ("txtinterpretation/us/inter_us" + std::to_string(i) + ".txt"))
          << "<a name=\"1\">Sun</a> text " << i << "\n";
    std::filesystem::create_symlink(KORVANTA_BIN_DIR "/libmedeph.so", program / "libmedeph.so");
  }
  void TearDown() override {
    app.reset();
    dialogsScope_.reset();
    help::resetHelp();
    shell::parts() = savedParts_;
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    PrivateWorld::TearDown();
  }

  // Starts the application and makes its main window with these arguments;
  // `before` may change the holders between the two.
  shell::MDIFPCadre* start(const QStringList& arguments = {"korvanta"},
                           const std::function<void(shell::TKorvantaApp&)>& before = {}) {
    app = std::make_unique<shell::TKorvantaApp>();
    if (before) before(*app);
    shell::MDIFPCadre* frame = app->InitMainWindow(arguments);
    frame->resize(800, 600);
    return frame;
  }
  shell::MDIFPCadre* frame() const { return app ? app->mainWindow() : nullptr; }

  // Ends the application; the starts after it run without scripting: Tcl,
  // once finalized, does not start again in one process (the sanitizers
  // keep its library loaded). TearDown puts the scripting parts back.
  void endForStartsWithoutScripting() {
    app.reset();
    shell::parts().startTclTk = nullptr;
    shell::parts().stopTclTk = nullptr;
  }

  // Opens a counting text window in a child frame of the main window.
  CountingText* openText(const QString& title = QStringLiteral("Text"), int kind = 1) {
    auto* text = new CountingText;
    auto* child = new shell::TMDIKorvantaChild(frame()->client(), title, text, true, kind);
    child->create();
    return text;
  }

  std::filesystem::path privateDir;
  filedialogs::RecordingFileDialogs fileDialogs;
  std::unique_ptr<shell::TKorvantaApp> app;
  korvanta::ScopedModalHook noWaiting_{[](QDialog& d) {
    ADD_FAILURE() << "a modal dialog was run: " << d.metaObject()->className();
    return 0;
  }};

 private:
  shell::Parts savedParts_;
  std::string oldTz_;
  bool hadTz_ = false;
  std::unique_ptr<filedialogs::ScopedFileDialogs> dialogsScope_;
};

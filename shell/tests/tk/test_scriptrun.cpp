// The Interpretation menu's scripts with the real Tcl/Tk binding under a
// virtual X display: while a Tk script keeps its window open the main window
// answers, and a script chosen meanwhile is refused with its box; a script
// that never ends is stopped from the main window.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QDialog>

#include <fstream>
#include <utility>

#include "platform/qt/modal.h"
#include "scripting/interpreters.h"
#include "scripting/runner.h"
#include "scripting/tclbinding.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"

namespace {

const char* kAlreadyRunning = "A script is already running; wait until it ends, or close its windows.";

class TkScriptRun : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    shell::wireParts();
  }

  // Starts the program with one Tk item in its script menu, the script
  // "window.tcl" of that text, and shows the main window.
  void startWithTkScript(const std::string& text) {
    const std::filesystem::path scripts = root / "scripts";
    std::filesystem::create_directories(scripts);
    std::ofstream(scripts / "window.tcl") << text;
    start({"korvanta"}, [&](shell::TKorvantaApp& a) {
      a.holders.scriptMenu = scriptMenuOf({{0, "window.tcl", "Window", false}});
      std::snprintf(a.holders.options->scriptDirectory, 260, "%s", scripts.c_str());
    });
    frame()->show();
  }

  // The titles of the main window's child windows, and their texts one after
  // the other.
  std::pair<QStringList, QString> childWindows() {
    QStringList titles;
    QString texts;
    for (QMdiSubWindow* w : frame()->client()->subWindowList()) {
      titles << w->windowTitle();
      if (auto* text = qobject_cast<QTextEdit*>(w->widget())) texts += text->toPlainText();
    }
    return {titles, texts};
  }

  // Whether a window manager has taken the display (it names its current
  // desktop), asked for up to a minute.
  static bool windowManagerRunning() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
      QProcess ask;
      ask.start(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")});
      if (ask.waitForFinished() && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0) return true;
      QThread::msleep(50);
    }
    return false;
  }
};

TEST_F(TkScriptRun, AScriptChosenWhileATkScriptRunsIsRefusedWithItsBox) {
  const std::filesystem::path scripts = root / "scripts";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts / "window.tcl") << "button .b -text Waiting\npack .b\nPutTxt opened\n"
                                           "after 600 {destroy .}\n";
  std::ofstream(scripts / "other.tcl") << "PutTxt other\n";
  start({"korvanta"}, [&](shell::TKorvantaApp& a) {
    a.holders.scriptMenu = scriptMenuOf({{0, "other.tcl", "Other", true}, {1, "window.tcl", "Window", false}});
    std::snprintf(a.holders.options->scriptDirectory, 260, "%s", scripts.c_str());
  });
  frame()->show();
  ASSERT_NE(app->holders.mainInterpreter, nullptr) << "Tcl/Tk did not start";
  messages.clear();

  std::vector<std::string> during;
  QTimer::singleShot(200, [&] {
    frame()->EvCommand(10310);  // a Tcl script
    frame()->EvCommand(10311);  // the Tk script again
    for (const msgbox::Message& m : messages.messages()) during.push_back(m.caption + "/" + m.text);
  });
  frame()->EvCommand(10311);

  const std::string refused = std::string("Korvanta/") + kAlreadyRunning;
  EXPECT_EQ(during, std::vector<std::string>(2, refused));
  // The first run's result alone: nothing was queued behind it.
  QApplication::processEvents();
  std::vector<QString> titles;
  for (QMdiSubWindow* w : frame()->client()->subWindowList()) titles.push_back(w->windowTitle());
  EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("Result")});
  std::vector<std::string> boxes;
  for (const msgbox::Message& m : messages.messages()) boxes.push_back(m.caption + "/" + m.text);
  EXPECT_EQ(boxes, std::vector<std::string>(2, refused));

  // Once it has ended, the next script runs.
  frame()->EvCommand(10310);
  titles.clear();
  for (QMdiSubWindow* w : frame()->client()->subWindowList()) titles.push_back(w->windowTitle());
  EXPECT_EQ(titles.size(), 2u);
  EXPECT_EQ(messages.messages().size(), 2u);
}

// The script's first window comes up in front with the focus, with or
// without a window manager: the script finds itself focused once its window
// is shown. The window manager (openbox, when installed) gives new windows no
// focus, as one that prevents focus stealing does after the user worked in
// the main window, so that the runner's own doing is what is seen.
TEST_F(TkScriptRun, TheScriptsFirstWindowHasTheFocus) {
  startWithTkScript(
      "button .b -text Waiting\npack .b\n"
      "after 2000 {PutTxt \"focus=\\[[focus]\\] managed=[expr {[wm frame .] != [winfo id .]}]\"; destroy .}\n");
  ASSERT_NE(app->holders.mainInterpreter, nullptr) << "Tcl/Tk did not start";
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
    QProcess manager;
    if (managed) {
      if (openbox.isEmpty()) GTEST_SKIP() << "openbox is not installed: the window manager's case did not run";
      const std::filesystem::path config = root / "openbox.xml";
      std::ofstream(config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                               "<focus><focusNew>no</focusNew></focus></openbox_config>\n";
      manager.start(openbox, {QStringLiteral("--config-file"), QString::fromStdString(config.string())});
      ASSERT_TRUE(manager.waitForStarted());
      ASSERT_TRUE(windowManagerRunning()) << "openbox did not take the display";
    }
    frame()->client()->closeAllSubWindows();
    QApplication::processEvents();
    frame()->EvCommand(10310);
    QApplication::processEvents();
    // The script's output, in the Result window.
    QString shown;
    for (QMdiSubWindow* w : frame()->client()->subWindowList())
      if (auto* text = qobject_cast<QTextEdit*>(w->widget())) shown += text->toPlainText();
    EXPECT_TRUE(shown.contains(managed ? QStringLiteral("focus=[.] managed=1") : QStringLiteral("focus=[.] managed=0")))
        << shown.toStdString();
    if (managed) {
      manager.terminate();
      manager.waitForFinished();
    }
  }
}

// A script that never ends, computing (Tcl) or waiting (Tk), is stopped from
// the main window while a 5 ms Qt timer keeps ticking at least every tenth
// of a second: closing the main window asks whether to stop the script, Yes
// stops it and shows its error text, the main window stays, and the next
// script runs.
TEST_F(TkScriptRun, ARunawayScriptIsStoppedFromTheMainWindow) {
  const std::filesystem::path scripts = root / "scripts";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts / "forever.tcl") << "while 1 {}\n";
  std::ofstream(scripts / "waiting.tcl") << "button .b -text Waiting\npack .b\nvwait ::forever\n";
  std::ofstream(scripts / "next.tcl") << "PutTxt next\n";
  start({"korvanta"}, [&](shell::TKorvantaApp& a) {
    a.holders.scriptMenu = scriptMenuOf({{0, "forever.tcl", "Forever", true},
                                         {1, "waiting.tcl", "Waiting", false},
                                         {2, "next.tcl", "Next", true}});
    std::snprintf(a.holders.options->scriptDirectory, 260, "%s", scripts.c_str());
  });
  int closed = 0;
  QObject::connect(frame(), &shell::MDIFPCadre::frameClosed, [&closed] { ++closed; });
  frame()->show();
  ASSERT_NE(app->holders.mainInterpreter, nullptr) << "Tcl/Tk did not start";
  // The ticks of a 5 ms Qt timer during each run (Tcl and Tk start up
  // without serving Qt); after 40 of them the main window is closed. A run
  // that did not serve Qt would never be closed.
  int ticks = 0;
  bool closedByTicks = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!scriptRunning() || closedByTicks) return;
    if (++ticks < 40) return;
    closedByTicks = true;
    frame()->close();
  });
  timer.start(5);
  for (const int command : {10310, 10311}) {
    SCOPED_TRACE(command);
    frame()->client()->closeAllSubWindows();
    QApplication::processEvents();
    messages.clear();
    messages.queueAnswer(msgbox::Answer::yes);
    ticks = 0;
    closedByTicks = false;
    frame()->EvCommand(command);
    EXPECT_TRUE(closedByTicks);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Korvanta");
    EXPECT_EQ(messages.messages()[0].text.rfind("A script is running. Do you want to stop it?", 0), 0u);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(frame()->isVisible());
    // The error text, in its window.
    QApplication::processEvents();
    auto [windows, shown] = childWindows();
    EXPECT_EQ(windows, QStringList{QStringLiteral("TCL-TK Error")});
    EXPECT_TRUE(shown.contains(QStringLiteral("Script stopped by the user"))) << shown.toStdString();
    // The next script runs.
    frame()->EvCommand(10312);
    QApplication::processEvents();
    shown.clear();
    for (QMdiSubWindow* w : frame()->client()->subWindowList())
      if (w->windowTitle() == QLatin1String("Result"))
        if (auto* text = qobject_cast<QTextEdit*>(w->widget())) shown += text->toPlainText();
    EXPECT_EQ(shown.trimmed(), QStringLiteral("next"));
  }
}

// While a Tk script's window is open, Escape on a dialog that the user
// opened from the main window (New horoscope) closes it as always: the stop
// question is not asked, and the script runs on to its own end.
TEST_F(TkScriptRun, EscapeOnADialogTheUserOpenedAsksNothing) {
  startWithTkScript("button .b -text Waiting\npack .b\nset ::end [after 60000 {destroy .}]\nPutTxt opened\n");
  ASSERT_NE(app->holders.mainInterpreter, nullptr) << "Tcl/Tk did not start";
  messages.clear();
  messages.queueAnswer(msgbox::Answer::yes);  // should the question come all the same
  QStringList dialogs;
  korvanta::ScopedModalHook user([&](QDialog& d) {
    dialogs << d.windowTitle();
    // Up as the program shows it: modal, the window the keys go to.
    d.setWindowModality(Qt::ApplicationModal);
    d.show();
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 60000));
    QTest::keyClick(&d, Qt::Key_Escape);
    return d.result();
  });
  bool opened = false;
  QTimer during;
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (!scriptRunning() || opened) return;
    opened = true;
    frame()->EvCommand(10301);  // New horoscope
    // Then the script's window goes, which ends its run.
    // The test's code comes in wherever the script stands: the
    // interpreter's result and error state are put back after it.
    if (mylist<tptclinterp>* list = tkInterpreters(); list && list->getCount() > 0) {
      Tcl_Interp* interp = *list->at(list->getCount() - 1);
      const Tcl_InterpState kept = tcl::Tcl_SaveInterpState(interp, TCL_OK);
      Tcl_Obj* code = tcl::Tcl_NewStringObj("after cancel $::end; after 300 {destroy .}", -1);
      takeTclObject(code);
      tcl::Tcl_EvalObjEx(interp, code, TCL_EVAL_GLOBAL);
      releaseTclObject(code);
      tcl::Tcl_RestoreInterpState(interp, kept);
    }
  });
  during.start(100);
  frame()->EvCommand(10310);
  EXPECT_TRUE(opened);
  EXPECT_EQ(dialogs, QStringList{QStringLiteral("New horoscope")});
  std::vector<std::string> boxes;
  for (const msgbox::Message& m : messages.messages()) boxes.push_back(m.text);
  EXPECT_EQ(boxes, std::vector<std::string>{});  // no "A script is running. Do you want to stop it?"
  QApplication::processEvents();
  const auto [windows, shown] = childWindows();
  EXPECT_EQ(windows, QStringList{QStringLiteral("Result")}) << shown.toStdString();
  EXPECT_EQ(shown.trimmed(), QStringLiteral("opened"));
}

}  // namespace

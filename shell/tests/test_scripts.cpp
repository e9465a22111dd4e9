#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "platform/qt/modal.h"
#include "foundation/tests/otheruser.h"
#include "platform/qt/presenters.h"
#include "shell/tests/shellworld.h"

namespace fs = std::filesystem;

namespace {

using shell::ScriptEntry;

class ScriptCommands : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    shell::Parts& p = shell::parts();
    p.runTclScript = [this](const char* path, Tcl_Interp**, std::unique_ptr<TMemFTxt>* errors,
                            std::unique_ptr<TMemFTxt>* output, QWidget*, bool named) {
      return fakeRun(path, false, errors, output, named);
    };
    p.runTkScript = [this](const char* path, std::unique_ptr<TMemFTxt>* errors,
                           std::unique_ptr<TMemFTxt>* output, QWidget*, bool named) {
      return fakeRun(path, true, errors, output, named);
    };
    p.interpretationWindow = [](shell::MDIFPCadre&, const QString& title, std::unique_ptr<TMemFTxt>* text,
                                int kind) {
      auto* w = new QTextEdit;
      w->setPlainText(QString::fromLatin1((*text)->GetText()));
      return display::mdiChildOpener()->openChild(w, title, kind, 2856) != nullptr;
    };
    savedStarter_ = shell::MDIFPCadre::processStarter();
    shell::MDIFPCadre::processStarter() = [this](const QString& program, const QStringList& args) {
      started.push_back(program + "|" + args.join('|'));
      return starterWorks;
    };
    start({"korvanta"}, [this](shell::TKorvantaApp& a) {
      a.holders.scriptMenu = scriptMenuOf({
          {0, "interpre.tcl", "Interpretation", true},
          {1, "window.tcl", "Window", false},
          {2, "  ", "Choose a script", true},
          {3, "/elsewhere/mine.tcl", "Mine", true},
          {4, "sub/theirs.tcl", "Theirs", false},
      });
      std::snprintf(a.holders.options->scriptDirectory, 260, "%s", (root / "scripts").c_str());
    });
    messages.clear();
  }
  void TearDown() override {
    shell::MDIFPCadre::processStarter() = savedStarter_;
    ShellWorld::TearDown();
  }

  bool fakeRun(const char* path, bool tk, std::unique_ptr<TMemFTxt>* errors,
               std::unique_ptr<TMemFTxt>* output, bool named = true) {
    runs.push_back(std::string(tk ? "tk " : "tcl ") + path);
    namedRuns.push_back(named);
    if (!scriptOutput.empty()) (*output)->Append(scriptOutput.c_str());
    if (!scriptWorks) (*errors)->Append("invalid command name \"foo\"");
    return scriptWorks;
  }
  std::vector<QString> childTitles() const {
    std::vector<QString> out;
    for (QMdiSubWindow* w : frame()->client()->subWindowList()) out.push_back(w->windowTitle());
    return out;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages.messages()) out.push_back(m.caption + "/" + m.text);
    return out;
  }
  std::vector<fs::path> outputFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(privateDir))
      if (e.path().filename().string().rfind("out", 0) == 0) out.push_back(e.path());
    return out;
  }

  std::vector<std::string> runs;
  std::vector<bool> namedRuns;  // each run's script named by the menu (read by the rule), or chosen
  std::vector<QString> started;
  std::string scriptOutput;
  bool scriptWorks = true;
  bool starterWorks = true;

 private:
  shell::ProcessStarter savedStarter_;
};

const char* kErrorQuestion = "Error/Error running script Do you want to see the error file?";
const char* kScriptFailed = "Error/Error running TCL script";
const char* kAlreadyRunning = "Korvanta/A script is already running; wait until it ends, or close its windows.";

TEST_F(ScriptCommands, OutcomesOfARunWithTheResultWindow) {
  const struct {
    bool works;
    const char* output;
    msgbox::Answer answer;
    std::vector<QString> windows;
    std::vector<int> kinds;
    std::vector<std::string> boxes;
  } cases[] = {
      {true, "", msgbox::Answer::yes, {}, {}, {}},
      {true, "Sun in Leo", msgbox::Answer::yes, {"Result"}, {32}, {}},
      {false, "", msgbox::Answer::yes, {"TCL-TK Error"}, {64}, {kErrorQuestion}},
      {false, "", msgbox::Answer::no, {}, {}, {kErrorQuestion, kScriptFailed}},
      {false, "half", msgbox::Answer::no, {"Result"}, {32}, {kErrorQuestion, kScriptFailed}},
      {false, "half", msgbox::Answer::yes, {"TCL-TK Error", "Result"}, {64, 32}, {kErrorQuestion}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.output) + (c.works ? " works" : " fails"));
    frame()->client()->closeAllSubWindows();
    QApplication::processEvents();
    messages.clear();
    messages.queueAnswer(c.answer);
    scriptWorks = c.works;
    scriptOutput = c.output;
    frame()->EvCommand(10310);
    EXPECT_EQ(childTitles(), c.windows);
    std::vector<int> kinds;
    for (QMdiSubWindow* w : frame()->client()->subWindowList())
      kinds.push_back(static_cast<shell::TMDIKorvantaChild*>(w)->kind());
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(boxTexts(), c.boxes);
  }
  EXPECT_TRUE(started.empty());
}

TEST_F(ScriptCommands, ScriptPathJoinsTheDirectoryOnceAndTkRunsAsTk) {
  frame()->EvCommand(10310);
  std::snprintf(app->holders.options->scriptDirectory, 260, "%s/", (root / "scripts").c_str());
  frame()->EvCommand(10310);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], "tcl " + (root / "scripts/interpre.tcl").string());
  EXPECT_EQ(runs[1], runs[0]);
  shell::parts().runTkScript = nullptr;
  frame()->updateCommands();
  EXPECT_FALSE(frame()->actions(10311).front()->isEnabled());
  shell::parts().runTkScript = [this](const char* path, std::unique_ptr<TMemFTxt>* e,
                                      std::unique_ptr<TMemFTxt>* o, QWidget*, bool) {
    return fakeRun(path, true, e, o);
  };
  frame()->EvCommand(10311);
  EXPECT_EQ(runs.back(), "tk " + (root / "scripts/window.tcl").string());
}

// An absolute file name of the script menu file is used as it stands; a
// relative one, in a sub-folder too, lies in the script folder.
TEST_F(ScriptCommands, AbsoluteScriptPathsStandAndRelativeOnesLieInTheScriptFolder) {
  frame()->EvCommand(10313);
  frame()->EvCommand(10314);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], "tcl /elsewhere/mine.tcl");
  EXPECT_EQ(runs[1], "tk " + (root / "scripts/sub/theirs.tcl").string());
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ScriptCommands, BlankFileNameAsksForTheScript) {
  fileDialogs.queueCancelled();
  frame()->EvCommand(10312);
  ASSERT_EQ(fileDialogs.requests().size(), 1u);
  const auto& request = fileDialogs.requests()[0];
  EXPECT_EQ(request.title, "Choose a script");
  EXPECT_EQ(request.filter, "(TCL file *.tcl)|*.tcl|");
  EXPECT_EQ(request.defaultExtension, "tcl");
  EXPECT_EQ(request.initialDirectory, (root / "scripts").string());
  EXPECT_TRUE(request.flags & filedialogs::kFileMustExist);
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(messages.messages().empty());

  fileDialogs.queueChosen({"/elsewhere/mine.tcl"});
  frame()->EvCommand(10312);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "tcl /elsewhere/mine.tcl");
  // The script chosen is read as it stands; the one the menu names, by the
  // rule of what the program acts on.
  frame()->EvCommand(10313);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], "tcl /elsewhere/mine.tcl");
  EXPECT_EQ(namedRuns, (std::vector<bool>{false, true}));
}

TEST_F(ScriptCommands, ExternalViewerGetsAFileOfItsOwnEachRun) {
  std::snprintf(app->holders.options->textEditor, 260, "/usr/bin/my viewer");
  scriptOutput = "Moon in Cancer";
  frame()->EvCommand(10310);
  frame()->EvCommand(10310);
  const auto files = outputFiles();
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(started.size(), 2u);
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Moon in Cancer");
  }
  EXPECT_TRUE(started[0].startsWith("/usr/bin/my viewer|" + QString::fromStdString(privateDir.string()) + "/out"));
  EXPECT_TRUE(childTitles().empty());
  EXPECT_TRUE(messages.messages().empty());

  // A failing script answered No, whose output still went to the viewer: no final box.
  scriptWorks = false;
  messages.queueAnswer(msgbox::Answer::no);
  frame()->EvCommand(10310);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{kErrorQuestion});
}

// The result for the external viewer, while the private directory is
// another user's link, in a shared sticky folder, to a folder of root's or
// to nothing: the script runs, nothing is made there or anywhere, the viewer
// is not started, and the box of the result names the path and the reason,
// the link, whatever the system's own rule for links (after the one box that
// says the folder is not used).
TEST_F(ScriptCommands, AResultThroughAnotherUsersFolderLinkIsNotWrittenAndTheBoxSaysWhy) {
  SKIP_UNLESS_ROOT();
  const fs::path shared = root / "shared", secret = root / "secret";
  ASSERT_NO_FATAL_FAILURE(makeSecretAndShared(secret, shared));
  for (const fs::path& to : {secret, root / "gone"}) {
    SCOPED_TRACE(to);
    const fs::path planted = shared / ("private of " + to.filename().string());
    ASSERT_NO_FATAL_FAILURE(makeOwnedLink(to, planted, 12345));
    usePrivateDirectory(planted);
    std::snprintf(app->holders.options->textEditor, 260, "/usr/bin/my viewer");
    scriptOutput = "Moon in Cancer";
    runs.clear();
    messages.clear();
    frame()->EvCommand(10310);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(fs::is_empty(secret));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "gone")));
    EXPECT_TRUE(fs::is_symlink(planted));
    ASSERT_EQ(messages.messages().size(), 2u) << boxTexts().back();
    const std::string reason = planted.string() + " is a link that another user made in a folder every user may write";
    EXPECT_NE(messages.messages()[0].text.find(planted.string() + "\n" + reason), std::string::npos)
        << messages.messages()[0].text;
    EXPECT_EQ(boxTexts()[1], "Cannot create file:/" + planted.string() + "\n" + reason +
                                 "\nThe script ran; its result was not written.");
  }
}

// A script the menu names and the viewer the options name are run only
// where no other user could change them: another user's script, or a viewer
// every user may write, gives one box that names it and why, and nothing
// runs; the user's own are run.
TEST_F(ScriptCommands, WhatTheMenuAndTheOptionsNameRunsOnlyIfNoOtherUserCouldChangeIt) {
  SKIP_UNLESS_ROOT();
  fs::create_directories(root / "scripts" / "sub");
  std::ofstream(root / "scripts" / "interpre.tcl") << "PutTxt x\n";
  std::ofstream(root / "scripts" / "sub" / "theirs.tcl") << "PutTxt x\n";
  ASSERT_EQ(::chown((root / "scripts" / "sub" / "theirs.tcl").c_str(), 12345, 12345), 0);
  const fs::path viewer = root / "viewer";
  std::ofstream(viewer) << "#!/bin/sh\n";
  ASSERT_EQ(::chmod(viewer.c_str(), 0777), 0);
  frame()->EvCommand(10314);  // sub/theirs.tcl
  EXPECT_TRUE(runs.empty());
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0], "The script is not run:/" + (root / "scripts" / "sub" / "theirs.tcl").string() +
                               "\nit belongs to another user (user number 12345)");
  messages.clear();
  std::snprintf(app->holders.options->textEditor, 260, "%s", viewer.c_str());
  scriptOutput = "Moon in Cancer";
  frame()->EvCommand(10310);  // interpre.tcl, the user's own
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(outputFiles().empty());
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0], "Error running process (Check path):/" + viewer.string() + "\nevery user may write it");
}

TEST_F(ScriptCommands, ViewerThatCannotStartShowsItsCommandLine) {
  std::snprintf(app->holders.options->textEditor, 260, "/no/such viewer");
  scriptOutput = "x";
  starterWorks = false;
  frame()->EvCommand(10310);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Error running process (Check path):");
  EXPECT_EQ(messages.messages()[0].text.rfind("\"/no/such viewer\" " + privateDir.string() + "/out", 0), 0u);
}

TEST_F(ScriptCommands, MissingWindowPartEndsInTheFailureBox) {
  shell::parts().interpretationWindow = [](shell::MDIFPCadre&, const QString&, std::unique_ptr<TMemFTxt>*,
                                            int) { return false; };
  scriptOutput = "text";
  frame()->EvCommand(10310);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{kScriptFailed});
}

TEST_F(ScriptCommands, RealViewerStartsOnAPathWithBlanks) {
  shell::MDIFPCadre::processStarter() = nullptr;
  shell::MDIFPCadre::processStarter() = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
  const fs::path folder = root / "my tools";
  fs::create_directories(folder);
  const fs::path viewer = folder / "show it.sh";
  const fs::path copy = root / "seen by viewer.txt";
  std::ofstream(viewer) << "#!/bin/sh\ncp \"$1\" \"" << copy.string() << "\"\n";
  fs::permissions(viewer, fs::perms::owner_all);
  std::snprintf(app->holders.options->textEditor, 260, "%s", viewer.c_str());
  scriptOutput = "Venus in Libra";
  frame()->EvCommand(10310);
  // The viewer runs on its own: wait (a minute at most) until its copy holds
  // the whole text, since cp may have made the file and not yet filled it.
  const auto copied = [&copy] {
    std::ifstream in(copy, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  QElapsedTimer waited;
  waited.start();
  while (copied() != "Venus in Libra" && waited.elapsed() < 60000) QThread::msleep(20);
  EXPECT_EQ(copied(), "Venus in Libra");
  EXPECT_TRUE(messages.messages().empty());
}

// While a script waits in an event loop the frame answers: another script
// command runs nothing (the chooser is not even shown), and a close waits for
// the run to end, then happens.
TEST_F(ScriptCommands, DuringAWaitingRunASecondRunIsRefusedAndTheCloseWaits) {
  int closed = 0;
  QObject::connect(frame(), &shell::MDIFPCadre::frameClosed, [&closed] { ++closed; });
  bool closeRefused = false;
  int closedDuringRun = -1;
  shell::parts().runTclScript = [&](const char* path, Tcl_Interp**, std::unique_ptr<TMemFTxt>*,
                                    std::unique_ptr<TMemFTxt>* output, QWidget*, bool) {
    runs.push_back(std::string("tcl ") + path);
    QEventLoop wait;
    QTimer::singleShot(20, [&] {
      frame()->EvCommand(10310);
      frame()->EvCommand(10312);
      closeRefused = !frame()->close();
      closedDuringRun = closed;
    });
    QTimer::singleShot(150, &wait, &QEventLoop::quit);
    wait.exec();
    (*output)->Append("done");
    return true;
  };
  frame()->show();
  frame()->EvCommand(10310);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_TRUE(fileDialogs.requests().empty());
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(closedDuringRun, 0);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(frame()->isVisible());
  // Each refused command said why; the close did not.
  EXPECT_EQ(boxTexts(), std::vector<std::string>(2, kAlreadyRunning));
}

// A Tk script keeps its windows open while the main window answers: a script
// chosen meanwhile, of either kind, is refused with its box and never queued.
TEST_F(ScriptCommands, DuringATkRunAnotherScriptIsRefusedWithItsBox) {
  int during = -1;
  shell::parts().runTkScript = [&](const char* path, std::unique_ptr<TMemFTxt>*, std::unique_ptr<TMemFTxt>*,
                                   QWidget*, bool) {
    runs.push_back(std::string("tk ") + path);
    QEventLoop wait;
    QTimer::singleShot(20, [&] {
      frame()->EvCommand(10310);
      frame()->EvCommand(10311);
      during = static_cast<int>(runs.size());
    });
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    return true;
  };
  frame()->show();
  frame()->EvCommand(10311);
  EXPECT_EQ(during, 1);
  EXPECT_EQ(boxTexts(), std::vector<std::string>(2, kAlreadyRunning));
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::information);
  // Nothing was queued: after the run, the next command runs at once, alone.
  QApplication::processEvents();
  EXPECT_EQ(runs.size(), 1u);
  frame()->EvCommand(10310);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs.back(), "tcl " + (root / "scripts/interpre.tcl").string());
}

// While a script runs, closing the main window, Escape and the status bar's
// Stop each ask whether to stop it. Yes stops it, shows its error text at once
// (no second question) and keeps the main window; No lets it run to its end,
// after which a close asked for meanwhile is carried out.
TEST_F(ScriptCommands, DuringARunTheUserIsAskedWhetherToStopTheScript) {
  enum class Way { close, escape, stopButton };
  const struct {
    const char* name;
    Way way;
    msgbox::Answer answer;
  } cases[] = {
      {"close, Yes", Way::close, msgbox::Answer::yes},
      {"Escape, Yes", Way::escape, msgbox::Answer::yes},
      {"Stop, Yes", Way::stopButton, msgbox::Answer::yes},
      {"Escape, No", Way::escape, msgbox::Answer::no},
      {"close, No", Way::close, msgbox::Answer::no},
  };
  const std::string question =
      "Korvanta/A script is running. Do you want to stop it?\n\nYes stops it and shows its error text.";
  const std::string closingQuestion = question + " No lets it run, and the program closes when it ends.";
  QEventLoop* running = nullptr;
  int stops = 0;
  shell::parts().stopScript = [&] {
    ++stops;
    if (running) running->quit();
    return running != nullptr;
  };
  std::function<void()> during;
  shell::parts().runTclScript = [&](const char*, Tcl_Interp**, std::unique_ptr<TMemFTxt>* errors,
                                    std::unique_ptr<TMemFTxt>*, QWidget*, bool) {
    const int stopsBefore = stops;
    QEventLoop loop;
    running = &loop;
    QTimer::singleShot(20, during);
    QTimer::singleShot(400, &loop, &QEventLoop::quit);  // the script's own end
    loop.exec();
    running = nullptr;
    if (stops == stopsBefore) return true;
    (*errors)->Append("Script stopped by the user");
    return false;
  };
  int closed = 0;
  QObject::connect(frame(), &shell::MDIFPCadre::frameClosed, [&closed] { ++closed; });
  frame()->show();
  QApplication::setActiveWindow(frame());
  auto stopButton = [this]() -> QToolButton* {
    for (QToolButton* b : frame()->korvantaStatusBar()->findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("stopScript")) return b;
    return nullptr;
  };
  ASSERT_NE(stopButton(), nullptr);
  EXPECT_FALSE(stopButton()->isVisible());
  // Outside a run, Escape asks nothing.
  QTest::keyClick(frame(), Qt::Key_Escape);
  EXPECT_TRUE(messages.messages().empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame()->client()->closeAllSubWindows();
    QApplication::processEvents();
    messages.clear();
    messages.queueAnswer(c.answer);
    stops = 0;
    bool stopShown = false;
    during = [&] {
      stopShown = stopButton()->isVisible();
      if (c.way == Way::stopButton) {
        // The main window during a run, as a user sees it.
        const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(frame()->grab().save(folder + "/script_running_stop.png"));
      }
      if (c.way == Way::close) frame()->close();
      if (c.way == Way::escape) QTest::keyClick(frame(), Qt::Key_Escape);
      if (c.way == Way::stopButton) stopButton()->click();
    };
    frame()->EvCommand(10310);
    const bool yes = c.answer == msgbox::Answer::yes;
    EXPECT_TRUE(stopShown);
    EXPECT_FALSE(stopButton()->isVisible());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.way == Way::close ? closingQuestion : question});
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages()[0].buttons, msgbox::Buttons::yesNo);
    EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::question);
    EXPECT_EQ(stops, yes ? 1 : 0);
    EXPECT_EQ(childTitles(), yes ? std::vector<QString>{"TCL-TK Error"} : std::vector<QString>{});
    EXPECT_EQ(closed, !yes && c.way == Way::close ? 1 : 0);
  }
}

// A script showing a box in a loop holds the main window and its Stop: the
// box closed with Escape asks the stop question, and Yes ends the loop. A
// box answered with its own button asks nothing, and so does a box closed
// with Escape that the user opened during the run (no script command shows
// it).
TEST_F(ScriptCommands, ABoxShownByAScriptInALoopLetsTheUserStopIt) {
  const QString refusal = QStringLiteral("Direct call to exit function not allowed");
  korvanta::QtMessageBoxPresenter realBoxes;
  msgbox::ScopedPresenter boxesScope(realBoxes);
  const struct {
    const char* name;
    bool escape;
    bool scripts;  // a script command shows the boxes
    bool stops;
  } cases[] = {
      {"the script's box, Escape", true, true, true},
      {"the script's box, its button", false, true, false},
      {"the user's box, Escape", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int scriptBoxes = 0;
    int questions = 0;
    korvanta::ScopedModalHook user([&](QDialog& d) {
      auto* box = qobject_cast<QMessageBox*>(&d);
      if (!box) return d.result();
      d.show();
      if (box->text().startsWith(QStringLiteral("A script is running"))) {
        ++questions;
        box->button(QMessageBox::Yes)->click();
      } else {
        ++scriptBoxes;
        if (c.escape)
          QTest::keyClick(&d, Qt::Key_Escape);
        else
          box->button(QMessageBox::Ok)->click();
      }
      return d.result();
    });
    bool stopped = false;
    bool onTop = false;
    shell::parts().stopScript = [&] { return stopped = true; };
    shell::parts().scriptCommandOnTop = [&] { return onTop; };
    shell::parts().runTclScript = [&](const char*, Tcl_Interp**, std::unique_ptr<TMemFTxt>* errors,
                                      std::unique_ptr<TMemFTxt>*, QWidget*, bool) {
      // while 1 {exit}, stopped at the script's next step
      for (int i = 0; i < 30 && !stopped; ++i) {
        onTop = c.scripts;
        msgbox::showTaskModal(refusal.toStdString(), "Error", msgbox::Icon::error);
        onTop = false;
      }
      if (!stopped) return true;
      (*errors)->Append("Script stopped by the user");
      return false;
    };
    frame()->client()->closeAllSubWindows();
    frame()->EvCommand(10310);
    EXPECT_EQ(stopped, c.stops);
    EXPECT_EQ(scriptBoxes, c.stops ? 1 : 30);
    EXPECT_EQ(questions, c.stops ? 1 : 0);
    EXPECT_EQ(childTitles(), c.stops ? std::vector<QString>{"TCL-TK Error"} : std::vector<QString>{});
  }
}

// A menu hint shown during a run gives way to the run's own status text.
TEST_F(ScriptCommands, TheRunsStatusTextComesBackAfterAMenuHint) {
  QString during;
  shell::parts().runTclScript = [&](const char*, Tcl_Interp**, std::unique_ptr<TMemFTxt>*,
                                    std::unique_ptr<TMemFTxt>*, QWidget*, bool) {
    QStatusTipEvent hint(QStringLiteral("Opens a chart"));
    QApplication::sendEvent(frame(), &hint);
    QStatusTipEvent over{QString()};
    QApplication::sendEvent(frame(), &over);
    during = frame()->korvantaStatusBar()->currentMessage();
    return true;
  };
  frame()->EvCommand(10310);
  EXPECT_EQ(during, QStringLiteral("Running TCL script..."));
  QStatusTipEvent over{QString()};
  QApplication::sendEvent(frame(), &over);
  EXPECT_EQ(frame()->korvantaStatusBar()->currentMessage(), QString());
}

// A run that failed without a report (its runner has shown why) opens no
// empty error window and adds no box; one that wrote nothing opens no window.
TEST_F(ScriptCommands, ARunWithoutReportOrOutputOpensNothing) {
  for (bool works : {false, true}) {
    SCOPED_TRACE(works);
    messages.clear();
    shell::parts().runTclScript = [works](const char*, Tcl_Interp**, std::unique_ptr<TMemFTxt>*,
                                          std::unique_ptr<TMemFTxt>*, QWidget*, bool) { return works; };
    frame()->EvCommand(10310);
    EXPECT_TRUE(childTitles().empty());
    EXPECT_TRUE(messages.messages().empty());
  }
}

}  // namespace

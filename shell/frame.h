// The main window: an MDI frame with the menu built from the string table,
// the speed bar (new, open, save, horoscope for now), an optional status bar
// with the Caps Lock, Num Lock and Overtype indicators and a clock of
// Universal Time, and one command dispatcher.
//
// Every menu item and speed-bar button is a QAction whose objectName and
// data() are its command number; popups are named by their title numbers.
// EvCommand(number) runs a command from a table; a command whose window or
// dialog is not part of the program (shell/parts.h) is greyed and does
// nothing. Save enabling is recomputed when the File menu opens, when another
// child is activated, after each command and on a short timer.
//
// The frame's own title bar, drawn by the window manager, stays on the
// screen: shown in the normal state (after a restore, say), a frame larger
// than the screen's available area is made to fit it, and one whose top lies
// above it is moved down (keepFrameOnScreen, by the rule of clientOnScreen).
// Without a window manager's title bar (or off any screen: the offscreen
// platform of the tests and headless runs) nothing is moved.
//
// The frame passes every refresh event (0x9400) it receives on to all its
// descendant widgets by posting it, so the sender gets its answer before any
// window rebuilds. It sends the save (0x9402) and modified-flags (0x9403)
// events through the active child frame.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/menumodel.h"

class CarteduCiel;
class EnrCarteDuCielAffiche;
struct Options;
class QAction;
class QMenu;
class QTimer;

namespace display {
class MdiChildOpener;
}

namespace shell {

struct Holders;
class ChildOpener;
class MDIFPClient;
class TMDIKorvantaChild;

// Starts an outside program on its arguments without waiting (no command
// line: each argument is passed as it is); false when it cannot start.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Computes a chart from the birth data written into it, with the options.
using ChartComputer = std::function<bool(CarteduCiel& chart, const Options& options)>;

// Where a window's client goes so that its frame (the window manager's title
// bar and borders, `frame` around the client) stays on the screen's
// available `area`: in each direction where the frame is larger than the
// area, the frame fills the area; a frame whose top lies above the area's
// starts at its top. Anything else keeps its place and size.
QRect clientOnScreen(const QRect& client, const QMargins& frame, const QRect& area);

class MDIFPCadre final : public QMainWindow {
  Q_OBJECT
 public:
  MDIFPCadre(const QString& title, MDIFPClient* client, Holders& holders);
  ~MDIFPCadre() override;

  // The set-up: speed bar, menu, daylight-saving check, bars, then the files
  // of the command line (arguments after the first).
  void SetupWindow(const QStringList& arguments);

  // Loads the options into the application's holder when it is empty; true
  // when the holder holds a record afterwards.
  bool EnsureOptions();

  void EvCommand(int command);
  // Whether the command runs now (the enabling rules).
  bool commandEnabled(int command);
  // Recomputes the enabled and checked states of every action.
  void updateCommands();

  void PlaceSpeedBar();
  void PlaceStatusBar();
  void ToggleSpeedBar();
  void ToggleStatusBar();
  void RecordBarState();
  bool speedBarVisible() const;

  // Opens one horoscope file in a listing window; false when it did not open.
  bool OpenHoroscope(const std::string& path, bool picture);
  // Adds the chart to the open-chart list and opens its listing window; on
  // failure "Run time error" and the chart is deleted (still the caller's
  // when the list never took it).
  bool OpenChartWindow(std::unique_ptr<EnrCarteDuCielAffiche>& chart, bool picture);
  // The new-chart road: the dialog fills a new chart (prefilled from `file`
  // when given), which is computed, backed up, saved to the database as asked
  // and shown.
  void NewHoroscope(bool picture, const char* file);
  void OpenCommand();
  void RecomputeCommand();
  void HoroscopeForNow();

  // The script of that command's entry (10310 to 10400): its file name as it
  // stands when absolute, else in the options' script folder. One run at a
  // time: asked for while a run waits (its event loop lets the menu answer),
  // nothing is run, no chooser shown, and a box says why. A close of the
  // frame meanwhile is carried out when the run has ended.
  void RunScriptCommand(int command);
  std::string ChooseScriptFile(const std::string& title);
  // The box of a script asked for while another runs.
  void refuseSecondScript();
  // While a script runs: asks whether to stop it (after a close of this
  // window, Escape or the status bar's Stop); Yes stops it, and its error
  // text is shown when the run has ended. True when it was stopped.
  bool askToStopScript(bool closing);
  class StopFromDialogs;

  // The box of an unexpected failure: "Run time error" under "Error".
  void runTimeError();

  MDIFPClient* client() const { return client_; }
  Holders& holders() const { return holders_; }
  TMDIKorvantaChild* activeChild() const;
  QToolBar* speedBar() const { return speedBar_; }
  QStatusBar* korvantaStatusBar() const { return statusBar_; }
  QLabel* clock() const { return clock_; }
  bool barChanged() const { return barChanged_; }
  // The actions of a command (two script items may share a number).
  std::vector<QAction*> actions(int command) const;
  // The popup of a title number, null when there is none.
  QMenu* popup(int title) const;

  // The starter of the external viewer of script output (tests replace it).
  static ProcessStarter& processStarter();
  // The chart computation of the chart commands (tests replace it).
  static ChartComputer& chartComputer();

 signals:
  // The frame closed for good (its windows agreed and it said goodbye).
  void frameClosed();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The run of RunScriptCommand, its only road in; `named` for a script the
  // script menu names (read by the rule of what the program acts on).
  void RunScript(const std::string& path, bool tk, bool named);
  // Escape and the status bar's Stop, offered while a script runs.
  void offerStop(bool offered);
  void BuildToolBar();
  void BuildMenu();
  void checkDaylightSaving();
  void openCommandLine(const QStringList& arguments);
  void showStatusText(int stringId);
  void tileChildren(Qt::Orientation orientation);
  void helpContents();
  void about();
  void runPart(int command);
  void EvDestroy();
  // In the normal state, the frame moved and sized by clientOnScreen.
  void keepFrameOnScreen();

  Holders& holders_;
  MDIFPClient* client_;
  std::unique_ptr<ChildOpener> opener_;  // installed for the display windows
  display::MdiChildOpener* previousOpener_ = nullptr;
  std::vector<ScriptEntry> scripts_;  // the script menu, sorted by position
  QToolBar* speedBar_ = nullptr;
  QPointer<QStatusBar> statusBar_;
  QPointer<QToolBar> statusHolder_;  // holds the status bar at the top
  QPointer<QLabel> clock_;
  QTimer* clockTimer_ = nullptr;
  QTimer* enableTimer_ = nullptr;
  bool barChanged_ = false;
  bool destroyed_ = false;
  bool scriptRunning_ = false;  // a script run is on the stack
  bool closeAfterRun_ = false;  // the frame was closed meanwhile
  bool askingStop_ = false;     // the stop question is up
  bool scriptStopped_ = false;  // the user stopped the running script
  QAction* stopAction_ = nullptr;      // Escape, and the status bar's Stop
  QPointer<QToolButton> stopButton_;   // in the status bar, while a run goes
  std::multimap<int, QAction*> actions_;
  std::map<int, QMenu*> popups_;
  std::map<int, std::function<void()>> commands_;
};

}  // namespace shell

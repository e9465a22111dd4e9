/*
 * Runs the program's main MDI frame: it builds the toolbar and menu from command numbers, keeps
 * every action of a command in actions_, and sends all of them, and the F1 and F2 keys, through
 * EvCommand. EvCommand checks commandEnabled, then runs a script, one of the frame's own commands
 * in commands_, or a command of parts(). Enabling is worked out again when a child window is
 * activated, before a menu opens, and every 500 ms. The bars are placed from holders_.options,
 * which EnsureOptions loads when first needed, and SetupWindow must follow the constructor before
 * the frame is used. Closing waits for a running script, asks every child its save questions
 * first, and saves the options if a bar was changed.
 */
#include "shell/frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <ctime>

#include "data/options.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/qt/ansi.h"
#include "platform/qt/events.h"
#include "platform/qt/keyboardindicators.h"
#include "platform/strings.h"
#include "platform/timezone.h"
#include "shell/app.h"
#include "shell/mdi.h"
#include "shell/parts.h"
#include "platform/qt/plaintext.h"

namespace shell {

using korvanta::fromAnsi;
using korvanta::stringText;

namespace {

// The widget pointer itself serves as the WindowHandle that the message box, option and help calls
// take.
WindowHandle handleOf(QWidget* w) { return w; }

// The menu bar's look: the title the keyboard has reached (Alt pressed
// alone, then the arrows) is drawn highlighted as an open one is, so that
// the user sees where the keys are.
class MenuBarStyle final : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Only a menu bar title that is selected while the bar holds keyboard focus is drawn as
    // Sunken; a title the mouse hovers leaves the bar without focus and is drawn as usual.
    if (element == CE_MenuBarItem && item && widget && widget->hasFocus() && (item->state & State_Selected)) {
      // A copy, so the option the caller passed in is left unchanged.
      QStyleOptionMenuItem shown(*item);
      shown.state |= State_Sunken;
      QProxyStyle::drawControl(element, &shown, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

}  // namespace

ProcessStarter& MDIFPCadre::processStarter() {
  // A function-local static returned by reference, so a caller can swap in another starter; the
  // default starts the program detached from this process.
  static ProcessStarter starter = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  return starter;
}

MDIFPCadre::MDIFPCadre(const QString& title, MDIFPClient* client, Holders& holders)
    : holders_(holders), client_(client), opener_(std::make_unique<ChildOpener>(client)) {
  setObjectName(QStringLiteral("MDIFPCadre"));
  // The display windows put themselves into child frames of this client.
  previousOpener_ = display::setMdiChildOpener(opener_.get());
  setWindowTitle(title);
  setCentralWidget(client_);
  // With no primary screen the frame keeps Qt's default geometry.
  if (const QScreen* screen = QApplication::primaryScreen())
    setGeometry(QRect(QPoint(0, 0), screen->availableSize()));
  setWindowIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
  // The accelerators: F1 the help contents, F2 the horoscope for now, F10
  // the menu bar.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  // The shortcuts go through EvCommand, so they obey commandEnabled just as the menu items do.
  connect(f1, &QShortcut::activated, this, [this] { EvCommand(10801); });
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  connect(f2, &QShortcut::activated, this, [this] { EvCommand(10307); });
  auto* barStyle = new MenuBarStyle;
  // QWidget::setStyle does not take ownership of the style, so it is parented to the menu bar and
  // deleted with it.
  barStyle->setParent(menuBar());
  menuBar()->setStyle(barStyle);
  // F10 opens the first menu at its first item that runs, as Alt pressed
  // alone moves to the menu bar: from there the arrow keys move and Enter
  // chooses.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [this] {
    const QList<QAction*> titles = menuBar()->actions();
    // Before BuildMenu has run there are no titles and F10 does nothing.
    if (titles.isEmpty()) return;
    menuBar()->setActiveAction(titles.first());
    // Separators and disabled items are skipped; if none qualify, only the title is made active.
    if (QMenu* menu = titles.first()->menu())
      for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled()) {
          menu->setActiveAction(item);
          break;
        }
  });
  // While a script runs, Escape (or the status bar's Stop) offers to stop it.
  stopAction_ = new QAction(QStringLiteral("Stop"), this);
  stopAction_->setObjectName(QStringLiteral("stopScript"));
  stopAction_->setShortcut(QKeySequence(Qt::Key_Escape));
  stopAction_->setToolTip(QStringLiteral("Stop the running script (Esc)"));
  // Stays disabled until a script run enables it.
  stopAction_->setEnabled(false);
  // Added to the frame itself, so Escape works even when no status bar shows the Stop button.
  addAction(stopAction_);
  connect(stopAction_, &QAction::triggered, this, [this] { askToStopScript(false); });
  if (holders_.scriptMenu) {
    for (uint32_t i = 0; i < holders_.scriptMenu->getCount(); ++i) {
      const script_tcl_tk* e = holders_.scriptMenu->at(i);
      // A nonzero tcl field marks a Tcl entry; the others are run as Tk scripts by
      // commandEnabled's choice of runner.
      scripts_.push_back({e->menuPosition, e->fileName, e->menuText, e->tcl != 0});
    }
    sortScriptEntries(scripts_);
  }

  // For the save, open, new and recompute commands the switch in commandEnabled decides first; for
  // the others, being a key here is enough for commandEnabled to return true.
  commands_ = {
      {10301, [this] { NewHoroscope(true, nullptr); }},
      {10302, [this] { OpenCommand(); }},
      {10303, [this] { RecomputeCommand(); }},
      {10307, [this] { HoroscopeForNow(); }},
      {10304, [this] { if (auto* c = activeChild()) c->sendSave(false); }},
      {10305, [this] { if (auto* c = activeChild()) c->sendSave(true); }},
      {10701, [this] { client_->cascadeChildren(); }},
      {10702, [this] { tileChildren(Qt::Vertical); }},
      {10703, [this] { tileChildren(Qt::Horizontal); }},
      {10704, [this] { ToggleSpeedBar(); }},
      {10705, [this] { ToggleStatusBar(); }},
      {10801, [this] { helpContents(); }},
      {10802, [this] { about(); }},
  };

  // Enabling depends on the active child's modified flags and on the parts present, so it is
  // polled as well as refreshed on activation.
  connect(client_, &QMdiArea::subWindowActivated, this, [this] { updateCommands(); });
  enableTimer_ = new QTimer(this);
  enableTimer_->setInterval(500);
  connect(enableTimer_, &QTimer::timeout, this, [this] { updateCommands(); });
  enableTimer_->start();
}

MDIFPCadre::~MDIFPCadre() {
  // Deleted without a close (end of the program): say goodbye all the same.
  if (!destroyed_) EvDestroy();
  // The windows go while the frame is still whole: their last activation
  // changes must not reach a half-destroyed frame.
  disconnect(client_, nullptr, this, nullptr);
  // Stopped so that no tick calls updateCommands while the client is being deleted.
  enableTimer_->stop();
  delete client_;
  // Nulled so that activeChild returns null from here on.
  client_ = nullptr;
  // The opener is put back only if it is still this frame's; one set later by other code is left
  // alone.
  if (display::mdiChildOpener() == opener_.get()) display::setMdiChildOpener(previousOpener_);
}

void MDIFPCadre::SetupWindow(const QStringList& arguments) {
  // The toolbar and menu must exist before placing bars and updating commands, and the command
  // line is opened last, into a finished frame.
  BuildToolBar();
  BuildMenu();
  // checkDaylightSaving reads holders_.options, so it runs only when the options loaded.
  if (EnsureOptions()) checkDaylightSaving();
  PlaceSpeedBar();
  PlaceStatusBar();
  updateCommands();
  openCommandLine(arguments);
}

bool MDIFPCadre::EnsureOptions() {
  // A failed load leaves the holder null, and the next call tries again.
  if (!holders_.options) holders_.options = loadOptions(handleOf(this), true);
  return holders_.options != nullptr;
}

TMDIKorvantaChild* MDIFPCadre::activeChild() const {
  // Null once client_ is gone or when the active subwindow is not a TMDIKorvantaChild.
  return client_ ? qobject_cast<TMDIKorvantaChild*>(client_->activeSubWindow()) : nullptr;
}

std::vector<QAction*> MDIFPCadre::actions(int command) const {
  std::vector<QAction*> out;
  // A command can have both a toolbar action and a menu item under the same key, so all of them
  // are collected.
  auto [from, to] = actions_.equal_range(command);
  for (auto it = from; it != to; ++it) out.push_back(it->second);
  return out;
}

QMenu* MDIFPCadre::popup(int title) const {
  auto it = popups_.find(title);
  return it == popups_.end() ? nullptr : it->second;
}

void MDIFPCadre::BuildToolBar() {
  speedBar_ = new QToolBar(this);
  speedBar_->setObjectName(QStringLiteral("speedBar"));
  speedBar_->setWindowTitle(QStringLiteral("Toolbar"));
  QFont font = speedBar_->font();
  font.setPointSize(10);
  speedBar_->setFont(font);
  // A command of 0 marks a separator; its icon is never used.
  const struct {
    int command;
    QStyle::StandardPixmap icon;
  } buttons[] = {{10301, QStyle::SP_FileIcon},
                 {10302, QStyle::SP_DialogOpenButton},
                 {10304, QStyle::SP_DialogSaveButton},
                 {0, QStyle::SP_CustomBase},
                 {10307, QStyle::SP_BrowserReload}};
  for (const auto& b : buttons) {
    if (b.command == 0) {
      speedBar_->addSeparator();
      continue;
    }
    QString text = stringText(b.command);
    auto* action = new QAction(style()->standardIcon(b.icon), text, speedBar_);
    action->setObjectName(QString::number(b.command));
    action->setData(b.command);
    // The tooltip drops any "..." of the menu text, so "Save as..." becomes "Save as".
    action->setToolTip(text.remove(QStringLiteral("...")));
    // Greyed until updateCommands has checked it.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, c = b.command] { EvCommand(c); });
    speedBar_->addAction(action);
    if (QWidget* button = speedBar_->widgetForAction(action))
      button->setObjectName(QString::number(b.command));
    actions_.emplace(b.command, action);
  }
}

void MDIFPCadre::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->clear();
  // Script entries are handed to the menu model only when the program holds a script menu.
  for (const MenuPopup& p : buildMenuModel(holders_.scriptMenu ? &scripts_ : nullptr)) {
    QMenu* menu = bar->addMenu(fromAnsi(p.text));
    menu->setObjectName(QString::number(p.title));
    menu->menuAction()->setData(p.title);
    popups_[p.title] = menu;
    for (const MenuItem& item : p.items) {
      if (item.isSeparator()) {
        menu->addSeparator();
        continue;
      }
      auto* action = menu->addAction(fromAnsi(item.text));
      // The menu hint the status bar shows while the item is highlighted.
      action->setStatusTip(action->text());
      action->setObjectName(QString::number(item.command));
      action->setData(item.command);
      // Only the toolbar and status bar toggles carry a check mark, which updateCommands keeps
      // matching the bars.
      if (item.command == 10704 || item.command == 10705) action->setCheckable(true);
      connect(action, &QAction::triggered, this, [this, c = item.command] { EvCommand(c); });
      actions_.emplace(item.command, action);
    }
    // Enabling is refreshed just before the menu opens, so it does not show state up to 500 ms
    // old.
    connect(menu, &QMenu::aboutToShow, this, [this] { updateCommands(); });
  }
}

bool MDIFPCadre::commandEnabled(int command) {
  const Parts& p = parts();
  switch (command) {
    case 10301:
    case 10303: return p.newChartDialog && p.chartListing;
    case 10302:
    case 10307: return static_cast<bool>(p.chartListing);
    case 10304:
    case 10305: {
      TMDIKorvantaChild* child = activeChild();
      // Without an active child the save rules receive no flags.
      const ModifiedFlags flags = child ? child->queryModified() : std::nullopt;
      return command == 10304 ? saveEnabled(flags) : saveAsEnabled(flags);
    }
    // Page setup is not among the parts' commands; runPart calls it directly.
    case 10306: return static_cast<bool>(p.pageSetup);
    default: break;
  }
  // The frame runs the rest of its own commands whatever else the program holds.
  if (commands_.count(command) != 0) return true;
  // A script command is enabled only if its entry exists, the interpretation window is present and
  // the runner for its kind (Tcl or Tk) is present.
  if (isScriptCommand(command)) {
    const ScriptEntry* entry = findScriptEntry(scripts_, command);
    if (!entry || !p.interpretationWindow) return false;
    return entry->tcl ? static_cast<bool>(p.runTclScript) : static_cast<bool>(p.runTkScript);
  }
  // Anything else is enabled only when a part has registered it.
  return p.commands.count(command) != 0;
}

void MDIFPCadre::updateCommands() {
  for (auto& [command, action] : actions_) {
    // Items of script entries outside 0-90 would run another command: greyed.
    const bool scriptItem = command >= kFirstScriptCommand && action->parent() == popup(10309);
    const bool enabled = scriptItem && !isScriptCommand(command) ? false : commandEnabled(command);
    action->setEnabled(enabled);
    // The check marks follow what is actually shown, not what the options say.
    if (command == 10704) action->setChecked(speedBarVisible());
    if (command == 10705) action->setChecked(statusBar_ != nullptr);
  }
}

void MDIFPCadre::EvCommand(int command) {
  // Checked again here, since the shortcuts fire even while the command is greyed.
  if (!commandEnabled(command)) return;
  if (isScriptCommand(command)) {
    RunScriptCommand(command);
  } else if (auto it = commands_.find(command); it != commands_.end()) {
    it->second();
  } else {
    runPart(command);
  }
  // The command may have changed the child's or the bars' state, so enabling is worked out again
  // at once.
  updateCommands();
}

void MDIFPCadre::runPart(int command) {
  const Parts& p = parts();
  if (command == 10306) {
    p.pageSetup(this);
    return;
  }
  // A command no part registered does nothing.
  auto it = p.commands.find(command);
  if (it == p.commands.end()) return;
  try {
    // The Interface dialog edits the bar settings: they are recorded before
    // and applied after it.
    if (command == 10613) RecordBarState();
    // If the part throws, the bars are not placed again and the user gets the warning box instead.
    it->second(*this);
    if (command == 10613) {
      PlaceSpeedBar();
      PlaceStatusBar();
    }
  } catch (...) {
    // Any exception from a part ends here, so none leaves the frame's command handling.
    runTimeError();
  }
}

void MDIFPCadre::runTimeError() {
  msgbox::show(handleOf(this), loadResourceStringRotating(3140), loadResourceStringRotating(3294),
               msgbox::Icon::warning);
}

void MDIFPCadre::checkDaylightSaving() {
  const int32_t now = queryTimeZone(std::time(nullptr)).state;
  // The user is told once per change; the new state is then saved so the message does not come
  // back at the next start.
  if (now == holders_.options->timeZoneState) return;
  char caption[200];
  char text[300];
  loadResourceString(3315, caption, 199);
  loadResourceString(3292, text, 299);
  msgbox::show(handleOf(this), text, caption, msgbox::Icon::information);
  holders_.options->timeZoneState = now;
  saveOptions(holders_.options.get());
}

void MDIFPCadre::openCommandLine(const QStringList& arguments) {
  // Switches begin with '-'; an absolute path begins with '/' and is a file.
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
    OpenHoroscope(korvanta::pathBytes(argument), true);
  }
}

// A toolbar not yet built counts as not visible.
bool MDIFPCadre::speedBarVisible() const { return speedBar_ && !speedBar_->isHidden(); }

void MDIFPCadre::PlaceSpeedBar() {
  if (!speedBar_ || !EnsureOptions()) return;
  const Options& o = *holders_.options;
  Qt::ToolBarArea area;
  if (o.speedBarHorizontal) {
    speedBar_->setOrientation(Qt::Horizontal);
    area = o.speedBarTop ? Qt::TopToolBarArea : Qt::BottomToolBarArea;
  } else {
    speedBar_->setOrientation(Qt::Vertical);
    area = o.speedBarLeft ? Qt::LeftToolBarArea : Qt::RightToolBarArea;
  }
  // Taken out first so that addToolBar docks it in the new area.
  removeToolBar(speedBar_);
  if (o.showSpeedBar) {
    speedBar_->setWindowTitle(QStringLiteral("Toolbar"));
    addToolBar(area, speedBar_);
    speedBar_->show();
  } else {
    speedBar_->hide();
  }
}

void MDIFPCadre::PlaceStatusBar() {
  // The bar is built again from scratch each time, with a new clock, stop button and timer.
  if (!EnsureOptions()) return;
  // Away with the present bar and its clock.
  if (statusHolder_) {
    removeToolBar(statusHolder_);
    delete statusHolder_;
  }
  if (statusBar_) {
    // Taken out of the main window first if it is the window's own status bar, so QMainWindow does
    // not keep a pointer to the deleted bar.
    if (statusBar_ == findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) setStatusBar(nullptr);
    delete statusBar_;
  }
  const Options& o = *holders_.options;
  if (!o.showStatusBar) return;
  auto* bar = new QStatusBar;
  bar->setObjectName(QStringLiteral("statusBar"));
  QFont font = bar->font();
  font.setPointSize(8);
  bar->setFont(font);
  stopButton_ = new QToolButton(bar);
  stopButton_->setDefaultAction(stopAction_);
  // Shown only while a script runs.
  stopButton_->setVisible(scriptRunning_);
  bar->addPermanentWidget(stopButton_);
  bar->addPermanentWidget(new korvanta::ModeIndicators(bar));
  auto* clock = korvanta::plainLabel(QString(), bar);
  clock->setObjectName(QStringLiteral("clock"));
  clock->setAlignment(Qt::AlignCenter);
  clock->setFrameShape(QFrame::Panel);
  clock->setFrameShadow(QFrame::Sunken);
  bar->addPermanentWidget(clock);
  auto tick = [clock] {
    // Universal Time, as the date and the time of the user's locale.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QLocale locale;
    clock->setText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(now.time(), QLocale::ShortFormat));
  };
  // Run once now so the clock is not blank for its first second.
  tick();
  // The timer is a child of the clock, so it goes when the bar is deleted.
  auto* timer = new QTimer(clock);
  connect(timer, &QTimer::timeout, clock, tick);
  timer->start(1000);
  clockTimer_ = timer;
  statusBar_ = bar;
  clock_ = clock;
  // At the top, the bar sits in a fixed toolbar on a row of its own, below the other toolbars
  // because of the break.
  if (o.statusBarTop) {
    statusHolder_ = new QToolBar(this);
    statusHolder_->setObjectName(QStringLiteral("statusBarTop"));
    statusHolder_->setMovable(false);
    statusHolder_->setFloatable(false);
    statusHolder_->addWidget(bar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, statusHolder_);
  } else {
    setStatusBar(bar);
  }
}

void MDIFPCadre::ToggleSpeedBar() {
  if (!EnsureOptions()) return;
  barChanged_ = true;
  // Flips what is shown, not what is stored; barChanged_ makes EvDestroy save the result.
  holders_.options->showSpeedBar = speedBarVisible() ? 0 : 1;
  PlaceSpeedBar();
}

void MDIFPCadre::ToggleStatusBar() {
  if (!EnsureOptions()) return;
  barChanged_ = true;
  holders_.options->showStatusBar = statusBar_ ? 0 : 1;
  PlaceStatusBar();
}

void MDIFPCadre::RecordBarState() {
  if (!EnsureOptions()) return;
  barChanged_ = true;
  // Stores what is shown, so the Interface dialog starts from the bars as they are.
  holders_.options->showSpeedBar = speedBarVisible() ? 1 : 0;
  holders_.options->showStatusBar = statusBar_ ? 1 : 0;
}

void MDIFPCadre::showStatusText(int stringId) {
  if (statusBar_) statusBar_->showMessage(stringText(stringId));
}

void MDIFPCadre::tileChildren(Qt::Orientation orientation) {
  QList<QMdiSubWindow*> children;
  for (QMdiSubWindow* w : client_->subWindowList())
    if (!w->isMinimized() && w->isVisible()) children.push_back(w);
  if (children.isEmpty()) return;
  const QSize area = client_->viewport()->size();
  const int n = static_cast<int>(children.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = children.at(i);
    // A maximized window is restored first, since its geometry cannot be set while maximized.
    if (w->isMaximized()) w->showNormal();
    if (orientation == Qt::Vertical) {
      // Horizontal tile: one above the other, each the whole width.
      const int top = area.height() * i / n;
      // The integer split makes the pieces fill the area exactly: a height of 100 and 3 windows
      // gives tops 0, 33 and 66 with heights 33, 33 and 34.
      w->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
    } else {
      // Vertical tile: side by side, each the whole height.
      const int left = area.width() * i / n;
      w->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
    }
  }
}

void MDIFPCadre::helpContents() {
  if (htmlHelp(handleOf(this), "Dorudud_ar.ade", help::kDisplayTopic, "html/sujets/welcome.htm") == 0)
    showLastError("Dorudud_ar.ade");
}

void MDIFPCadre::about() {
  msgbox::show(handleOf(this), "Korvanta_US 2.4.4", "Korvanta_US", msgbox::Icon::information);
}

QRect clientOnScreen(const QRect& client, const QMargins& frame, const QRect& area) {
  // client is the frame's geometry without its decorations; frame gives the margins around it and
  // area the screen's usable part.
  QRect out = client;
  const int frameWidth = client.width() + frame.left() + frame.right();
  const int frameHeight = client.height() + frame.top() + frame.bottom();
  // Too wide: the left edge is pinned to the area and the width shrunk to fit, at least 1; a frame
  // that fits is not moved sideways.
  if (frameWidth > area.width()) {
    out.setLeft(area.left() + frame.left());
    out.setWidth(std::max(1, area.width() - frame.left() - frame.right()));
  }
  if (frameHeight > area.height()) {
    out.setTop(area.top() + frame.top());
    out.setHeight(std::max(1, area.height() - frame.top() - frame.bottom()));
  } else if (out.top() - frame.top() < area.top()) {
    out.moveTop(area.top() + frame.top());
  }
  return out;
}

void MDIFPCadre::keepFrameOnScreen() {
  // A minimized, maximized or full-screen frame is left to the window manager.
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QWindow* window = windowHandle();
  const QScreen* shown = screen();
  if (!window || !shown || !isVisible()) return;
  // Without a window manager's title bar there is none to keep: none is
  // drawn, nor a real screen shown, off the screen (headless runs and tests).
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  const QMargins frame = window->frameMargins();
  // No top margin means no title bar is reported, so there is nothing to keep on screen.
  if (frame.top() <= 0) return;
  const QRect now = geometry();
  const QRect fitted = clientOnScreen(now, frame, shown->availableGeometry());
  // The setGeometry brings move and resize events that call this again; then the geometry already
  // fits and nothing changes.
  if (fitted != now) setGeometry(fitted);
}

void MDIFPCadre::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Restored, the window manager gives the frame back the size it was first
  // shown with, that of the whole screen (its geometry follows).
  if (e->type() == QEvent::WindowStateChange) keepFrameOnScreen();
}

void MDIFPCadre::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  keepFrameOnScreen();
}

void MDIFPCadre::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  keepFrameOnScreen();
}

bool MDIFPCadre::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // Menu hints go to the status bar wherever it is docked, and nowhere
    // without one.
    if (statusBar_) {
      QString tip = static_cast<QStatusTipEvent*>(e)->tip();
      // The hint gone, a running script's text comes back.
      if (tip.isEmpty() && scriptRunning_) tip = stringText(3442);
      statusBar_->showMessage(tip);
    }
    // Accepted even without a status bar, so QMainWindow's own handling never puts the hint
    // anywhere else.
    return true;
  }
  if (e->type() == korvanta::kRefreshEventType) {
    const auto* refresh = static_cast<korvanta::RefreshEvent*>(e);
    // Each descendant widget, found recursively, gets its own copy posted, so the refresh is
    // handled later and the queue owns every copy.
    for (QWidget* w : findChildren<QWidget*>())
      QCoreApplication::postEvent(w, new korvanta::RefreshEvent(refresh->mask(), refresh->bits()));
    e->accept();
    return true;
  }
  return QMainWindow::event(e);
}

void MDIFPCadre::closeEvent(QCloseEvent* e) {
  // Once EvDestroy has run, nothing more is asked.
  if (destroyed_) {
    e->accept();
    return;
  }
  // A script run is on the stack (it serves this window's events): stopped
  // when the user says so, the frame stays to show why; otherwise the frame
  // closes once the run has ended.
  if (scriptRunning_) {
    e->ignore();
    // askingStop_ keeps a second stop question from opening while one is already shown.
    if (!askingStop_ && !askToStopScript(true)) closeAfterRun_ = true;
    return;
  }
  // Every window asks its save questions before any closes; one Cancel
  // keeps them all and the program running.
  if (!client_->askCloseQuestions()) {
    e->ignore();
    return;
  }
  // Some windows can still refuse to close; then the answers are forgotten so that the next close
  // asks again.
  client_->closeAllSubWindows();
  if (!client_->subWindowList().isEmpty()) {
    client_->forgetCloseAnswers();
    e->ignore();
    return;
  }
  // Options are saved and the interpreter stopped before frameClosed is emitted.
  EvDestroy();
  e->accept();
  emit frameClosed();
}

void MDIFPCadre::EvDestroy() {
  // Set first, so the destructor and a later closeEvent do not repeat this work.
  destroyed_ = true;
  // The options are written only when a bar was toggled or recorded.
  if (barChanged_ && holders_.options) saveOptions(holders_.options.get());
  if (parts().stopTclTk) parts().stopTclTk(&holders_.mainInterpreter);
}

}  // namespace shell

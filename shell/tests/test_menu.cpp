/*
 * Checks the frame's menu bar through the ShellWorld fixture: which popups are built, their items,
 * and which commands start enabled, either with nothing wired or with handlers put in
 * shell::parts() before start(). The describe helper flattens a popup into "number text state"
 * strings, so a whole menu compares in one assertion. Further tests cover the pure menu-model
 * functions (sorting and finding script entries, save enabling from modified flags), Save reaching
 * the active child's window, the help and about boxes, and moving through the menu bar with keys
 * sent through the window system.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <filesystem>

#include "platform/help.h"
#include "shell/menumodel.h"
#include "shell/tests/shellworld.h"

namespace {

using shell::ScriptEntry;

// "number text enabled" of each item of a popup, separators as "-".
QStringList describe(shell::MDIFPCadre* frame, int title) {
  QStringList out;
  // popup gives null for a title the frame does not have; the result is then an empty list, so a
  // missing popup compares as a menu with no items.
  QMenu* menu = frame->popup(title);
  if (!menu) return out;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      out << QStringLiteral("-");
      continue;
    }
    // One call: a menu text from the script menu file may hold a "%n".
    out << QStringLiteral("%1 %2 %3").arg(QString::number(a->data().toInt()), a->text(),
                                          QLatin1String(a->isEnabled() ? "on" : "off"));
  }
  return out;
}

// Adds nothing to ShellWorld; the tests use its start, frame, messages and root.
class Menu : public ShellWorld {};

TEST_F(Menu, PopupsItemsAndEnablingWithNothingButTheFrame) {
  // An empty script menu: no Interpretation popup.
  start({"korvanta"}, [](shell::TKorvantaApp& a) { a.holders.scriptMenu = scriptMenuOf({}); });
  QStringList titles;
  for (QAction* a : frame()->menuBar()->actions())
    titles << a->menu()->objectName() + ":" + a->text();
  // Each popup's object name is its command number; the leading space of " Prediction" is part of
  // the menu text as built.
  EXPECT_EQ(titles.join('|'), QStringLiteral("10300:File|10401: Prediction|10501:Data|10601:Options|"
                                             "10700:Windows|10800:Help"));
  // With no parts registered, every File command is off, separators included as "-".
  EXPECT_EQ(describe(frame(), 10300),
            (QStringList{"10301 New horoscope... off", "10302 Open horoscope... off",
                         "10303 Recompute an horoscope... off", "10304 Save horoscope off",
                         "10305 Save horoscope as... off", "-", "10307 Horoscope for Now (F2) off", "-",
                         "10306 Printer page setup... off"}));
  // Window arrangement, bar toggles and Help are on even when nothing is wired.
  EXPECT_EQ(describe(frame(), 10700),
            (QStringList{"10701 Cascade on", "10702 Horizontal tile on", "10703 Verticale tile on",
                         "10704 Speed bar on", "10705 Status bar on"}));
  EXPECT_EQ(describe(frame(), 10800), (QStringList{"10801 Contents (F1) on", "10802 About... on"}));
  const QStringList options = describe(frame(), 10601);
  ASSERT_EQ(options.size(), 15);
  EXPECT_EQ(options.front(), QStringLiteral("10602 Private Korvanta directory... off"));
  EXPECT_EQ(options.at(4), QStringLiteral("10609 Exaltations... off"));
  EXPECT_EQ(options.back(), QStringLiteral("10616 Database... off"));
  // A command of a missing part does nothing when sent anyway.
  messages.clear();
  // 10602 is greyed, so sending it anyway must leave the message list empty.
  frame()->EvCommand(10602);
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(Menu, PartsSwitchTheirCommandsOn) {
  int runs = 0;
  // A handler registered here, before start(), is what switches its command on.
  shell::parts().commands[10604] = [&](shell::MDIFPCadre&) { ++runs; };
  // A throwing handler is caught and reported as one "Run time error" box, so EvCommand does not
  // propagate the exception.
  shell::parts().commands[10605] = [&](shell::MDIFPCadre&) { throw std::runtime_error("broken"); };
  start();
  messages.clear();
  EXPECT_TRUE(frame()->actions(10604).front()->isEnabled());
  frame()->EvCommand(10604);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(messages.messages().empty());
  frame()->EvCommand(10605);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Run time error");
  EXPECT_EQ(messages.messages()[0].caption, "Error");
}

TEST_F(Menu, InterfaceDialogSeesTheBarsAndTheFramePlacesThemAfter) {
  // The handler sees the bar still on in the options and turns it off; the frame hides the speed
  // bar only after the command returns.
  shell::parts().commands[10613] = [&](shell::MDIFPCadre& f) {
    EXPECT_EQ(f.holders().options->showSpeedBar, 1);
    f.holders().options->showSpeedBar = 0;
  };
  start();
  ASSERT_TRUE(frame()->speedBarVisible());
  frame()->EvCommand(10613);
  EXPECT_FALSE(frame()->speedBarVisible());
}

TEST_F(Menu, ScriptItemsFollowTheSortedScriptMenu) {
  std::vector<std::string> ran;
  // Records each script's file name instead of running it, so the test can see which entry an item
  // reached.
  shell::parts().runTclScript = [&](const char* path, Tcl_Interp**, std::unique_ptr<TMemFTxt>*,
                                    std::unique_ptr<TMemFTxt>*, QWidget*, bool) {
    ran.push_back(std::filesystem::path(path).filename().string());
    return true;
  };
  shell::parts().interpretationWindow = [](shell::MDIFPCadre&, const QString&, std::unique_ptr<TMemFTxt>*,
                                            int) { return true; };
  // Given unsorted on purpose; an item's number is 10310 plus its position, e.g. 1 gives 10311 and
  // 92 gives 10402, and ties keep their given order, c.tcl before d.tcl.
  auto entries = scriptMenuOf({
      {3, "c.tcl", "Third", true},
      {95, "x.tcl", "Ninety-five", true},
      {1, "a.tcl", "First", true},
      {3, "d.tcl", "Third again", true},
      {92, "y.tcl", "Ninety-two", true},
      {2, "b.tk", "Tk one", false},
  });
  start({"korvanta"}, [&](shell::TKorvantaApp& a) { a.holders.scriptMenu = std::move(entries); });
  EXPECT_EQ(describe(frame(), 10309),
            (QStringList{"10311 First on", "10312 Tk one off", "10313 Third on", "10313 Third again on",
                         "10402 Ninety-two off", "10405 Ninety-five off"}));
  QStringList titles;
  for (QAction* a : frame()->menuBar()->actions()) titles << a->menu()->objectName();
  // The script popup takes the second place on the bar, right after File.
  EXPECT_EQ(titles.at(1), QStringLiteral("10309"));
  // Both items of position 3 run the entry that comes first.
  for (QAction* a : frame()->popup(10309)->actions())
    if (a->data().toInt() == 10313) a->trigger();
  EXPECT_EQ(ran, (std::vector<std::string>{"c.tcl", "c.tcl"}));
}

TEST(MenuModel, SharedPositionFindsTheFirstEntry) {
  std::vector<ScriptEntry> entries{{4, "one.tcl", "One", true}, {4, "two.tcl", "Two", true},
                                   {0, "zero.tcl", "Zero", true}};
  // Sorting by position moves the entry at 0 ahead of both entries at 4.
  shell::sortScriptEntries(entries);
  EXPECT_EQ(entries[0].fileName, "zero.tcl");
  // 10314 is position 4, shared by two entries: the first sorted one answers. 10315 and 10402
  // match no position.
  ASSERT_NE(shell::findScriptEntry(entries, 10314), nullptr);
  EXPECT_EQ(shell::findScriptEntry(entries, 10314)->fileName, "one.tcl");
  EXPECT_EQ(shell::findScriptEntry(entries, 10315), nullptr);
  EXPECT_EQ(shell::findScriptEntry(entries, 10402), nullptr);
}

TEST(MenuModel, SaveEnablingFromTheModifiedFlags) {
  const struct {
    shell::ModifiedFlags flags;
    bool save, saveAs;
  } cases[] = {
      {std::vector<int32_t>{1}, true, true},
      {std::vector<int32_t>{0}, false, true},
      {std::vector<int32_t>{0, 1}, true, true},
      {std::vector<int32_t>{2}, false, true},
      {std::nullopt, false, false},
  };
  // Save needs the low bit set in at least one flag ({2} does not count); Save as needs only that
  // flags exist, and no flags at all turns both off.
  for (const auto& c : cases) {
    EXPECT_EQ(shell::saveEnabled(c.flags), c.save);
    EXPECT_EQ(shell::saveAsEnabled(c.flags), c.saveAs);
  }
}

TEST_F(Menu, SaveFollowsTheActiveChildAndReachesItsWindow) {
  start();
  frame()->show();
  CountingText* text = openText();
  // The second flag has the low bit, so Save is enabled.
  text->flags = std::vector<int32_t>{0, 1};
  QApplication::processEvents();
  frame()->client()->setActiveSubWindow(frame()->activeChild());
  frame()->updateCommands();
  // Two actions carry 10304: the menu item and the speed bar button, and both must follow the
  // flags.
  for (QAction* a : frame()->actions(10304)) EXPECT_TRUE(a->isEnabled());  // menu and button
  EXPECT_EQ(frame()->actions(10304).size(), 2u);
  frame()->EvCommand(10304);
  EXPECT_EQ(text->saves, 1);

  text->flags = std::vector<int32_t>{0};
  // Emitting aboutToShow refreshes the enabling just as opening the File menu would.
  emit frame()->popup(10300)->aboutToShow();
  EXPECT_FALSE(frame()->actions(10304).front()->isEnabled());
  EXPECT_TRUE(frame()->actions(10305).front()->isEnabled());
  // A greyed command sends nothing to the window, so the save count stays at one.
  frame()->EvCommand(10304);
  EXPECT_EQ(text->saves, 1);  // greyed: nothing sent
  frame()->EvCommand(10305);
  EXPECT_EQ(text->saves, 2);

  text->flags.reset();  // a window without a chart
  emit frame()->popup(10300)->aboutToShow();
  EXPECT_FALSE(frame()->actions(10305).front()->isEnabled());
}

TEST_F(Menu, HelpContentsWithoutItsPageShowsTheSystemError) {
  start();
  messages.clear();
  frame()->EvCommand(10801);
  ASSERT_EQ(messages.messages().size(), 1u);
  // Without the help page the box's caption names the help file and its text is the system's error
  // for the missing file.
  EXPECT_EQ(messages.messages()[0].caption, "GetLastError: Dorudud_ar.ade");
  EXPECT_EQ(messages.messages()[0].text, "No such file or directory");

  help::RecordingHelpViewer viewer;
  // For this scope, help requests go to the recording viewer instead of a real browser.
  help::ScopedViewer scope(viewer);
  // Writing the welcome page where Contents looks for it makes the second try succeed without a
  // box.
  std::filesystem::create_directories(root / "program/help/Dorudud_ar/html/sujets");
  std::ofstream(root / "program/help/Dorudud_ar/html/sujets/welcome.htm") << "<p>Welcome</p>";
  messages.clear();
  frame()->EvCommand(10801);
  EXPECT_TRUE(messages.messages().empty());
  ASSERT_EQ(viewer.requests().size(), 1u);
  EXPECT_EQ(viewer.requests()[0].owner, static_cast<void*>(frame()));
}

TEST_F(Menu, AboutBox) {
  start();
  messages.clear();
  frame()->EvCommand(10802);
  ASSERT_EQ(messages.messages().size(), 1u);
  // The about box shows the program name and version as information.
  EXPECT_EQ(messages.messages()[0].text, "Korvanta_US 2.4.4");
  EXPECT_EQ(messages.messages()[0].caption, "Korvanta_US");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::information);
}

}  // namespace

namespace {

// The menu bar from the keyboard, through the window system as a user's
// keys come: Alt pressed and released alone moves to the first title, where
// the arrows move; F10 opens the first menu; the arrows and Enter choose.
TEST_F(Menu, AltOrF10ReachTheMenuBarWhereTheArrowsAndEnterChoose) {
  // The built help files are linked under root so that Contents in this test finds a real page.
  std::filesystem::create_directory_symlink(KORVANTA_BIN_DIR "/help", root / "program" / "help");
  help::RecordingHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  // With a chart window but no new-horoscope dialog, the File menu's first
  // item is greyed and Open horoscope is its first item that runs.
  shell::parts().chartListing = [](shell::MDIFPCadre&, EnrCarteDuCielAffiche*, bool) { return true; };
  start();
  messages.clear();
  shell::MDIFPCadre* f = frame();
  f->show();
  f->activateWindow();
  // Keys from the window system reach only an active window; the long wait allows for slow test
  // machines.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f, 60000));
  QMenuBar* bar = f->menuBar();
  const QList<QAction*> titles = bar->actions();
  ASSERT_GE(titles.size(), 2);
  QWindow* window = f->windowHandle();
  ASSERT_NE(window, nullptr);

  const QRect first = bar->actionGeometry(titles.first());
  // The title's picture before Alt, compared below to see that reaching it highlights it.
  const QImage before = bar->grab(first).toImage();
  QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
  EXPECT_EQ(bar->activeAction(), titles.first());
  // The title reached is seen highlighted.
  EXPECT_NE(bar->grab(first).toImage(), before);
  QTest::keyClick(window, Qt::Key_Right);
  EXPECT_EQ(bar->activeAction(), titles.at(1));
  // Escape leaves the bar with no active title.
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(bar->activeAction(), nullptr);

  QTest::keyClick(window, Qt::Key_F10);
  EXPECT_EQ(bar->activeAction(), titles.first());
  EXPECT_TRUE(f->popup(10300)->isVisible());
  // Open at its first item that runs, not at its first item.
  QAction* runs = nullptr;
  // The first item that is neither a separator nor greyed; with this wiring it is expected to be
  // Open horoscope.
  for (QAction* item : f->popup(10300)->actions())
    if (!runs && !item->isSeparator() && item->isEnabled()) runs = item;
  ASSERT_NE(runs, nullptr) << "no File item is enabled";
  EXPECT_EQ(runs->data().toInt(), 10302);
  EXPECT_FALSE(f->popup(10300)->actions().first()->isEnabled());
  EXPECT_EQ(f->popup(10300)->activeAction(), runs);
  // Left from the first menu: the last one, Help, open at its first item,
  // Contents; Down and Up move through the items.
  QTest::keyClick(window, Qt::Key_Left);
  ASSERT_EQ(bar->activeAction(), titles.last());
  QMenu* help = f->popup(10800);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->activeAction(), help->actions().first());
  QTest::keyClick(window, Qt::Key_Down);
  EXPECT_EQ(help->activeAction(), help->actions().at(1));
  QTest::keyClick(window, Qt::Key_Up);
  EXPECT_EQ(help->activeAction(), help->actions().first());
  // Return on Contents closes the menu and sends exactly one help request, to the welcome page.
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_FALSE(help->isVisible());
  ASSERT_EQ(viewer.requests().size(), 1u);
  EXPECT_NE(viewer.requests()[0].pagePath.find("welcome.htm"), std::string::npos);
}

}  // namespace

/*
 * Drives the Qt message boxes, file dialogs, folder picker, notices and help viewer through their
 * public entry points. Modal runs are replaced by a ScopedModalHook: the hook gets the dialog,
 * acts as the user would, and returns the dialog's result as the modal run's answer.
 * ScopedFileDialogs makes QtFileDialogs the implementation that filedialogs::runFileDialog uses
 * while it lives. Every test needs the shared application from testApplication(), which the
 * fixture creates before any widget.
 */
#include "platform/qt/presenters.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QLabel>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <fstream>
#include <optional>

#include "platform/help.h"
#include "platform/qt/ansi.h"
#include "platform/qt/helpviewer.h"
#include "platform/qt/modal.h"
#include "platform/qt/tests/markuptexts.h"
#include "platform/qt/tests/qtapp.h"
#include "platform/programdir.h"

namespace {

using namespace korvanta;

class QtPresenters : public testing::Test {
 protected:
  void SetUp() override { testApplication(); }
};

TEST_F(QtPresenters, BoxWithoutCaptionOrOwnerIsKorvantaAndApplicationModal) {
  // Declared first so it is destroyed after the box that gets it as parent.
  QWidget owner;  // outlives the boxes it owns
  msgbox::Message message;
  message.text = "Caf\xE9";  // Windows-1252
  message.icon = msgbox::Icon::warning;
  auto box = makeMessageBox(message);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Korvanta"));
  EXPECT_EQ(box->text(), QString::fromUtf8("Café"));
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(box->icon(), QMessageBox::Warning);

  box.reset();
  // With an owner the box becomes a child of the owner's widget and is no longer application
  // modal.
  message.owner = windowHandle(&owner);
  message.caption = "Error";
  box = makeMessageBox(message);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
  EXPECT_EQ(box->parentWidget(), &owner);
  EXPECT_NE(box->windowModality(), Qt::ApplicationModal);
}

// A box with a short text is still as wide as its caption needs in a title
// bar (the About box: "Korvanta_US 2.4.4" under "Korvanta_US"), so that the
// window manager need not cut the caption; a long text keeps its own width.
TEST_F(QtPresenters, BoxIsAsWideAsItsCaptionNeeds) {
  // The long text is nearly as wide as the caption and "x" is far narrower, yet both boxes must
  // reach the caption's minimum.
  for (const char* text : {"Korvanta_US 2.4.4", "x"}) {
    SCOPED_TRACE(text);
    msgbox::Message message;
    message.text = text;
    message.caption = "Korvanta_US";
    message.icon = msgbox::Icon::information;
    auto box = makeMessageBox(message);
    box->show();
    QApplication::processEvents();
    QFont bold = box->font();
    bold.setBold(true);
    // The caption, an icon and three buttons of about 30 pixels each.
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Korvanta_US")) + 4 * 30);
    QDir().mkpath(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots"));
    // Only the box with the longer text is saved as a screenshot.
    if (std::string(text).size() > 1) {
      EXPECT_TRUE(box->grab().save(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots/about-box.png")));
    }
    box->hide();
  }
}

TEST_F(QtPresenters, BoxDefaultButtonIsTheRequestedOneOrTheFirst) {
  const struct {
    msgbox::Buttons buttons;
    std::optional<msgbox::Answer> requested;
    QMessageBox::StandardButton shown;
  } cases[] = {
      {msgbox::Buttons::ok, std::nullopt, QMessageBox::Ok},
      {msgbox::Buttons::okCancel, std::nullopt, QMessageBox::Ok},
      {msgbox::Buttons::yesNo, std::nullopt, QMessageBox::Yes},
      {msgbox::Buttons::yesNoCancel, std::nullopt, QMessageBox::Yes},
      {msgbox::Buttons::yesNo, msgbox::Answer::no, QMessageBox::No},
      {msgbox::Buttons::yesNoCancel, msgbox::Answer::cancel, QMessageBox::Cancel},
      {msgbox::Buttons::okCancel, msgbox::Answer::cancel, QMessageBox::Cancel},
  };
  // With no requested answer the default is the first button of the set; with one, it is the
  // button for that answer.
  for (const auto& c : cases) {
    msgbox::Message message;
    message.buttons = c.buttons;
    message.defaultButton = c.requested;
    auto box = makeMessageBox(message);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.shown) << static_cast<int>(c.buttons);
  }
}

TEST_F(QtPresenters, BoxAnswersTheButtonPressedThroughTheModalHook) {
  const struct {
    msgbox::Buttons buttons;
    QMessageBox::StandardButton press;  // NoButton: closed without a button
    msgbox::Answer answer;
  } cases[] = {
      {msgbox::Buttons::yesNo, QMessageBox::Yes, msgbox::Answer::yes},
      {msgbox::Buttons::yesNo, QMessageBox::No, msgbox::Answer::no},
      {msgbox::Buttons::yesNo, QMessageBox::NoButton, msgbox::Answer::no},
      {msgbox::Buttons::okCancel, QMessageBox::NoButton, msgbox::Answer::cancel},
      {msgbox::Buttons::ok, QMessageBox::Ok, msgbox::Answer::ok},
  };
  QtMessageBoxPresenter presenter;
  for (const auto& c : cases) {
    int runs = 0;
    // runs counts the hook's calls, so each present() must run the dialog exactly once.
    ScopedModalHook hook([&](QDialog& dialog) {
      ++runs;
      auto& box = static_cast<QMessageBox&>(dialog);
      // Rejecting stands for closing the box without a button, which gives no for yesNo and cancel
      // for okCancel.
      if (c.press != QMessageBox::NoButton) box.button(c.press)->click();
      else box.reject();
      return box.result();
    });
    msgbox::Message message;
    message.text = "Error running script Do you want to see the error file?";
    message.buttons = c.buttons;
    EXPECT_EQ(presenter.present(message), c.answer);
    EXPECT_EQ(runs, 1);
  }
}

// Description and pattern alternate between '|' separators; ';' between patterns becomes a space,
// "*.*" becomes "*", an empty string gives no filters, and a last description with no patterns is
// dropped.
TEST_F(QtPresenters, FiltersBecomeQtNameFilters) {
  EXPECT_EQ(qtNameFilters("(Korvanta horoscope file *.xml)|*.xml|"),
            QStringList{"(Korvanta horoscope file *.xml) (*.xml)"});
  EXPECT_EQ(qtNameFilters("Text|*.txt;*.csv|All files|*.*|"),
            (QStringList{"Text (*.txt *.csv)", "All files (*)"}));
  EXPECT_TRUE(qtNameFilters("").isEmpty());
  EXPECT_EQ(qtNameFilters("Pictures|*.png|dangling"), QStringList{"Pictures (*.png)"});
}

TEST_F(QtPresenters, OpenDialogFollowsTheRequestAndReturnsFullPaths) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.xml", "b c.xml"}) std::ofstream(dir.filePath(name).toStdString()) << "x";

  filedialogs::FileDialogRequest request;
  request.title = "Open horoscope file";
  request.filter = "(Korvanta horoscope file *.xml)|*.xml|All|*.*|";
  // The index counts from 1, so 2 selects "All (*)".
  request.filterIndex = 2;
  request.defaultExtension = "xml";
  request.initialDirectory = dir.path().toStdString();
  // Must-exist together with multi-select gives ExistingFiles mode.
  request.flags = filedialogs::kFileMustExist | filedialogs::kAllowMultiSelect;
  auto dialog = makeFileDialog(request);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open horoscope file"));
  // The Qt dialog rather than a native one, so its widgets and options can be reached.
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("xml"));
  EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("All (*)"));
  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());

  QtFileDialogs dialogs;
  filedialogs::ScopedFileDialogs scope(dialogs);
  {
    ScopedModalHook hook([&](QDialog& d) {
      auto& fd = static_cast<QFileDialog&>(d);
      // Quoted names separated by a space select several files, and the quotes keep "b c.xml" as
      // one name.
      fd.selectFile(QStringLiteral("\"a.xml\" \"b c.xml\""));
      d.accept();
      return fd.result();
    });
    const auto result = filedialogs::runFileDialog(request);
    ASSERT_EQ(result.outcome, filedialogs::Outcome::Chosen);
    ASSERT_EQ(result.paths.size(), 2u);
    // Paths come back in full, in selection order.
    EXPECT_EQ(QDir(QString::fromStdString(result.paths[1])).canonicalPath(),
              QDir(dir.filePath("b c.xml")).canonicalPath());
    // The chosen filter comes back counted from 1, like the request.
    EXPECT_EQ(result.filterIndex, 2);
  }
  {
    ScopedModalHook hook([](QDialog& d) {
      // Rejecting the dialog is reported as Cancelled.
      d.reject();
      return d.result();
    });
    EXPECT_EQ(filedialogs::runFileDialog(request).outcome, filedialogs::Outcome::Cancelled);
  }
}

// As the common dialog does: a name typed without an extension gets the
// extension of the filter chosen when the dialog closes.
TEST_F(QtPresenters, SaveDialogAddsTheChosenFiltersExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Save;
  request.filter = "(rtf files *.rtf)|*.rtf|(html files *.html)|*.html|(UNIX txt files *.txt)|*.txt|";
  request.defaultExtension = "rtf";
  request.initialDirectory = dir.path().toStdString();
  request.fileName = "directions";
  QtFileDialogs dialogs;
  filedialogs::ScopedFileDialogs scope(dialogs);
  ScopedModalHook hook([](QDialog& d) {
    auto& fd = static_cast<QFileDialog&>(d);
    EXPECT_EQ(fd.defaultSuffix(), QStringLiteral("rtf"));
    // The filter is selected and its signal emitted, as a user's choice in the dialog would do.
    fd.selectNameFilter(fd.nameFilters().at(2));
    emit fd.filterSelected(fd.nameFilters().at(2));
    fd.selectFile(QStringLiteral("directions"));
    d.accept();
    return fd.result();
  });
  const auto result = filedialogs::runFileDialog(request);
  ASSERT_EQ(result.outcome, filedialogs::Outcome::Chosen);
  // The third filter gives index 3, and its extension is added to "directions" instead of the
  // default "rtf".
  EXPECT_EQ(result.filterIndex, 3);
  ASSERT_EQ(result.paths.size(), 1u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(result.paths[0])).fileName(), QStringLiteral("directions.txt"));
}

// A name longer than a folder takes greys Save; the label says why, and
// goes back to its own text for a name that fits.
TEST_F(QtPresenters, SaveDialogSaysWhenTheNameIsTooLong) {
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Save;
  auto dialog = makeFileDialog(request);
  dialog->show();
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(label, nullptr);
  const QString normal = label->text();
  // 300 characters exceed the 255 the label names.
  edit->setText(QString(300, QLatin1Char('D')));
  EXPECT_EQ(label->text(), QStringLiteral("File name too long (255 at most):"));
  QDir().mkpath(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots"));
  dialog->resize(700, 420);
  dialog->grab().save(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots/save_dialog_name_too_long.png"));
  // The whole text is 213 characters, but its last part of 200 fits, so the limit applies to the
  // name and not to the path.
  edit->setText(QStringLiteral("/some/folder/") + QString(200, QLatin1Char('D')));
  EXPECT_EQ(label->text(), normal);
}

TEST_F(QtPresenters, SaveDialogAsksBeforeReplacingOnlyWhenTold) {
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Save;
  auto dialog = makeFileDialog(request);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  // By default Save replaces without asking; only kOverwritePrompt clears DontConfirmOverwrite.
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  request.flags = filedialogs::kOverwritePrompt;
  dialog = makeFileDialog(request);
  EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(QtPresenters, FolderPickerGivesTheChosenFolderOrNothing) {
  QTemporaryDir dir;
  QtFolderPicker picker;
  {
    ScopedModalHook hook([&](QDialog& d) {
      auto& fd = static_cast<QFileDialog&>(d);
      // With an empty title the picker is titled "Korvanta".
      EXPECT_EQ(fd.windowTitle(), QStringLiteral("Korvanta"));
      fd.setDirectory(dir.path());
      fd.selectFile(dir.path());
      d.accept();
      return fd.result();
    });
    // No owner, no title and no start folder.
    const auto choice = picker.pick(nullptr, "", "");
    EXPECT_TRUE(choice.chosen);
    EXPECT_EQ(QDir(QString::fromStdString(choice.path)).canonicalPath(), QDir(dir.path()).canonicalPath());
  }
  {
    // The picker shows the folder it is told to start in.
    QString shown;
    ScopedModalHook hook([&](QDialog& d) {
      shown = static_cast<QFileDialog&>(d).directory().absolutePath();
      d.reject();
      return d.result();
    });
    // A rejected picker gives chosen false, while the folder it showed is still the one requested.
    EXPECT_FALSE(picker.pick(nullptr, "", dir.path().toStdString()).chosen);
    EXPECT_EQ(QDir(shown).canonicalPath(), QDir(dir.path()).canonicalPath());
  }
  ScopedModalHook hook([](QDialog& d) {
    d.reject();
    return d.result();
  });
  EXPECT_FALSE(picker.pick(nullptr, "Choose", "").chosen);
}

TEST_F(QtPresenters, NoticeShowsItsTextUntilHidden) {
  QtNotices notices;
  // show() returns the token that hide() needs.
  const int token = notices.show(nullptr, "Please wait");
  QWidget* shown = nullptr;
  // The notice is found among the top-level widgets by its object name "notice".
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("notice") && w->isVisible()) shown = w;
  ASSERT_NE(shown, nullptr);
  notices.hide(token);
  // A second hide with the same token must neither fail nor show anything again.
  notices.hide(token);  // twice is harmless
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == QLatin1String("notice") && w->isVisible());
}

// A box and a notice show a text a user or a file gave as it stands, in
// their text and in a box's title: no markup is read, no "[*]" dropped.
TEST_F(QtPresenters, BoxesAndNoticesShowTheirTextsAsTyped) {
  for (const std::string& text : markuptest::markupTexts()) {
    SCOPED_TRACE(text);
    // fromAnsi gives the text as the user typed it, the form the boxes must show.
    const QString typed = fromAnsi(text);
    msgbox::Message message;
    message.text = "Save " + text + "?";
    message.caption = text;
    auto box = makeMessageBox(message);
    // Plain text, so any markup in the given text appears as characters.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("Save %1?").arg(typed));
    box->show();
    // The title must match the typed text exactly, including any "[*]", which Qt would otherwise
    // treat as the window-modified placeholder.
    EXPECT_EQ(markuptest::shownTitle(*box), typed);
    box->hide();

    QtNotices notices;
    const int token = notices.show(nullptr, text);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("notice") && w->isVisible()) markuptest::expectLabelsPlain(*w, typed, "notice");
    notices.hide(token);
  }
}

TEST_F(QtPresenters, HelpViewerReusesOneBrowser) {
  QTemporaryDir dir;
  // The help files are looked up under the program directory, so it is pointed at a temporary
  // folder holding the pages.
  setProgramDirectory(dir.path().toStdString());
  QDir(dir.path()).mkpath("help/Dorudud_ar/html/sujets");
  std::ofstream(dir.filePath("help/Dorudud_ar/html/sujets/welcome.htm").toStdString())
      << "<html><head><title>Welcome</title></head><body>Hello</body></html>";
  std::ofstream(dir.filePath("help/Dorudud_ar/html/sujets/other.htm").toStdString()) << "<p>Other</p>";
  QtHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  // Help state is reset before it starts and again at the end, and the program directory is
  // cleared, so nothing carries over between tests.
  help::resetHelp();
  initHtmlHelp();
  // A nonzero result means the page was shown; "Dorudud_ar.ade" finds the pages under
  // help/Dorudud_ar.
  EXPECT_NE(htmlHelp(nullptr, "Dorudud_ar.ade", help::kDisplayTopic, "html/sujets/welcome.htm"), 0u);
  QTextBrowser* first = viewer.browser();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->toPlainText().contains("Hello"));
  // The window title comes from the page's title element.
  EXPECT_EQ(viewer.window()->windowTitle(), QStringLiteral("Welcome"));
  // A name with a ">default_dlg" suffix reaches the same help folder and must reuse the first
  // browser.
  EXPECT_NE(htmlHelp(nullptr, "Dorudud_ar.ade>default_dlg", help::kDisplayTopic, "html/sujets/other.htm"),
            0u);
  EXPECT_EQ(viewer.browser(), first);
  EXPECT_TRUE(first->toPlainText().contains("Other"));
  exitHtmlHelp();
  help::resetHelp();
  setProgramDirectory("");
}

// Names that are not ASCII: the folder and the file reach the dialogs as the
// file system's UTF-8 bytes and come back as the same bytes, from the open
// and save dialogs and from the folder picker.
TEST_F(QtPresenters, DialogsGiveBackTheBytesOfNamesThatAreNotAscii) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The temporary folder's bytes as the file system encodes them, followed by a folder name in
  // UTF-8 bytes.
  const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/\xC3\x89ph\xC3\xA9m\xC3\xA9rides";
  const std::string file = folder + "/Andr\xC3\xA9 M\xC3\xBCller.xml";
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder.c_str())));
  std::ofstream(file) << "x";

  filedialogs::FileDialogRequest request;
  request.title = "Open horoscope file";
  request.filter = "(Korvanta horoscope file *.xml)|*.xml|";
  request.initialDirectory = folder;
  request.flags = filedialogs::kFileMustExist;
  QtFileDialogs dialogs;
  filedialogs::ScopedFileDialogs scope(dialogs);
  for (const filedialogs::Kind kind : {filedialogs::Kind::Open, filedialogs::Kind::Save}) {
    request.kind = kind;
    // Only Save gets a file name in advance; for Open the hook selects the file itself.
    request.fileName = kind == filedialogs::Kind::Save ? "Andr\xC3\xA9 M\xC3\xBCller.xml" : "";
    ScopedModalHook hook([&](QDialog& d) {
      auto& fd = static_cast<QFileDialog&>(d);
      // The dialog starts in the folder decoded from the request's bytes.
      EXPECT_EQ(fd.directory().absolutePath(), QFile::decodeName(folder.c_str()));
      if (kind == filedialogs::Kind::Open) {
        fd.selectFile(QString::fromUtf8("André Müller.xml"));
        fd.resize(640, 400);
        QDir().mkpath(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots"));
        fd.grab().save(QStringLiteral(KORVANTA_BIN_DIR "/../screenshots/open_dialog_utf8_names.png"));
      }
      d.accept();
      return fd.result();
    });
    const auto result = filedialogs::runFileDialog(request);
    ASSERT_EQ(result.outcome, filedialogs::Outcome::Chosen);
    ASSERT_EQ(result.paths.size(), 1u);
    // The path comes back byte for byte as the file was created.
    EXPECT_EQ(result.paths[0], file);
  }

  QtFolderPicker picker;
  ScopedModalHook hook([&](QDialog& d) {
    auto& fd = static_cast<QFileDialog&>(d);
    fd.setDirectory(dir.path());
    // The folder itself is selected from its parent, so the pick returns the folder's own bytes.
    fd.selectFile(QFile::decodeName(folder.c_str()));
    d.accept();
    return fd.result();
  });
  const auto choice = picker.pick(nullptr, "", "");
  EXPECT_TRUE(choice.chosen);
  EXPECT_EQ(choice.path, folder);
}

}  // namespace

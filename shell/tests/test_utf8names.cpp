// Names that are not ASCII, as a user meets them: a chart opened from the
// command line out of a folder "Éphémérides", saved under a new name through
// the program's own dialogs, and reopened from the Open dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QThread>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/qt/modal.h"
#include "platform/qt/presenters.h"
#include "shell/tests/shellworld.h"
#include "shell/wiring.h"

namespace {

namespace fs = std::filesystem;

class Utf8Names : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    shell::wireParts();
    folder = root.string() + "/\xC3\x89ph\xC3\xA9m\xC3\xA9rides";  // UTF-8, as the file system holds it
    fs::create_directory(folder);
    file = folder + "/Andr\xC3\xA9 M\xC3\xBCller.xml";
    CarteduCiel chart;
    fillSampleChart(chart);
    std::strcpy(chart.person.lastname, "M\xFCller");  // Windows-1252, as the chart holds it
    std::strcpy(chart.person.firstname, "Andr\xE9");
    const mystring xml = horoscopeToXml(chart);
    std::ofstream(file, std::ios::binary).write(xml.getText(), xml.getLength());
  }
  void expectNoWarning() const {
    for (const auto& m : messages.messages())
      if (m.icon != msgbox::Icon::information) ADD_FAILURE() << m.caption << " " << m.text;
  }
  int openCount() const { return app->holders.openCharts ? app->holders.openCharts->count() : -1; }
  void shoot(QWidget& w, const char* name) {
    const QString dir = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    for (int i = 0; i < 30; ++i) {  // the file list fills in the background
      QApplication::processEvents();
      QThread::msleep(10);
    }
    w.grab().save(dir + "/" + name);
  }

  std::string folder;
  std::string file;
};

TEST_F(Utf8Names, CommandLineOpensSaveAsWritesTheNameAndOpenReopensIt) {
  // The command line as Qt hands it over: the name decoded from its bytes.
  start({"korvanta", QFile::decodeName(file.c_str())});
  frame()->resize(1100, 760);
  frame()->show();
  QApplication::processEvents();
  expectNoWarning();
  ASSERT_EQ(openCount(), 1);
  EnrCarteDuCielAffiche* opened = app->holders.openCharts->at(0);
  EXPECT_EQ(std::string(opened->filePath), file);
  EXPECT_STREQ(opened->chart.person.lastname, "M\xFCller");
  auto* listing = frame()->client()->subWindowList().at(0);
  EXPECT_TRUE(listing->windowTitle().contains(QString::fromUtf8("André Müller.xml")))
      << listing->windowTitle().toStdString();
  shoot(*frame(), "utf8_names_opened.png");

  // Save as, through the program's own dialog, under another such name.
  std::strcpy(app->holders.options->horoscopeDirectory, folder.c_str());
  korvanta::QtFileDialogs qtDialogs;
  filedialogs::ScopedFileDialogs dialogs(qtDialogs);
  const QString copy = QString::fromUtf8("Copie d’André Œuvre.xml");
  {
    korvanta::ScopedModalHook hook([&](QDialog& d) {
      auto& fd = static_cast<QFileDialog&>(d);
      EXPECT_EQ(fd.directory().absolutePath(), QFile::decodeName(folder.c_str()));
      EXPECT_EQ(fd.windowTitle(), QString::fromUtf8("Save André Müller.xml As"));
      fd.selectFile(copy);
      fd.resize(640, 400);
      shoot(fd, "utf8_names_saveas.png");
      d.accept();
      return fd.result();
    });
    frame()->client()->setActiveSubWindow(listing);
    frame()->EvCommand(10305);
  }
  const std::string copyBytes = folder + "/Copie d\xE2\x80\x99" "Andr\xC3\xA9 \xC5\x92uvre.xml";
  EXPECT_TRUE(fs::exists(copyBytes));
  EXPECT_EQ(std::string(opened->filePath), copyBytes);

  // The Open dialog lists it, and it opens.
  {
    korvanta::ScopedModalHook hook([&](QDialog& d) {
      auto& fd = static_cast<QFileDialog&>(d);
      EXPECT_TRUE(fd.directory().entryList(QDir::Files).contains(copy));
      fd.selectFile(copy);
      d.accept();
      return fd.result();
    });
    frame()->EvCommand(10302);
  }
  expectNoWarning();
  ASSERT_EQ(openCount(), 2);
  EXPECT_EQ(std::string(app->holders.openCharts->at(1)->filePath), copyBytes);
  EXPECT_STREQ(app->holders.openCharts->at(1)->chart.person.lastname, "M\xFCller");
}

}  // namespace

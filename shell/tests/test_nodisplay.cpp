#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <string>

#include "platform/qt/displaycheck.h"

namespace {

// Each program, started as a user without a desktop would, says so on one
// line naming itself and the command to use, and ends.
TEST(NoDisplay, EachProgramSaysSoOnOneLineAndEnds) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}) env.remove(name);
  const struct {
    const char* program;
    const char* command;  // the one given to start it without a desktop
  } programs[] = {{"korvanta", "xvfb-run -a make run"}, {"korvantatools", "xvfb-run -a build/bin/korvantatools"}};
  for (const auto& each : programs) {
    for (const char* display : {"", ":4711"}) {
      SCOPED_TRACE(std::string(each.program) + " DISPLAY=" + display);
      QProcessEnvironment withDisplay = env;
      if (*display) withDisplay.insert("DISPLAY", display);  // a display nobody serves
      QProcess program;
      program.setProcessEnvironment(withDisplay);
      program.start(QStringLiteral(KORVANTA_BIN_DIR "/") + each.program, {"a.xml"});
      ASSERT_TRUE(program.waitForFinished(20000));
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(program.exitCode(), 1);
      const QString err = QString::fromUtf8(program.readAllStandardError());
      EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
      EXPECT_TRUE(err.startsWith(QString(each.program) + ": no display")) << err.toStdString();
      EXPECT_TRUE(err.trimmed().endsWith(each.command)) << err.toStdString();
      EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
  }
}

TEST(NoDisplay, NamedPlatformCountsAsADisplay) {
  // The tests themselves run on the offscreen platform.
  EXPECT_TRUE(korvanta::DisplayCheck().available());
}

}  // namespace

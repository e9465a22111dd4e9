#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "shell/nodisplay.h"

namespace {

// The program itself, started as a user without a desktop would.
TEST(NoDisplay, ProgramSaysSoOnOneLineAndEnds) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}) env.remove(name);
  for (const char* display : {"", ":4711"}) {
    QProcessEnvironment withDisplay = env;
    if (*display) withDisplay.insert("DISPLAY", display);  // a display nobody serves
    QProcess program;
    program.setProcessEnvironment(withDisplay);
    program.start(QStringLiteral(KORVANTA_BIN_DIR "/korvanta"), {"a.xml"});
    ASSERT_TRUE(program.waitForFinished(20000)) << display;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << display;
    EXPECT_EQ(program.exitCode(), 1) << display;
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("xvfb-run -a make run")) << err.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
  }
}

TEST(NoDisplay, NamedPlatformCountsAsADisplay) {
  // The tests themselves run on the offscreen platform.
  EXPECT_TRUE(shell::DisplayCheck().available());
}

}  // namespace

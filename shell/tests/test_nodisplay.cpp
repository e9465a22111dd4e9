#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <string>
#include <utility>

#include "platform/qt/displaycheck.h"

namespace {

// Each program, started as a user without a desktop would, says so on one
// line naming itself and the command to use, and ends: with no platform
// named, and with one named that needs a display (Qt's X platform, Wayland's
// and X behind it).
TEST(NoDisplay, EachProgramSaysSoOnOneLineAndEnds) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) env.remove(name);
  const struct {
    const char* program;
    const char* command;  // the one given to start it without a desktop
  } programs[] = {{"korvanta", "xvfb-run -a make run"}, {"korvantatools", "xvfb-run -a build/bin/korvantatools"}};
  for (const auto& each : programs) {
    for (const char* platform : {"", "xcb", "wayland;xcb", "wayland"}) {
      for (const char* display : {"", ":4711"}) {
        SCOPED_TRACE(std::string(each.program) + " QT_QPA_PLATFORM=" + platform + " DISPLAY=" + display);
        QProcessEnvironment withDisplay = env;
        if (*platform) withDisplay.insert("QT_QPA_PLATFORM", platform);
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
}

// A platform that needs no display (offscreen, minimal), named in the
// environment or on the command line, starts each program without one.
TEST(NoDisplay, APlatformWithoutDisplayStartsEachProgram) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) env.remove(name);
  const QString home = QDir::temp().filePath(QStringLiteral("korvanta-nodisplay-home"));
  QDir(home).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(home));
  env.insert("HOME", home);
  for (const char* program : {"korvanta", "korvantatools"}) {
    for (const auto& [platform, arguments] :
         {std::pair<const char*, QStringList>{"offscreen", {}}, {"minimal", {}},
          {"", {QStringLiteral("-platform"), QStringLiteral("offscreen")}},
          {"xcb", {QStringLiteral("--platform"), QStringLiteral("minimal")}}}) {
      SCOPED_TRACE(std::string(program) + " QT_QPA_PLATFORM=" + platform + " " +
                   arguments.join(' ').toStdString());
      QProcessEnvironment named = env;
      if (*platform) named.insert("QT_QPA_PLATFORM", platform);
      QProcess started;
      started.setProcessEnvironment(named);
      started.start(QStringLiteral(KORVANTA_BIN_DIR "/") + program, arguments);
      ASSERT_TRUE(started.waitForStarted(20000));
      // Still running after a while, and never said there was no display.
      EXPECT_FALSE(started.waitForFinished(3000)) << started.readAllStandardError().toStdString();
      started.kill();
      started.waitForFinished(20000);
      EXPECT_FALSE(started.readAllStandardError().contains("no display"));
    }
  }
  QDir(home).removeRecursively();
}

TEST(NoDisplay, NamedPlatformCountsAsADisplay) {
  // The tests themselves run on the offscreen platform.
  EXPECT_TRUE(korvanta::DisplayCheck().available());
}

}  // namespace

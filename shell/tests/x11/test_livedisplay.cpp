// Both programs on a served X display of their own: Qt's X platform, named
// in any letter case, in the environment or on the command line, starts
// them; a screen the server has not, named in DISPLAY or with -display, is
// said on one line and ends them with status 1, as a display nobody serves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>

namespace {

struct Start {
  const char* platform;  // QT_QPA_PLATFORM, "" unset
  const char* display;   // DISPLAY: "served", "screen7" (of the served), "" unset
  QStringList arguments;
  bool starts;
};

TEST(LiveDisplay, EachProgramStartsWhereQtCanShowIt) {
  const QString served = qEnvironmentVariable("DISPLAY");
  ASSERT_FALSE(served.isEmpty()) << "run under an X server";
  const QString screen7 = served.left(served.indexOf('.') < 0 ? served.size() : served.indexOf('.')) + ".7";
  const QTemporaryDir made(QDir::temp().filePath(QStringLiteral("korvanta-livedisplay-XXXXXX")));
  ASSERT_TRUE(made.isValid()) << made.errorString().toStdString();
  const QString home = made.path();
  ASSERT_TRUE(QDir().mkpath(home + "/runtime"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                           "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"})
    env.remove(name);
  env.insert("HOME", home);
  env.insert("XDG_RUNTIME_DIR", home + "/runtime");
  const Start starts[] = {
      {"", "served", {}, true},
      {"xcb", "served", {}, true},
      {"XCB", "served", {}, true},
      {"offscreen", "served", {"-platform", "XCB"}, true},
      {"Xcb;offscreen", "screen7", {}, true},  // X refuses: Qt goes on to the next
      {"xcb", "", {"-display", served}, true},
      {"", "screen7", {}, false},
      {"XCB", "screen7", {}, false},
      {"xcb", "served", {"-display", screen7}, false},
      {"offscreen", "screen7", {"--platform", "xcb"}, false},
  };
  for (const char* program : {"korvanta", "korvantatools"}) {
    for (const Start& start : starts) {
      SCOPED_TRACE(std::string(program) + " QT_QPA_PLATFORM=\"" + start.platform + "\" DISPLAY=" + start.display +
                   " " + start.arguments.join(' ').toStdString());
      QProcessEnvironment named = env;
      if (*start.platform) named.insert("QT_QPA_PLATFORM", start.platform);
      if (std::string(start.display) == "served") named.insert("DISPLAY", served);
      if (std::string(start.display) == "screen7") named.insert("DISPLAY", screen7);
      QProcess started;
      started.setProcessEnvironment(named);
      started.start(QStringLiteral(KORVANTA_BIN_DIR "/") + program, start.arguments);
      ASSERT_TRUE(started.waitForStarted(20000));
      if (start.starts) {
        // Still running after a while, and never said there was no display.
        EXPECT_FALSE(started.waitForFinished(3000)) << started.readAllStandardError().toStdString();
        started.kill();
        started.waitForFinished(20000);
        EXPECT_FALSE(started.readAllStandardError().contains("no display"));
        continue;
      }
      ASSERT_TRUE(started.waitForFinished(20000));
      EXPECT_EQ(started.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(started.exitCode(), 1);
      const QString err = QString::fromUtf8(started.readAllStandardError());
      EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
      EXPECT_TRUE(err.startsWith(QString(program) + ": no display")) << err.toStdString();
      EXPECT_TRUE(err.contains("(the X display " + screen7 + " has no such screen)")) << err.toStdString();
    }
  }
}

}  // namespace

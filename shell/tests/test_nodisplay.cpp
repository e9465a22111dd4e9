#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <utility>

#include "platform/qt/displaycheck.h"

namespace {

// Each program, started as a user without a desktop would, says so on one
// line naming itself and the command to use, and ends with status 1: with no
// platform named, with one named that needs a display (Qt's X platform,
// Wayland's and X behind it), in any letter case, on the command line too;
// with a name no platform has (the line lists those there are); and with a
// platform that finds no device where Qt would end the program.
TEST(NoDisplay, EachProgramSaysSoOnOneLineAndEnds) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                           "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH", "QT_QPA_FB_DRM"})
    env.remove(name);
  const QTemporaryDir made(QDir::temp().filePath(QStringLiteral("korvanta-nodisplay-XXXXXX")));
  ASSERT_TRUE(made.isValid()) << made.errorString().toStdString();
  const QString runtime = made.path();
  env.insert("XDG_RUNTIME_DIR", runtime);  // no compositor there
  // eglfs's device, named where no machine has one.
  const QString kms = runtime + "/kms.json";
  {
    QFile config(kms);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("{ \"device\": \"%1/no-card\" }\n").arg(runtime).toUtf8());
  }
  env.insert("QT_QPA_EGLFS_INTEGRATION", "eglfs_kms");
  env.insert("QT_QPA_EGLFS_KMS_CONFIG", kms);
  const struct {
    const char* program;
    const char* command;  // the one given to start it without a desktop
  } programs[] = {{"korvanta", "xvfb-run -a make run"}, {"korvantatools", "xvfb-run -a build/bin/korvantatools"}};
  const struct {
    const char* platform;  // QT_QPA_PLATFORM
    QStringList arguments;
    const char* says;  // what the line says of it
  } starts[] = {
      {"", {}, "DISPLAY is unset"},
      {"xcb", {}, "DISPLAY is unset"},
      {"XCB", {}, "DISPLAY is unset"},
      {"offscreen", {"-platform", "XCB"}, "DISPLAY is unset"},
      {"wayland;xcb", {}, "DISPLAY is unset"},
      {"wayland", {}, "wayland"},
      {"Wayland", {}, "wayland"},
      {"nosuchplatform", {}, "no Qt platform \"nosuchplatform\"; the platforms there are: "},
      {" xcb", {}, "no Qt platform \" xcb\"; the platforms there are: "},
      {";", {}, "no platform named"},
      {"eglfs", {}, "the platform \"eglfs\" cannot start"},
      {"linuxfb:fb=/nonexistent/fb0", {}, "the platform \"linuxfb\" cannot start"},
      {"linuxfb:fb=/nonexistent/fb0;offscreen", {}, "the platform \"linuxfb\" cannot start"},
  };
  for (const auto& each : programs) {
    for (const auto& start : starts) {
      for (const char* display : {"", ":4711"}) {
        SCOPED_TRACE(std::string(each.program) + " QT_QPA_PLATFORM=\"" + start.platform + "\" " +
                     start.arguments.join(' ').toStdString() + " DISPLAY=" + display);
        QProcessEnvironment withDisplay = env;
        if (*start.platform) withDisplay.insert("QT_QPA_PLATFORM", start.platform);
        if (*display) withDisplay.insert("DISPLAY", display);  // a display nobody serves
        QProcess program;
        program.setProcessEnvironment(withDisplay);
        program.start(QStringLiteral(KORVANTA_BIN_DIR "/") + each.program, start.arguments + QStringList{"a.xml"});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith(QString(each.program) + ": no display")) << err.toStdString();
        const bool named = std::string_view(start.says) == "DISPLAY is unset" && *display
                               ? err.contains(QStringLiteral("the X display :4711 cannot be opened"))
                               : err.contains(QString::fromUtf8(start.says));
        EXPECT_TRUE(named) << err.toStdString();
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
  const QTemporaryDir home(QDir::temp().filePath(QStringLiteral("korvanta-nodisplay-XXXXXX")));
  ASSERT_TRUE(home.isValid()) << home.errorString().toStdString();
  env.insert("HOME", home.path());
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
}

TEST(NoDisplay, NamedPlatformCountsAsADisplay) {
  // The tests themselves run on the offscreen platform.
  EXPECT_TRUE(korvanta::DisplayCheck().available());
}

}  // namespace

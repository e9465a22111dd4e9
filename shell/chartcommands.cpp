// The chart commands of the frame: opening horoscope files, the new chart, the
// recomputed chart and the chart for now, each ending with the chart's listing
// window in a child frame. A chart made here is the command's until the
// open-chart list takes it; on every failure it leaves the list and is
// deleted exactly once.
#include <QApplication>
#include <QStyle>

#include <cstdio>
#include <cstring>

#include "documents/horoscopefile.h"
#include "documents/startupcheck.h"
#include "data/options.h"
#include "engine/carteduciel.h"
#include "foundation/windows1252.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/qt/waitcursor.h"
#include "platform/strings.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/parts.h"

namespace shell {

namespace {

// The open dialog of horoscope files, titled by a string number.
filedialogs::FileDialogRequest horoscopeRequest(QWidget* owner, const Options* options, int title,
                                                uint32_t flags) {
  filedialogs::FileDialogRequest request;
  request.owner = owner;
  request.title = loadResourceStringRotating(title);
  request.filter = kHoroscopeFilter;
  request.defaultExtension = kHoroscopeExtension;
  if (options) request.initialDirectory = options->horoscopeDirectory;
  request.flags = flags | filedialogs::kFileMustExist | filedialogs::kPathMustExist | filedialogs::kHideReadOnly;
  return request;
}

}  // namespace

ChartComputer& MDIFPCadre::chartComputer() {
  static ChartComputer computer = [](CarteduCiel& chart, const Options& o) {
    const signed char houseSystem = static_cast<signed char>(o.astro.houseSystem);
    return CarteduCiel::Compute(&chart, o.prefixIdWithIp, &o.astro.zeroDate, &houseSystem,
                                static_cast<signed char>(o.ephemerisAccuracy), o.binaryEphemerisPath,
                                o.chutes);
  };
  return computer;
}

bool MDIFPCadre::OpenChartWindow(std::unique_ptr<EnrCarteDuCielAffiche>& chart, bool picture) {
  if (!EnsureOptions() || !chart) return false;
  EnrCarteDuCielAffiche* shown = chart.get();
  if (!addOpenChart(&holders_.openCharts, chart)) return false;
  try {
    if (parts().chartListing && parts().chartListing(*this, shown, picture)) return true;
  } catch (...) {
  }
  runTimeError();
  // Out of the list and deleted, unless a view took it meanwhile.
  removeOpenChart(&holders_.openCharts, &shown);
  return false;
}

bool MDIFPCadre::OpenHoroscope(const std::string& path, bool picture) {
  if (path.empty()) return false;
  auto chart = std::make_unique<EnrCarteDuCielAffiche>();
  chart->modified = 0;
  std::snprintf(chart->filePath, sizeof chart->filePath, "%s", path.c_str());
  if (!loadHoroscopeFile(path.c_str(), &chart->chart, this, true)) return false;
  return OpenChartWindow(chart, picture);
}

void MDIFPCadre::NewHoroscope(bool picture, const char* file) {
  if (!EnsureOptions()) {
    runTimeError();
    return;
  }
  auto chart = std::make_unique<EnrCarteDuCielAffiche>();
  chart->modified = 1;
  bool backup = false;
  bool database = false;
  bool accepted = false;
  try {
    accepted = parts().newChartDialog && parts().newChartDialog(*this, *chart, backup, database, file);
    if (accepted) {
      korvanta::WaitCursor wait;
      const Options& o = *holders_.options;
      if (chartComputer()(chart->chart, o)) {
        std::string reason;
        if (backup && !(parts().appendBackupLine && parts().appendBackupLine(*chart, o.backupFile, reason)))
          msgbox::show(this, windows1252::fromPath(o.backupFile) + "\n" + reason,
                       "Error appending horoscope to file:", msgbox::Icon::warning);
        if (database && !(parts().saveToDatabase && parts().saveToDatabase(*chart, o, this)))
          msgbox::show(this, "Error saving horoscope to database: horoscope not saved", "",
                       msgbox::Icon::warning);
        // The window's own failure is reported there.
        OpenChartWindow(chart, picture);
        return;
      }
      // A chart without its planets is never shown: one box says why.
      if (showChartRefusal(this, chart->chart)) return;
    } else {
      return;  // cancelled: nothing to say, the chart goes with the command
    }
  } catch (...) {
  }
  runTimeError();
}

void MDIFPCadre::OpenCommand() {
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(
      horoscopeRequest(this, holders_.options.get(), 3439, filedialogs::kAllowMultiSelect));
  if (result.outcome == filedialogs::Outcome::Failed) {
    reportFileDialogError(this, result.errorCode);
    return;
  }
  if (result.outcome != filedialogs::Outcome::Chosen) return;
  // Each file on its own: one that fails does not stop the others.
  for (const std::string& path : result.paths) OpenHoroscope(path, true);
}

void MDIFPCadre::RecomputeCommand() {
  const filedialogs::FileDialogResult result =
      filedialogs::runFileDialog(horoscopeRequest(this, holders_.options.get(), 3592, 0));
  if (result.outcome == filedialogs::Outcome::Failed) {
    reportFileDialogError(this, result.errorCode);
    return;
  }
  if (result.outcome == filedialogs::Outcome::Chosen && !result.paths.empty())
    NewHoroscope(true, result.paths.front().c_str());
}

void MDIFPCadre::HoroscopeForNow() {
  korvanta::WaitCursor wait;
  if (!EnsureOptions()) {
    runTimeError();
    return;
  }
  const Options& o = *holders_.options;
  auto chart = std::make_unique<EnrCarteDuCielAffiche>();
  chart->modified = 1;
  CarteduCiel& c = chart->chart;
  currentDateHourUT(c.birthdatehourlocale, nullptr);
  currentDateHourUT(c.birthdatehourut, &o);
  c.birthplace = o.homeCity;
  std::snprintf(c.country, sizeof c.country, "%.59s", o.homeCountry);
  std::snprintf(c.state, sizeof c.state, "%.59s", o.homeState);
  loadResourceString(3275, c.person.lastname, sizeof c.person.lastname);
  c.person.firstname[0] = '\0';
  bool ok = false;
  try {
    ok = chartComputer()(c, o);
  } catch (...) {
  }
  if (!ok) {
    if (!showChartRefusal(this, c)) runTimeError();
    return;
  }
  OpenChartWindow(chart, true);
}

}  // namespace shell

/*
 * End-to-end tests of the Prediction menu's three commands: 10402 builds a solar return and shows
 * it in one wheel with the natal chart, 10404 lists primary directions, and 10403 opens an
 * Ashtakavarga drawing. SetUp writes the computed Paris chart to paris.xml, pins the prediction
 * clock to a fixed moment and starts the app; TearDown undoes these steps in reverse. Each test
 * first queues file choices and dialog answers, then runs the command through frame()->EvCommand.
 * It then finds the new document windows by kind and checks the open-charts list, so that charts
 * are shown to be freed when their windows close.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "documents/displayedchart.h"
#include "documents/horoscopefile.h"
#include "documents/horoscopexml.h"
#include "display/ashtakawindow.h"
#include "display/balloon.h"
#include "display/chartwindow.h"
#include "display/chartwindowdialogs.h"
#include "display/tests/parischart.h"
#include "display/textwindowdirections.h"
#include "engine/ephemerisbinding.h"
#include "engine/primarydirections.h"
#include "platform/qt/events.h"
#include "platform/strings.h"
#include "shell/mdi.h"
#include "shell/predictiondialogs.h"
#include "shell/tests/placeworld.h"

namespace {

using paristest::noonUtc;

// The program with the three Prediction commands, the Paris chart in a
// horoscope file, and the clock at 2026-03-01.
class PredictionRoads : public PlaceWorld {
 protected:
  void SetUp() override {
    PlaceWorld::SetUp();
    if (!paristest::haveMedeph()) GTEST_SKIP() << "the medium-accuracy library is not built";
    shell::addPredictionCommands(shell::parts());
    // The previous clock is kept so that TearDown can put it back for later tests.
    savedClock_ = shell::predictionClock();
    shell::predictionClock() = [] { return noonUtc(2026, 3, 1); };
    ASSERT_TRUE(paristest::computeParisChart(paris, *options));
    horoscope = (root / "paris.xml").string();
    const mystring xml = horoscopeToXml(paris);
    // The XML is written as raw bytes of its stated length. This file is what every test's file
    // dialog returns.
    std::ofstream(horoscope, std::ios::binary).write(xml.getText(), xml.getLength());
    start();
    // Accuracy is set on the running app's options. updateCommands then refreshes the frame's
    // enabled states so that the newly added Prediction commands show up.
    app->holders.options->ephemerisAccuracy = 2;
    frame()->updateCommands();
  }
  void TearDown() override {
    // A GTEST_SKIP in SetUp still runs TearDown. In that case savedClock_ is empty and app was
    // never started, hence both checks. The app is reset before the ephemeris library is unloaded.
    if (savedClock_) shell::predictionClock() = savedClock_;
    if (app) app.reset();
    unloadEphemerisLibrary();
    PlaceWorld::TearDown();
  }
  // The document windows of a kind in the frame.
  std::vector<shell::TMDIKorvantaChild*> children(int kind) const {
    std::vector<shell::TMDIKorvantaChild*> found;
    for (auto* c : frame()->findChildren<shell::TMDIKorvantaChild*>())
      if (c->kind() == kind) found.push_back(c);
    return found;
  }
  // Zero when no open-charts list exists, so counts can still be checked after the last chart
  // goes.
  int openCharts() const { return app->holders.openCharts ? app->holders.openCharts->count() : 0; }
  void grab(QWidget& w, const char* name) {
    // Screenshots go to a screenshots folder beside the binaries' folder, created if absent. A
    // failed save fails the test.
    const std::filesystem::path folder = std::filesystem::path(KORVANTA_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / name).string())));
  }

  std::string horoscope;
  CarteduCiel paris;

 private:
  shell::Clock savedClock_;
};

TEST_F(PredictionRoads, NoFrameCommandOfThePredictionMenuIsGreyed) {
  for (int command : {10402, 10403, 10404}) {
    EXPECT_TRUE(frame()->commandEnabled(command)) << command;
    // Each command must be enabled in the frame and in every action bound to it.
    for (QAction* a : frame()->actions(command)) EXPECT_TRUE(a->isEnabled()) << command;
  }
}

TEST_F(PredictionRoads, TheSolarReturnWheelHoldsBothChartsAndFreesThemWhenItCloses) {
  fileDialogs.queueChosen({horoscope});
  // The hook fills in the dialog: place name in 2702, longitude in 2704 and latitude in 2703, then
  // OK. The resize and grab only record a screenshot.
  korvanta::ScopedModalHook hook([this](QDialog& d) {
    EXPECT_STREQ(d.metaObject()->className(), "shell::DlgRevolutionSolaire");
    type(d, 2702, "Paris");
    type(d, 2704, shell::longitudeText(paristest::kParisLongitudeHours).c_str());
    type(d, 2703, shell::latitudeText(paristest::kParisLatitude).c_str());
    d.resize(d.sizeHint());
    grab(d, "solar-return-dialog.png");
    d.findChild<QPushButton*>(QStringLiteral("1"))->click();
    return d.result();
  });
  frame()->EvCommand(10402);
  ASSERT_EQ(children(1).size(), 1u) << lastBox().first;
  auto* wheel = children(1)[0]->findChild<display::TWAstroCarte*>();
  ASSERT_NE(wheel, nullptr);
  // Two charts stay open while the wheel lives: the natal chart read from the file, inside, and
  // the return chart, outside.
  EXPECT_EQ(openCharts(), 2);
  ASSERT_NE(wheel->insideChart(), nullptr);
  ASSERT_NE(wheel->outsideChart(), nullptr);
  EXPECT_STREQ(wheel->insideChart()->chart.person.lastname, "Dupont");
  EXPECT_STREQ(wheel->outsideChart()->chart.person.lastname, "SR39 Dupont");
  // The superposition defaults.
  EXPECT_EQ(wheel->settings().occidentalAspectMode, 24u);
  EXPECT_EQ(wheel->settings().hinduAspectMode, 0u);
  children(1)[0]->resize(900, 700);
  QApplication::processEvents();
  grab(*wheel, "solar-return-wheel.png");

  // Closing asks whether to save the return chart, and the queued no lets the window close. Posted
  // deferred deletes must be flushed before the window and its charts are gone.
  messages.queueAnswer(msgbox::Answer::no);  // the return chart is not saved
  children(1)[0]->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openCharts(), 0);
}

// The natal chart of a solar return is read again from its file: while that
// file's chart is open in its own windows, the natal chart moved in the
// return's wheel is never saved over it, after Permute or not; the file
// keeps its bytes and the chart in its own windows stays as it was.
TEST_F(PredictionRoads, TheMovedNatalChartOfAReturnKeepsOutOfTheFileItWasReadFrom) {
  // The file's bytes before anything runs, compared after each round.
  std::ifstream in(horoscope, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  for (const bool permuted : {false, true}) {
    SCOPED_TRACE(permuted ? "after Permute" : "natal inside");
    // The file's own chart, open as File > Open leaves it.
    auto opened = std::make_unique<EnrCarteDuCielAffiche>();
    EnrCarteDuCielAffiche* own = opened.get();
    ASSERT_TRUE(loadHoroscopeFile(horoscope.c_str(), &own->chart, nullptr, false));
    // With its path set and its modified flag cleared, this chart matches the file on disk. Its
    // birth moment is checked again at the end.
    std::strcpy(own->filePath, horoscope.c_str());
    own->modified = 0;
    ASSERT_TRUE(addOpenChart(&app->holders.openCharts, opened));
    fileDialogs.queueChosen({horoscope});
    korvanta::ScopedModalHook hook([this](QDialog& d) {
      type(d, 2702, "Paris");
      type(d, 2704, shell::longitudeText(paristest::kParisLongitudeHours).c_str());
      type(d, 2703, shell::latitudeText(paristest::kParisLatitude).c_str());
      d.findChild<QPushButton*>(QStringLiteral("1"))->click();
      return d.result();
    });
    frame()->EvCommand(10402);
    display::TWAstroCarte* wheel = nullptr;
    // Only the return's wheel has an outside chart, so this picks it out from any other wheel
    // child.
    for (auto* child : children(1)) {
      auto* w = child->findChild<display::TWAstroCarte*>();
      if (w != nullptr && w->outsideChart() != nullptr) wheel = w;
    }
    ASSERT_NE(wheel, nullptr) << lastBox().first;
    if (permuted) wheel->command(display::CM_PERMUTE);
    // After Permute the natal chart is the outside one, so either way the chart that is moved and
    // checked is Dupont's natal chart.
    EnrCarteDuCielAffiche* natal = permuted ? wheel->outsideChart() : wheel->insideChart();
    ASSERT_STREQ(natal->chart.person.lastname, "Dupont");
    wheel->ShiftChart(permuted, 365.0 * 24 * 60);
    // The move must mark the natal chart modified, or the save below would have nothing to write.
    ASSERT_EQ(natal->modified, 1);
    messages.clear();
    // Four yes answers and four choices of the same file are queued, so any save question or Save
    // As that the save event raises would aim at the horoscope file. The file must still come
    // through unchanged.
    for (int i = 0; i < 4; ++i) {
      messages.queueAnswer(msgbox::Answer::yes);
      fileDialogs.queueChosen({horoscope});
    }
    korvanta::SaveEvent save(false);
    QApplication::sendEvent(wheel, &save);
    std::ifstream again(horoscope, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes) << "the moved natal chart went into "
                                                                               << horoscope;
    EXPECT_EQ(natal->modified, 1);
    EXPECT_EQ(own->chart.birthdatehourut.jdUT(), paris.birthdatehourut.jdUT());
    // Let every window go without a question.
    for (int i = 0; i < openCharts(); ++i) app->holders.openCharts->at(i)->modified = 0;
    for (auto* child : frame()->findChildren<shell::TMDIKorvantaChild*>()) child->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removeOpenChart(&app->holders.openCharts, &own));
    EXPECT_EQ(openCharts(), 0);
  }
}

TEST_F(PredictionRoads, CancelFreesTheNatalChart) {
  fileDialogs.queueChosen({horoscope});
  // A hook returning 0 cancels the dialog. No window opens, and the natal chart read from the file
  // is not left in the open-charts list.
  korvanta::ScopedModalHook hook([](QDialog&) { return 0; });
  frame()->EvCommand(10402);
  EXPECT_TRUE(children(1).empty());
  EXPECT_EQ(openCharts(), 0);  // and the leak checker sees the natal chart freed
}

TEST_F(PredictionRoads, TheDirectionsWindowShowsTheDialogsList) {
  fileDialogs.queueChosen({horoscope});
  korvanta::ScopedModalHook hook([this](QDialog& d) {
    EXPECT_STREQ(d.metaObject()->className(), "shell::DlgDirectionsPrimaires");
    d.resize(d.sizeHint());
    grab(d, "primary-directions-dialog.png");
    d.findChild<QPushButton*>(QStringLiteral("1"))->click();
    return d.result();
  });
  frame()->EvCommand(10404);
  ASSERT_EQ(children(4).size(), 1u) << lastBox().first;
  auto* listing = children(4)[0]->findChild<display::TWDirectionsTexte*>();
  ASSERT_NE(listing, nullptr);
  ASSERT_NE(listing->text(), nullptr);
  const std::string text(listing->text()->GetText(), listing->text()->GetLength());
  EXPECT_NE(text.find("Dupont"), std::string::npos);
  // It counts what the engine finds for the chart with every item checked.
  std::vector<signed char> bodies;
  // Bodies 0 to 17 and aspect indexes 0 to 4, passed on both sides, stand for every item checked.
  for (int b = 0; b < 18; ++b) bodies.push_back(static_cast<signed char>(b));
  const int aspectIndexes[] = {0, 1, 2, 3, 4};
  std::unique_ptr<MemTabEnrDirection> direct(
      findPrimaryDirections(&paris, app->holders.aspects.get(), bodies.data(), 18, aspectIndexes, 5, bodies.data(),
                            18, aspectIndexes, 5, 0.0f, 120.0f, true, true, true));
  ASSERT_TRUE(direct);
  // String 3334 carries a %li placeholder. Filling it with the engine's count gives the sentence
  // the window must contain.
  std::string count = stringTableText(3334);
  count.replace(count.find("%li"), 3, std::to_string(direct->getCount()));
  EXPECT_NE(text.find(count), std::string::npos) << count;
}

TEST_F(PredictionRoads, TheAshtakavargaWindowOpensAtThePresentMoment) {
  fileDialogs.queueChosen({horoscope});
  frame()->EvCommand(10403);
  ASSERT_EQ(children(8).size(), 1u) << lastBox().first;
  auto* drawing = children(8)[0]->findChild<display::TWDessinAshtaka*>();
  ASSERT_NE(drawing, nullptr);
  // The drawing starts in the year of the pinned clock, not the birth year.
  EXPECT_EQ(drawing->state().start().year(), 2026);
  ASSERT_NE(drawing->state().periods(), nullptr);
  EXPECT_GT(drawing->state().periods()->getCount(), 3u);
  EXPECT_EQ(openCharts(), 0);  // the window keeps a copy of the chart
  // It has no chart to save: Save and Save as are greyed while it is active.
  frame()->client()->setActiveSubWindow(children(8)[0]);
  EXPECT_FALSE(frame()->commandEnabled(10304));
  EXPECT_FALSE(frame()->commandEnabled(10305));
  // A file the user cancels opens nothing.
  frame()->EvCommand(10403);
  EXPECT_EQ(children(8).size(), 1u);
}

}  // namespace

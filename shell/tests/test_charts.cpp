/*
 * Tests the frame's chart commands: opening horoscope files from the command line or the open
 * dialog, new and recomputed charts, the chart for now, refusals when no ephemeris loads, and
 * quitting with charts open. The ChartCommands fixture replaces the static chart computer with a
 * counter that fills a sample chart or fails. withListing replaces the listing window with one
 * that records each chart's name and opens a FakeListing as an MDI child. These replacements are
 * set before start wherever files given on the command line open during startup. Results are read
 * from the open-charts holder, the recorded boxes and the file-dialog requests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "documents/horoscopexml.h"
#include "engine/ephemerisbinding.h"
#include "documents/tests/samplechart.h"
#include "shell/tests/shellworld.h"

namespace fs = std::filesystem;

namespace {

// A listing window as the display draws it: a view of its chart, which it
// leaves as a view does.
class FakeListing : public QTextEdit, public ChartView {
 public:
  // Attaching lets the chart tell this view when it goes away. The title is the person's last
  // name, which the command-line test expects to be "a".
  FakeListing(OpenChartsHolder* holder, EnrCarteDuCielAffiche* chart) : holder_(holder), chart_(chart) {
    chart_->AttachWindow(this);
    setWindowTitle(QString::fromLatin1(chart->chart.person.lastname));
  }
  // The chart is removed only while this view still holds it. chartDestroyed clears chart_ when
  // the chart goes first, so the view does not remove it a second time.
  ~FakeListing() override {
    if (chart_) removeOpenChart(holder_, &chart_);
  }
  void chartMessage(unsigned, uintptr_t, intptr_t) override {}
  void chartDestroyed(EnrCarteDuCielAffiche*) override { chart_ = nullptr; }

 protected:
  // The chart decides whether its window may close; a refusal ignores the event and keeps the
  // window open.
  void closeEvent(QCloseEvent* e) override {
    bool cancel = false;
    if (chart_ && !EnrCarteDuCielAffiche::QueryCloseWindow(chart_, this, nullptr, cancel)) {
      e->ignore();
      return;
    }
    QTextEdit::closeEvent(e);
  }

 private:
  OpenChartsHolder* holder_;
  EnrCarteDuCielAffiche* chart_;
};

class ChartCommands : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    // The computer is static, so it is saved here and put back in TearDown; otherwise the counter
    // would stay in place for later tests.
    savedComputer_ = shell::MDIFPCadre::chartComputer();
    shell::MDIFPCadre::chartComputer() = [this](CarteduCiel& chart, const Options&) {
      // When computeWorks is false, the chart is left unfilled and failure is reported;
      // computations counts calls either way.
      ++computations;
      if (computeWorks) fillSampleChart(chart);
      return computeWorks;
    };
  }
  void TearDown() override {
    shell::MDIFPCadre::chartComputer() = savedComputer_;
    ShellWorld::TearDown();
  }
  void withListing() {
    // Every open must ask for the picture form. A chart with an empty filePath, such as a new
    // chart, is recorded by its last name. The result is false when openChild returns null.
    shell::parts().chartListing = [this](shell::MDIFPCadre& f, EnrCarteDuCielAffiche* chart, bool picture) {
      EXPECT_TRUE(picture);
      opened.push_back(chart->filePath[0] ? fs::path(chart->filePath).filename().string()
                                          : std::string(chart->chart.person.lastname));
      auto* listing = new FakeListing(&f.holders().openCharts, chart);
      return display::mdiChildOpener()->openChild(listing, QString(), display::kMdiChartListing, 950) != nullptr;
    };
  }
  std::string horoscope(const std::string& name) { return writeSampleHoroscope(root, name); }
  // A result of -1 means there is no holder, which is different from a holder with zero charts.
  int openCount() const { return app->holders.openCharts ? app->holders.openCharts->count() : -1; }
  std::vector<std::string> boxCaptions() const {
    std::vector<std::string> out;
    for (const auto& m : messages.messages()) out.push_back(m.caption);
    return out;
  }

  std::vector<std::string> opened;
  int computations = 0;
  bool computeWorks = true;

 private:
  shell::ChartComputer savedComputer_;
};

TEST_F(ChartCommands, CommandLineOpensFilesAndSkipsSwitches) {
  withListing();
  const std::string a = horoscope("a");
  const std::string b = horoscope("b");
  const fs::path oldFolder = fs::current_path();
  fs::current_path(root);
  // "-p", "-q" and the empty argument are skipped. The relative "a.xml" resolves against root, and
  // the absolute path opens a a second time, giving three charts. The working folder is restored
  // right after start.
  start({"korvanta", "-p", "a.xml", "-q", "b.xml", "", QString::fromStdString(a)});
  fs::current_path(oldFolder);
  EXPECT_EQ(opened, (std::vector<std::string>{"a.xml", "b.xml", "a.xml"}));
  EXPECT_EQ(openCount(), 3);
  EXPECT_EQ(frame()->client()->subWindowList().size(), 3);
  EXPECT_EQ(frame()->client()->subWindowList().at(0)->windowTitle(), QStringLiteral("a"));
  EXPECT_EQ(computations, 0);  // opened files are never recomputed
}

TEST_F(ChartCommands, UnreadableFileWarnsAndTheNextOpens) {
  withListing();
  const std::string b = horoscope("b");
  // The file is cut off mid-element. Together with the missing file it gives two "Cannot open
  // file:" boxes, while b still opens.
  std::ofstream(root / "broken.xml") << "<horoscope><id>";
  start({"korvanta", (root / "broken.xml").string().c_str(), (root / "missing.xml").string().c_str(),
         b.c_str()});
  EXPECT_EQ(opened, std::vector<std::string>{"b.xml"});
  EXPECT_EQ(openCount(), 1);
  const auto captions = boxCaptions();
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Cannot open file:"), 2);
}

TEST_F(ChartCommands, WithoutTheListingWindowEachFileIsARunTimeError) {
  const std::string a = horoscope("a");
  start({"korvanta", a.c_str(), a.c_str()}, [](shell::TKorvantaApp&) {});
  std::vector<std::string> errors;
  for (const auto& m : messages.messages())
    if (m.text == "Run time error") errors.push_back(m.caption);
  // With no listing window installed, each of the two files gives its own Run time error box, no
  // chart is kept and the open command stays disabled.
  EXPECT_EQ(errors, (std::vector<std::string>{"Error", "Error"}));
  EXPECT_EQ(openCount(), 0);
  EXPECT_FALSE(frame()->actions(10302).front()->isEnabled());
}

TEST_F(ChartCommands, OpenCommandOpensEveryChosenFileInOrder) {
  withListing();
  start();
  // The missing middle file is skipped, and c and d open in the order they were chosen.
  fileDialogs.queueChosen({horoscope("c"), (root / "none.xml").string(), horoscope("d")});
  frame()->EvCommand(10302);
  ASSERT_EQ(fileDialogs.requests().size(), 1u);
  const auto& r = fileDialogs.requests()[0];
  EXPECT_EQ(r.title, "Open horoscope file");
  EXPECT_EQ(r.filter, "(Korvanta horoscope file *.xml)|*.xml|");
  EXPECT_TRUE(r.flags & filedialogs::kAllowMultiSelect);
  EXPECT_EQ(opened, (std::vector<std::string>{"c.xml", "d.xml"}));

  messages.clear();
  // A failed dialog with a buffer-too-small error gives exactly one box and opens nothing.
  fileDialogs.queueFailed(filedialogs::kErrorBufferTooSmall);
  frame()->EvCommand(10302);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Too many files selected");
}

class NewChart : public ChartCommands {
 protected:
  // The dialog stub counts calls and records the prefill path, which is "" when none is given. It
  // checks that the chart arrives marked modified with both flags false, then sets the backup flag
  // and writes at most 30 bytes of last name.
  void withDialog(bool ok, bool backup = false) {
    shell::parts().newChartDialog = [this, ok, backup](shell::MDIFPCadre&, EnrCarteDuCielAffiche& chart,
                                                       bool& b, bool& d, const char* file) {
      ++dialogs;
      prefill = file ? file : "";
      EXPECT_EQ(chart.modified, 1);
      EXPECT_FALSE(b);
      EXPECT_FALSE(d);
      b = backup;
      std::snprintf(chart.chart.person.lastname, 30, "New");
      return ok;
    };
  }
  int dialogs = 0;
  std::string prefill;
};

TEST_F(NewChart, CancelLeavesNothingBehind) {
  withListing();
  withDialog(false);
  start();
  messages.clear();
  // On cancel, nothing is computed, kept, opened or reported.
  frame()->EvCommand(10301);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(computations, 0);
  EXPECT_EQ(openCount(), 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(NewChart, FailedComputationIsARunTimeErrorAndTheChartIsGone) {
  withListing();
  withDialog(true);
  // A failed computation gives one Run time error box and drops the chart.
  computeWorks = false;
  start();
  messages.clear();
  frame()->EvCommand(10301);
  EXPECT_EQ(computations, 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Run time error");
  EXPECT_EQ(messages.messages()[0].caption, "Error");
  EXPECT_EQ(openCount(), 0);
  EXPECT_TRUE(opened.empty());
}

TEST_F(NewChart, UnwritableBackupGivesItsBoxAndTheWindowStillOpens) {
  withListing();
  withDialog(true, true);
  // The append fails with a reason. The box joins the backup path and the reason with a newline,
  // and the chart still opens under the sample's name, Smith.
  shell::parts().appendBackupLine = [](const EnrCarteDuCielAffiche&, const char*, std::string& reason) {
    reason = "No such file or directory";
    return false;
  };
  start();
  // The path is set after start, so the command reads it when it runs; the 260-byte limit bounds
  // the write.
  std::snprintf(app->holders.options->backupFile, 260, "/nowhere/backup.txt");
  messages.clear();
  frame()->EvCommand(10301);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "/nowhere/backup.txt\nNo such file or directory");
  EXPECT_EQ(messages.messages()[0].caption, "Error appending horoscope to file:");
  EXPECT_EQ(opened, std::vector<std::string>{"Smith"});
  EXPECT_EQ(openCount(), 1);
}

TEST_F(NewChart, WindowThatCannotOpenTakesTheChartAway) {
  withDialog(true);
  // A listing that cannot open leads to a Run time error, and the chart is taken out of the
  // holder.
  shell::parts().chartListing = [](shell::MDIFPCadre&, EnrCarteDuCielAffiche*, bool) { return false; };
  start();
  messages.clear();
  frame()->EvCommand(10301);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Run time error");
  EXPECT_EQ(openCount(), 0);
}

TEST_F(NewChart, RecomputeFillsTheDialogFromTheChosenFile) {
  withListing();
  withDialog(true);
  start();
  const std::string a = horoscope("a");
  fileDialogs.queueChosen({a});
  // Recompute asks for a file, passes its path to the dialog as the prefill, and then computes
  // once.
  frame()->EvCommand(10303);
  EXPECT_EQ(fileDialogs.requests().at(0).title, "Choose the horoscope to recompute please");
  EXPECT_EQ(prefill, a);
  EXPECT_EQ(computations, 1);
  EXPECT_EQ(openCount(), 1);
}

TEST_F(ChartCommands, HoroscopeForNowIsNowAtHome) {
  withListing();
  std::string seen;
  // The chart for now arrives named "Now" with an empty first name, the home city and country from
  // the options, and a valid UT date, giving "Now||Paris|France".
  shell::MDIFPCadre::chartComputer() = [&](CarteduCiel& chart, const Options& o) {
    seen = std::string(chart.person.lastname) + "|" + chart.person.firstname + "|" + chart.birthplace.city +
           "|" + chart.country;
    EXPECT_STREQ(chart.birthplace.city, o.homeCity.city);
    EXPECT_TRUE(chart.birthdatehourut.isValid());
    return true;
  };
  start();
  // The options change after start, so the command reads them at the moment it runs.
  std::snprintf(app->holders.options->homeCity.city, 60, "Paris");
  std::snprintf(app->holders.options->homeCountry, 60, "France");
  frame()->EvCommand(10307);
  EXPECT_EQ(seen, "Now||Paris|France");
  EXPECT_EQ(openCount(), 1);
}

// While no ephemeris gives the planets, the chart for now (F2) and a new
// chart are refused with one box naming the library or file and why; no
// chart is drawn or kept. The real computation, with the library cut short
// in the program folder or a JPL file zeroed inside or cut short.
class ChartsWithoutEphemeris : public ShellWorld {
 protected:
  void TearDown() override {
    // The library is unloaded so that a damaged one does not stay loaded for later tests.
    unloadEphemerisLibrary();
    ShellWorld::TearDown();
  }
};

TEST_F(ChartsWithoutEphemeris, TheChartForNowAndANewChartAreRefusedWithWhy) {
  const fs::path program = root / "program";
  fs::create_symlink(KORVANTA_BIN_DIR "/libexacteph.so", program / "libexacteph.so");
  std::ifstream in(KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405", std::ios::binary);
  const std::string de405((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string inside = de405;
  // This copy has 200000 bytes zeroed from offset 5000000; its size is unchanged.
  inside.replace(5000000, 200000, 200000, '\0');
  std::ifstream library(KORVANTA_BIN_DIR "/libmedeph.so", std::ios::binary);
  const std::string medeph((std::istreambuf_iterator<char>(library)), std::istreambuf_iterator<char>());
  const std::string jpl = (root / "de.405").string();
  // Every refusal box starts with this line, followed by the case's reason.
  const std::string head = "The horoscope is not computed: the ephemeris gives no positions.\n";
  const struct {
    const char* what;
    signed char accuracy;
    std::function<void()> damage;
    std::string reason;
  } cases[] = {
      {"libmedeph.so cut short", EPHEMERIS_MEDIUM,
       [&] {
         // The link is removed before writing, so the cut-short bytes do not go through it into
         // the built library.
         fs::remove(program / "libmedeph.so");
         std::ofstream(program / "libmedeph.so", std::ios::binary) << medeph.substr(0, 100000);
       },
       "Error loading ephemeris dll\n" + (program / "libmedeph.so").string() +
           "\nthe file is cut short: its headers describe "},
      {"the JPL file zeroed inside", EPHEMERIS_HIGH,
       [&] { std::ofstream(jpl, std::ios::binary | std::ios::trunc) << inside; },
       "An error occurs while initializing the ephemeris: please check your configuration.\n" + jpl +
           "\nthe file is damaged: data record 613 of 1143 should cover Julian days 2456496.5 to 2456528.5 "
           "(2013-07-23 to 2013-08-24) but gives 0 to 0\n"},
      {"the JPL file cut to half", EPHEMERIS_HIGH,
       [&] { std::ofstream(jpl, std::ios::binary | std::ios::trunc) << de405.substr(0, de405.size() / 2); },
       "An error occurs while initializing the ephemeris: please check your configuration.\n" + jpl +
           "\nthe file is cut short: it holds 570 of the 1143 records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int listings = 0;
    // Each call counts and fails; the count must stay 0, since no refused chart may reach a
    // window.
    shell::parts().chartListing = [&](shell::MDIFPCadre&, EnrCarteDuCielAffiche*, bool) { return ++listings, false; };
    // The dialog gives a date and a latitude and accepts, so the new chart command reaches the
    // ephemeris.
    shell::parts().newChartDialog = [](shell::MDIFPCadre&, EnrCarteDuCielAffiche& chart, bool&, bool&, const char*) {
      chart.chart.birthdatehourut.setFields(2014, 3, 1, 12, 0, 0, false);
      chart.chart.birthplace.latitude = 48.85L;
      return true;
    };
    start();
    Options& o = *app->holders.options;
    // The accuracy and JPL path are set, the file is damaged and the library is unloaded, so the
    // next command loads from the damaged files.
    o.ephemerisAccuracy = static_cast<uint8_t>(c.accuracy);
    std::snprintf(o.binaryEphemerisPath, sizeof o.binaryEphemerisPath, "%s", jpl.c_str());
    c.damage();
    unloadEphemerisLibrary();
    // The chart for now and the new chart must each be refused with exactly one box.
    for (int command : {10307, 10301}) {
      SCOPED_TRACE(command);
      messages.clear();
      frame()->EvCommand(command);
      ASSERT_EQ(messages.messages().size(), 1u);
      const std::string& text = messages.messages()[0].text;
      EXPECT_EQ(text.substr(0, head.size() + c.reason.size()), head + c.reason);
      // The last 65 characters must be the hint that points to the accuracy options.
      EXPECT_EQ(text.substr(text.size() - 65), "\nChoose another accuracy or file in Options > Ephemeris accuracy.");
      EXPECT_EQ(messages.messages()[0].caption, "Error");
      EXPECT_EQ(listings, 0);
      EXPECT_EQ(app->holders.openCharts->count(), 0);
    }
    // The app is dropped and the library link is recreated, so the next case starts from an intact
    // library.
    app.reset();
    fs::remove(program / "libmedeph.so");
    fs::create_symlink(KORVANTA_BIN_DIR "/libmedeph.so", program / "libmedeph.so");
  }
}

TEST_F(ChartCommands, QuittingWithChartsOpenIsClean) {
  withListing();
  start({"korvanta", horoscope("a").c_str(), horoscope("b").c_str()});
  frame()->show();
  QApplication::processEvents();
  ASSERT_EQ(openCount(), 2);
  // Closed by the user: the views let their charts go.
  ASSERT_TRUE(app->closeMainWindow());
  EXPECT_EQ(openCount(), 0);
  app.reset();

  // Deleted without a close: the charts outlive their views until shutdown.
  start({"korvanta", horoscope("c").c_str()});
  ASSERT_EQ(openCount(), 1);
  app.reset();
}

}  // namespace

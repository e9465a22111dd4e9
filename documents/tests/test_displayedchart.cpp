/*
 * Tests the lifetime rules of a displayed chart: the open-charts list owns each chart, views reach
 * it through observer pointers, and closing the last view of a modified chart asks whether to
 * save. FakeView attaches its charts when built and asks QueryCloseWindow for each one in
 * canClose. When destroyed, it hands each chart to removeOpenChart, which frees a chart only if it
 * is listed and has no views left. The fixture makes the list and installs recording file dialogs
 * before each test, and tears them down in reverse order. Further tests cover how the list grows,
 * how attachments are counted, shutdown while views are alive, and delivery of a message while
 * views detach.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "documents/displayedchart.h"
#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "platform/filedialogs.h"

namespace {

// A view as the windows behave: it shows charts through observer pointers,
// asks QueryCloseWindow to close, and removes its charts when destroyed.
class FakeView : public ChartView {
 public:
  // Each chart is attached once per view, so two views of one chart make its CountWindows two.
  FakeView(OpenChartsHolder* holder, std::vector<EnrCarteDuCielAffiche*> charts)
      : holder_(holder), charts_(std::move(charts)) {
    for (EnrCarteDuCielAffiche* c : charts_) c->AttachWindow(this);
  }
  ~FakeView() override {
    // The pointer is taken by reference so removeOpenChart can null it. Entries already nulled by
    // chartDestroyed reach it as null, and it refuses them without freeing anything.
    for (EnrCarteDuCielAffiche*& c : charts_) removeOpenChart(holder_, &c);
  }
  // The can-close test: every chart must agree.
  bool canClose(const Options* options) {
    for (EnrCarteDuCielAffiche* c : charts_) {
      bool cancel = false;
      // A false return or a set cancel stops the close at the first refusing chart. Later charts
      // are not asked.
      if (!EnrCarteDuCielAffiche::QueryCloseWindow(c, this, options, cancel) || cancel) return false;
    }
    return true;
  }
  void chartMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    // The message is recorded before the hook runs, so a hook that destroys other views still
    // finds this delivery counted.
    received.push_back({message, wParam, lParam});
    if (onMessage) onMessage();
  }
  void chartDestroyed(EnrCarteDuCielAffiche* chart) override {
    // Nulling the entry keeps the destructor from passing a chart the list has already freed to
    // removeOpenChart.
    for (EnrCarteDuCielAffiche*& c : charts_)
      if (c == chart) c = nullptr;
  }
  const std::vector<EnrCarteDuCielAffiche*>& shown() const { return charts_; }

  struct Received {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::vector<Received> received;
  std::function<void()> onMessage;

 private:
  OpenChartsHolder* holder_;
  std::vector<EnrCarteDuCielAffiche*> charts_;
};

class DisplayedChart : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    // If the list cannot be made, the test stops here rather than running against a null holder.
    ASSERT_TRUE(createOpenCharts(&list));
    // While this object lives, save and open dialogs answer from the recorder's queued choices.
    dialogs = std::make_unique<filedialogs::ScopedFileDialogs>(recorder);
  }
  void TearDown() override {
    // The dialogs go first and the list second, the reverse of SetUp.
    dialogs.reset();
    destroyOpenCharts(&list);
    PrivateWorld::TearDown();
  }
  // A new chart of Smith, in the list; returns its observer.
  EnrCarteDuCielAffiche* newChart() {
    auto chart = std::make_unique<EnrCarteDuCielAffiche>();
    std::strcpy(chart->chart.person.lastname, "Smith");
    EnrCarteDuCielAffiche* observer = chart.get();
    // addOpenChart takes ownership and empties the unique_ptr, which the next line checks. The
    // observer was taken before the move and stays valid while the chart is listed.
    EXPECT_TRUE(addOpenChart(&list, chart));
    EXPECT_EQ(chart, nullptr);
    return observer;
  }

  OpenChartsHolder list;
  filedialogs::RecordingFileDialogs recorder;
  std::unique_ptr<filedialogs::ScopedFileDialogs> dialogs;
  Options options;
};

TEST_F(DisplayedChart, NewChartIsPreparedAndModified) {
  EnrCarteDuCielAffiche c;
  // A fresh chart counts as modified, has no path and no views, and marks unset ids and the
  // timezone with -1.
  EXPECT_EQ(c.modified, 1);
  EXPECT_STREQ(c.filePath, "");
  EXPECT_EQ(c.CountWindows(), 0);
  EXPECT_EQ(c.viewCapacity(), 0);
  EXPECT_FALSE(c.chart.birthdatehourut.isValid());
  EXPECT_TRUE(isError(c.chart.birthplace.longitude));
  EXPECT_EQ(c.chart.birthplace.timezone, -1);
  EXPECT_EQ(c.chart.fixgeoplanetpositions[17].idplanet, -1);
  EXPECT_EQ(c.chart.housestrengths[0].idhouse, -1);
}

TEST_F(DisplayedChart, ListingAndWheelCloseInTurn) {
  EnrCarteDuCielAffiche* chart = newChart();
  auto listing = std::make_unique<FakeView>(&list, std::vector{chart});
  auto wheel = std::make_unique<FakeView>(&list, std::vector{chart});
  // The first to close asks nothing and leaves the chart open.
  EXPECT_TRUE(wheel->canClose(&options));
  // Closing the wheel only detaches it: the chart is kept because the listing still shows it.
  wheel.reset();
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(chart->CountWindows(), 1);
  // The last one asks (the chart is modified); No closes, clears the flag,
  // and the view's destruction deletes the chart.
  messages.queueAnswer(msgbox::Answer::no);
  EXPECT_TRUE(listing->canClose(&options));
  ASSERT_EQ(messages.messages().size(), 1u);
  const msgbox::Message& asked = messages.messages()[0];
  EXPECT_EQ(asked.caption, "Horoscope saving");
  EXPECT_EQ(asked.text, "Do you want to save horoscope:  Smith ERROR");
  EXPECT_EQ(asked.buttons, msgbox::Buttons::yesNoCancel);
  EXPECT_EQ(asked.icon, msgbox::Icon::question);
  EXPECT_EQ(chart->modified, 0);
  listing.reset();
  EXPECT_EQ(list->count(), 0);
}

TEST_F(DisplayedChart, RefusedQuestionKeepsTheViewAttached) {
  struct Case {
    const char* what;
    msgbox::Answer answer;
    bool dialogChoosesUnwritable;
  } cases[] = {
      {"Cancel", msgbox::Answer::cancel, false},
      {"Yes, then the save dialog cancelled", msgbox::Answer::yes, false},
      {"Yes, then a failed write", msgbox::Answer::yes, true},
  };
  for (const Case& k : cases) {
    messages.clear();
    recorder.clear();
    EnrCarteDuCielAffiche* chart = newChart();
    auto view = std::make_unique<FakeView>(&list, std::vector{chart});
    messages.queueAnswer(k.answer);
    // The chosen path lies in a folder that does not exist, so the write fails after Yes.
    if (k.dialogChoosesUnwritable) recorder.queueChosen({(root / "no-such-folder" / "a.xml").string()});
    bool cancel = false;
    EXPECT_FALSE(chart->QueryCloseWindow(view.get(), &options, cancel)) << k.what;
    EXPECT_TRUE(cancel) << k.what;
    EXPECT_EQ(chart->CountWindows(), 1) << k.what;
    EXPECT_EQ(chart->modified, 1) << k.what;
    EXPECT_EQ(chart->filePath[0], '\0') << k.what;
    // Closed at last with No.
    messages.queueAnswer(msgbox::Answer::no);
    // Closing with No frees this case's chart, so the empty list after the loop proves every case
    // was cleaned up.
    EXPECT_TRUE(view->canClose(&options));
    view.reset();
  }
  EXPECT_EQ(list->count(), 0);
}

TEST_F(DisplayedChart, YesSavesBeforeClosing) {
  EnrCarteDuCielAffiche* chart = newChart();
  chart->chart.birthdatehourut.setFields(1990, 7, 14, 12, 0, 0, false);  // a chart is saved only with its moment
  auto view = std::make_unique<FakeView>(&list, std::vector{chart});
  messages.queueAnswer(msgbox::Answer::yes);
  const std::string file = (root / "smith.xml").string();
  recorder.queueChosen({file});
  EXPECT_TRUE(view->canClose(&options));
  EXPECT_EQ(chart->modified, 0);
  EXPECT_STREQ(chart->filePath, file.c_str());
  EXPECT_TRUE(std::filesystem::exists(file));
  ASSERT_EQ(recorder.requests().size(), 1u);
  // The dialog title uses the last name because the chart has no file path yet.
  EXPECT_EQ(recorder.requests()[0].title, "Save Smith As");
}

TEST_F(DisplayedChart, RemovalNeedsAListedChartWithoutViews) {
  EnrCarteDuCielAffiche* chart = newChart();
  FakeView view(&list, {chart});
  EnrCarteDuCielAffiche* observer = chart;
  // The view is still attached, so removal is refused and the caller's pointer is left unchanged.
  EXPECT_FALSE(removeOpenChart(&list, &observer));
  EXPECT_EQ(observer, chart);
  EXPECT_EQ(list->count(), 1);

  auto own = std::make_unique<EnrCarteDuCielAffiche>();
  EnrCarteDuCielAffiche* unlisted = own.get();
  EXPECT_FALSE(removeOpenChart(&list, &unlisted));
  EXPECT_EQ(unlisted, own.get());  // still the caller's

  EXPECT_FALSE(removeOpenChart(nullptr, &unlisted));
  EnrCarteDuCielAffiche* none = nullptr;
  EXPECT_FALSE(removeOpenChart(&list, &none));
  std::unique_ptr<EnrCarteDuCielAffiche> empty;
  EXPECT_FALSE(addOpenChart(&list, empty));
  // A holder never made by createOpenCharts refuses the chart, and ownership stays in own.
  OpenChartsHolder noList;
  EXPECT_FALSE(addOpenChart(&noList, own));
  EXPECT_NE(own, nullptr);  // a refused chart stays with its creator
}

TEST_F(DisplayedChart, ListGrowsByTenFromFifty) {
  std::vector<EnrCarteDuCielAffiche*> charts;
  for (int i = 0; i < 50; ++i) charts.push_back(newChart());
  // Fifty adds fill a capacity of 50 exactly. The 51st add grows it to 60, so the list grows ten
  // at a time.
  EXPECT_EQ(list->capacity(), 50);
  charts.push_back(newChart());
  EXPECT_EQ(list->count(), 51);
  EXPECT_EQ(list->capacity(), 60);
  for (int i = 0; i < 51; ++i) EXPECT_EQ(list->at(i), charts[static_cast<size_t>(i)]);
  // Removing one keeps the order of the others.
  EnrCarteDuCielAffiche* third = charts[2];
  // A successful removal nulls the caller's observer, and the later entries move up by one place.
  ASSERT_TRUE(removeOpenChart(&list, &third));
  EXPECT_EQ(third, nullptr);
  EXPECT_EQ(list->at(2), charts[3]);
}

TEST_F(DisplayedChart, ViewListCountsEachAttachment) {
  EnrCarteDuCielAffiche chart;
  FakeView a(&list, {}), b(&list, {});
  EXPECT_TRUE(chart.AttachWindow(&a));
  EXPECT_TRUE(chart.AttachWindow(&b));
  // Attaching the same view again adds a second entry. The list is then {a, b, a}, with a capacity
  // of 50 after the first attach.
  EXPECT_TRUE(chart.AttachWindow(&a));
  EXPECT_EQ(chart.CountWindows(), 3);
  EXPECT_EQ(chart.viewCapacity(), 50);
  // Only the last entry of a is removed, which leaves {a, b}.
  EXPECT_TRUE(chart.DetachWindow(&a));  // the last entry of a
  EXPECT_EQ(chart.views(), (std::vector<ChartView*>{&a, &b}));
  EXPECT_FALSE(chart.AttachWindow(nullptr));
  EXPECT_FALSE(chart.DetachWindow(nullptr));
  EXPECT_TRUE(chart.DetachWindow(&a));
  EXPECT_TRUE(chart.DetachWindow(&b));
  EXPECT_FALSE(chart.DetachWindow(&b));
  EXPECT_EQ(chart.viewCapacity(), 0);  // freed when empty

  // A null chart reports INT_MAX views, so it never looks free to close.
  EXPECT_EQ(EnrCarteDuCielAffiche::CountWindows(nullptr), INT_MAX);
  bool cancel = false;
  // A null chart or a null view refuses to close and sets cancel.
  EXPECT_FALSE(EnrCarteDuCielAffiche::QueryCloseWindow(nullptr, &a, &options, cancel));
  EXPECT_TRUE(cancel);
  cancel = false;
  EXPECT_FALSE(chart.QueryCloseWindow(nullptr, &options, cancel));
  EXPECT_TRUE(cancel);
  // A view that is not attached may close.
  EXPECT_TRUE(chart.QueryCloseWindow(&a, &options, cancel));
  EXPECT_FALSE(cancel);
}

TEST_F(DisplayedChart, ViewsOutliveTheListAtShutdown) {
  EnrCarteDuCielAffiche* first = newChart();
  EnrCarteDuCielAffiche* second = newChart();
  auto wheel = std::make_unique<FakeView>(&list, std::vector{first, second});
  auto listing = std::make_unique<FakeView>(&list, std::vector{first});
  // Destroying the list while views are alive nulls the holder and calls chartDestroyed on each
  // view. The later destructors therefore pass only nulls to removeOpenChart.
  ASSERT_TRUE(destroyOpenCharts(&list));
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(wheel->shown(), (std::vector<EnrCarteDuCielAffiche*>{nullptr, nullptr}));
  EXPECT_TRUE(wheel->attachedCharts().empty());
  listing.reset();  // nothing freed twice, nothing read after free
  wheel.reset();
}

TEST_F(DisplayedChart, DestroyedViewDetachesFromLiveCharts) {
  EnrCarteDuCielAffiche* chart = newChart();
  {
    // Plain overrides only chartMessage, so its two entries are detached by the base destructor,
    // and the count falls from 2 to 0.
    struct Plain : ChartView {
      void chartMessage(unsigned, uintptr_t, intptr_t) override {}
    } plain;
    chart->AttachWindow(&plain);
    chart->AttachWindow(&plain);
    EXPECT_EQ(chart->CountWindows(), 2);
  }
  EXPECT_EQ(chart->CountWindows(), 0);
  // With no views left, the send has nobody to reach and must not touch the destroyed view.
  chart->SendToWindows(0x9400, 9, 6);  // no view left to reach
}

TEST_F(DisplayedChart, SendToWindowsSkipsViewsDetachedMeanwhile) {
  EnrCarteDuCielAffiche* chart = newChart();
  auto first = std::make_unique<FakeView>(&list, std::vector{chart});
  auto second = std::make_unique<FakeView>(&list, std::vector{chart});
  auto third = std::make_unique<FakeView>(&list, std::vector{chart});
  // The hook destroys second during the walk. second is skipped, and third still gets exactly one
  // message.
  first->onMessage = [&] { second.reset(); };
  chart->SendToWindows(0x9400, 9, 6);
  ASSERT_EQ(first->received.size(), 1u);
  EXPECT_EQ(first->received[0].message, 0x9400u);
  EXPECT_EQ(first->received[0].wParam, 9u);
  EXPECT_EQ(first->received[0].lParam, 6);
  EXPECT_EQ(third->received.size(), 1u);
  // A view that closes the chart's last other views and deletes the chart
  // stops the walk.
  first->onMessage = [&] {
    chart->DetachWindow(first.get());
    chart->DetachWindow(third.get());
    EnrCarteDuCielAffiche* doomed = chart;
    EXPECT_TRUE(removeOpenChart(&list, &doomed));
  };
  chart->SendToWindows(0x9400, 9, 6);
  // The chart was freed during the walk, so third receives nothing new.
  EXPECT_EQ(third->received.size(), 1u);
}

TEST(CurrentDateHour, MovesTheClockByTheOptionsCorrection) {
  Options options;
  options.utMinusLegal = 5.0f;
  mydatehour legal, ut;
  // Null options leave the clock uncorrected and serve as the baseline.
  ASSERT_TRUE(currentDateHourUT(legal, nullptr));
  ASSERT_TRUE(currentDateHourUT(ut, &options));
  // A utMinusLegal of 5 moves the result 5 hours, which is 5/24 of a day. The tolerance of five
  // seconds, written in days, allows for the clock ticking between the two calls.
  EXPECT_NEAR(static_cast<double>(ut - legal), 5.0 / 24, 1.0 / 86400 * 5);
}

}  // namespace

/*
 * Links displayed charts to the views showing them. Each chart keeps an array of its views, and
 * each view keeps a list of its charts, with one entry on each side per attachment, so the same
 * pair can be attached more than once. Destroying either side unlinks both sides. A shared alive
 * flag lets code that holds a chart's address see that the chart is gone: SendToWindows relies on
 * it, as do the kept-apart links between charts that name the same file. The open-chart list owns
 * its charts and deletes a chart only once no view holds it.
 */
#include "documents/displayedchart.h"

#include <algorithm>
#include <string>

#include "data/options.h"
#include "foundation/myfile.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

// ------------------------------------------------------------------ ChartView

ChartView::~ChartView() {
  // Each chart removes every entry of this view; the copy keeps the walk
  // valid while the charts edit charts_.
  const std::vector<EnrCarteDuCielAffiche*> charts = charts_;
  // dropView removes all of a chart's entries at once, so a chart listed twice is found only the
  // first time and dropped only once.
  for (EnrCarteDuCielAffiche* chart : charts) {
    if (std::find(charts_.begin(), charts_.end(), chart) != charts_.end()) chart->dropView(this);
  }
}

// ------------------------------------------------------- EnrCarteDuCielAffiche

EnrCarteDuCielAffiche::EnrCarteDuCielAffiche() = default;

// The flag goes false first, so a SendToWindows still running and any kept-apart link can see the
// chart is gone. Each view is told once, and only after ClearWindows, so its list no longer holds
// this chart.
EnrCarteDuCielAffiche::~EnrCarteDuCielAffiche() {
  *alive_ = false;
  std::vector<ChartView*> told;
  for (ChartView* view : views()) {
    if (std::find(told.begin(), told.end(), view) != told.end()) continue;
    told.push_back(view);
  }
  ClearWindows();
  for (ChartView* view : told) view->chartDestroyed(this);
}

std::vector<ChartView*> EnrCarteDuCielAffiche::views() const {
  return views_ ? views_->items() : std::vector<ChartView*>{};
}

void EnrCarteDuCielAffiche::ClearWindows() {
  if (!views_) return;
  // One entry is erased per occurrence in the array, so a view attached twice loses both of its
  // entries.
  for (ChartView* view : views_->items()) {
    auto& charts = view->charts_;
    const auto it = std::find(charts.begin(), charts.end(), this);
    if (it != charts.end()) charts.erase(it);
  }
  views_.reset();
}

void EnrCarteDuCielAffiche::dropView(ChartView* window) {
  // Detaches until none of this window's entries is left.
  while (DetachWindow(window)) {
  }
}

int EnrCarteDuCielAffiche::CountWindows() const { return views_ ? views_->count() : 0; }

// A null chart gives INT_MAX, so a test for no windows never succeeds for it.
int EnrCarteDuCielAffiche::CountWindows(const EnrCarteDuCielAffiche* chart) {
  return chart ? chart->CountWindows() : INT_MAX;
}

bool EnrCarteDuCielAffiche::AttachWindow(ChartView* window) {
  if (!window) return false;
  // The array is made on first use and freed when it empties: a null array means no views.
  if (!views_) views_ = std::make_unique<GrowingPointerArray<ChartView>>();
  views_->append(window);
  window->charts_.push_back(this);
  return true;
}

bool EnrCarteDuCielAffiche::DetachWindow(ChartView* window) {
  if (!window || !views_) return false;
  // Removes the last occurrence, and the matching last entry in the view's list;
  // std::next(it).base() turns the reverse iterator into the element it points at.
  const int i = views_->lastIndexOf(window);
  if (i < 0) return false;
  views_->removeAt(i);
  auto& charts = window->charts_;
  const auto it = std::find(charts.rbegin(), charts.rend(), this);
  if (it != charts.rend()) charts.erase(std::next(it).base());
  if (views_->count() == 0) views_.reset();
  return true;
}

bool EnrCarteDuCielAffiche::QueryCloseWindow(EnrCarteDuCielAffiche* chart, ChartView* window,
                                             const Options* options, bool& cancel) {
  cancel = false;
  if (!chart || !window) {
    cancel = true;
    return false;
  }
  return chart->QueryCloseWindow(window, options, cancel);
}

bool EnrCarteDuCielAffiche::QueryCloseWindow(ChartView* window, const Options* options,
                                             bool& cancel) {
  cancel = false;
  if (!window) {
    cancel = true;
    return false;
  }
  const int n = CountWindows();
  if (n == 0) return true;
  // Asks only when closing the last window, bit 0 of modified is set and no "no" was given. An
  // answer of 0 (cancel, or a save that failed) cancels the close.
  if (n == 1 && (modified & 1) != 0 && !saveDeclined && AskSave(window, options) == 0) {
    cancel = true;
    return false;
  }
  if (n == 1) modified = 0;
  // cancel is set when the window was not attached to this chart.
  cancel = !DetachWindow(window);
  return true;
}

// Returns 1 for yes with a successful save, 0 for cancel or a failed save, and -1 for no.
int EnrCarteDuCielAffiche::AskSave(ChartView* window, const Options* options) {
  std::string text = loadResourceStringRotating(3390);
  text += " ";
  text += chart.person.lastname;
  text += " ";
  const mystring when = chart.birthdatehourut.toText();
  if (when.getText()) text += when.getText();
  const msgbox::Answer answer = msgbox::show(window->viewWindow(), text, loadResourceStringRotating(3389),
                                             msgbox::Icon::question, msgbox::Buttons::yesNoCancel);
  if (answer == msgbox::Answer::yes) return Save(window->viewWindow(), options, false, true) ? 1 : 0;
  return answer == msgbox::Answer::no ? -1 : 0;
}

bool EnrCarteDuCielAffiche::AskSaveAtClose(ChartView* window, const Options* options) {
  if (!window || (modified & 1) == 0 || saveDeclined) return true;
  const int answer = AskSave(window, options);
  // A "no" is remembered, so the question is not asked again.
  if (answer < 0) saveDeclined = true;
  return answer != 0;
}

void EnrCarteDuCielAffiche::SendToWindows(unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (!views_) return;
  // A view's handler may detach views or destroy this chart. The copied list and the shared flag,
  // which outlives the chart, keep the loop valid, and views detached meanwhile are skipped.
  const std::vector<ChartView*> copy = views_->items();
  const std::shared_ptr<bool> alive = alive_;
  for (ChartView* view : copy) {
    if (!*alive) return;
    if (!views_ || views_->indexOf(view) < 0) continue;
    view->chartMessage(message, wParam, lParam);
  }
}

// ------------------------------------------------------------- open-chart list

MemTabEnrCarteDuCielAffiche::~MemTabEnrCarteDuCielAffiche() {
  for (int i = charts_.count() - 1; i >= 0; --i) {
    EnrCarteDuCielAffiche* chart = charts_.at(i);
    charts_.removeAt(i);
    delete chart;
  }
}

bool createOpenCharts(OpenChartsHolder* holder) {
  if (!holder) return false;
  // An existing list is destroyed first, deleting every chart it holds.
  destroyOpenCharts(holder);
  *holder = std::make_unique<MemTabEnrCarteDuCielAffiche>();
  return *holder != nullptr;
}

bool destroyOpenCharts(OpenChartsHolder* holder) {
  if (!holder) return false;
  holder->reset();
  return true;
}

bool addOpenChart(OpenChartsHolder* holder, std::unique_ptr<EnrCarteDuCielAffiche>& chart) {
  if (!holder || !*holder || !chart) return false;
  (*holder)->charts_.append(chart.release());
  return true;
}

bool removeOpenChart(OpenChartsHolder* holder, EnrCarteDuCielAffiche** chart) {
  if (!holder || !*holder || !chart || !*chart) return false;
  MemTabEnrCarteDuCielAffiche& list = **holder;
  const int i = list.charts_.indexOf(*chart);
  if (i < 0) return false;
  // A chart still shown in a window is not removed; on success the caller's pointer is set to
  // null.
  if ((*chart)->CountWindows() != 0) return false;
  list.charts_.removeAt(i);
  delete *chart;
  *chart = nullptr;
  return true;
}

bool currentDateHourUT(mydatehour& out, const Options* options) {
  out.setToNow();
  // The option is in hours: for example, 2 adds 2/24 of a day.
  if (options) out.addDays(static_cast<long double>(options->utMinusLegal) / 24.0L);
  return true;
}

// ------------------------------------------------------------ kept apart

void EnrCarteDuCielAffiche::keepApart(EnrCarteDuCielAffiche* keeper, EnrCarteDuCielAffiche* other, Tie tie) {
  // Links both ways. The keeper may share its file with the other chart, and the other may not; on
  // the keeper's side a source tie is recorded as copy. An existing link to a live chart is not
  // added again.
  if (!keeper || !other || keeper == other) return;
  auto link = [](EnrCarteDuCielAffiche* from, EnrCarteDuCielAffiche* to, bool mayShare, Tie how) {
    for (const KeptApart& k : from->keptApart_)
      if (k.other == to && !k.otherAlive.expired()) return;
    // A link to a chart gone is dropped before another takes its address.
    std::erase_if(from->keptApart_, [](const KeptApart& k) { return k.otherAlive.expired(); });
    from->keptApart_.push_back({to, to->alive_, mayShare, how});
  };
  link(keeper, other, true, tie == Tie::source ? Tie::copy : tie);
  link(other, keeper, false, tie);
}

std::vector<EnrCarteDuCielAffiche::KeptFile> EnrCarteDuCielAffiche::filesKeptOutOf() const {
  std::vector<KeptFile> files;
  for (const KeptApart& k : keptApart_) {
    const std::shared_ptr<bool> alive = k.otherAlive.lock();
    // Skips charts that are gone and charts with no file path; a link that may share skips the
    // other chart when it names the same file.
    if (!alive || !*alive || !k.other->filePath[0]) continue;
    if (k.mayShare && isSameFile(k.other->filePath, filePath)) continue;
    files.push_back({k.other->filePath, k.tie});
  }
  return files;
}

void keepCopyOutOfOpenFiles(const OpenChartsHolder* holder, EnrCarteDuCielAffiche* copy) {
  if (!holder || !*holder || !copy || !copy->filePath[0]) return;
  for (int i = 0; i < (*holder)->count(); ++i) {
    EnrCarteDuCielAffiche* open = (*holder)->at(i);
    // Each other open chart naming the copy's file becomes the keeper, which may go on sharing
    // that file, while the copy is kept out of it.
    if (open != copy && open->filePath[0] && isSameFile(open->filePath, copy->filePath))
      EnrCarteDuCielAffiche::keepApart(open, copy, EnrCarteDuCielAffiche::Tie::source);
  }
}

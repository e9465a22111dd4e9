// The displayed chart, the document of the system: one computed chart with the
// horoscope file it came from or was last saved to, the views that show it and
// whether it holds unsaved changes; and the open-chart list, which owns every
// displayed chart a window shows.
//
// Ownership: a command that creates a chart holds it in a std::unique_ptr
// until addOpenChart moves it into the list. Views (ChartView) and commands
// keep plain observer pointers. A view attaches itself to each chart it shows;
// when it closes, QueryCloseWindow asks the save question for the last view
// of a modified chart and detaches it, and the view's removeOpenChart deletes
// the chart once no view is attached, nulling the caller's pointer. Neither
// side can dangle: a chart being destroyed makes its views drop it
// (ChartView::chartDestroyed), and a view being destroyed detaches from every
// chart still alive. At exit destroyOpenCharts deletes what is left.
//
// Everything here runs on the UI thread. Save is in horoscopefile.cpp.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/carteduciel.h"
#include "foundation/mydatehour.h"
#include "platform/windowhandle.h"

struct Options;
class EnrCarteDuCielAffiche;

// A window that shows displayed charts (the chart listing, the wheel).
class ChartView {
 public:
  ChartView() = default;
  ChartView(const ChartView&) = delete;
  ChartView& operator=(const ChartView&) = delete;
  // Detaches from every chart it is still attached to (the charts live on).
  virtual ~ChartView();

  // The window that owns the boxes and dialogs asked on this view's behalf.
  virtual WindowHandle viewWindow() const { return nullptr; }
  // A message of EnrCarteDuCielAffiche::SendToWindows, handled synchronously
  // (0x9400 refresh with the kinds in wParam and the bits in lParam).
  virtual void chartMessage(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
  // The chart is being destroyed while this view is attached: drop every
  // pointer to it. Called once per chart, after the view has been detached.
  virtual void chartDestroyed(EnrCarteDuCielAffiche* chart) { (void)chart; }
  // The charts this view is attached to, one entry per attachment.
  const std::vector<EnrCarteDuCielAffiche*>& attachedCharts() const { return charts_; }

 private:
  friend class EnrCarteDuCielAffiche;
  std::vector<EnrCarteDuCielAffiche*> charts_;
};

// An array of pointers that grows by a fixed step: capacity 50, then 60, 70...
// It never owns what it points to.
template <typename T>
class GrowingPointerArray {
 public:
  static constexpr int kInitialCapacity = 50;
  static constexpr int kGrowth = 10;

  int count() const { return static_cast<int>(items_.size()); }
  int capacity() const { return capacity_; }
  T* at(int i) const { return i >= 0 && i < count() ? items_[static_cast<size_t>(i)] : nullptr; }
  const std::vector<T*>& items() const { return items_; }
  void append(T* item) {
    if (count() == capacity_) capacity_ += kGrowth;
    items_.reserve(static_cast<size_t>(capacity_));
    items_.push_back(item);
  }
  void removeAt(int i) { items_.erase(items_.begin() + i); }
  // Index of the first (or last) entry equal to item, -1 when none.
  int indexOf(const T* item) const {
    for (int i = 0; i < count(); ++i)
      if (items_[static_cast<size_t>(i)] == item) return i;
    return -1;
  }
  int lastIndexOf(const T* item) const {
    for (int i = count() - 1; i >= 0; --i)
      if (items_[static_cast<size_t>(i)] == item) return i;
    return -1;
  }

 private:
  std::vector<T*> items_;
  int capacity_ = kInitialCapacity;
};

class EnrCarteDuCielAffiche {
 public:
  // Chart part prepared (texts empty, date-hours invalid, every coordinate
  // invalid, body indexes -1, no time zone), no file, no view, modified.
  EnrCarteDuCielAffiche();
  // Tells every attached view that the chart goes; never touches a window otherwise.
  ~EnrCarteDuCielAffiche();
  EnrCarteDuCielAffiche(const EnrCarteDuCielAffiche&) = delete;
  EnrCarteDuCielAffiche& operator=(const EnrCarteDuCielAffiche&) = delete;

  // Removes every view entry and frees the list; the views are not told.
  void ClearWindows();
  // Number of attached views; 0 without a list.
  int CountWindows() const;
  // The same for a chart pointer: INT_MAX for no chart.
  static int CountWindows(const EnrCarteDuCielAffiche* chart);
  // Appends the view (the same view twice stands twice); false for null.
  bool AttachWindow(ChartView* window);
  // Removes the last entry of the view; false for null or a view not attached.
  bool DetachWindow(ChartView* window);

  // The can-close test of a view: asks "Do you want to save horoscope: "
  // only when the view is the last of a modified chart (Yes saves with
  // confirmation), then detaches it. False, or cancel set, means: do not close.
  bool QueryCloseWindow(ChartView* window, const Options* options, bool& cancel);
  // The same for a chart pointer: no chart refuses (false, cancel true).
  static bool QueryCloseWindow(EnrCarteDuCielAffiche* chart, ChartView* window,
                               const Options* options, bool& cancel);

  // Asked before the main window closes every window: the save question of
  // a modified chart, whatever its number of views (Yes saves with
  // confirmation; No is kept in `saveDeclined`, so that neither this round
  // nor the closing of its views asks again). False when the user cancelled
  // or the save failed.
  bool AskSaveAtClose(ChartView* window, const Options* options);

  // Hands the message to every attached view, in list order, synchronously.
  // The list is walked on a copy: a view detached meanwhile is skipped, and
  // the walk stops when a view deletes the chart.
  void SendToWindows(unsigned message, uintptr_t wParam, intptr_t lParam);

  // Writes the chart as a horoscope file (horoscopefile.h): a save dialog
  // when there is no file yet or saveAs is set; with confirm, a Yes/No
  // question before writing over the chart's own file. The box owner is
  // `owner`; options give the dialog's initial folder (may be null). A chart
  // whose UT date-hour is not valid is refused before any dialog; a write
  // that fails shows one box with the path and the system's reason. Either
  // box sets `reported` (when given), so that the caller adds none.
  // Whichever window asks, the chart is never written over a file it keeps
  // out of (keepApart): when its own file is such a file a box says so
  // and the save dialog asks for another name; a name chosen there that is
  // such a file is refused with a box, nothing written, the chart left
  // modified.
  bool Save(WindowHandle owner, const Options* options, bool saveAs, bool confirm,
            bool* reported = nullptr);

  // How two charts that keep out of each other's file are tied.
  enum class Tie {
    window,  // shown together in one window
    source,  // this chart was read again from the other's file while that one was open
    copy,    // the other chart was read again from this one's file
  };
  // Two charts shown together (a superposition): each keeps out of the
  // other's file from then on, whichever window saves it and wherever it
  // stands in the window (inside or outside, shown or hidden), as long as the
  // other chart lives. When both show one file, `keeper` keeps it: only
  // `other` must go elsewhere. A pair already linked keeps its first link.
  // With Tie::source, `other` was read again from `keeper`'s file (see
  // keepCopyOutOfOpenFiles).
  static void keepApart(EnrCarteDuCielAffiche* keeper, EnrCarteDuCielAffiche* other, Tie tie = Tie::window);
  // A file this chart must never be written over, and the chart's tie to
  // the one that holds it.
  struct KeptFile {
    std::string path;
    Tie tie;
  };
  // The current file of each living chart it was tied to, its own file left
  // out where it is the keeper of a file they share.
  std::vector<KeptFile> filesKeptOutOf() const;

  // Capacity of the view list (0 when there is none): 50, growing by 10.
  int viewCapacity() const { return views_ ? views_->capacity() : 0; }
  // The attached views in order (empty when none).
  std::vector<ChartView*> views() const;

  CarteduCiel chart;
  char filePath[PATH_MAX] = {};  // the horoscope file, as long as the system takes; empty while none
  int modified = 1;         // bit 0: changes not saved
  bool saveDeclined = false;  // "No" to the save question while the main window closes

 private:
  friend class ChartView;
  void dropView(ChartView* window);  // every entry, without telling the view
  // "Do you want to save horoscope: ..." with Yes, No and Cancel; Yes saves.
  // 1 saved, -1 No, 0 Cancel or a save that failed.
  int AskSave(ChartView* window, const Options* options);

  struct KeptApart {
    const EnrCarteDuCielAffiche* other;
    std::weak_ptr<bool> otherAlive;
    bool mayShare;  // this chart keeps a file both show
    Tie tie;
  };
  std::vector<KeptApart> keptApart_;
  std::unique_ptr<GrowingPointerArray<ChartView>> views_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The application's open-chart list: owns its charts, capacity 50 growing by 10.
class MemTabEnrCarteDuCielAffiche {
 public:
  MemTabEnrCarteDuCielAffiche() = default;
  // Deletes every chart still held, from the last to the first.
  ~MemTabEnrCarteDuCielAffiche();
  MemTabEnrCarteDuCielAffiche(const MemTabEnrCarteDuCielAffiche&) = delete;
  MemTabEnrCarteDuCielAffiche& operator=(const MemTabEnrCarteDuCielAffiche&) = delete;

  int count() const { return charts_.count(); }
  int capacity() const { return charts_.capacity(); }
  EnrCarteDuCielAffiche* at(int i) const { return charts_.at(i); }
  int indexOf(const EnrCarteDuCielAffiche* chart) const { return charts_.indexOf(chart); }

 private:
  friend bool addOpenChart(std::unique_ptr<MemTabEnrCarteDuCielAffiche>*,
                           std::unique_ptr<EnrCarteDuCielAffiche>&);
  friend bool removeOpenChart(std::unique_ptr<MemTabEnrCarteDuCielAffiche>*,
                              EnrCarteDuCielAffiche**);
  GrowingPointerArray<EnrCarteDuCielAffiche> charts_;  // owned
};

// The application's slot for the list.
using OpenChartsHolder = std::unique_ptr<MemTabEnrCarteDuCielAffiche>;

// Replaces the list in the holder by a new empty one (the old one's charts
// are deleted); false for a null holder.
bool createOpenCharts(OpenChartsHolder* holder);
// Deletes every chart (last first) and the list; the holder becomes empty.
// False for a null holder.
bool destroyOpenCharts(OpenChartsHolder* holder);
// A chart read again from a horoscope file (superposed in a wheel, the natal
// chart of a solar return) keeps out of that file while a chart of the list
// that shows it lives (keepApart with Tie::source): moved or recomputed, it
// is never saved over the file that other windows still show unmoved. Those
// charts keep the file. Nothing for a chart without a file.
void keepCopyOutOfOpenFiles(const OpenChartsHolder* holder, EnrCarteDuCielAffiche* copy);
// Moves the chart into the list (chart becomes empty); false, with the
// caller still owning it, when the holder, its list or the chart is null.
bool addOpenChart(OpenChartsHolder* holder, std::unique_ptr<EnrCarteDuCielAffiche>& chart);
// Deletes the caller's chart when it is in the list and no view is attached,
// and nulls the caller's pointer; otherwise false and nothing changes (a
// chart not in the list stays the caller's).
bool removeOpenChart(OpenChartsHolder* holder, EnrCarteDuCielAffiche** chart);

// The present moment in UT: the computer's local clock moved by the options'
// utMinusLegal hours (when options are given). Always true.
bool currentDateHourUT(mydatehour& out, const Options* options);

/*
 * Shows the calculations listing of a displayed chart, keeps the window's caption in step with the
 * chart's file and modified state, and acts as one of the chart's views. The chart sends refresh
 * messages through chartMessage into EvRefresh, which can rebuild the listing, re-theme it, or
 * both. Saving, the modified query and the close questions are passed on to the chart. The chart
 * is handed back to the open-chart list on close or in the destructor, whichever comes first, and
 * chart_ is then null. The wheel window is opened through an opener installed in a process-wide
 * slot, so the listing needs no link to the wheel window's code.
 */
#include "display/textwindowchart.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPointer>

#include <cstring>

#include "display/listings/listingwriter.h"
#include "display/mdichild.h"
#include "display/textwindowservices.h"
#include "platform/qt/events.h"
#include "platform/qt/logfontqt.h"
#include "platform/qt/waitcursor.h"
#include "platform/qttext/qttext.h"

namespace display {

namespace {
// The chart window's refresh bit that keeps its display settings as confirmed.
constexpr uint32_t kRefreshConfirmSettings = 0x04;

// A function-local static, so the slot exists on first use from any translation unit.
ChartPictureOpener& chartPictureOpenerSlot() {
  static ChartPictureOpener opener;
  return opener;
}

// A file path of the system as a QString (paths are the file system's bytes).
QString fromPath(const char* path) { return korvanta::pathText(std::string_view(path, strnlen(path, 259))); }
}  // namespace

ChartPictureOpener setChartPictureOpener(ChartPictureOpener opener) {
  // The old opener is moved out before the slot is reassigned, so the caller receives it intact.
  ChartPictureOpener previous = std::move(chartPictureOpenerSlot());
  chartPictureOpenerSlot() = std::move(opener);
  return previous;
}

// An empty std::function converts to false, so the picture command is unavailable until an opener
// is installed.
bool hasChartPictureOpener() { return static_cast<bool>(chartPictureOpenerSlot()); }

TWAstroTexte::TWAstroTexte(QWidget* parent, const TextWindowContext& context, EnrCarteDuCielAffiche* chart,
                           EnrCarteDuCielAffiche* outside, bool openPicture)
    : TRichEdWindow(parent, nullptr, QString(), initialBackground(context.optionsRecord()), false),
      context_(context),
      chart_(chart),
      outside_(outside),
      openPicture_(openPicture) {}

TWAstroTexte::~TWAstroTexte() {
  text_.reset();
  // closeEvent sets chart_ to null after handing it back, so the chart is never removed twice.
  if (chart_) removeOpenChart(context_.openCharts, &chart_);
}

void TWAstroTexte::setupWindowExtra() {
  // The title and listing are built before the window attaches to the chart, and the picture opens
  // last, with the title the listing set.
  EvRefresh(korvanta::kRefreshChartText, kRefreshRebuild);
  if (chart_) chart_->AttachWindow(this);
  if (openPicture_) CmChartPicture();
}

void TWAstroTexte::UpdateTitle() {
  if (!chart_) {
    // Without a chart the title is string 3392.
    title_ = stringText(3392);
  } else if (chart_->modified) {
    // An unsaved, modified chart has no file path, so its person's last name names it instead.
    title_ = chart_->filePath[0] ? fromPath(chart_->filePath)
                                 : fromAnsi(listing::field(chart_->chart.person.lastname));
    // The name is cut to 259 characters before the "*" that marks it as modified.
    title_ = title_.left(259) + "*";
  } else {
    title_ = fromPath(chart_->filePath);
  }
  setCaption(title_);
}

bool TWAstroTexte::BuildListing() {
  const korvanta::QtTextMeasure screen;
  // Success needs a chart, a successful build and a text that was actually made.
  bool ok = chart_ && buildChartListing(&chart_->chart, context_.options, context_.hinduAspects, context_.stars,
                                        &text_, screen, TextFormat::rtfTabs) &&
            text_;
  if (ok) ok = LoadText(text_.get(), true, &title_);
  if (!ok) {
    showErrorBox(this, 3287);
    // On failure the text is dropped, so later re-themes and conversions see no text.
    text_.reset();
  }
  return ok;
}

void TWAstroTexte::EvRefresh(uint32_t mask, uint32_t bits) {
  if (!(mask & korvanta::kRefreshChartText)) return;
  const Options* options = context_.optionsRecord();
  // When both bits are set, the listing is rebuilt first and then re-themed and loaded a second
  // time.
  if (bits & kRefreshRebuild) {
    UpdateTitle();
    // The listing is written again in the options' colours and fonts.
    updateTextBackground(options, *this);
    BuildListing();
  }
  if (bits & kRefreshRetheme) {
    UpdateTitle();
    applyTextOptions(options, *this, text_.get());
    LoadText(text_.get(), true);
  }
}

void TWAstroTexte::chartMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  // Only refresh messages are handled: wParam carries the mask and lParam the bits.
  if (message == korvanta::kRefreshEventType)
    EvRefresh(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
}

void TWAstroTexte::chartDestroyed(EnrCarteDuCielAffiche* chart) {
  // Both pointers are checked, since one chart may be the inside and the outside chart at once.
  if (chart_ == chart) chart_ = nullptr;
  if (outside_ == chart) outside_ = nullptr;
}

bool TWAstroTexte::SaveChart(bool saveAs) {
  if (!chart_) {
    showErrorBox(this, 3397);
    return false;
  }
  bool reported = false;
  // When Save has shown its own message it sets reported, so 3397 is shown only for failures
  // nothing has reported yet.
  const bool saved = chart_->Save(this, context_.optionsRecord(), saveAs, false, &reported);
  if (saved) {
    UpdateTitle();
  } else if (!reported) {
    showErrorBox(this, 3397);
  }
  // Whether or not the save succeeded, every text and picture window of the chart, this one
  // included, re-themes its title, and the chart window keeps its settings as confirmed.
  if (chart_)
    chart_->SendToWindows(korvanta::kRefreshEventType, korvanta::kRefreshChartText | korvanta::kRefreshChartPicture,
                          kRefreshRetheme | kRefreshConfirmSettings);
  return saved;
}

bool TWAstroTexte::EvSave(bool saveAs, bool& saved) {
  saved = SaveChart(saveAs);
  // Returning true says the command was handled; the outcome is in saved.
  return true;
}

bool TWAstroTexte::EvQueryModified(std::vector<int32_t>& flags) {
  // Without a chart the window has nothing modified to report.
  if (!chart_) return false;
  flags = {chart_->modified};
  return true;
}

bool TWAstroTexte::EvCloseQuestions(bool ask) {
  if (!chart_) return true;
  if (!ask) {
    // When no question is to be asked, a previous refusal to save is cleared and closing goes
    // ahead.
    chart_->saveDeclined = false;
    return true;
  }
  return chart_->AskSaveAtClose(this, context_.optionsRecord());
}

bool TWAstroTexte::CanClose() {
  bool cancel = false;
  // Closing stops when the chart's query fails or the user cancels.
  if (!EnrCarteDuCielAffiche::QueryCloseWindow(chart_, this, context_.optionsRecord(), cancel) || cancel)
    return false;
  // The text is read-only and unmodified: the control agrees.
  return true;
}

void TWAstroTexte::closeEvent(QCloseEvent* e) {
  if (CanClose()) {
    // Closed is gone for the chart, though the window itself is deleted
    // later: hand the chart back now, so that the last of its views to be
    // deleted never finds it already freed by another.
    if (chart_) removeOpenChart(context_.openCharts, &chart_);
    chart_ = nullptr;
    e->accept();
  } else {
    e->ignore();
  }
}

void TWAstroTexte::CmConvertTo() {
  convertListingTo(this, printFile(), [this](TextFormat format, std::unique_ptr<TMemFTxt>* text) {
    const korvanta::QtTextMeasure screen;
    return chart_ && buildChartListing(&chart_->chart, context_.options, context_.hinduAspects, context_.stars, text,
                                       screen, format);
  });
}

bool TWAstroTexte::CmChartPicture() {
  if (!chart_ || !hasChartPictureOpener()) return false;
  bool opened = false;
  try {
    korvanta::WaitCursor wait;
    opened = chartPictureOpenerSlot()(this, context_, chart_, outside_, title_);
  } catch (...) {
    showErrorBox(this, 3140);
  }
  return opened;
}

void TWAstroTexte::CmHelp() { showWindowHelp(parentWidget(), "html/dialogs/acalculs.htm"); }

PrintFileName TWAstroTexte::printFile() const {
  return printFileName(context_.optionsRecord(), chartDocumentName(chart_ ? &chart_->chart : nullptr, "calculations"));
}

bool TWAstroTexte::EvCommand(int command) {
  switch (command) {
    case kCmConvertTo: CmConvertTo(); return true;
    case kCmChartPicture: CmChartPicture(); return true;
    case kCmHelp: CmHelp(); return true;
    default: return TRichEdWindow::EvCommand(command);
  }
}

void TWAstroTexte::buildPopupMenu(QMenu& menu) {
  addMenuCommand(menu, 3245, kCmChartPicture);
  // The action just added is the picture command, enabled only when there is both an opener and a
  // chart.
  menu.actions().back()->setEnabled(hasChartPictureOpener() && chart_);
  addListingCommands(menu);
}

TWAstroTexte* openChartListingWindow(const TextWindowContext& context, EnrCarteDuCielAffiche* chart,
                                     bool openPicture) {
  return static_cast<TWAstroTexte*>(
      openTextWindow(new TWAstroTexte(nullptr, context, chart, nullptr, openPicture), QString(), kMdiChartListing, 950));
}

}  // namespace display

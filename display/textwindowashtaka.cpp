/*
 * Shows as read-only rich text the ashtakavarga transit periods that a drawing keeps in a shared
 * holder, and keeps a copy of the periods last written. The holder records the settings its list
 * was computed with, and settingsText turns them into the title's parenthesis. Show(true) locks
 * the weak holder, writes the listing and, only on success, stores the text, the title it was
 * written under and a copy of the periods. Later conversions use that copy and title, so they
 * match what is on screen even after the drawing has gone or recomputed.
 */
#include "display/textwindowashtaka.h"

#include <QMenu>

#include "display/mdichild.h"
#include "display/textwindowservices.h"
#include "platform/qt/events.h"
#include "platform/qt/logfontqt.h"

namespace display {

TWAshtakaTexte::TWAshtakaTexte(QWidget* parent, const QString& windowText, const std::unique_ptr<Options>* options,
                               std::weak_ptr<const AshtakaPeriodsHolder> periods, const char* baseTitle)
    : TRichEdWindow(parent, nullptr, windowText, initialBackground(options ? options->get() : nullptr), false),
      options_(options),
      periods_(std::move(periods)),
      baseTitle_(baseTitle ? baseTitle : "") {
  // The periods are copied at construction, so periodsShown has the drawing's list even before the
  // first rebuild.
  if (const auto holder = periods_.lock(); holder && *holder) CopyPeriods(**holder);
}

TWAshtakaTexte::~TWAshtakaTexte() = default;

void TWAshtakaTexte::CopyPeriods(const MemTabEnrAshtaka& source) {
  if (&source == &own_) {
    own_.removeAll();
    return;
  }
  own_.assign(source);
}

bool AshtakaPeriodsHolder::compute(long double centreJD, const CarteduCiel* chart, const CAstaka& settings) {
  std::unique_ptr<MemTabEnrAshtaka> computed;
  // computeAshtakaTransits fills a local list, so on failure neither the held list nor the kept
  // settings change.
  if (!computeAshtakaTransits(computed, centreJD, chart, settings)) return false;
  replace(std::move(computed), settings);
  return true;
}

void AshtakaPeriodsHolder::replace(std::unique_ptr<MemTabEnrAshtaka> list, const CAstaka& settings) {
  list_ = std::move(list);
  // Only the zero date-hour and year length are kept, since they are all that settingsText shows.
  computedWith_ = Settings{settings.zeroDate, settings.yearLength};
}

std::optional<std::string> AshtakaPeriodsHolder::settingsText(const Options* options) const {
  std::optional<Settings> shown = computedWith_;
  // Settings recorded by compute or replace win; only when none were recorded are the current
  // options used.
  if (!shown && options) shown = Settings{options->astaka.zeroDate, options->astaka.yearLength};
  if (!shown) return std::nullopt;
  const mystring zero = shown->zeroDate.toText();
  mystring length;
  length.format("%.2f", shown->yearLength);
  // With, say, a year length of 365.25 the result is the zero date's text, then ", 365.25".
  return std::string(zero.getText() ? zero.getText() : "") + ", " + (length.getText() ? length.getText() : "");
}

mystring TWAshtakaTexte::titleAnsi() const {
  const Options* options = options_ ? options_->get() : nullptr;
  const auto holder = periods_.lock();
  const std::optional<std::string> settings =
      holder ? holder->settingsText(options) : AshtakaPeriodsHolder().settingsText(options);
  mystring title;
  title.assign(baseTitle_);
  if (settings) {
    title.append(" (");
    title.append(settings->c_str());
    title.append(")");
  }
  return title;
}

QString TWAshtakaTexte::title() const {
  // After a listing has been written, the title stays the one it was written under, even if the
  // drawing's settings have changed.
  const mystring t = text_ ? shownTitle_ : titleAnsi();
  return fromAnsi(t.getText() ? t.getText() : "");
}

bool TWAshtakaTexte::Show(bool rebuild) {
  // Without a rebuild the text already held is loaded again, so the result counts as built.
  bool built = !rebuild;
  if (rebuild) {
    // The title names the settings of the periods written under it.
    const auto holder = periods_.lock();
    const mystring ansiTitle = titleAnsi();
    const Options* options = options_ ? options_->get() : nullptr;
    std::unique_ptr<TMemFTxt> text;
    const korvanta::QtTextMeasure screen;
    // Text, shown title and copied periods change together, and only when the listing was built,
    // so a failed rebuild leaves the previous text shown.
    if (holder && *holder && options &&
        buildAshtakaListing(holder->get(), options_, ansiTitle.getText(), &text, screen, TextFormat::rtfTabs)) {
      text_ = std::move(text);
      shownTitle_.assign(ansiTitle.getText() ? ansiTitle.getText() : "");
      CopyPeriods(**holder);
      built = true;
    }
  }
  // The caption is the title of the text shown: the settings the periods
  // were computed with, until a rebuild shows others.
  const QString caption = title();
  setCaption(caption);
  // A failed rebuild still sets the caption but loads nothing.
  if (!built) return false;
  return LoadText(text_.get(), true, &caption);
}

void TWAshtakaTexte::EvRefresh(uint32_t mask, uint32_t bits) {
  if (!(mask & korvanta::kRefreshAshtakaText)) return;
  const Options* options = options_ ? options_->get() : nullptr;
  // The options' colours, fonts and background are applied to the current text before any rebuild,
  // so a plain refresh re-themes the text in place.
  applyTextOptions(options, *this, text_.get());
  Show(bits & kRefreshRebuild);
}

void TWAshtakaTexte::CmConvertTo() {
  convertListingTo(this, printFileName(options_ ? options_->get() : nullptr, "ashtaka"), [this](TextFormat format, std::unique_ptr<TMemFTxt>* text) {
    const korvanta::QtTextMeasure screen;
    // The copy and title of the last shown listing are used here, not the drawing's holder, which
    // may hold other periods or be gone.
    return buildAshtakaListing(&own_, options_, shownTitle_.getText(), text, screen, format);
  });
}

void TWAshtakaTexte::CmHelp() { showWindowHelp(parentWidget(), "html/dialogs/alisteashtaka.htm"); }

bool TWAshtakaTexte::EvCommand(int command) {
  switch (command) {
    case kCmConvertTo: CmConvertTo(); return true;
    case kCmHelp: CmHelp(); return true;
    default: return TRichEdWindow::EvCommand(command);
  }
}

void TWAshtakaTexte::buildPopupMenu(QMenu& menu) {
  addListingCommands(menu);
}

TWAshtakaTexte* openAshtakaListingWindow(const std::unique_ptr<Options>* options,
                                         std::weak_ptr<const AshtakaPeriodsHolder> periods, const char* title) {
  // openTextWindow deletes the window and returns null when it cannot be opened, so the cast of
  // null is null.
  return static_cast<TWAshtakaTexte*>(openTextWindow(
      new TWAshtakaTexte(nullptr, QString(), options, std::move(periods), title), QString(), kMdiAshtakaListing, 550));
}

PrintFileName TWAshtakaTexte::printFile() const {
  // The document name comes from the base window's print file; only the folder is taken from the
  // options.
  return printFileName(options_ ? options_->get() : nullptr, TRichEdWindow::printFile().document);
}

}  // namespace display

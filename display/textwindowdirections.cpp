/*
 * Builds and maintains a read-only rich-text window that lists primary directions from the
 * window's own copies of the aspect and direction lists. The constructor copies the lists and the
 * title, then writes the listing once with a screen text measure. EvRefresh rewrites it only when
 * the rebuild bit is set, and on every refresh of this kind it reapplies options, title and text.
 * Conversion asks the same builder for the format the user picks, so every output comes from the
 * same copies.
 */
#include "display/textwindowdirections.h"

#include <QMenu>

#include "display/mdichild.h"
#include "display/textwindowservices.h"
#include "platform/qt/events.h"
#include "platform/qt/logfontqt.h"

namespace display {

// Only the pointer to the caller's options holder is kept, not the Options, so each refresh reads
// whatever that holder owns at the time, and the holder has to outlive the window.
TWDirectionsTexte::TWDirectionsTexte(QWidget* parent, const QString& windowText, const MemTabAspects* aspects,
                                     const MemTabEnrDirection* directions, const char* title,
                                     const std::unique_ptr<Options>* options, const CarteduCiel* chart)
    : TRichEdWindow(parent, nullptr, windowText, initialBackground(options ? options->get() : nullptr), false),
      options_(options),
      system_(qtSystemTextStyle()) {
  if (title) title_ = std::string(title);
  if (chart) printName_ = chartDocumentName(chart, QStringLiteral("directions"));
  if (aspects) aspects_.assign(*aspects);
  if (directions) directions_.assign(*directions);
  const korvanta::QtTextMeasure screen;
  // A listing that fails leaves no text: the window stays empty.
  if (!buildDirectionsListing(titleText(), &aspects_, &directions_, options_, &text_, screen, TextFormat::rtfTabs,
                              &system_))
    text_.reset();
}

TWDirectionsTexte::~TWDirectionsTexte() = default;

uint32_t TWDirectionsTexte::korvantaDirectionsKind() { return korvanta::kRefreshDirectionsText; }

void TWDirectionsTexte::UpdateTitle() {
  // With a title, at most its first 259 bytes go through fromAnsi; without one, the caption is
  // string 3392.
  const QString title = title_ ? fromAnsi(title_->substr(0, 259).c_str()) : stringText(3392);
  setCaption(title);
}

void TWDirectionsTexte::EvRefresh(uint32_t mask, uint32_t bits) {
  // Refreshes of other kinds are ignored. setupWindowExtra passes bits 0, which skips the rebuild
  // and only loads the text built by the constructor.
  if (!(mask & korvanta::kRefreshDirectionsText)) return;
  const Options* options = options_ ? options_->get() : nullptr;
  if (bits & kRefreshRebuild) {
    // Written again from the window's own copies: the sizes of new fonts are
    // in the text itself, not only in its font table.
    std::unique_ptr<TMemFTxt> text;
    const korvanta::QtTextMeasure screen;
    // The new listing goes into a local and replaces text_ only on success, so a failed rebuild
    // keeps the previous text.
    if (buildDirectionsListing(titleText(), &aspects_, &directions_, options_, &text, screen, TextFormat::rtfTabs,
                               &system_))
      text_ = std::move(text);
  }
  applyTextOptions(options, *this, text_.get());
  UpdateTitle();
  LoadText(text_.get(), true);
}

void TWDirectionsTexte::CmConvertTo() {
  // Each conversion rebuilds from the copies in the requested format instead of converting text_,
  // which holds only the RTF-with-tabs form.
  convertListingTo(this, printFileName(options_ ? options_->get() : nullptr, "directions"), [this](TextFormat format, std::unique_ptr<TMemFTxt>* text) {
    const korvanta::QtTextMeasure screen;
    return buildDirectionsListing(titleText(), &aspects_, &directions_, options_, text, screen, format, &system_);
  });
}

void TWDirectionsTexte::CmHelp() { showWindowHelp(parentWidget(), "html/dialogs/alistedirections.htm"); }

bool TWDirectionsTexte::EvCommand(int command) {
  switch (command) {
    case kCmConvertTo: CmConvertTo(); return true;
    case kCmHelp: CmHelp(); return true;
    default: return TRichEdWindow::EvCommand(command);
  }
}

void TWDirectionsTexte::buildPopupMenu(QMenu& menu) {
  addListingCommands(menu);
}

TWDirectionsTexte* openDirectionsWindow(const MemTabAspects* aspects, const MemTabEnrDirection* directions,
                                        const char* title, const std::unique_ptr<Options>* options,
                                        const CarteduCiel* chart) {
  return static_cast<TWDirectionsTexte*>(
      openTextWindow(new TWDirectionsTexte(nullptr, QString(), aspects, directions, title, options, chart), QString(),
                     kMdiDirections, 2855));
}

PrintFileName TWDirectionsTexte::printFile() const {
  return printFileName(options_ ? options_->get() : nullptr,
                       printName_.isEmpty() ? TRichEdWindow::printFile().document : printName_);
}

}  // namespace display

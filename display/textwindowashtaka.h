// TWAshtakaTexte: the ashtakavarga transit periods that the ashtakavarga
// drawing computed, as read-only rich text titled with the settings they
// were computed with (zero date and year length). A refresh of its kind
// re-themes it, and with the rebuild bit writes the listing again from the
// drawing's current periods under the settings then in force; it converts
// the periods last shown to files, under the window's title, and prints them.
//
// The drawing owns its period list in a shared holder; the window keeps only
// a weak reference to it. Once the drawing has gone a rebuild fails and the
// text shown stays (the window never reads a freed list).
#pragma once

#include <memory>

#include "display/richedit.h"
#include "display/textwindowcommon.h"
#include "engine/ashtakavarga.h"
#include "foundation/mystring.h"

namespace display {

using AshtakaPeriodsHolder = std::unique_ptr<MemTabEnrAshtaka>;

class TWAshtakaTexte : public TRichEdWindow {
  Q_OBJECT

 public:
  void buildPopupMenu(QMenu& menu) override;
  TWAshtakaTexte(QWidget* parent, const QString& windowText, const std::unique_ptr<Options>* options,
                 std::weak_ptr<const AshtakaPeriodsHolder> periods, const char* baseTitle);
  ~TWAshtakaTexte() override;

  // Title, optional rebuild from the drawing's periods, display.
  bool Show(bool rebuild);
  void CmConvertTo();
  void CmHelp();
  bool EvCommand(int command) override;
  // Printed to a file: named as the window, in the options' horoscope folder.
  PrintFileName printFile() const override;
  void EvRefresh(uint32_t mask, uint32_t bits) override;

  // The window's title: base title (zero date-hour, year length), the
  // settings of the text shown (those in force before the first text).
  QString title() const;
  const MemTabEnrAshtaka& periodsShown() const { return own_; }
  const TMemFTxt* text() const { return text_.get(); }

 protected:
  void setupWindowExtra() override { Show(true); }

 private:
  void CopyPeriods(const MemTabEnrAshtaka& source);
  mystring titleAnsi() const;

  const std::unique_ptr<Options>* options_;
  std::weak_ptr<const AshtakaPeriodsHolder> periods_;
  MemTabEnrAshtaka own_;
  std::unique_ptr<TMemFTxt> text_;
  mystring baseTitle_;
  mystring shownTitle_;  // the title the text shown was written under
};

// Opens the listing of the drawing's periods (kind 16, icon 550).
TWAshtakaTexte* openAshtakaListingWindow(const std::unique_ptr<Options>* options,
                                         std::weak_ptr<const AshtakaPeriodsHolder> periods, const char* title);

}  // namespace display

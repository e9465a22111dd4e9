// TWAshtakaTexte: the ashtakavarga transit periods that the ashtakavarga
// drawing computed, as read-only rich text titled with the settings they
// were computed with (zero date and year length). A refresh of its kind
// re-themes it, and with the rebuild bit writes the listing again from the
// drawing's current periods under the settings these were computed with
// (kept with them in the holder, whatever the options say by then); it
// converts the periods last shown to files, under the window's title, and
// prints them.
//
// The drawing owns its period list in a shared holder; the window keeps only
// a weak reference to it. Once the drawing has gone a rebuild fails and the
// text shown stays (the window never reads a freed list).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "display/richedit.h"
#include "display/textwindowcommon.h"
#include "engine/ashtakavarga.h"
#include "foundation/mystring.h"

namespace display {

// The period list of a drawing, where its listing windows find it, with the
// ashtakavarga settings (zero date-hour, year length) it was computed with:
// what a caption or a header names beside these periods. Used as the
// pointer to the list it holds.
class AshtakaPeriodsHolder {
 public:
  AshtakaPeriodsHolder() = default;
  // A list given whole: its settings are those of the options.
  explicit AshtakaPeriodsHolder(std::unique_ptr<MemTabEnrAshtaka> list) : list_(std::move(list)) {}

  MemTabEnrAshtaka* get() const { return list_.get(); }
  MemTabEnrAshtaka& operator*() const { return *list_; }
  MemTabEnrAshtaka* operator->() const { return list_.get(); }
  explicit operator bool() const { return static_cast<bool>(list_); }

  // The periods about a year around centreJD for the chart under `settings`
  // (computeAshtakaTransits): they replace the list, and these settings the
  // ones kept. A failure leaves both as they were.
  bool compute(long double centreJD, const CarteduCiel* chart, const CAstaka& settings);
  // Periods computed under `settings` (not null): they replace the list, and
  // these settings the ones kept.
  void replace(std::unique_ptr<MemTabEnrAshtaka> list, const CAstaka& settings);
  // "<zero date-hour>, <year length>" (the date-hour's short text form, the
  // length with two decimals) of the settings the list was computed with;
  // for a list given whole or none yet, those of `options`; nothing without
  // either.
  std::optional<std::string> settingsText(const Options* options) const;

 private:
  struct Settings {
    mydatehour zeroDate;
    double yearLength = 0;
  };
  std::unique_ptr<MemTabEnrAshtaka> list_;
  std::optional<Settings> computedWith_;
};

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
  // settings of the text shown (before the first text, those of the
  // drawing's periods).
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

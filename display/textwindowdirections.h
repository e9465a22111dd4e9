// TWDirectionsTexte: the primary directions a search found, as read-only rich
// text. The window keeps its own copies of the directions and of the aspect
// list they refer to, and writes the listing from them: at construction, and
// again at a refresh of its kind that asks for a rebuild (new fonts), so it
// stays whole after the command that searched has freed its lists; any other
// refresh of its kind re-themes and re-titles it. It converts the list to files
// and prints it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "display/richedit.h"
#include "display/textwindowcommon.h"
#include "engine/primarydirections.h"

namespace display {

class TWDirectionsTexte : public TRichEdWindow {
  Q_OBJECT

 public:
  void buildPopupMenu(QMenu& menu) override;
  // title: Windows-1252, null for none ("Untitled"); chart: the chart the
  // directions were searched in, whose name the print file takes (null: the
  // window's title).
  TWDirectionsTexte(QWidget* parent, const QString& windowText, const MemTabAspects* aspects,
                    const MemTabEnrDirection* directions, const char* title,
                    const std::unique_ptr<Options>* options, const CarteduCiel* chart = nullptr);
  ~TWDirectionsTexte() override;

  void CmConvertTo();
  void CmHelp();
  bool EvCommand(int command) override;
  // Printed to a file: "<chart name> - directions" when the chart was given,
  // else named as the window, in the options' horoscope folder.
  PrintFileName printFile() const override;
  void EvRefresh(uint32_t mask, uint32_t bits) override;

  const TMemFTxt* text() const { return text_.get(); }

 protected:
  void setupWindowExtra() override { EvRefresh(korvantaDirectionsKind(), 0); }

 private:
  static uint32_t korvantaDirectionsKind();
  void UpdateTitle();
  const char* titleText() const { return title_ ? title_->c_str() : nullptr; }

  const std::unique_ptr<Options>* options_;
  std::unique_ptr<TMemFTxt> text_;
  std::optional<std::string> title_;
  QString printName_;  // empty: the window's title
  MemTabAspects aspects_;
  MemTabEnrDirection directions_;
  SystemTextStyle system_;
};

// Opens the directions a search found in `chart` (kind 4, icon 2855); the
// lists are copied, the caller may free its own at once.
TWDirectionsTexte* openDirectionsWindow(const MemTabAspects* aspects, const MemTabEnrDirection* directions,
                                        const char* title, const std::unique_ptr<Options>* options,
                                        const CarteduCiel* chart = nullptr);

}  // namespace display

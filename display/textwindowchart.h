// TWAstroTexte: the calculations window of a displayed chart. It shows the
// chart's listing as read-only rich text, keeps its title in step with the
// chart's file and modified state, saves the chart when the frame asks
// (0x9402), reports its modified flag (0x9403), converts the listing to RTF,
// HTML or plain-text files, prints it and opens the chart's wheel window.
//
// It is a view of its chart (ChartView): attached at set-up, asked before
// closing, and the chart goes back to the open-chart list when the window
// goes (the list deletes a chart left without views).
#pragma once

#include <functional>
#include <memory>

#include "display/richedit.h"
#include "display/textwindowcommon.h"

namespace display {

// Opens the wheel window of a chart (inside) with an optional outside chart,
// titled as the listing; false when it could not be opened. The chart window
// installs it; without one the "Horoscope &picture" command is disabled.
using ChartPictureOpener = std::function<bool(QWidget* owner, const TextWindowContext& context,
                                              EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside,
                                              const QString& title)>;
ChartPictureOpener setChartPictureOpener(ChartPictureOpener opener);  // returns the previous one
bool hasChartPictureOpener();

class TWAstroTexte : public TRichEdWindow, public ChartView {
  Q_OBJECT

 public:
  void buildPopupMenu(QMenu& menu) override;
  TWAstroTexte(QWidget* parent, const TextWindowContext& context, EnrCarteDuCielAffiche* chart,
               EnrCarteDuCielAffiche* outside, bool openPicture);
  ~TWAstroTexte() override;

  // The title shown and handed to the chart window.
  const QString& title() const { return title_; }
  EnrCarteDuCielAffiche* chart() const { return chart_; }
  const TMemFTxt* text() const { return text_.get(); }

  bool CanClose();
  bool SaveChart(bool saveAs);
  void CmConvertTo();
  bool CmChartPicture();
  void CmHelp();
  bool EvCommand(int command) override;
  // Printed to a file: "<person> - calculations" in the options' horoscope folder.
  PrintFileName printFile() const override;

  // ChartView
  WindowHandle viewWindow() const override { return const_cast<TWAstroTexte*>(this); }
  void chartMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void chartDestroyed(EnrCarteDuCielAffiche* chart) override;

  void EvRefresh(uint32_t mask, uint32_t bits) override;
  bool EvSave(bool saveAs, bool& saved) override;
  bool EvQueryModified(std::vector<int32_t>& flags) override;
  bool EvCloseQuestions(bool ask) override;

 protected:
  void setupWindowExtra() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void UpdateTitle();
  bool BuildListing();

  TextWindowContext context_;
  EnrCarteDuCielAffiche* chart_;
  EnrCarteDuCielAffiche* outside_;
  bool openPicture_;
  std::unique_ptr<TMemFTxt> text_;
  QString title_;
};

// Opens a calculations window on a chart of the open-chart list through the
// installed MDI child opener (kind 1, icon 950); null when none was opened.
TWAstroTexte* openChartListingWindow(const TextWindowContext& context, EnrCarteDuCielAffiche* chart,
                                     bool openPicture);

}  // namespace display

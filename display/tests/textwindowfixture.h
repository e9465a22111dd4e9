// The world of the text-window tests: options, an open-chart list with one
// hand-built chart, an MDI child opener that wraps each window in a plain
// frame, and recorders for the boxes and file dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "documents/displayedchart.h"
#include "display/listings/tests/listingfixtures.h"
#include "display/mdichild.h"
#include "display/tests/printertestsupport.h"
#include "display/textwindowcommon.h"
#include "platform/filedialogs.h"
#include "platform/msgbox.h"

namespace textwindowtest {

// Wraps each client in a frame widget and remembers what it was asked.
class FrameOpener final : public display::MdiChildOpener {
 public:
  // One entry per openChild call, in call order; title is the title passed in, which may be empty,
  // not the title the frame ends up with.
  struct Request {
    int kind;
    int icon;
    QString title;
  };
  // The layout has no margins, so the client fills the 900x600 frame; adding it to the layout
  // reparents it, so each client lives and dies with its frame. With an empty title, the frame
  // takes the client's own window title.
  QWidget* openChild(QWidget* client, const QString& title, int kind, int icon) override {
    auto frame = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client);
    frame->setWindowTitle(title.isEmpty() ? client->windowTitle() : title);
    frame->resize(900, 600);
    frame->show();
    requests.push_back({kind, icon, title});
    // The frames vector owns every frame until TearDown clears it, so the returned pointer stays
    // valid for the whole test.
    frames.push_back(std::move(frame));
    return frames.back().get();
  }
  std::vector<Request> requests;
  std::vector<std::unique_ptr<QWidget>> frames;
};

// A view that only records the chart's messages.
class RecordingView final : public ChartView {
 public:
  struct Message {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  // Records each message in arrival order and does nothing else, so tests can check which chart
  // messages were sent.
  void chartMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    messages.push_back({message, wParam, lParam});
  }
  std::vector<Message> messages;
};

class TextWindowWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    printertest::ensureApplication();
    // The previous opener is kept so TearDown can put it back.
    previousOpener_ = display::setMdiChildOpener(&opener_);
    options_ = listingtest::defaultOptions();
    // Prints to a file go to the test's folder.
    listingtest::setText(options_->horoscopeDirectory, folder_.dir().string().c_str());
    ASSERT_TRUE(createOpenCharts(&openCharts_));
    auto chart = std::make_unique<EnrCarteDuCielAffiche>();
    chart->chart = listingtest::handBuiltChart();
    listingtest::setText(chart->chart.person.lastname, "Dupont");
    // The raw pointer is taken before the unique_ptr is handed to addOpenChart; tests reach the
    // chart through it afterwards.
    chart_ = chart.get();
    ASSERT_TRUE(addOpenChart(&openCharts_, chart));
    context_.openCharts = &openCharts_;
    context_.options = &options_;
    // context_ points at the unique_ptr members themselves, and aspects_, stars_ and hinduAspects_
    // stay empty unless a test fills them.
    context_.aspects = &aspects_;
    context_.stars = &stars_;
    context_.hinduAspects = &hinduAspects_;
  }
  void TearDown() override {
    // The frames, and with them the windows, are destroyed before the open charts they may refer
    // to, and the opener is restored last.
    opener_.frames.clear();
    destroyOpenCharts(&openCharts_);
    display::setMdiChildOpener(previousOpener_);
  }

  static std::string readFile(const std::string& path) {
    // Reads the whole file as raw bytes; an unreadable path gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool boxShown(const char* text) const {
    // Needs an exact match of the whole message text.
    for (const msgbox::Message& m : boxes_.messages())
      if (m.text == text) return true;
    return false;
  }

  FrameOpener opener_;
  display::MdiChildOpener* previousOpener_ = nullptr;
  std::unique_ptr<Options> options_;
  std::unique_ptr<MemTabAspects> aspects_;
  std::unique_ptr<mylist_star> stars_;
  std::unique_ptr<HinduAspectList> hinduAspects_;
  OpenChartsHolder openCharts_;
  EnrCarteDuCielAffiche* chart_ = nullptr;
  display::TextWindowContext context_;
  printertest::TempFolder folder_;
  filedialogs::RecordingFileDialogs dialogs_;
  // Each scoped installer is declared after the recorder it takes, so the recorder is built first
  // and outlives it.
  filedialogs::ScopedFileDialogs scopedDialogs_{dialogs_};
  msgbox::MessageRecorder boxes_;
  msgbox::ScopedPresenter scopedBoxes_{boxes_};
};

}  // namespace textwindowtest

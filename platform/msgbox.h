// The message-box service: every box the programs show goes through one call.
//
// The presenter is pluggable. The GUI installs one that shows a real dialog;
// tests install a MessageRecorder; a program without a display keeps the
// default presenter, which writes the box to stderr and never waits for input.
// Texts and captions are Windows-1252, as every text of the system.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/windowhandle.h"

namespace msgbox {

enum class Icon { none, information, warning, error, question };
// The exclamation mark and the warning sign are one icon.
inline constexpr Icon exclamation = Icon::warning;

enum class Buttons { ok, okCancel, yesNo, yesNoCancel };
enum class Answer { ok, cancel, yes, no };

struct Message {
  std::string text;
  std::string caption;
  Icon icon = Icon::none;
  Buttons buttons = Buttons::ok;
  WindowHandle owner = nullptr;
  bool taskModal = false;  // blocks every window of the program, not only the owner
  // The button Enter presses, one of the message's buttons; the first button when unset.
  std::optional<Answer> defaultButton;
};

// The answer of the first button.
Answer firstButton(Buttons buttons);
// The answer of the message's default button: what pressing Enter gives.
Answer defaultAnswer(const Message& message);

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual Answer present(const Message& message) = 0;
};

// Writes "caption: text" to stderr in UTF-8 and answers with the default button.
class StderrPresenter final : public Presenter {
 public:
  Answer present(const Message& message) override;
};

// Keeps every box shown and answers from a queue (the default button when empty).
class MessageRecorder final : public Presenter {
 public:
  Answer present(const Message& message) override;
  void queueAnswer(Answer answer) { answers_.push_back(answer); }
  const std::vector<Message>& messages() const { return messages_; }
  void clear() {
    messages_.clear();
    answers_.clear();
  }

 private:
  std::vector<Message> messages_;
  std::deque<Answer> answers_;
};

// Installs a presenter (nullptr restores the stderr presenter); returns the previous one.
Presenter* setPresenter(Presenter* presenter);

// Shows a box through the installed presenter and returns the answer.
Answer show(const Message& message);
Answer show(WindowHandle owner, const std::string& text, const std::string& caption, Icon icon,
            Buttons buttons = Buttons::ok);
// A box without owner that blocks every window of the program.
Answer showTaskModal(const std::string& text, const std::string& caption, Icon icon);

// Installs a presenter for the lifetime of the object (tests).
using ScopedPresenter = ScopedService<Presenter, setPresenter>;

}  // namespace msgbox

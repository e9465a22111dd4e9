#include "platform/msgbox.h"

#include <cstdio>
#include <string>

#include "foundation/mystring.h"

namespace msgbox {

namespace {

StderrPresenter& stderrPresenter() {
  static StderrPresenter presenter;
  return presenter;
}

Presenter* g_presenter = nullptr;  // nullptr: the stderr presenter

const char* iconWord(Icon icon) {
  switch (icon) {
    case Icon::information: return "information";
    case Icon::warning: return "warning";
    case Icon::error: return "error";
    case Icon::question: return "question";
    case Icon::none: break;
  }
  return "";
}

}  // namespace

Answer firstButton(Buttons buttons) {
  switch (buttons) {
    case Buttons::yesNo:
    case Buttons::yesNoCancel: return Answer::yes;
    case Buttons::ok:
    case Buttons::okCancel: break;
  }
  return Answer::ok;
}

Answer defaultAnswer(const Message& message) {
  return message.defaultButton.value_or(firstButton(message.buttons));
}

Answer StderrPresenter::present(const Message& message) {
  std::string line;
  if (message.icon != Icon::none) line = std::string("[") + iconWord(message.icon) + "] ";
  if (!message.caption.empty()) {
    line += message.caption;
    line += message.caption.back() == ':' ? " " : ": ";
  }
  line += message.text;
  // Consoles read UTF-8. A line that is UTF-8 already (a file name of the
  // system in it) is written as it is.
  mycodepage utf8;
  utf8.setUtf8();
  mystring console(line.c_str());
  console.setCodePage(utf8);
  if (!console.convertCodePage(utf8, utf8)) {
    console.assign(line.c_str());
    if (console.convertCodePage(mycodepage(), utf8)) line = console.getText();
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return defaultAnswer(message);
}

Answer MessageRecorder::present(const Message& message) {
  messages_.push_back(message);
  return takeQueued(answers_, defaultAnswer(message));
}

Presenter* setPresenter(Presenter* presenter) {
  Presenter* previous = g_presenter ? g_presenter : &stderrPresenter();
  g_presenter = presenter;
  return previous;
}

Answer show(const Message& message) {
  Presenter& presenter = g_presenter ? *g_presenter : stderrPresenter();
  return presenter.present(message);
}

Answer show(WindowHandle owner, const std::string& text, const std::string& caption, Icon icon,
            Buttons buttons) {
  Message message;
  message.text = text;
  message.caption = caption;
  message.icon = icon;
  message.buttons = buttons;
  message.owner = owner;
  return show(message);
}

Answer showTaskModal(const std::string& text, const std::string& caption, Icon icon) {
  Message message;
  message.text = text;
  message.caption = caption;
  message.icon = icon;
  message.taskModal = true;
  return show(message);
}

}  // namespace msgbox

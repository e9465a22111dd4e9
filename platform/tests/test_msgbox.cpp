#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

TEST(MsgBox, RecorderKeepsTheBoxesAndAnswersFromItsQueue) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scope(recorder);
  int owner = 0;
  recorder.queueAnswer(msgbox::Answer::no);
  EXPECT_EQ(msgbox::show(&owner, "Save?", "Horoscope saving", msgbox::Icon::question,
                         msgbox::Buttons::yesNoCancel),
            msgbox::Answer::no);
  // The queue is empty: the first button answers.
  EXPECT_EQ(msgbox::show(nullptr, "text", "caption", msgbox::exclamation, msgbox::Buttons::yesNo),
            msgbox::Answer::yes);
  EXPECT_EQ(msgbox::show(nullptr, "text", "", msgbox::Icon::information), msgbox::Answer::ok);
  // A message that names its default button is answered with it.
  msgbox::Message noByDefault;
  noByDefault.buttons = msgbox::Buttons::yesNo;
  noByDefault.defaultButton = msgbox::Answer::no;
  EXPECT_EQ(msgbox::show(noByDefault), msgbox::Answer::no);

  ASSERT_EQ(recorder.messages().size(), 4u);
  EXPECT_FALSE(recorder.messages()[0].defaultButton.has_value());
  EXPECT_EQ(recorder.messages()[3].defaultButton, msgbox::Answer::no);
  const msgbox::Message& first = recorder.messages()[0];
  EXPECT_EQ(first.text, "Save?");
  EXPECT_EQ(first.caption, "Horoscope saving");
  EXPECT_EQ(first.icon, msgbox::Icon::question);
  EXPECT_EQ(first.buttons, msgbox::Buttons::yesNoCancel);
  EXPECT_EQ(first.owner, &owner);
  EXPECT_FALSE(first.taskModal);
  EXPECT_EQ(recorder.messages()[1].icon, msgbox::Icon::warning);
}

TEST(MsgBox, ScopedPresenterRestoresThePreviousOne) {
  msgbox::MessageRecorder outer, inner;
  msgbox::ScopedPresenter outerScope(outer);
  {
    msgbox::ScopedPresenter innerScope(inner);
    msgbox::show(nullptr, "inner", "c", msgbox::Icon::none);
  }
  msgbox::show(nullptr, "outer", "c", msgbox::Icon::none);
  ASSERT_EQ(inner.messages().size(), 1u);
  ASSERT_EQ(outer.messages().size(), 1u);
  EXPECT_EQ(outer.messages()[0].text, "outer");
}

TEST(MsgBox, WithoutADisplayTheBoxGoesToStderrAndNeverWaits) {
  msgbox::StderrPresenter console;
  msgbox::ScopedPresenter scope(console);
  testing::internal::CaptureStderr();
  const msgbox::Answer answer =
      msgbox::show(nullptr, "/home/x/optionsk244.kvt", "Cannot open file:", msgbox::Icon::error,
                   msgbox::Buttons::okCancel);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, msgbox::Answer::ok);
  EXPECT_EQ(printed, "[error] Cannot open file: /home/x/optionsk244.kvt\n");
  testing::internal::CaptureStderr();
  msgbox::show(nullptr, "Export was successfully done.", "DBE Message", msgbox::Icon::none);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DBE Message: Export was successfully done.\n");
  // The Windows-1252 texts of the program reach the console in UTF-8.
  testing::internal::CaptureStderr();
  msgbox::show(nullptr, "Ann\xE9" "e non valide ou hors intervalle", "", msgbox::Icon::none);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ann\xC3\xA9" "e non valide ou hors intervalle\n");
  // A file name of the system is UTF-8 already.
  testing::internal::CaptureStderr();
  msgbox::show(nullptr, "/home/Jos\xC3\xA9/optionsk244.kvt", "Cannot open file:", msgbox::Icon::none);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open file: /home/Jos\xC3\xA9/optionsk244.kvt\n");
}

TEST(MsgBox, FirstButtons) {
  EXPECT_EQ(msgbox::firstButton(msgbox::Buttons::ok), msgbox::Answer::ok);
  EXPECT_EQ(msgbox::firstButton(msgbox::Buttons::okCancel), msgbox::Answer::ok);
  EXPECT_EQ(msgbox::firstButton(msgbox::Buttons::yesNo), msgbox::Answer::yes);
  EXPECT_EQ(msgbox::firstButton(msgbox::Buttons::yesNoCancel), msgbox::Answer::yes);
}

}  // namespace

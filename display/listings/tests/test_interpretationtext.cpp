// A plain text turned into a document in place: its reserved characters
// escaped for RTF, its line ends made the format's, the whole wrapped in the
// prologue and one run of the normal font.
#include <gmock/gmock.h>

#include "display/listings/tests/listingfixtures.h"
#include "platform/msgbox.h"

namespace {

using namespace listingtest;

struct Converted {
  bool ok;
  std::string text;
  size_t messages;
};

Converted convert(const std::string& plain, TextFormat format) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scoped(recorder);
  auto text = std::make_unique<TMemFTxt>(16, 16);
  text->AppendBytes(plain.data(), static_cast<unsigned>(plain.size()));
  const std::unique_ptr<Options> none;
  const bool ok = formatInterpretationText(&text, kMeasure, &none, format);
  for (const msgbox::Message& m : recorder.messages()) {
    EXPECT_EQ(m.text, "Error while trying to create result text file");
    EXPECT_EQ(m.icon, msgbox::Icon::error);
    EXPECT_EQ(m.owner, nullptr);
  }
  return {ok, textOf(text), recorder.messages().size()};
}

const std::string kRtfPrologue =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1024\n"
    "{\\fonttbl{\\f0\\fmodern DejaVu Sans Mono;}{\\f1\\fmodern DejaVu Sans Mono;}{\\f2\\fmodern DejaVu Sans Mono;}}\n"
    "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;\\red0\\green0\\blue0;}\n"
    "{\\f0\\fs24\\cf0\n";
const std::string kRtfEpilogue = "}\n\\par }\n";
const std::string kHtmlPrologue =
    "<HTML><HEAD><META CHARSET=\"windows-1252\"></HEAD><BODY>\n<SPAN STYLE=\"Font-Size: 12pt\"><FONT  FACE=\"DejaVu Sans Mono\" COLOR = \"#000000\">\n";
const std::string kHtmlEpilogue = "</FONT></SPAN>\n\n</BODY></HTML>\n";

TEST(InterpretationText, EachFormatGetsItsEscapesAndLineEnds) {
  const struct {
    TextFormat format;
    const char* plain;
    std::string expected;
  } cases[] = {
      {TextFormat::rtfTabs, "a{b}\\c\r\n", kRtfPrologue + "a\\{b\\}\\\\c\\par " + kRtfEpilogue},
      {TextFormat::rtfTable, "one\ntwo\n", kRtfPrologue + "one\\par two\\par " + kRtfEpilogue},
      {TextFormat::rtfTabs, "\\par {}", kRtfPrologue + "\\\\par \\{\\}" + kRtfEpilogue},
      {TextFormat::html, "<b>x</b> & y\r\nz\n", kHtmlPrologue + "<b>x</b> & y<p>z<p>" + kHtmlEpilogue},
      {TextFormat::textCrLf, "a\r\nb\nc\r\n\nd", "a\r\nb\r\nc\r\n\r\nd"},
      {TextFormat::textLf, "a\r\nb\rc\n", "a\nb\rc\n"},
      {static_cast<TextFormat>(5), "a{b}\r\n<", "a{b}\r\n<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    const Converted converted = convert(c.plain, c.format);
    EXPECT_TRUE(converted.ok);
    EXPECT_EQ(converted.text, c.expected);
    EXPECT_EQ(converted.messages, 0u);
  }
}

TEST(InterpretationText, AnEmptyTextGivesAnEmptyDocumentAndTheMessage) {
  Converted converted = convert("", TextFormat::rtfTabs);
  EXPECT_FALSE(converted.ok);
  EXPECT_EQ(converted.text, kRtfPrologue + kRtfEpilogue);
  EXPECT_EQ(converted.messages, 1u);

  converted = convert("", TextFormat::textLf);
  EXPECT_FALSE(converted.ok);
  EXPECT_EQ(converted.text, "");
  EXPECT_EQ(converted.messages, 1u);
}

TEST(InterpretationText, NoBufferMeansNothingDone) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scoped(recorder);
  std::unique_ptr<TMemFTxt> empty;
  EXPECT_FALSE(formatInterpretationText(nullptr, kMeasure, nullptr, TextFormat::rtfTabs));
  EXPECT_FALSE(formatInterpretationText(&empty, kMeasure, nullptr, TextFormat::rtfTabs));
  EXPECT_FALSE(empty);
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(InterpretationText, TheOptionsFontsAndColoursAreUsed) {
  const std::unique_ptr<Options> options = defaultOptions();
  auto text = std::make_unique<TMemFTxt>(16, 16);
  text->Append("x");
  ASSERT_TRUE(formatInterpretationText(&text, kMeasure, &options, TextFormat::rtfTabs));
  EXPECT_EQ(textOf(text),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1024\n"
            "{\\fonttbl{\\f0\\fmodern Monospace;}{\\f1\\fmodern Monospace;}{\\f2\\fmodern Monospace;}}\n"
            "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;}\n"
            "{\\f0\\fs-18\\cf0\nx}\n\\par }\n");
}

}  // namespace

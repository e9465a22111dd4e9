// The primary-directions listing: one row per direction, the count, the
// title run, and the system fonts when there are no options.
#include <gmock/gmock.h>

#include "display/listings/tests/listingfixtures.h"
#include "platform/msgbox.h"

namespace {

using namespace listingtest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Index 0 is Conjunction with its default angle, and index 1 is Square at 90. The rows below that
// use aspect 7 and -1 fall outside this table and print a blank aspect column.
MemTabAspects twoAspects() {
  MemTabAspects aspects;
  Aspect conjunction, square;
  setText(conjunction.name, "Conjunction");
  setText(square.name, "Square");
  square.angle = 90;
  aspects.append(conjunction);
  aspects.append(square);
  return aspects;
}

// Every direction gets the same date, 2000-01-01 12:00, so only the promissor, aspect,
// significator and arc columns differ between rows.
EnrDirection direction(signed char promissor, signed char significator, int32_t aspect, bool converse,
                       long double arc) {
  EnrDirection d;
  d.promissor = promissor;
  d.significator = significator;
  d.aspect = aspect;
  d.converse = converse;
  d.arc = arc;
  d.date.setFields(2000, 1, 1, 12, 0, 0, false);
  return d;
}

// With no options pointer, the listing uses freshly made default options. A caller can pass a
// pointer to a null Options to reach the path where there are no options at all.
std::string directionsText(const char* title, const MemTabEnrDirection& directions, TextFormat format,
                           const std::unique_ptr<Options>* options = nullptr) {
  const MemTabAspects aspects = twoAspects();
  const std::unique_ptr<Options> defaults = defaultOptions();
  std::unique_ptr<TMemFTxt> text;
  // EXPECT rather than ASSERT, so the text is returned even when the write fails.
  EXPECT_TRUE(writeDirectionsListing(title, &aspects, &directions, options ? options : &defaults, &text,
                                     kMeasure, format));
  return textOf(text);
}

// In plain text each column is padded to a fixed width: 12 for the promissor, 30 for the aspect
// and 15 for the significator. The arc is right-aligned in 6 characters with two decimals, so
// 123.456 becomes "123.46" and -1.25 becomes " -1.25". A converse direction adds " (c)" to the
// significator.
TEST(DirectionsListing, RowsInPlainTextArePaddedAndTabbed) {
  MemTabEnrDirection directions;
  directions.append(direction(SUN, MARS, 1, true, 12.5L));
  directions.append(direction(MOON, SUN, 0, false, -1.25L));
  directions.append(direction(VENUS, MERCURY, 7, false, 123.456L));
  directions.append(direction(VENUS, MERCURY, -1, false, 0));
  const std::string text = directionsText("Directions of Anne", directions, TextFormat::textCrLf);
  // Each row starts with a line break and ends with a tab. The count line comes after two more
  // line breaks and has no line end of its own.
  EXPECT_EQ(text,
            "Directions of Anne\r\n\r\n"
            "\r\nSun         \tSquare                        \tMars (c)       \t 12.50\t2000-01-01 12:00:00.00 GD\t"
            "\r\nMoon        \tConjunction                   \tSun            \t -1.25\t2000-01-01 12:00:00.00 GD\t"
            "\r\nVenus       \t                              \tMercury        \t123.46\t2000-01-01 12:00:00.00 GD\t"
            "\r\nVenus       \t                              \tMercury        \t  0.00\t2000-01-01 12:00:00.00 GD\t"
            "\r\n\r\nNumber of directions found : 4");
  const std::string lf = directionsText("Directions of Anne", directions, TextFormat::textLf);
  std::string crlfAsLf = text;
  // Each pass erases the CR of the first pair it finds and then searches from the start again. The
  // loop ends because every pass removes one pair.
  for (size_t at; (at = crlfAsLf.find("\r\n")) != std::string::npos;) crlfAsLf.erase(at, 1);
  EXPECT_EQ(lf, crlfAsLf);
}

TEST(DirectionsListing, AnEmptyListGivesTheTitleAnEmptyTableAndCountZero) {
  const MemTabEnrDirection none;
  // An empty list still gives the title, the blank lines, an empty table and a count of 0. The
  // HTML form opens and closes a TABLE with no rows.
  EXPECT_EQ(directionsText("T", none, TextFormat::textCrLf), "T\r\n\r\n\r\n\r\nNumber of directions found : 0");
  EXPECT_EQ(directionsText("T", none, TextFormat::html),
            "<HTML><HEAD><META CHARSET=\"windows-1252\"></HEAD><BODY>\n"
            "<SPAN STYLE=\"Font-Size: -9pt\"><FONT  FACE=\"Monospace\" COLOR = \"#ff00ff\">\n<B><U>T"
            "</U></B></FONT></SPAN>\n"
            "<SPAN STYLE=\"Font-Size: -9pt\"><FONT  FACE=\"Monospace\" COLOR = \"#000000\">\n"
            "<BR>\n<BR>\n<P><TABLE BORDER = 1>\n</TABLE></P>\n<BR>\n<BR>\n"
            "<B>Number of directions found : 0</B></FONT></SPAN>\n\n</BODY></HTML>\n");
}

TEST(DirectionsListing, WithoutOptionsTheFixedFontIsTwelvePoints) {
  MemTabEnrDirection directions;
  directions.append(direction(SUN, MARS, 1, false, 1));
  const std::unique_ptr<Options> none;
  // A pointer to a null Options, not nullptr, so directionsText passes it on instead of its
  // defaults. The font table then holds the default face three times, with black for every colour.
  // \fs24 is in half-points, which makes 12 points.
  const std::string rtf = directionsText(nullptr, directions, TextFormat::rtfTabs, &none);
  EXPECT_THAT(rtf, StartsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1024\n"
                              "{\\fonttbl{\\f0\\fmodern DejaVu Sans Mono;}{\\f1\\fmodern DejaVu Sans Mono;}"
                              "{\\f2\\fmodern DejaVu Sans Mono;}}\n"
                              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue0;\\red0\\green0\\blue0;}\n"
                              // A null title: the title run holds nothing.
                              "{\\f1\\fs24\\cf1\n}\n{\\f0\\fs24\\cf0\n\\par \\par \n\\pard\\tx2700\\tx5400\\tx8100\\tx10800\n"
                              "\\par Sun\\tab Square\\tab Mars\\tab   1.00\\tab 2000-01-01 12:00:00.00 GD\\tab \n"
                              "\\par \\par \\b Number of directions found : 1\\b0 }\n\\par }\n"));

  // The program's own fixed font and text colour; the height is still 12 points.
  SystemTextStyle system;
  // The system style sets a face, a height of 99 and a weight of 700. The output shows only the
  // face, the colour and the 12-point size. Unlike the default run above, the title run here also
  // carries \b.
  system.fixedFont.setFaceName("Courier 10 Pitch");
  system.fixedFont.pitchAndFamily = 0x31;
  system.fixedFont.height = 99;
  system.fixedFont.weight = 700;
  // RTF writes the colour components in decimal: 0x10, 0x20 and 0x30 become 16, 32 and 48.
  system.windowText = {0x10, 0x20, 0x30};
  const MemTabAspects aspects = twoAspects();
  std::unique_ptr<TMemFTxt> text;
  ASSERT_TRUE(writeDirectionsListing("x", &aspects, &directions, nullptr, &text, FixedTextMeasure(120, 15),
                                     TextFormat::rtfTable, &system));
  EXPECT_THAT(textOf(text), HasSubstr("{\\f0\\fmodern Courier 10 Pitch;}"));
  EXPECT_THAT(textOf(text), HasSubstr("\\red16\\green32\\blue48;"));
  EXPECT_THAT(textOf(text), HasSubstr("{\\f1\\fs24\\cf1\\b\nx}\n"));
}

TEST(DirectionsListing, MissingListsFailAndLeaveTheBufferEmpty) {
  msgbox::MessageRecorder recorder;
  msgbox::ScopedPresenter scoped(recorder);
  const MemTabAspects aspects = twoAspects();
  MemTabEnrDirection directions;
  directions.append(direction(SUN, MARS, 1, false, 1));
  const std::unique_ptr<Options> options = defaultOptions();
  std::unique_ptr<TMemFTxt> text;
  // Each call is missing one list or the output pointer, and each one fails.
  EXPECT_FALSE(writeDirectionsListing("t", &aspects, &directions, &options, nullptr, kMeasure, TextFormat::html));
  EXPECT_FALSE(writeDirectionsListing("t", &aspects, nullptr, &options, &text, kMeasure, TextFormat::html));
  // A missing directions list still leaves a buffer created with capacity 50000 and nothing in it.
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetCapacity(), 50000);
  EXPECT_EQ(text->GetLength(), 0u);
  ASSERT_TRUE(writeDirectionsListing("t", &aspects, &directions, &options, &text, kMeasure, TextFormat::html));
  // After a successful write, a failing call empties the buffer again. None of these failures
  // shows a message, as the empty recorder checks.
  EXPECT_FALSE(writeDirectionsListing("t", nullptr, &directions, &options, &text, kMeasure, TextFormat::html));
  EXPECT_EQ(text->GetLength(), 0u);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace

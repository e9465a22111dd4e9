// Names, places, star texts and titles that hold the characters RTF and
// HTML reserve stay text: RTF keeps its braces balanced, and libxml2's HTML
// parser finds no element made of them.
#include <gmock/gmock.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "display/listings/tests/listingfixtures.h"

namespace {

using namespace listingtest;
using ::testing::HasSubstr;
using ::testing::Not;

// Each string mixes the characters RTF reserves (backslash and braces) with those HTML reserves
// (angle brackets, ampersand and quote), so one chart tests both formats.
constexpr const char* kHostileName = "{Evil}\\ <b>&amp;\"";
constexpr const char* kHostileCity = "<script>x</script>";
constexpr const char* kHostileState = "\\par }{";

// Starts from handBuiltChart and replaces each text field named here with reserved characters.
CarteduCiel hostileChart() {
  CarteduCiel chart = handBuiltChart();
  setText(chart.person.lastname, kHostileName);
  setText(chart.person.firstname, "}}}");
  setText(chart.birthplace.city, kHostileCity);
  setText(chart.birthplace.county, "{{{");
  setText(chart.state, kHostileState);
  setText(chart.country, "&lt;\"&");
  return chart;
}

std::unique_ptr<mylist_star> hostileStars() {
  auto stars = std::make_unique<mylist_star>();
  star s;
  setText(s.name, "{{{{{{{{{{{{{{{{{{{{{{{{{{{{{");  // 29 braces: cut to 20 and "..."
  // If this star comment were written out as markup, it would close the listing's table and open
  // an italic element.
  setText(s.comment, "</TD></TR></TABLE><i>");
  stars->append(s);
  return stars;
}

// What libxml2's HTML parser makes of a document: its error messages, the
// names of its elements and its whole text.
struct ParsedHtml {
  std::vector<std::string> errors;
  std::vector<std::string> elements;
  std::string text;
};

// Trailing newlines are stripped so messages can be compared exactly. A null error or a null
// message is recorded as an empty string.
void collectError(void* context, xmlErrorPtr error) {
  auto* parsed = static_cast<ParsedHtml*>(context);
  std::string message = error && error->message ? error->message : "";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  parsed->errors.push_back(message);
}

ParsedHtml parseHtml(const std::string& html) {
  ParsedHtml parsed;
  // The handler points at a local, so it is installed only for this parse and reset to null right
  // after. Later libxml2 errors then never reach a dead object.
  xmlSetStructuredErrorFunc(&parsed, collectError);
  // HTML_PARSE_NONET keeps the parser off the network. The Windows-1252 encoding given here
  // matches the META the listings write.
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), "listing.html", "windows-1252",
                                  HTML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  // A failed parse returns an empty result, and the callers' check on elements then fails.
  if (!doc) return parsed;
  // std::function lets the lambda call itself. It walks depth-first, going to each node's children
  // before its next sibling, and records element names in document order.
  const std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
    for (; node; node = node->next) {
      if (node->type == XML_ELEMENT_NODE) parsed.elements.emplace_back(reinterpret_cast<const char*>(node->name));
      walk(node->children);
    }
  };
  walk(xmlDocGetRootElement(doc));
  // libxml2 allocates the content string, so it is freed with xmlFree and not by the std::string
  // copy.
  xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc));
  parsed.text = reinterpret_cast<const char*>(content);
  xmlFree(content);
  xmlFreeDoc(doc);
  return parsed;
}

size_t countOf(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

TEST(HostileText, RtfStaysBalancedAndHoldsTheEscapedText) {
  const CarteduCiel chart = hostileChart();
  const std::unique_ptr<mylist_star> stars = hostileStars();
  for (TextFormat format : {TextFormat::rtfTabs, TextFormat::rtfTable}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string rtf = chartText(chart, format, &stars);
    EXPECT_TRUE(rtfBalanced(rtf));
    // RTF escapes the backslash and both braces with a backslash. <, & and " pass through
    // unchanged, since RTF gives them no meaning.
    EXPECT_THAT(rtf, HasSubstr("\\b \\{Evil\\}\\\\ <b>&amp;\" \\}\\}\\} \\b0 Woman\\par "));
    EXPECT_THAT(rtf, HasSubstr("<script>x</script> \\{\\{\\{ \\\\par \\}\\{ &lt;\"&  Lon: "));
    std::string braces;
    // Twenty escaped braces followed by "...", and never a twenty-first: the 29-brace star name is
    // cut to 20 characters before it is escaped.
    for (int i = 0; i < 20; ++i) braces += "\\{";
    EXPECT_THAT(rtf, HasSubstr(braces + "..."));
    EXPECT_THAT(rtf, Not(HasSubstr(braces + "\\{")));
  }
}

TEST(HostileText, HtmlParsesWithoutElementsMadeOfTheText) {
  const std::unique_ptr<mylist_star> stars = hostileStars();
  const std::string html = chartText(hostileChart(), TextFormat::html, &stars);
  const ParsedHtml parsed = parseHtml(html);
  ASSERT_FALSE(parsed.elements.empty());
  // The only complaint is the end of the paragraph that each table closes.
  for (const std::string& error : parsed.errors) EXPECT_EQ(error, "Unexpected end tag : p");
  // The table count matches the reference listing's 17, so the star comment's "</TABLE>" neither
  // closed nor added a table.
  EXPECT_EQ(countOf(parsed.elements, "table"), 17u);
  EXPECT_EQ(countOf(parsed.elements, "script"), 0u);
  EXPECT_EQ(countOf(parsed.elements, "i"), 0u);
  // The bold run of the name is the listing's own; the name's "<b>" is text.
  EXPECT_THAT(parsed.text, HasSubstr("{Evil}\\ <b>&amp;\" }}} Woman"));
  EXPECT_THAT(parsed.text, HasSubstr("<script>x</script> {{{ \\par }{ &lt;\"&  Lon: "));
  // The star comment is likewise cut to 20 characters before "...".
  EXPECT_THAT(parsed.text, HasSubstr("</TD></TR></TABLE><i...ERROR"));
}

TEST(HostileText, TheReferenceHtmlParsesWithItsSeventeenTables) {
  const std::string path = std::string(KORVANTA_LISTINGS_GOLDEN_DIR) + "/chart.html";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << path;
  std::string html;
  char block[4096];
  // Reads 4096-byte blocks until fread returns 0, at end of file or on an error.
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) html.append(block, n);
  std::fclose(file);
  const ParsedHtml parsed = parseHtml(html);
  size_t unexpectedEnds = 0;
  for (const std::string& error : parsed.errors) {
    EXPECT_EQ(error, "Unexpected end tag : p");
    ++unexpectedEnds;
  }
  // One unexpected end of p for each of the 17 tables.
  EXPECT_EQ(unexpectedEnds, 17u);
  EXPECT_EQ(countOf(parsed.elements, "table"), 17u);
  EXPECT_THAT(parsed.text, HasSubstr("Durand Am\xC3\xA9lie Woman"));  // read as Windows-1252
}

// A 300-brace title comes out as 249 escaped braces and then the closing brace of the run, never
// 250. This shows the title is cut to 249 characters first and escaped afterwards. Escaping
// doubles the length, so a cut made after escaping could split a "\{" pair.
TEST(HostileText, ALongTitleIsCutBeforeItIsEscaped) {
  const std::string title(300, '{');
  MemTabAspects aspects;
  MemTabEnrDirection directions;
  std::unique_ptr<TMemFTxt> text;
  const std::unique_ptr<Options> options = defaultOptions();
  ASSERT_TRUE(writeDirectionsListing(title.c_str(), &aspects, &directions, &options, &text, kMeasure,
                                     TextFormat::rtfTabs));
  const std::string rtf = textOf(text);
  EXPECT_TRUE(rtfBalanced(rtf));
  std::string escaped;
  for (int i = 0; i < 249; ++i) escaped += "\\{";
  EXPECT_THAT(rtf, HasSubstr("\n" + escaped + "}\n"));
  EXPECT_THAT(rtf, Not(HasSubstr(escaped + "\\{")));
}

}  // namespace

// The listings of a chart whose name holds letters beyond ASCII ("Dœuf Zoë
// Müller", Windows-1252 bytes in the chart) read back right in the readers
// people use: RTF with every byte above 0x7F escaped under a declared code
// page, HTML with its encoding declared, and the table RTF loaded by
// LibreOffice Writer (where it is installed) with the words of the plain text.
#include <gmock/gmock.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "display/listings/rtfdocument.h"
#include "display/listings/tests/listingfixtures.h"
#include "foundation/windows1252.h"

namespace {

using namespace listingtest;
using ::testing::HasSubstr;

constexpr const char* kLastName = "D\x9C" "uf";       // "Dœuf"
constexpr const char* kFirstName = "Zo\xEB M\xFCller";  // "Zoë Müller"
constexpr const char* kNameUtf8 = "D\xC5\x93uf Zo\xC3\xAB M\xC3\xBCller";

CarteduCiel accentedChart() {
  CarteduCiel chart = handBuiltChart();
  setText(chart.person.lastname, kLastName);
  setText(chart.person.firstname, kFirstName);
  setText(chart.birthplace.city, "Z\xFCrich");
  return chart;
}

// The words of a text, split at blanks, tabs and line ends.
std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

TEST(ListingEncodings, RtfEscapesEveryByteAboveAsciiUnderItsDeclaredCodePage) {
  const CarteduCiel chart = accentedChart();
  const std::string plain = windows1252::toUtf8(chartText(chart, TextFormat::textLf));
  ASSERT_THAT(plain, HasSubstr(kNameUtf8));
  for (TextFormat format : {TextFormat::rtfTabs, TextFormat::rtfTable}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string text = chartText(chart, format);
    EXPECT_THAT(text.substr(0, text.find('\n')), HasSubstr("\\ansicpg1252"));
    const auto high = std::find_if(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    EXPECT_EQ(high, text.end()) << "a raw byte at " << (high - text.begin());
    EXPECT_THAT(text, HasSubstr("D\\'9cuf Zo\\'eb M\\'fcller"));
    // Read back, the letters are those of the plain text, word for word.
    rtf::Document document;
    std::string error;
    ASSERT_TRUE(rtf::read(text, document, &error)) << error;
    EXPECT_EQ(wordsOf(document.plainText()), wordsOf(plain));
  }
}

TEST(ListingEncodings, HtmlDeclaresItsEncodingToTheParser) {
  const std::string html = chartText(accentedChart(), TextFormat::html);
  // No encoding given: libxml2's HTML parser takes the one the document declares.
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), "listing.html", nullptr,
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr);
  xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc));
  const std::string text = reinterpret_cast<const char*>(content);
  xmlFree(content);
  xmlFreeDoc(doc);
  EXPECT_THAT(text, HasSubstr(std::string(kNameUtf8) + " Woman"));
  EXPECT_THAT(text, HasSubstr("Z\xC3\xBCrich"));
  // The declaration stands in the head, within the first 1024 bytes where
  // browsers look for it.
  EXPECT_LT(html.find("<META CHARSET=\"windows-1252\">"), html.find("<BODY>"));
  EXPECT_LT(html.find("<BODY>"), 1024u);
}

// Every table of the table RTF starts its row definition afresh: a \cellx
// run follows \trowd, so that no table's cells add to the one before.
TEST(ListingEncodings, EveryRtfTableDefinesItsOwnRow) {
  const std::string text = chartText(accentedChart(), TextFormat::rtfTable);
  size_t tables = 0;
  for (size_t at = text.find("\\cellx"); at != std::string::npos; at = text.find("\\cellx", at + 1)) {
    if (text.compare(at - 6, 6, "\\trowd") == 0) {
      ++tables;
      continue;
    }
    // Otherwise it follows another boundary of the same table.
    const size_t before = text.rfind('\\', at - 1);
    ASSERT_NE(before, std::string::npos);
    EXPECT_EQ(text.compare(before, 6, "\\cellx"), 0) << text.substr(before, at - before + 12);
  }
  EXPECT_GT(tables, 10u);
  size_t rowDefinitions = 0;
  for (size_t at = text.find("\\trowd"); at != std::string::npos; at = text.find("\\trowd", at + 1))
    ++rowDefinitions;
  EXPECT_EQ(rowDefinitions, tables);
}

// Where LibreOffice is installed: Writer loads the table RTF listing, and the
// text it exports has the words of the plain-text listing, in order.
std::string findOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

TEST(ListingEncodings, LibreOfficeLoadsTheTableRtfWithThePlainTextsWords) {
  const std::string soffice = findOnPath("soffice");
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the load is not checked";
  char pattern[] = "/tmp/korvanta-soffice-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const CarteduCiel chart = accentedChart();
  std::ofstream(dir / "listing.rtf", std::ios::binary) << chartText(chart, TextFormat::rtfTable);
  // Its own profile folder: no user's settings, and runs side by side.
  const std::string command = "'" + soffice + "' -env:UserInstallation=file://" + (dir / "profile").string() +
                              " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dir.string() +
                              "' '" + (dir / "listing.rtf").string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "listing.txt", std::ios::binary);
  const std::string converted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 0) << command;
  ASSERT_FALSE(converted.empty()) << "LibreOffice could not load the listing";
  std::string text = converted;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // its byte order mark
  // Writer gives a run of blanks as six-per-em and plain spaces by turns.
  for (size_t at; (at = text.find("\xE2\x80\x86")) != std::string::npos;) text.replace(at, 3, " ");
  const std::vector<std::string> words = wordsOf(text);
  const std::vector<std::string> expected = wordsOf(windows1252::toUtf8(chartText(chart, TextFormat::textLf)));
  EXPECT_EQ(words.size(), expected.size());
  const auto differ = std::mismatch(words.begin(), words.end(), expected.begin(), expected.end());
  EXPECT_TRUE(differ.first == words.end() && differ.second == expected.end())
      << "word " << (differ.first - words.begin()) << ": \""
      << (differ.first == words.end() ? std::string("(end)") : *differ.first) << "\" for \""
      << (differ.second == expected.end() ? std::string("(end)") : *differ.second) << "\"";
  EXPECT_THAT(text, HasSubstr(kNameUtf8));
}

}  // namespace

// The help books as the build lays them out beside the program
// (help/Dorudud_ar and help/korvantatools_us): every topic the programs ask
// for is a page with a title and real text, every link of every page
// resolves, every page is reached from its book's contents, the script
// writers' page lists every script command with its usage message, and the
// help window opened from Help > Contents follows its links.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/help.h"
#include "platform/helpbooks.h"
#include "platform/programdir.h"
#include "platform/qt/helpviewer.h"
#include "scripting/commandtable.h"
#include "shell/tests/shellworld.h"

namespace fs = std::filesystem;

namespace {

const fs::path kHelp = KORVANTA_BIN_DIR "/help";

struct Book {
  const char* folder;    // under help/
  const char* file;      // as the programs name it
  const char* contents;  // its contents page
};
const Book kMainBook{"Dorudud_ar", "Dorudud_ar.ade", "html/sujets/welcome.htm"};
const Book kToolsBook{"korvantatools_us", "korvantatools_us.chm", "html/aindex.htm"};

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every topic a help call of the programs' sources names ("html/....htm"),
// with its book: the tools program's sources ask the tools book, the others
// the main book.
std::map<std::string, const Book*> topicsAskedFor() {
  std::map<std::string, const Book*> topics;
  const fs::path source = KORVANTA_SOURCE_DIR;
  const std::regex topic("\"(html/[A-Za-z0-9_./-]+\\.htm)\"");
  for (const char* part : {"shell", "display", "tools", "platform", "documents", "scripting"}) {
    for (const auto& entry : fs::recursive_directory_iterator(source / part)) {
      const std::string path = entry.path().string();
      if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos) continue;
      // The help binding's table of the books' contents pages names pages of
      // both books; TheContentsOfEachBookAreFoundFromItsPages checks it.
      if (entry.path() == source / "platform/help.cpp") continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = readWhole(entry.path());
      for (std::sregex_iterator m(text.begin(), text.end(), topic), end; m != end; ++m)
        topics[(*m)[1]] = std::string(part) == "tools" ? &kToolsBook : &kMainBook;
    }
  }
  return topics;
}

// The text a reader sees: no tags, entities decoded, blanks collapsed.
std::string visibleText(const std::string& html) {
  std::string body = html;
  const size_t open = body.find("<body");
  if (open != std::string::npos) body.erase(0, open);
  std::string text;
  bool inTag = false;
  for (char c : body) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') {
      inTag = false;
      text += ' ';
    }
  }
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
  for (const auto& [entity, plain] : kEntities)
    for (size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::strlen(entity), plain);
  // Characters by number, &#39; or &#x27;; ASCII only, others as '?'.
  static const std::regex numbered("&#([xX]?)([0-9A-Fa-f]+);");
  std::string decoded;
  auto from = text.cbegin();
  for (std::sregex_iterator m(text.begin(), text.end(), numbered), end; m != end; ++m) {
    decoded.append(from, text.cbegin() + m->position());
    const unsigned long code = std::stoul((*m)[2], nullptr, (*m)[1].length() ? 16 : 10);
    decoded += code < 0x80 ? static_cast<char>(code) : '?';
    from = text.cbegin() + m->position() + m->length();
  }
  decoded.append(from, text.cend());
  text = decoded;
  for (size_t at = 0; (at = text.find("&amp;", at)) != std::string::npos; ++at) text.replace(at, 5, "&");
  std::string collapsed;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += c;
    }
  }
  while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  return collapsed;
}

std::string collapsed(const std::string& text) { return visibleText("<body>" + text); }

size_t wordCount(const std::string& text) {
  std::istringstream in(text);
  size_t n = 0;
  for (std::string w; in >> w;)
    if (std::any_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) ++n;
  return n;
}

std::string titleOf(const std::string& html) {
  static const std::regex title("<title>([^<]*)</title>", std::regex::icase);
  std::smatch m;
  return std::regex_search(html, m, title) ? collapsed(m[1]) : std::string();
}

std::vector<std::string> linksOf(const std::string& html) {
  static const std::regex href("href\\s*=\\s*[\"']([^\"']*)[\"']", std::regex::icase);
  std::vector<std::string> out;
  for (std::sregex_iterator m(html.begin(), html.end(), href), end; m != end; ++m) out.push_back((*m)[1]);
  return out;
}

bool definesAnchor(const std::string& html, const std::string& anchor) {
  return html.find("name=\"" + anchor + "\"") != std::string::npos ||
         html.find("id=\"" + anchor + "\"") != std::string::npos;
}

std::vector<fs::path> pagesOf(const Book& book) {
  std::vector<fs::path> pages;
  const fs::path folder = kHelp / book.folder;
  if (!fs::is_directory(folder)) return pages;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".htm")
      pages.push_back(fs::relative(entry.path(), folder));
  std::sort(pages.begin(), pages.end());
  return pages;
}

// What no page or pop-up says: the names of tools behind the program, and
// characters outside ASCII.
void expectPlainWords(const std::string& text, const std::string& where) {
  EXPECT_EQ(text.find("hh.exe"), std::string::npos) << where;
  const auto high = std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  EXPECT_TRUE(high == text.end()) << where << " is not ASCII at byte " << (high - text.begin());
}

class HelpBook : public testing::Test {
 protected:
  void SetUp() override {
    setProgramDirectory(KORVANTA_BIN_DIR);
    help::resetHelp();
    initHtmlHelp();
  }
  void TearDown() override {
    exitHtmlHelp();
    help::resetHelp();
    setProgramDirectory("");
  }
  help::RecordingHelpViewer viewer_;
  help::ScopedViewer scope_{viewer_};
};

// Each topic the menu commands, Help buttons and windows' help commands ask
// for is a page of its book, shown through the help binding, with a title
// and a body of real text.
TEST_F(HelpBook, EveryTopicAskedForIsAPageWithATitleAndText) {
  const std::map<std::string, const Book*> topics = topicsAskedFor();
  // Both books' contents are among them: the scan found the calls.
  ASSERT_EQ(topics.count(kMainBook.contents), 1u);
  ASSERT_EQ(topics.count(kToolsBook.contents), 1u);
  for (const auto& [topic, book] : topics) {
    SCOPED_TRACE(std::string(book->folder) + "/" + topic);
    const fs::path page = kHelp / book->folder / topic;
    ASSERT_TRUE(fs::is_regular_file(page)) << "missing page " << page;
    const size_t before = viewer_.requests().size();
    const std::string file = std::string(book->file) + ">default_dlg";
    EXPECT_NE(htmlHelp(nullptr, file.c_str(), help::kDisplayTopic, topic.c_str()), 0u);
    ASSERT_EQ(viewer_.requests().size(), before + 1);
    EXPECT_EQ(fs::path(viewer_.requests().back().pagePath), page);
    const std::string html = readWhole(page);
    EXPECT_FALSE(titleOf(html).empty()) << "no title";
    EXPECT_GE(wordCount(visibleText(html)), 60u) << "too little text";
  }
}

// Every page: plain ASCII words, a title, links that resolve (to a page of
// the same book and to an anchor it defines), and a way to it from the
// book's contents.
TEST_F(HelpBook, EveryLinkResolvesAndEveryPageIsReachedFromTheContents) {
  std::map<std::string, std::set<fs::path>> linksAcross;  // by the book they leave
  for (const Book* book : {&kMainBook, &kToolsBook}) {
    SCOPED_TRACE(book->folder);
    const fs::path folder = kHelp / book->folder;
    const std::vector<fs::path> pages = pagesOf(*book);
    ASSERT_FALSE(pages.empty()) << "no page in " << folder;
    std::map<fs::path, std::vector<fs::path>> linksFrom;
    for (const fs::path& page : pages) {
      const std::string where = page.string();
      const std::string html = readWhole(folder / page);
      expectPlainWords(html, where);
      EXPECT_FALSE(titleOf(html).empty()) << where << " has no title";
      for (const std::string& link : linksOf(html)) {
        const std::string target = link.substr(0, link.find('#'));
        const std::string anchor = link.find('#') == std::string::npos ? "" : link.substr(link.find('#') + 1);
        EXPECT_TRUE(link.find(':') == std::string::npos && !link.empty() && link[0] != '/')
            << where << ": not a relative link: " << link;
        if (link.find(':') != std::string::npos || link.empty() || link[0] == '/') continue;
        const fs::path resolved = target.empty() ? page : (page.parent_path() / target).lexically_normal();
        const bool inside = !resolved.empty() && *resolved.begin() != "..";
        if (!inside) {
          // A link to the other book: a page of the help folder, in that book.
          const fs::path across = (fs::path(book->folder) / page.parent_path() / target).lexically_normal();
          const bool toOther = !across.empty() && *across.begin() != ".." && *across.begin() != book->folder &&
                               (*across.begin() == kMainBook.folder || *across.begin() == kToolsBook.folder);
          EXPECT_TRUE(toOther && fs::is_regular_file(kHelp / across)) << where << ": broken link " << link;
          if (toOther) linksAcross[book->folder].insert(across);
          continue;
        }
        EXPECT_TRUE(fs::is_regular_file(folder / resolved)) << where << ": broken link " << link;
        if (!fs::is_regular_file(folder / resolved)) continue;
        if (!anchor.empty()) {
          EXPECT_TRUE(definesAnchor(readWhole(folder / resolved), anchor)) << where << ": no anchor " << link;
        }
        linksFrom[page].push_back(resolved);
      }
    }
    std::set<fs::path> reached{book->contents};
    std::deque<fs::path> next{book->contents};
    while (!next.empty()) {
      const fs::path page = next.front();
      next.pop_front();
      for (const fs::path& target : linksFrom[page])
        if (reached.insert(target).second) next.push_back(target);
    }
    for (const fs::path& page : pages) EXPECT_TRUE(reached.count(page)) << page << " is not reached from the contents";
  }
  // Each book has a link to the other book's contents.
  for (const auto& [from, to] : {std::pair{&kMainBook, &kToolsBook}, std::pair{&kToolsBook, &kMainBook}}) {
    const fs::path contents = fs::path(to->folder) / to->contents;
    EXPECT_TRUE(linksAcross[from->folder].count(contents)) << from->folder << " has no link to " << contents;
  }
  const std::string popups = readWhole(kHelp / "Dorudud_ar/ctxt/ctxt.txt");
  EXPECT_FALSE(popups.empty());
  expectPlainWords(popups, "ctxt/ctxt.txt");
}

// The Contents button of the help window: from any page of a book, that
// book's contents page; nothing for a page outside the help folder.
TEST_F(HelpBook, TheContentsOfEachBookAreFoundFromItsPages) {
  for (const Book* book : {&kMainBook, &kToolsBook}) {
    SCOPED_TRACE(book->folder);
    const fs::path contents = kHelp / book->folder / book->contents;
    for (const fs::path& page : pagesOf(*book))
      EXPECT_EQ(help::contentsPageOf((kHelp / book->folder / page).string()), contents.string()) << page;
  }
  EXPECT_EQ(help::contentsPageOf(KORVANTA_BIN_DIR "/korvanta"), "");
  EXPECT_EQ(help::contentsPageOf("/etc/passwd"), "");
}

// The script writers' page names every command the scripts can call, with
// the usage message the command fails with (blanks may differ).
TEST_F(HelpBook, TheScriptPageListsEveryCommandWithItsUsage) {
  const std::string page = visibleText(readWhole(kHelp / "Dorudud_ar/html/sujets/scripts.htm"));
  ASSERT_FALSE(page.empty());
  for (const ScriptCommand& command : scriptCommands()) {
    const std::regex name("(^|[^A-Za-z0-9_])" + std::string(command.name) + "($|[^A-Za-z0-9_])");
    EXPECT_TRUE(std::regex_search(page, name)) << command.name << " is not on the page";
    const std::string usage = collapsed(command.usage);
    if (!usage.empty()) {
      EXPECT_NE(page.find(usage), std::string::npos) << command.name << ": usage not on the page: " << usage;
    }
  }
}

// Help > Contents in the main window: the help window shows the contents
// page; a click on a link shows the linked page.
class HelpWindow : public ShellWorld {
 protected:
  static void screenshot(QWidget& w, const QString& file) {
    const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(w.grab().save(folder + "/" + file + ".png"));
  }
};

TEST_F(HelpWindow, ContentsThenALinkShowTheirPages) {
  fs::create_directory_symlink(kHelp, root / "program" / "help");
  korvanta::QtHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  start();
  messages.clear();  // the start-up's own boxes
  frame()->EvCommand(10801);
  QTextBrowser* browser = viewer.browser();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(fs::path(browser->source().toLocalFile().toStdString()).lexically_normal(),
            (root / "program/help/Dorudud_ar/html/sujets/welcome.htm").lexically_normal());
  EXPECT_FALSE(browser->documentTitle().isEmpty());
  EXPECT_EQ(browser->window()->windowTitle(), browser->documentTitle());
  EXPECT_GT(browser->toPlainText().size(), 200);
  browser->show();
  QApplication::processEvents();
  screenshot(*browser->window(), QStringLiteral("help-contents"));

  // The link to the new horoscope dialog's page, or else the first one.
  QTextDocument* document = browser->document();
  int at = -1;
  QString href;
  for (QTextBlock block = document->begin(); block.isValid() && href != "../dialogs/adlgnc.htm"; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QString link = fragment.charFormat().anchorHref();
      if (link.isEmpty() || link.startsWith('#')) continue;
      if (at < 0 || link == QStringLiteral("../dialogs/adlgnc.htm")) {
        at = fragment.position() + fragment.length() / 2;
        href = link;
      }
      if (href == QStringLiteral("../dialogs/adlgnc.htm")) break;
    }
  ASSERT_GE(at, 0) << "the contents page has no link";
  QTextCursor cursor(document);
  cursor.setPosition(at);
  browser->setTextCursor(cursor);
  browser->ensureCursorVisible();
  QApplication::processEvents();
  const QPoint point = browser->cursorRect(cursor).center();
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
  QApplication::processEvents();
  const fs::path expected =
      (root / "program/help/Dorudud_ar/html/sujets" / href.section('#', 0, 0).toStdString()).lexically_normal();
  EXPECT_EQ(fs::path(browser->source().toLocalFile().toStdString()).lexically_normal(), expected) << href.toStdString();
  EXPECT_GT(browser->toPlainText().size(), 200);
  screenshot(*browser->window(), QStringLiteral("help-linked-page"));
}

}  // namespace

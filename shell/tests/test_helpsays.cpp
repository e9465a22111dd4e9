// What the help pages and pop-ups quote is what the program does: each
// example, refusal and message listed in helpsays.txt (beside this file) is
// found where the list says, and tried against the reader or the box that
// must answer it; a section the list marks whole quotes nothing the list
// leaves out.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/chartwindowdialogs.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
#include "shell/tests/settingsworld.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBook = KORVANTA_SOURCE_DIR "/shell/programfolder/help/Dorudud_ar";

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The words a reader sees (Windows-1252, as the program's texts): tags
// dropped, entities decoded, blanks collapsed.
std::string visible(const std::string& html) {
  std::string text;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    else if (c == '>' && inTag) inTag = false;
    else if (!inTag) text += c;
  }
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&eacute;", "\xE9"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities)
    for (size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += std::strlen(plain))
      text.replace(at, std::strlen(entity), plain);
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The HTML of a section: "page#Term" is the <dd> after the <dt> that reads
// Term; "ctxt:N" the pop-up text of topic N. Empty when there is none.
std::string sectionHtml(const std::string& where) {
  if (where.rfind("ctxt:", 0) == 0) {
    std::istringstream in(readWhole(kBook / "ctxt/ctxt.txt"));
    std::string text;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      const size_t first = line.find_first_not_of(" \t");
      if (first != std::string::npos && line[first] == ';') continue;
      if (line.rfind(".topic ", 0) == 0) {
        if (inside) break;
        inside = line.substr(7) == where.substr(5);
        continue;
      }
      if (inside) text += line + "\n";
    }
    return text;
  }
  const size_t hash = where.find('#');
  const std::string page = readWhole(kBook / where.substr(0, hash));
  const std::string term = where.substr(hash + 1);
  for (size_t at = 0; (at = page.find("<dt>", at)) != std::string::npos; ++at) {
    const size_t end = page.find("</dt>", at);
    if (end == std::string::npos || visible(page.substr(at + 4, end - at - 4)) != term) continue;
    size_t stop = std::min(page.find("<dt>", end), page.find("</dl>", end));
    return page.substr(end + 5, stop == std::string::npos ? std::string::npos : stop - end - 5);
  }
  return {};
}

// Every quoted text of a section: "&quot;...&quot;" and <code>...</code>.
std::vector<std::string> quotesOf(const std::string& html) {
  std::vector<std::string> quotes;
  static const std::regex quoted("&quot;([\\s\\S]*?)&quot;|<code>([\\s\\S]*?)</code>");
  for (std::sregex_iterator m(html.begin(), html.end(), quoted), end; m != end; ++m)
    quotes.push_back(visible((*m)[1].matched ? (*m)[1].str() : (*m)[2].str()));
  return quotes;
}

struct Line {
  int number;
  std::string where, trier, typed, answer;
};

struct Table {
  std::vector<Line> lines;
  std::vector<std::string> whole;
};

Table readTable() {
  Table table;
  std::istringstream in(readWhole(KORVANTA_SOURCE_DIR "/shell/tests/helpsays.txt"));
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("whole:", 0) == 0) {
      table.whole.push_back(line.substr(6));
      continue;
    }
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
      const size_t bar = line.find(" | ", from);
      fields.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 3;
    }
    EXPECT_EQ(fields.size(), 4u) << "helpsays.txt:" << number;
    if (fields.size() == 4) table.lines.push_back({number, fields[0], fields[1], visible(fields[2]), visible(fields[3])});
  }
  return table;
}

// What a trier answers that the help quotes: the minutes of "move" and the
// "taken" of "folder" are the program's, not the help's words.
bool answerQuoted(const Line& l) {
  if (l.trier == "move") return false;
  return !(l.trier == "folder" && l.answer == "taken");
}

class HelpSays : public SettingsWorld {
 protected:
  // Move or an arrow in a Movings dialog of its own, "typed" in its day
  // count; the field's text after it.
  std::string movings(const std::string& typed, int arrow, std::optional<double>* minutes = nullptr) {
    display::DlgTransits d(nullptr, nullptr);
    d.findChild<QLineEdit*>("2418")->setText(QString::fromLatin1(typed.c_str()));
    if (arrow) {
      d.runArrow(arrow);
    } else {
      d.runCommand(2405);
      if (minutes) *minutes = display::readDayCount(d.form().dayCount) ? std::optional<double>(d.form().step(2405)->minutes)
                                                                      : std::nullopt;
    }
    return d.findChild<QLineEdit*>("2418")->text().toLatin1().toStdString();
  }

  // The folder the words of a "folder" line make, and the path and user
  // number its answer names; empty when this run cannot make it.
  struct Made {
    std::string typed, named;
  };
  std::optional<Made> folderFor(const std::string& words) {
    constexpr uid_t kAnother = 12345;
    const fs::path place = root / "typed";
    fs::create_directories(place);
    if (words == "relative" || words == "/tmp") return Made{words, words};
    if (words == "a copy that cannot be written") {
      fs::create_directory(place / "fresh");
      return Made{(place / "fresh").string(), {}};
    }
    if (words[0] == '/') {
      fs::create_directories(place.string() + words);
      return Made{place.string() + words, {}};
    }
    if (::geteuid() != 0) return std::nullopt;  // only root can plant another user's
    const fs::path at = place / "folder";
    if (words == "open to all") {
      fs::create_directory(at);
      ::chmod(at.c_str(), 0777);
      return Made{at.string(), at.string()};
    }
    if (words == "open to its group") {
      fs::create_directory(at);
      EXPECT_EQ(::chown(at.c_str(), 0, kNobody), 0);  // the group of "nobody", another user
      ::chmod(at.c_str(), 0770);
      return Made{at.string(), at.string()};
    }
    if (words == "another user's") {
      makeOwnedFolder(at, kAnother, 0755);
      return Made{at.string(), at.string()};
    }
    if (words == "a link planted") {
      makeOwnedFolder(place / "shared", 0, 01777);
      makeOwnedFolder(place / "theirs", kAnother, 0755);
      makeOwnedLink(place / "theirs", place / "shared" / "planted", kAnother);
      return Made{(place / "shared" / "planted").string(), (place / "shared" / "planted").string()};
    }
    if (words == "a link a team member made") {
      // A team's folder (3775: its members add entries, each kept to its
      // owner), a member's link there to root's own folder.
      makeOwnedFolder(place / "team", 0, 03775);
      makeOwnedFolder(place / "ours", 0, 0700);
      makeOwnedLink(place / "ours", place / "team" / "member", kAnother);
      return Made{(place / "team" / "member").string(), (place / "team" / "member").string()};
    }
    if (words == "open to another user by its access list" || words == "open to another group by its access list") {
      makeOwnedFolder(at, 0, 0700);
      setAccessList(at, words.find("user") != std::string::npos ? "u::rwx,g::---,o::---,u:12345:rwx,m::rwx"
                                                                : "u::rwx,g::---,o::---,g:12345:rwx,m::rwx");
      return Made{at.string(), at.string()};
    }
    if (words == "holding another user's options") {
      makeOwnedFolder(at, 0, 0700);
      makeOwnedFile(at / kOptionsFileName, "x", kAnother, 0644);
      return Made{at.string(), at.string()};
    }
    ADD_FAILURE() << "no folder is made for \"" << words << "\"";
    return std::nullopt;
  }

  // The box of OK on the folder (none when the dialog took it).
  std::optional<msgbox::Message> okOn(const std::string& typed, bool tooSmall) {
    messages.clear();
    bool closed = false;
    {
      std::optional<ScopedFileSizeLimit> limit;
      if (tooSmall) limit.emplace(10000);
      run<shell::DlgRepertoirePrive>(10602, [&](shell::DlgRepertoirePrive& d) {
        setText(d, 1543, QString::fromStdString(typed));
        click(d, 1);
        closed = d.result() == QDialog::Accepted;
      });
    }
    EXPECT_EQ(closed, messages.messages().empty()) << typed;
    if (messages.messages().empty()) return std::nullopt;
    EXPECT_EQ(messages.messages().size(), 1u) << typed;
    return messages.messages()[0];
  }
};

// Each line of the list: its quote stands where it says, and the program
// answers it as the line says.
TEST_F(HelpSays, EachQuoteIsWhatTheProgramDoes) {
  const Table table = readTable();
  ASSERT_FALSE(table.lines.empty());
  const fs::path cwd = fs::current_path();
  fs::current_path(root);
  for (const Line& l : table.lines) {
    SCOPED_TRACE("helpsays.txt:" + std::to_string(l.number) + ": " + l.trier + " \"" + l.typed + "\"");
    const std::string section = visible(sectionHtml(l.where));
    ASSERT_FALSE(section.empty()) << l.where << " is not found";
    const bool typedIsWords = l.trier == "folder" || l.trier == "boxline" || l.trier == "caption";
    if (!typedIsWords || l.typed[0] == '/') {
      EXPECT_NE(section.find(l.typed), std::string::npos) << l.where << " does not quote \"" << l.typed << "\"";
    }
    if (answerQuoted(l)) {
      EXPECT_NE(section.find(l.answer), std::string::npos) << l.where << " does not quote \"" << l.answer << "\"";
    }

    if (l.trier == "move") {
      messages.clear();
      std::optional<double> minutes;
      movings(l.typed, 0, &minutes);
      if (l.answer == "refused") {
        EXPECT_FALSE(minutes.has_value());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, display::kDayCountRefusal);
      } else {
        ASSERT_TRUE(minutes.has_value());
        EXPECT_NEAR(*minutes, std::stod(l.answer), 1e-6);
        EXPECT_TRUE(messages.messages().empty());
      }
    } else if (l.trier == "movebox") {
      messages.clear();
      movings(l.typed, 0);
      ASSERT_EQ(messages.messages().size(), 1u);
      EXPECT_EQ(messages.messages()[0].text, l.answer);
    } else if (l.trier == "up" || l.trier == "down") {
      messages.clear();
      EXPECT_EQ(movings(l.typed, l.trier == "up" ? 1 : -1), l.answer);
      EXPECT_TRUE(messages.messages().empty());
    } else if (l.trier == "folder" || l.trier == "boxline" || l.trier == "caption") {
      const std::optional<Made> made = folderFor(l.typed);
      if (!made) continue;
      const std::optional<msgbox::Message> box = okOn(made->typed, l.typed == "a copy that cannot be written");
      if (l.trier == "caption") {
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->caption, l.answer);
      } else if (l.trier == "boxline") {
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text.substr(0, box->text.find('\n')), l.answer);
      } else if (l.answer == "taken") {
        EXPECT_FALSE(box.has_value()) << box->text;
      } else {
        std::string said = l.answer;
        for (const char* word : {"folder", "link"})
          if (said.rfind(word, 0) == 0) said.replace(0, std::strlen(word), made->named);
        if (said.size() > 7 && said.compare(said.size() - 7, 7, " folder") == 0)
          said.replace(said.size() - 6, 6, made->named);
        if (const size_t n = said.find(" write folder "); n != std::string::npos) said.replace(n + 7, 6, made->named);
        if (const size_t n = said.find("number n"); n != std::string::npos) said.replace(n, 8, "number 12345");
        if (said.back() != '.') said += '.';
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, "Not a correct value for this field\nNew private Korvanta directory: " + said);
      }
    } else {
      ADD_FAILURE() << "no trier \"" << l.trier << "\"";
    }
  }
  fs::current_path(cwd);
}

// A section the list marks whole quotes no example, refusal or message that
// the list does not try.
TEST(HelpSaysWhole, EveryQuoteOfAWholeSectionIsTried) {
  const Table table = readTable();
  ASSERT_FALSE(table.whole.empty());
  for (const std::string& where : table.whole) {
    std::set<std::string> listed;
    for (const Line& l : table.lines)
      if (l.where == where) {
        listed.insert(l.typed);
        listed.insert(l.answer);
      }
    const std::string html = sectionHtml(where);
    ASSERT_FALSE(html.empty()) << where;
    for (const std::string& quote : quotesOf(html))
      EXPECT_TRUE(listed.count(quote)) << where << " quotes \"" << quote << "\", which helpsays.txt does not try";
  }
}

}  // namespace

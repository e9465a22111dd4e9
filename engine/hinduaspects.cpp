#include "engine/hinduaspects.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/damagedfile.h"
#include "data/privatedir.h"
#include "engine/vedictables.h"
#include "foundation/atomicfile.h"
#include "foundation/cnumeric.h"
#include "foundation/myfile.h"
#include "foundation/outsidetext.h"
#include "foundation/recordreport.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {


constexpr const char* kCommentLines[] = {
    "# Syntax: id_planet@aspectingsign_1@aspectingsign_2@aspectingsign_3 and so on",
    "# with aspectingsign_i nsign_from_zero:pen_interne:pen_extern:pen_intern_onto_extern;pen_extern_onto_intern",
    "# with pen_xxxx alpha RGB pensize dashstyle",
    "# with dashstyle  0=DashStyleSolid, 1=DashStyleDash, 2=DashStyleDot, 3=DashStyleDashDot, 4 =DashStyleDashDotDot",
};

constexpr const char* kDefaultLines[] = {
    "0@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0",
    "1@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0",
    "2@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0",
    "3@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0",
    "4@3:255 FF0000 1.0 0:255 FF0000 1.0 0:255 FF0000 1.0 0 :255 FF0000 1.0 0"
    "@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0"
    "@7:255 00FF00 1.0 0:255 00FF00 1.0 0:255 00FF00 1.0 0 :255 00FF00 1.0 0",
    "5@4:255 0000FF 1.0 0:255 0000FF 1.0 0:255 0000FF 1.0 0 :255 0000FF 1.0 0"
    "@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0"
    "@8:255 0000FF 1.0 0:255 0000FF 1.0 0:255 0000FF 1.0 0 :255 0000FF 1.0 0",
    "6@2:255 0000FF 1.0 0:255 0000FF 1.0 0:255 0000FF 1.0 0 :255 0000FF 1.0 0"
    "@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0"
    "@9:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0",
    "9@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0",
    "10@6:255 000000 1.0 0:255 000000 1.0 0:255 000000 1.0 0 :255 000000 1.0 0",
};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  for (;;) {
    const size_t at = text.find(separator, begin);
    parts.push_back(text.substr(begin, at == std::string_view::npos ? std::string_view::npos : at - begin));
    if (at == std::string_view::npos) return parts;
    begin = at + 1;
  }
}

bool readInt(std::string_view field, int& out) {
  const mystring text(std::string(field).c_str());
  return text.getInt(out);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Readers of one pen value each, from position p of a NUL-terminated text;
// false (p unchanged) when no value is there.
bool readDecimalInt(const char*& p, int32_t& out) {
  char* end;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  p = end;
  return true;
}

bool readColour(const char*& p, uint32_t& out) {
  const char* q = p;
  while (isBlank(*q)) ++q;
  uint32_t v = 0;
  int digits = 0;
  for (; digits < 6; ++digits, ++q) {
    const char c = *q;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (digits == 0) return false;
  out = v;
  p = q;
  return true;
}

bool readSize(const char*& p, float& out) {
  char* end;
  const float v = strtof_l(p, &end, cLocale());
  if (end == p) return false;
  out = v;
  p = end;
  return true;
}

// Alpha, colour, size and dash style in turn; a value that cannot be read
// leaves it and the following ones as they are. A value read but outside its
// range (alpha 0-255, a size above 0 and at most kMaxHinduPenSize, dash style
// 0-4; a size that is not a number is outside) is ignored by itself.
// The count of values read, 4 for a whole pen.
int readPen(std::string_view field, aspect_hindou::Pen& pen) {
  const std::string text(field);
  const char* p = text.c_str();
  int32_t alpha, dashStyle;
  uint32_t colour;
  float size;
  if (!readDecimalInt(p, alpha)) return 0;
  if (alpha >= 0 && alpha <= 255) pen.alpha = alpha;
  if (!readColour(p, colour)) return 1;
  pen.color = colour;
  if (!readSize(p, size)) return 2;
  if (size > 0 && size <= kMaxHinduPenSize) pen.size = size;
  if (!readDecimalInt(p, dashStyle)) return 3;
  if (dashStyle >= 0 && dashStyle <= 4) pen.dashStyle = dashStyle;
  return 4;
}

// Why a line (cleaned, neither blank nor a comment) cannot be a record as
// the program writes them, in a few words; empty when it can. A line may
// leave out pens, and the values after a pen's first ones (those keep their
// defaults, readPen); what it holds must be a body number, sign distances
// and pens that start with their alpha.
std::string lineDamage(const std::string& line) {
  const std::vector<std::string_view> fields = split(line, '@');
  int number;
  if (!readInt(fields[0], number) || number < 0 || number >= kBodyCount)
    return "it does not start with a body number from 0 to " + std::to_string(kBodyCount - 1);
  for (size_t f = 1; f < fields.size(); ++f) {
    if (fields[f].empty()) continue;
    const std::vector<std::string_view> sub = split(fields[f], ':');
    if (!readInt(sub[0], number) || number < 0 || number >= aspect_hindou::kDistanceCount)
      return "a sign distance is not a number from 0 to " + std::to_string(aspect_hindou::kDistanceCount - 1);
    for (size_t p = 1; p < sub.size(); ++p) {
      if (sub[p].empty()) continue;
      aspect_hindou::Pen pen;
      if (p > aspect_hindou::kPenCount) return "a sign distance has more than four pens";
      if (readPen(sub[p], pen) == 0) return "a pen does not start with its alpha, a number";
    }
  }
  return {};
}

// The line as read from the file: without tabs, CR and LF, blanks trimmed.
std::string cleanLine(std::string_view raw) {
  std::string line;
  for (char c : raw)
    if (c != '\t' && c != '\r' && c != '\n') line += c;
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}


// Each line of the text that is a record, cleaned (cleanLine), with its
// number from 1, to `take`, for as long as it answers true.
template <typename Take>
void forEachRecordLine(const std::string_view text, Take take) {
  uint64_t number = 0;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    const std::string line = cleanLine(text.substr(begin, end - begin));
    begin = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (!take(line, number)) return;
  }
}

// The records of the text, and in `report` the lines left out; null when
// memory runs out.
std::unique_ptr<HinduAspectList> parseHinduAspects(const std::string& text, RecordFileReport& report) {
  auto list = std::make_unique<HinduAspectList>();
  aspect_hindou record;
  bool outOfMemory = false;
  // Blank and comment lines make no record, and the lines after the first
  // kMaxHinduAspectRecords records are not read: a large file never makes a
  // large list.
  if (list->getCount() < kMaxHinduAspectRecords)
    forEachRecordLine(text, [&](const std::string& line, uint64_t number) {
      ++report.records;
      const std::string why = lineDamage(line);
      if (!why.empty()) {
        report.leftOut.push_back({number, why});
      } else {
        record.parseLine(line.c_str());
        if (!list->append(record)) {
          outOfMemory = true;
          return false;
        }
      }
      return list->getCount() < kMaxHinduAspectRecords;
    });
  if (outOfMemory) return nullptr;
  return list;
}

}  // namespace

size_t hinduAspectRecordLines(std::string_view text) {
  size_t count = 0;
  forEachRecordLine(text, [&](const std::string&, uint64_t) { return ++count, true; });
  return count;
}

void aspect_hindou::clear() {
  planet = kNoPlanet;
  for (int d = 0; d < kDistanceCount; ++d) {
    aspected[d] = false;
    for (Pen& p : pens[d]) p = Pen{};
  }
}

bool aspect_hindou::parseLine(const char* line) {
  clear();
  if (!line) return true;
  const std::vector<std::string_view> fields = split(line, '@');
  int body;
  if (readInt(fields[0], body) && body >= 0 && body < kBodyCount) planet = static_cast<uint8_t>(body);
  for (size_t f = 1; f < fields.size(); ++f) {
    const std::vector<std::string_view> sub = split(fields[f], ':');
    int d;
    if (!readInt(sub[0], d) || d < 0 || d >= kDistanceCount) continue;
    aspected[d] = true;
    for (int p = 0; p < kPenCount && p + 1 < static_cast<int>(sub.size()); ++p)
      if (!sub[p + 1].empty()) readPen(sub[p + 1], pens[d][p]);
  }
  return true;
}

bool aspect_hindou::isAspected(int distance) const {
  return distance >= 0 && distance < kDistanceCount && aspected[distance];
}

const aspect_hindou::Pen* aspect_hindou::pen(int distance, int p) const {
  if (distance < 0 || distance >= kDistanceCount || p < 0 || p >= kPenCount) return nullptr;
  return &pens[distance][p];
}

int32_t aspect_hindou::getAlpha(int distance, int p) const {
  const Pen* x = pen(distance, p);
  return x ? x->alpha : 255;
}

uint32_t aspect_hindou::getColor(int distance, int p) const {
  const Pen* x = pen(distance, p);
  if (!x) return 0;
  const uint32_t c = x->color;
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

float aspect_hindou::getPenSize(int distance, int p) const {
  const Pen* x = pen(distance, p);
  return x ? x->size : 10.0f;
}

int32_t aspect_hindou::getDashStyle(int distance, int p) const {
  const Pen* x = pen(distance, p);
  return x ? x->dashStyle : 0;
}

mystring formatHinduAspectLine(const aspect_hindou& record) {
  std::string line;
  bool any = false;
  char piece[96];
  CNumericScope c;
  for (int d = 0; d < aspect_hindou::kDistanceCount; ++d) {
    if (!record.aspected[d]) continue;
    if (!any) {
      std::snprintf(piece, sizeof piece, "%d@", record.planet);
      line += piece;
      any = true;
    }
    std::snprintf(piece, sizeof piece, "%d:", d);
    line += piece;
    for (const aspect_hindou::Pen& p : record.pens[d]) {
      std::snprintf(piece, sizeof piece, "%d %06lx %05.2f %d:", p.alpha, static_cast<unsigned long>(p.color),
                    static_cast<double>(p.size), p.dashStyle);
      line += piece;
    }
    line += '@';
  }
  return mystring(line.c_str());
}

std::unique_ptr<HinduAspectList> defaultHinduAspects() {
  auto list = std::make_unique<HinduAspectList>();
  aspect_hindou record;
  for (const char* line : kDefaultLines) {
    record.parseLine(line);
    if (!list->append(record)) return nullptr;
  }
  return list;
}

std::unique_ptr<HinduAspectList> loadHinduAspects(std::string* reason) {
  if (reason) reason->clear();
  char directory[kPrivateDirectoryBufferSize];
  if (!getPrivateDirectory(directory, sizeof directory, nullptr)) return nullptr;
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += kHinduAspectsFileName;
  std::unique_ptr<HinduAspectList> defaults = defaultHinduAspects();
  if (!defaults) return nullptr;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    // The first start: the defaults, written without a word.
    saveHinduAspects(defaults.get(), path.c_str());
    return defaults;
  }
  std::string text, why;
  const bool read = readWholeFile(path.c_str(), text, &why, kMaxHinduAspectsFileSize);
  const int error = errno;
  if (!read && reason) *reason = why;
  RecordFileReport report;
  std::unique_ptr<HinduAspectList> list;
  if (read) {
    list = parseHinduAspects(text, report);
    if (!list) return nullptr;
  }
  // What the box says under the file's name; the defaults replace the file
  // only when nothing of it can be used and it is set aside first.
  std::string said;
  const auto replaceBy = [&](const std::string& found) {
    replaceDamagedFile(path, found, DamagedKeeping::setAside, {"The default Hindu aspects", true},
                       [&] { return saveHinduAspects(defaults.get(), path.c_str()); });
  };
  if (!read && error == EFBIG) {
    replaceBy("The file cannot be read: " + why + ".\n");
  } else if (!read) {
    // A link to nothing, a folder, a FIFO: the user's, left as it is.
    said = "The file cannot be read: " + why + ".\nThe default Hindu aspects are used; the file is left as it is.";
  } else if (text.empty()) {
    replaceBy("The file is empty: it holds no line, not even the comments the program writes.\n");
  } else if (!report.leftOut.empty()) {
    if (list->getCount() == 0) {
      replaceBy(leftOutText(report, "line", 0));
    } else {
      said = leftOutText(report, "line", 0) +
             (list->getCount() == 1 ? std::string("The other record is used.")
                                    : "The other " + std::to_string(list->getCount()) + " records are used.") +
             " The file is left as it is.\n";
      const std::string copy = keepDamagedCopy(path);
      said += copy.empty() ? std::string("No copy of it could be kept: ") + outsidetext::systemReason(errno) + "."
                           : "A copy of it is kept as " + windows1252::fromPath(copy) + ".";
    }
  }
  if (!said.empty())
    msgbox::show(nullptr, windows1252::fromPath(path) + "\n" + said, loadResourceStringRotating(3106),
                 msgbox::Icon::warning);  // "Cannot read file:"
  // A file of comments alone is a list without records, as the user wrote it.
  if (read && !text.empty() && (report.leftOut.empty() || list->getCount() > 0)) return list;
  return defaults;
}

bool saveHinduAspects(const HinduAspectList* list, const char* path) {
  if (!list || !path) return false;
  std::string text;
  for (const char* line : kCommentLines) (text += line) += "\r\n";
  for (uint32_t i = 0; i < list->getCount(); ++i) {
    const mystring line = formatHinduAspectLine(*list->at(i));
    if (line.getText()) text += line.getText();
    text += "\r\n";
  }
  return replaceFileContents(path, text.data(), text.size());
}

namespace {

// The first record for body b that aspects the distance.
const aspect_hindou* findAspect(const HinduAspectList* list, int b, int distance) {
  for (uint32_t i = 0; i < list->getCount(); ++i) {
    const aspect_hindou* r = list->at(i);
    if (r->getPlanet() == b && r->isAspected(distance)) return r;
  }
  return nullptr;
}

bool answer(const aspect_hindou* record, int distance, bool sameChart, const uint8_t* penSelector,
            const HinduAspectPen& out) {
  if (!record) return false;
  if (!penSelector) return true;
  const bool outer = *penSelector == 1;
  const int pen = sameChart ? (outer ? 1 : 0) : (outer ? 3 : 2);
  if (out.alpha) *out.alpha = record->getAlpha(distance, pen);
  if (out.color) *out.color = record->getColor(distance, pen);
  if (out.size) *out.size = record->getPenSize(distance, pen);
  if (out.dashStyle) *out.dashStyle = record->getDashStyle(distance, pen);
  return true;
}

}  // namespace

bool hinduAspectOnPlanet(int a, int b, const CarteduCiel* chartA, const CarteduCiel* chartB, bool navamsa,
                         const HinduAspectList* list, const uint8_t* penSelector, const HinduAspectPen& out) {
  if (!chartA || !chartB || !list || !isBody(a) || !isBody(b)) return false;
  const int column = navamsa ? kNavamsaColumn : 0;
  const int signA = chartA->subs[a][column], signB = chartB->subs[b][column];
  if (!isSign(signA) || !isSign(signB)) return false;
  const int distance = normalizeSign(signA - signB);
  return answer(findAspect(list, b, distance), distance, chartA == chartB, penSelector, out);
}

bool hinduAspectOnHouse(int house, int b, const CarteduCiel* houseChart, const CarteduCiel* chartB,
                        const HinduAspectList* list, const uint8_t* penSelector, const HinduAspectPen& out) {
  if (!houseChart || !chartB || !list || house < 0 || house >= kHouseCount || !isBody(b)) return false;
  const int signHouse = signOfCusp(houseChart->fixhouses[house]);
  const int signB = chartB->subs[b][0];
  if (!isSign(signHouse) || !isSign(signB)) return false;
  const int distance = normalizeSign(signHouse - signB);
  return answer(findAspect(list, b, distance), distance, houseChart == chartB, penSelector, out);
}

bool combinedAspectQuality(int a, int b, int column, const CarteduCiel* chart, const HinduAspectList* list,
                           int8_t* quality) {
  if (!quality) return false;
  *quality = 99;
  if (!chart || !isBody(a) || !isBody(b) || column < 0 || column >= kQualityColumnCount) return false;
  const bool navamsa = column == kNavamsaQualityColumn;
  if (!hinduAspectOnPlanet(a, b, chart, chart, navamsa, list, nullptr)) return false;
  const int q = chart->planetsqualities[b][column];
  if (q < -2 || q > 2) return true;
  const int r = chart->planetfriendships[a][b][navamsa ? 1 : 0];
  if (r < -2 || r > 3) return true;
  const int s = q + r;
  if (s == 0) *quality = 0;
  else if (s >= 1 && s <= 2) *quality = 1;
  else if (s >= 3) *quality = 2;
  else if (s >= -2) *quality = -1;
  else *quality = -2;
  return true;
}

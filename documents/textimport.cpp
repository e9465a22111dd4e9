#include "documents/textimport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "documents/citylookup.h"
#include "documents/ephemerisrange.h"
#include "documents/startupcheck.h"
#include "platform/qttext/qttext.h"
#include "documents/horoscopexml.h"
#include "data/options.h"
#include "engine/carteduciel.h"
#include "foundation/myangle.h"
#include "foundation/myfile.h"
#include "foundation/mystring.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"

namespace {

const char* const kUnknownValueWord = "ERROR";
using windows1252::kUtf8ByteOrderMark;

// Whether the file's lines are UTF-8: it begins with a byte-order mark, or
// it is valid UTF-8 and not plain ASCII (the rule of the access map,
// windows1252::isUtf8Text). Any other file is Windows-1252.
bool isUtf8File(const std::string& path) {
  const int fd = openFileToRead(path.c_str());
  if (fd < 0) return false;
  windows1252::Utf8Scan scan;
  std::string start;  // the first bytes, for the mark
  auto buffer = std::make_unique<char[]>(65536);
  bool marked = false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), 65536);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::string_view piece(buffer.get(), static_cast<size_t>(n));
    if (start.size() < 3) {
      start.append(piece.substr(0, 3 - start.size()));
      if (start == kUtf8ByteOrderMark) {
        marked = true;
        break;
      }
    }
    scan.feed(piece);
  }
  ::close(fd);
  return marked || scan.isUtf8();
}

// Lines of a file, ended by LF, CR LF or CR alone (as older spreadsheets
// save them), each kind anywhere in one file; a line longer than the limit is
// reported as such and its whole text skipped.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // False at the end of the file or on a read error (see failed()).
  bool next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
      if (at_ == size_) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed_ = true;
        if (n <= 0) return any && !failed_;
        at_ = 0;
        size_ = static_cast<size_t>(n);
      }
      // The LF of a CR LF that ended the last line, wherever the reads cut the pair.
      if (afterCarriageReturn_) {
        afterCarriageReturn_ = false;
        if (buffer_[at_] == '\n') {
          ++at_;
          continue;
        }
      }
      any = true;
      const char* start = buffer_ + at_;
      const char* end = start;
      const char* const last = buffer_ + size_;
      while (end != last && *end != '\n' && *end != '\r') ++end;
      const size_t take = static_cast<size_t>(end - start);
      if (!tooLong) {
        line.append(start, take);
        if (line.size() > static_cast<size_t>(kImportLineLimit)) {
          tooLong = true;
          line.clear();
        }
      }
      at_ += take;
      if (end != last) {
        afterCarriageReturn_ = *end == '\r';
        ++at_;
        return true;
      }
    }
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  char buffer_[65536];
  size_t at_ = 0, size_ = 0;
  bool failed_ = false;
  bool afterCarriageReturn_ = false;
};

std::string nowText() {
  mydatehour now;
  now.setToNow();
  return now.toText().getText();
}

std::string cleanToken(const mystring& token) {
  mystring t(token);
  t.removeAll("\r");
  t.removeAll("\n");
  t.removeAll("\t");
  t.trim(" ");
  return t.getText() ? t.getText() : "";
}

// The short text form of a date-hour text; false when it is none.
bool dateHourText(const std::string& text, std::string& shortForm) {
  mydatehour d;
  if (!d.setFromText(mystring(text.c_str()))) return false;
  char buffer[64];
  if (!d.format(buffer, sizeof buffer)) return false;
  shortForm = buffer;
  return true;
}

int sexFromWord(const std::string& word) {
  for (const char* w : {"M", "Male", "Man", "H", "Homme"})
    if (word == w) return 1;
  for (const char* w : {"F", "Female", "Femme", "Woman", "W"})
    if (word == w) return 2;
  return 0;
}

std::string utf8Name(const std::string& ansi) { return korvanta::pathBytes(korvanta::fromAnsi(ansi)); }

bool writeAllTo(int fd, const mystring& text) {
  const char* p = text.getText();
  size_t n = p ? static_cast<size_t>(text.getLength()) : 0;
  if (p == nullptr) return false;
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Writes the chart as the first free "<base><n>.xml" of the target folder.
bool writeChartFile(const CarteduCiel& chart, const std::string& target, const std::string& separator,
                    std::map<std::string, int>& nextNumber, ImportLog& log, const std::string& importing) {
  const std::string name = utf8Name(importFileBase(chart.person.lastname, chart.person.firstname, separator));
  const std::string folder = target.size() > 1 && target.back() == '/' ? target.substr(0, target.size() - 1) : target;
  int& n = nextNumber[name];
  std::string path;
  bool found = false;
  for (; n <= 99998; ++n) {
    path = folder + "/" + name + std::to_string(n) + ".xml";
    if (!fileExists(path.c_str())) {
      found = true;
      break;
    }
  }
  const mystring fileName((name + std::to_string(n) + ".xml").c_str());
  if (!found || !fileName.isValidFileName() || !mystring(path.c_str()).isValidPath()) {
    log.entry("Cannot find file name for writing the horoscope", "");
    log.entry("Error string:", importing);
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    log.entry(errno == EEXIST ? "File already exists" : "Error writing in file:", path);
    return false;
  }
  bool ok = writeAllTo(fd, horoscopeToXml(chart));
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(path.c_str());
    log.entry("Error writing in file:", path);
    return false;
  }
  ++n;
  return true;
}

}  // namespace

bool ImportLog::open(const std::string& path) {
  close();
  failure_.clear();
  errno = 0;
  file_ = std::fopen(path.c_str(), "ab");
  if (file_ == nullptr) failure_ = std::strerror(errno ? errno : EIO);
  return file_ != nullptr;
}

bool ImportLog::close() {
  if (file_ != nullptr) {
    errno = 0;
    if (std::fclose(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno ? errno : EIO);
  }
  file_ = nullptr;
  return failure_.empty();
}

void ImportLog::entry(const std::string& caption, const std::string& text) {
  if (file_ == nullptr || !failure_.empty()) return;
  const std::string line = (caption.empty() ? text : caption + ": " + text) + "\r\n";
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size())
    failure_ = std::strerror(errno ? errno : EIO);
}

std::string importFileBase(const char* lastName, const char* firstName, const std::string& separator) {
  mystring base(lastName ? lastName : "");
  base.append("_");
  base.append(firstName ? firstName : "");
  base.removeAll(" ");
  if (!separator.empty()) base.removeAll(separator.c_str());
  base.removeAll("/");
  const std::string text = base.getText() ? base.getText() : "";
  return text == "_" || text.empty() ? "noname" : text;
}

bool importHoroscopeLine(const std::string& line, const std::string& separator, CarteduCiel& chart,
                         ImportLog& log, WindowHandle owner, Options* const* holder, long lineNumber, bool utf8,
                         std::string* refusal) {
  (void)owner;
  if (refusal) refusal->clear();
  const Options* o = holder ? *holder : nullptr;
  if (o == nullptr || separator.empty()) return false;
  // The separator is typed in the program's Windows-1252; a UTF-8 line holds
  // it in UTF-8.
  std::vector<std::string> fields = splitHoroscopeLine(line, utf8 ? windows1252::toUtf8(separator) : separator);
  const int count = static_cast<int>(fields.size());
  static const char* const kMissing[11] = {
      "Cannot find name string",          "Cannot find first name string",
      "Cannot find sexe string",          "Cannot find date/hour of birth",
      "Cannot find city name string",     "Cannot find county name string",
      "Cannot find state name string",    "Cannot find country name string",
      "Cannot find city longitude string", "Cannot find city latitude string",
      "Cannot UT date/hour of birth"};
  std::string token[11];
  auto error = [&](const std::string& caption, const std::string& message) {
    log.entry(caption, message);
    return false;
  };
  const std::string where = lineNumber > 0 ? "Line " + std::to_string(lineNumber) + ": " : std::string();
  // New horoscope's check of a typed text: a letter Windows-1252 cannot hold
  // (in a UTF-8 line), or a byte that is no letter of it (0x81, 0x8D, 0x8F,
  // 0x90, 0x9D), refuses the line.
  static const char* const kFieldNames[11] = {"Last Name", "First Name", "Sex",     "Local date/hour",
                                              "City",      "County",     "State",   "Country",
                                              "Longitude", "Latitude",   "UT date/hour"};
  for (int i = 0; i < count; ++i) {
    std::string& raw = fields[static_cast<size_t>(i)];
    const std::string name = i < 11 ? kFieldNames[i] : "Field " + std::to_string(i + 1);
    const QString text = utf8 ? QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())) : korvanta::fromAnsi(raw);
    const std::string refused = korvanta::unstorableTextMessage(text, name.c_str());
    if (!refused.empty()) return error("Import Error", where + refused);
    if (utf8) raw = windows1252::fromUtf8(raw);
  }
  // Reads field i: an error when the line is too short, a warning when the
  // field is empty, else an error when `parses` refuses it.
  auto field = [&](int i, const char* emptyWarning,
                   const std::function<bool(const std::string&)>& parses = {},
                   const char* badError = nullptr) {
    if (i >= count) return error("Import Error", kMissing[i]);
    token[i] = cleanToken(mystring(fields[static_cast<size_t>(i)].c_str()));
    // The text export writes the word for an unknown date or angle where the
    // chart has none: read as the empty field.
    if (parses && token[i] == kUnknownValueWord) token[i].clear();
    if (token[i].empty())
      log.entry("Import Warning", emptyWarning);
    else if (parses && !parses(token[i]))
      return error("Import Error", badError);
    return true;
  };

  // A text longer than the chart keeps is cut to its width, and the log says so.
  auto keep = [&](char* target, size_t size, int i) {
    if (token[i].size() >= size)
      log.entry("Import Warning", where + kFieldNames[i] + " cut to " + std::to_string(size - 1) +
                                      " characters: " + token[i].substr(0, size - 1));
    copyBounded(target, token[i].c_str(), static_cast<unsigned>(size));
  };
  if (!field(0, "Name is an empty string")) return false;
  keep(chart.person.lastname, sizeof chart.person.lastname, 0);
  if (!field(1, "First Name is an empty string")) return false;
  keep(chart.person.firstname, sizeof chart.person.firstname, 1);
  if (!field(2, "Sexe string is an empty string")) return false;
  chart.person.sex = static_cast<signed char>(sexFromWord(token[2]));

  std::string local, ut;
  myangle angle;
  const auto isAngle = [&](const std::string& t) { return angle.parse(t.c_str()); };
  const char* const kEmptyPlace[4] = {"City string is an empty string", "County string is an empty string",
                                      "State string is an empty string", "Country string is an empty string"};
  if (!field(3, "Local date/hour of birth is empty", [&](const std::string& t) { return dateHourText(t, local); },
             "Bad local date/hour string"))
    return false;
  for (int i = 4; i < 8; ++i)
    if (!field(i, kEmptyPlace[i - 4])) return false;
  if (!field(8, "City Longitude string is an empty string", isAngle, "Bad city longitude string") ||
      !field(9, "City Latidude string is an empty string", isAngle, "Bad city latitude string") ||
      !field(10, "Empty string for UT date/hour of birth ", [&](const std::string& t) { return dateHourText(t, ut); },
             "Bad Date/hour string for UT date/hour of birth "))
    return false;

  char city[35], county[31], state[60], country[60], longitude[50], latitude[50], date[50];
  keep(city, sizeof city, 4);
  keep(county, sizeof county, 5);
  keep(state, sizeof state, 6);
  keep(country, sizeof country, 7);
  copyBounded(longitude, token[8].c_str(), sizeof longitude);
  copyBounded(latitude, token[9].c_str(), sizeof latitude);
  copyBounded(date, ut.c_str(), sizeof date);
  if (token[8].empty() || token[9].empty() || ut.empty()) {
    copyBounded(date, local.c_str(), sizeof date);
    char feedback[300] = {};
    int16_t zone = 0;
    const bool looked = lookUpCity(country, 59, state, 59, county, 30, city, 34, longitude, 49, latitude, 49, date,
                                   49, feedback, 299, o->countriesDirectory, o->defaultCountry, o->defaultState,
                                   zone, true);
    log.entry("Search feedback", feedback);
    if (!looked) return error("Import Error", "Error during city search");
    // A city not found leaves the coordinates empty: the lookup's own reason
    // says why, not the empty text it left.
    if (!*longitude || !*latitude) {
      mystring reason(feedback);
      reason.removeAll("\r");
      reason.removeAll("\n");
      reason.trim(" ");
      return error("Import Error", where + (reason.getLength() > 0 ? reason.getText() : "City not found."));
    }
  }

  if (!chart.birthdatehourlocale.setFromText(mystring(local.c_str())))
    log.entry("Import Warning: Bad/missing local birth date", local);
  if (!chart.birthdatehourut.setFromText(mystring(date))) return error("Import Error: Bad UT date", date);
  // New horoscope's checks: a date the ephemeris in use computes, a place on Earth.
  if (!isInEphemerisRange(chart.birthdatehourut, o->ephemerisAccuracy, o->binaryEphemerisPath))
    return error("Import Error: UT date is out of the ephemeris range", date);

  long double hours = 0;
  if (!angle.parse(longitude)) return error("Import Error: Bad longitude string", longitude);
  if (!angle.getHours(hours)) return error("Import Error: Longitude is not valid", longitude);
  if (!isLongitudeOnEarth(hours)) return error("Import Error: Longitude is out of range", longitude);
  chart.birthplace.longitude = hours;
  long double degrees = 0;
  if (!angle.parse(latitude)) return error("Import Error: Bad latitude string", latitude);
  if (!angle.getDegrees(degrees)) return error("Import Error: Latitude is not valid", latitude);
  if (!isLatitudeOnEarth(degrees)) return error("Import Error: Latitude is out of range", latitude);
  chart.birthplace.latitude = degrees;

  copyBounded(chart.birthplace.city, city, sizeof chart.birthplace.city);
  copyBounded(chart.birthplace.county, county, sizeof chart.birthplace.county);
  copyBounded(chart.state, state, sizeof chart.state);
  copyBounded(chart.country, country, sizeof chart.country);

  const signed char houseSystem = static_cast<signed char>(o->astro.houseSystem);
  if (!CarteduCiel::Compute(&chart, o->prefixIdWithIp, &o->astro.zeroDate, &houseSystem,
                            static_cast<signed char>(o->ephemerisAccuracy), o->binaryEphemerisPath, o->chutes)) {
    // A chart without its planets is never written; the log says why.
    const std::string why = chartRefusalText(chart);
    if (why.empty()) return error("Import Error", "Error computing horoscope!");
    if (refusal) *refusal = why;
    mystring oneLine(why.c_str());
    oneLine.replaceAll("\n", " ");
    return error("Import Error", oneLine.getText());
  }
  return true;
}

bool importHoroscopesFromText(const std::string& importFile, const std::string& targetDirectory,
                              const std::string& logFile, const std::string& separator, WindowHandle owner,
                              Options* const* holder, bool breakOnError, std::string* logFailure,
                              std::string* refusal) {
  if (logFailure) logFailure->clear();
  if (refusal) refusal->clear();
  auto chart = std::make_unique<CarteduCiel>();
  const Options* o = holder ? *holder : nullptr;
  if (importFile.empty() || !isWholeFolderPath(targetDirectory) || separator.empty() || o == nullptr ||
      !isDirectory(targetDirectory.c_str()))
    return false;
  // A log that is the file to import would be read as charts, its end never reached.
  if (isSameFile(importFile.c_str(), logFile.c_str())) return false;
  ImportLog log;
  // A log that cannot be written would leave the user nothing to read: the
  // run does not start.
  if (!logFile.empty() && !log.open(logFile)) {
    if (logFailure)
      *logFailure = "Cannot open log file\n" + windows1252::fromPath(logFile) + "\n" + log.failure() +
                    "\nNothing was imported.";
    return false;
  }

  bool failed = false;
  const int fd = openFileToRead(importFile.c_str());
  if (fd < 0) {
    log.entry("Cannot open as read only file:", importFile);
    failed = true;
  } else {
    log.entry("------- Start of import -------", nowText());
    const bool utf8 = isUtf8File(importFile);
    auto reader = std::make_unique<LineReader>(fd);
    std::map<std::string, int> nextNumber;
    std::string line;
    bool tooLong = false;
    long number = 0;
    while (reader->next(line, tooLong)) {
      ++number;
      const std::string importing = "Importing line " + std::to_string(number);
      log.entry("", importing);
      bool ok = true;
      if (tooLong) {
        log.entry("Import Error", "Line longer than 999 characters, skipped");
        ok = false;
      } else {
        // A UTF-8 byte-order mark before the first line is no part of it.
        if (number == 1 && line.rfind(kUtf8ByteOrderMark, 0) == 0) line.erase(0, kUtf8ByteOrderMark.size());
        mystring cleaned(line.c_str());
        cleaned.removeAll("\r");
        cleaned.removeAll("\n");
        cleaned.trim(" ");
        const std::string text = cleaned.getText() ? cleaned.getText() : "";
        if (text.empty()) continue;
        *chart = CarteduCiel();
        std::string why;
        if (!importHoroscopeLine(text, separator, *chart, log, owner, holder, number, utf8, &why)) {
          // The log is Windows-1252 text: a UTF-8 line is written in it, '?'
          // for a character it cannot hold.
          log.entry("Error importing below line", utf8 ? windows1252::fromUtf8(text) : text);
          // No later line would have its planets either.
          if (!why.empty()) {
            if (refusal)
              *refusal = why + "\nThe import stopped at line " + std::to_string(number) +
                         (number > 1 ? "; the lines before it were imported." : ".");
            failed = true;
            break;
          }
          ok = false;
        } else {
          ok = writeChartFile(*chart, targetDirectory, separator, nextNumber, log, importing);
        }
      }
      if (!ok) {
        failed = true;
        if (breakOnError) break;
      }
    }
    if (reader->failed()) failed = true;
    ::close(fd);
  }
  if (failed) log.entry("Import Error", "Error during the import of the text file");
  log.entry("-------   End of import -------", nowText());
  if (!log.close() && logFailure)
    *logFailure = "Cannot write log file\n" + windows1252::fromPath(logFile) + "\n" + log.failure() + "\n" +
                  (failed ? "Some lines were not imported, and the log does not say which."
                          : "Every line was imported; the log does not hold the run.");
  return !failed;
}

bool isWholeFolderPath(const std::string& folder) { return !folder.empty() && folder.front() == '/'; }

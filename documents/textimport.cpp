#include "documents/textimport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QChar>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "documents/birthvalues.h"
#include "documents/citylookup.h"
#include "documents/ephemerisrange.h"
#include "documents/startupcheck.h"
#include "foundation/outsidetext.h"
#include "foundation/texttrim.h"
#include "platform/qttext/qttext.h"
#include "documents/horoscopexml.h"
#include "documents/linelayout.h"
#include "data/options.h"
#include "engine/carteduciel.h"
#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/mystring.h"
#include "foundation/typedfields.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"

namespace {

const char* const kUnknownValueWord = "ERROR";

// One line as the import reads it, before it is split: UTF-8 text (`utf8`)
// or Windows-1252 bytes, by the verdict of every reader of lines
// (windows1252::judgeLine); `problem` says why it cannot be read at all.
struct ImportedLine {
  std::string text;
  bool utf8 = false;
  std::string problem;
};

ImportedLine lineText(const std::string& line, FileText kind) {
  ImportedLine t;
  if (kind == FileText::bytes) {
    const windows1252::LineBytes judged = windows1252::judgeLine(line);
    t.text.assign(judged.text);
    t.utf8 = judged.utf8;
  } else {
    // Whole units, each surrogate with its pair.
    std::u16string units(line.size() / 2, u'\0');
    bool valid = line.size() % 2 == 0;
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(textUnitAt(line, 2 * i, kind));
    for (size_t i = 0; i < units.size() && valid; ++i) {
      if (QChar::isLowSurrogate(units[i]))
        valid = false;
      else if (QChar::isHighSurrogate(units[i]))
        valid = ++i < units.size() && QChar::isLowSurrogate(units[i]);
    }
    if (!valid) {
      t.problem = "The line is not valid UTF-16 text (a surrogate without its pair, or a byte missing at the "
                  "end of the file).";
      return t;
    }
    const QByteArray bytes = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toUtf8();
    // The mark at the start of a line (a UTF-16 file joined after another)
    // is passed over as in a line of bytes.
    t.text.assign(windows1252::judgeLine(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))).text);
    t.utf8 = true;
  }
  // No text holds a NUL; a reader of C texts would cut the line there.
  if (t.text.find('\0') != std::string::npos) t.problem = "The line holds a NUL character, which no text may hold.";
  return t;
}

// A field of a UTF-8 line, every character of it: a U+FEFF at its start is
// one like any other, which Windows-1252 cannot hold (Qt's own decoding
// would drop it there, and take the field as if it were not).
QString utf8FieldText(const std::string& bytes) {
  QStringDecoder decode(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// A field's text as the chart's Windows-1252 bytes, into `bytes`: in a text
// of the chart (`chartsText`: a name or a place) each control character a
// blank, as every reader of a chart's texts takes it (chartText), those the
// log names in `controls` (a tab is a blank without a word); in a value it
// stays, for the value's reader to refuse. Empty, or New horoscope's refusal
// of a letter Windows-1252 cannot hold, naming the field.
std::string fieldText(const QString& text, bool chartsText, const std::string& name, std::string& bytes,
                      std::u32string& controls) {
  std::u32string outside = korvanta::charactersOutsideAnsi(text);
  if (chartsText) outside = refusedInChartText(std::move(outside));
  if (!outside.empty()) return korvanta::unstorableCharactersMessage(outside, name);
  bytes = korvanta::toAnsi(text);
  if (chartsText) {
    bytes = chartText(bytes, &controls);
    std::erase(controls, U'\t');
  }
  return {};
}

std::string nowText() {
  mydatehour now;
  now.setToNow();
  return now.toText().getText();
}

// A field without its line ends and the blanks and tabs at its ends; a tab
// between its other characters stays, for the reader to refuse.
std::string cleanToken(const mystring& token) {
  mystring t(token);
  t.removeAll("\r");
  t.removeAll("\n");
  return trimmed(t.getText() ? t.getText() : "", " \t");
}

// A field's text with each tab written <TAB>, for a message.
std::string tabsShown(const std::string& text) {
  std::string shown;
  for (const char c : text) shown += c == '\t' ? std::string("<TAB>") : std::string(1, c);
  return shown;
}

// The short text form of a chart's date-hour text (birthvalues.h); false
// when it is none, with the reason in `why` when it is a date-hour with a
// part out of its range.
bool dateHourText(const std::string& text, std::string& shortForm, std::string& why) {
  if (!mydatehour().setFromText(mystring(text.c_str()))) return false;
  const std::optional<mydatehour> d = birthDateHourFromText(text, &why);
  if (!d) return false;
  char buffer[64];
  if (!d->format(buffer, sizeof buffer)) return false;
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

// A file the system refused to the run: the log's entry, its caption as it
// stands and the path followed by the system's reason; the first such
// failure is kept in `first` (when given) for the run's box: the caption,
// the file and the reason, each on a line of its own.
void systemFailure(ImportLog& log, std::string* first, const char* caption, const std::string& path,
                   const std::string& reason) {
  log.error(caption, windows1252::fromPath(path) + ": " + reason);
  if (first != nullptr && first->empty())
    *first = std::string(caption) + "\n" + windows1252::fromPath(path) + "\n" + reason;
}

// Writes the chart as the first free "<base><n>.xml" of the target folder.
bool writeChartFile(const CarteduCiel& chart, const std::string& target, const std::string& separator,
                    std::map<std::string, int>& nextNumber, ImportLog& log, const std::string& importing,
                    std::string* failure) {
  const std::string name = utf8Name(importFileBase(chart.person.lastname, chart.person.firstname, separator));
  const std::string folder = target.size() > 1 && target.back() == '/' ? target.substr(0, target.size() - 1) : target;
  int& n = nextNumber[name];
  const mystring xml = horoscopeToXml(chart);
  const char* bytes = xml.getText();
  if (bytes == nullptr) {
    systemFailure(log, failure, "Error writing in file:", folder + "/" + name + std::to_string(n) + ".xml",
                  fileErrorText(ENOMEM));
    return false;
  }
  // A name is free when no entry of any kind holds it (nameTaken), as the
  // creation finds it; one taken between the look and the creation sends
  // the chart on to the next number.
  for (; n <= 99998; ++n) {
    const std::string path = folder + "/" + name + std::to_string(n) + ".xml";
    if (nameTaken(path.c_str())) {
      if (errno == 0) continue;
      systemFailure(log, failure, "Error writing in file:", path, fileErrorText(errno));
      return false;
    }
    const mystring fileName((name + std::to_string(n) + ".xml").c_str());
    if (!fileName.isValidFileName() || !mystring(path.c_str()).isValidPath()) {
      // The name tried and why it cannot be written, never an empty reason.
      const std::string tried = windows1252::fromPath(name);
      log.error("Cannot find file name for writing the horoscope",
                !fileName.isValidFileName()
                    ? "\"" + tried + std::to_string(n) + ".xml\" is no file name"
                    : windows1252::fromPath(path) + " is longer than a path may be (" +
                          std::to_string(MYMAXPATH - 1) + " bytes)");
      log.entry("Error string:", importing);
      return false;
    }
    // Written whole beside its name first, then given it only when no
    // entry holds it: a run stopped meanwhile leaves no chart cut short,
    // only a temporary that a later write into the folder removes (the
    // door sweeps the folder its walk of the path reaches).
    if (createFileWithContents(path, bytes, static_cast<size_t>(xml.getLength()))) {
      ++n;
      return true;
    }
    if (errno == EEXIST) continue;
    systemFailure(log, failure, "Error writing in file:", path, fileErrorText(errno ? errno : EIO));
    return false;
  }
  const std::string tried = windows1252::fromPath(name);
  log.error("Cannot find file name for writing the horoscope",
            "every name from " + tried + "0.xml to " + tried + "99998.xml is taken");
  log.entry("Error string:", importing);
  return false;
}

}  // namespace

bool ImportLog::open(const std::string& path) {
  close();
  failure_.clear();
  errno = 0;
  // Appended to by the rule of every writer: never another user's file, a
  // FIFO refused at once, a link written through.
  const int fd = openFileToWrite(path, {WriteStart::append});
  file_ = fd < 0 ? nullptr : ::fdopen(fd, "ab");
  if (file_ == nullptr) {
    failure_ = fileErrorText(errno ? errno : EIO);
    if (fd >= 0) ::close(fd);
  }
  return file_ != nullptr;
}

bool ImportLog::close() {
  if (file_ != nullptr) {
    errno = 0;
    if (std::fclose(file_) != 0 && failure_.empty()) failure_ = outsidetext::systemReason(errno ? errno : EIO);
  }
  file_ = nullptr;
  return failure_.empty();
}

void ImportLog::error(const std::string& caption, const std::string& text) {
  entry(caption, text);
  if (!error_.empty()) return;
  if (caption == "Import Error") error_ = text;
  else if (caption.rfind("Import Error: ", 0) == 0) error_ = caption.substr(14) + ": " + text;
  else error_ = caption + (caption.empty() || caption.back() == ':' ? " " : ": ") + text;
}

std::string ImportLog::takeError() {
  std::string taken = std::move(error_);
  error_.clear();
  return taken;
}

std::string importReportText(const ImportReport& report) {
  std::string text = std::to_string(report.written) + " chart(s) were written";
  text += report.notImported > 0 ? "; " + std::to_string(report.notImported) + " line(s) were not imported." : ".";
  if (!report.firstError.empty()) text += "\nFirst error: " + report.firstError;
  if (report.stoppedAt > 0)
    text += "\nThe import stopped at line " + std::to_string(report.stoppedAt) +
            " (Break on all error); the lines after it were not read.";
  return text;
}

void ImportLog::entry(const std::string& caption, const std::string& text) {
  if (file_ == nullptr || !failure_.empty()) return;
  const std::string line = (caption.empty() ? text : caption + ": " + text) + "\r\n";
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size())
    failure_ = outsidetext::systemReason(errno ? errno : EIO);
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
    log.error(caption, message);
    return false;
  };
  const std::string where = lineNumber > 0 ? "Line " + std::to_string(lineNumber) + ": " : std::string();
  // In a text of the chart (names and places) a control character is a
  // blank, as every reader of a chart's texts takes it (chartText); in a
  // value (sex, date-hour, angle) it stays, for the value's reader to refuse.
  // Then New horoscope's check of a typed text: a letter Windows-1252 cannot
  // hold (in a UTF-8 line) refuses the line.
  static const char* const kFieldNames[11] = {"Last Name", "First Name", "Sex",     "Local date/hour",
                                              "City",      "County",     "State",   "Country",
                                              "Longitude", "Latitude",   "UT date/hour"};
  auto isChartText = [](int i) { return i == 0 || i == 1 || (i >= 4 && i <= 7); };
  for (int i = 0; i < count; ++i) {
    std::string& raw = fields[static_cast<size_t>(i)];
    const std::string name = i < 11 ? kFieldNames[i] : "Field " + std::to_string(i + 1);
    const QString text = utf8 ? utf8FieldText(raw) : korvanta::fromAnsi(raw);
    std::u32string controls;  // those the log names: a tab in a text is a blank without a word
    const std::string refused = fieldText(text, isChartText(i), name, raw, controls);
    if (!refused.empty()) return error("Import Error", where + refused);
    if (!controls.empty())
      log.entry("Import Warning", where + name + ": " +
                                      (controls.size() == 1 ? "the control character " : "the control characters ") +
                                      korvanta::characterNumbers(controls) +
                                      (controls.size() == 1 ? " is read as a blank." : " are read as blanks."));
  }
  // Reads field i: an error when the line is too short, a warning when the
  // field is empty, else an error when `parses` refuses it (with the reason
  // it leaves in `why`, when it gives one).
  std::string why;
  auto field = [&](int i, const char* emptyWarning,
                   const std::function<bool(const std::string&)>& parses = {},
                   const char* badError = nullptr) {
    if (i >= count) return error("Import Error", kMissing[i]);
    token[i] = cleanToken(mystring(fields[static_cast<size_t>(i)].c_str()));
    // A tab is no part of any value ("4<TAB>8d" is no 48 degrees), as the
    // scripts and the horoscope file refuse it.
    if (token[i].find('\t') != std::string::npos)
      return error("Import Error", where + kFieldNames[i] + ": a tab inside the field (" + tabsShown(token[i]) + ")");
    // The text export writes the word for an unknown date or angle where the
    // chart has none: read as the empty field.
    if (parses && token[i] == kUnknownValueWord) token[i].clear();
    why.clear();
    if (token[i].empty())
      log.entry("Import Warning", where + emptyWarning);
    else if (parses && !parses(token[i]))
      return error("Import Error", why.empty() ? std::string(badError) : where + badError + ": " + why);
    return true;
  };

  // A text longer than the chart keeps is refused naming its field, as New
  // horoscope refuses it: never cut.
  auto fits = [&](int i, size_t room) {
    const std::string refused = textLengthRefusal(kFieldNames[i], room, token[i]);
    return refused.empty() || error("Import Error", where + refused);
  };
  auto keep = [&](char* target, size_t size, int i) {
    copyBounded(target, token[i].c_str(), static_cast<unsigned>(size));
  };
  if (!field(0, "Name is an empty string") || !fits(0, kLastNameRoom)) return false;
  keep(chart.person.lastname, sizeof chart.person.lastname, 0);
  if (!field(1, "First Name is an empty string") || !fits(1, kFirstNameRoom)) return false;
  keep(chart.person.firstname, sizeof chart.person.firstname, 1);
  if (!field(2, "Sexe string is an empty string")) return false;
  chart.person.sex = static_cast<signed char>(sexFromWord(token[2]));

  std::string local, ut;
  // A coordinate of its kind (the letters of its own pair, its unit mark);
  // whether it names a place on Earth is told below.
  long double value;
  const auto isLongitude = [&](const std::string& t) {
    return longitudeFromText(t.c_str(), value) != PlaceReading::notCoordinate;
  };
  const auto isLatitude = [&](const std::string& t) {
    return latitudeFromText(t.c_str(), value) != PlaceReading::notCoordinate;
  };
  const char* const kEmptyPlace[4] = {"City string is an empty string", "County string is an empty string",
                                      "State string is an empty string", "Country string is an empty string"};
  if (!field(3, "Local date/hour of birth is empty", [&](const std::string& t) { return dateHourText(t, local, why); },
             "Bad local date/hour string"))
    return false;
  const size_t kPlaceRooms[4] = {kCityRoom, kCountyRoom, kStateRoom, kCountryRoom};
  for (int i = 4; i < 8; ++i)
    if (!field(i, kEmptyPlace[i - 4]) || !fits(i, kPlaceRooms[i - 4])) return false;
  if (!field(8, "City Longitude string is an empty string", isLongitude, "Bad city longitude string") ||
      !field(9, "City Latidude string is an empty string", isLatitude, "Bad city latitude string") ||
      !field(10, "Empty string for UT date/hour of birth ", [&](const std::string& t) { return dateHourText(t, ut, why); },
             "Bad Date/hour string for UT date/hour of birth "))
    return false;

  char city[35], county[31], state[60], country[60], longitude[50] = {}, latitude[50] = {}, date[50];
  keep(city, sizeof city, 4);
  keep(county, sizeof county, 5);
  keep(state, sizeof state, 6);
  keep(country, sizeof country, 7);
  copyBounded(date, ut.c_str(), sizeof date);
  // The coordinates of the line, read whole, or those the lookup finds.
  std::string longitudeText = token[8], latitudeText = token[9];
  // Why the lookup gave no UT, in its own words: no regime of the place
  // holds the local date.
  std::string notConverted;
  if (token[8].empty() || token[9].empty() || ut.empty()) {
    copyBounded(date, local.c_str(), sizeof date);
    char feedback[300] = {};
    int16_t zone = 0;
    const bool looked = lookUpCity(country, 59, state, 59, county, 30, city, 34, longitude, 49, latitude, 49, date,
                                   49, feedback, 299, o->countriesDirectory, o->defaultCountry, o->defaultState,
                                   zone, true, &notConverted);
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
    longitudeText = longitude;
    latitudeText = latitude;
    // The lookup's UT replaces the one the line gave: where they are not the
    // same moment (to the hundredth of a second both keep), the log names
    // both.
    mydatehour given, found;
    if (!ut.empty() && given.setFromText(mystring(ut.c_str())) && found.setFromText(mystring(date)) &&
        std::fabs(static_cast<double>(found - given)) * 86400.0 >= 0.005)
      log.entry("Import Warning", where + "UT date/hour " + ut + " given; the local date/hour at " + city + " gives " +
                                      date + ", which is kept");
  }

  if (!chart.birthdatehourlocale.setFromText(mystring(local.c_str())))
    log.entry("Import Warning", where + "Bad/missing local birth date: " + local);
  if (!chart.birthdatehourut.setFromText(mystring(date)))
    return error("Import Error: Bad UT date", *date || notConverted.empty() ? std::string(date) : notConverted);
  // New horoscope's checks: a date the ephemeris in use computes, a place on Earth.
  if (!isInEphemerisRange(chart.birthdatehourut, o->ephemerisAccuracy, o->binaryEphemerisPath)) {
    // At low accuracy the line says the years it computes and whether the
    // medium accuracy takes the date.
    const std::string why =
        ephemerisRangeRefusal(chart.birthdatehourut, o->ephemerisAccuracy, o->binaryEphemerisPath);
    const size_t reason = why.find('\n');
    return error("Import Error: UT date is out of the ephemeris range",
                 reason == std::string::npos ? std::string(date) : std::string(date) + ": " + why.substr(reason + 1));
  }
  if (const std::string refused = birthCorrectionRefusal(chart.birthdatehourlocale, chart.birthdatehourut);
      !refused.empty())
    return error("Import Error", where + "Local date/hour and UT date/hour: " + refused);

  // What each reading of a coordinate found, as the log tells it.
  const auto coordinateError = [&](PlaceReading reading, const char* bad, const char* noUnit, const char* offEarth,
                                   const std::string& text) {
    return error(reading == PlaceReading::notCoordinate ? bad
                 : reading == PlaceReading::noUnit      ? noUnit
                                                        : offEarth,
                 text);
  };
  long double hours = 0;
  if (const PlaceReading r = longitudeFromText(longitudeText.c_str(), hours); r != PlaceReading::taken)
    return coordinateError(r, "Import Error: Bad longitude string", "Import Error: Longitude is not valid",
                           "Import Error: Longitude is out of range", longitudeText);
  chart.birthplace.longitude = hours;
  long double degrees = 0;
  if (const PlaceReading r = latitudeFromText(latitudeText.c_str(), degrees); r != PlaceReading::taken)
    return coordinateError(r, "Import Error: Bad latitude string", "Import Error: Latitude is not valid",
                           "Import Error: Latitude is out of range", latitudeText);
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
                              std::string* refusal, std::string* failure, ImportReport* report) {
  if (logFailure) logFailure->clear();
  if (refusal) refusal->clear();
  if (failure) failure->clear();
  ImportReport done;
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
  std::string refused;
  const int fd = openFileToRead(importFile.c_str(), &refused);
  // The first file the system refused to the run, as its box says it: what
  // failed, the file and the reason.
  std::string firstFailure;
  if (fd < 0) {
    systemFailure(log, &firstFailure, "Cannot open as read only file:", importFile, refused);
    failed = true;
  } else {
    log.entry("------- Start of import -------", nowText());
    const FileLayout layout = fileLayout(fd);
    auto reader = std::make_unique<LineReader>(fd, layout);
    std::map<std::string, int> nextNumber;
    std::string line;
    bool tooLong = false;
    long number = 0;
    while (reader->next(line, tooLong)) {
      ++number;
      const std::string importing = "Importing line " + std::to_string(number);
      const std::string where = "Line " + std::to_string(number) + ": ";
      log.entry("", importing);
      bool ok = true;
      bool stop = false;        // no later line can be imported either
      std::string systemError;  // the line's error when it is a file the system refused
      const ImportedLine read = tooLong ? ImportedLine{} : lineText(line, layout.text);
      if (tooLong) {
        log.error("Import Error", "Line longer than 999 characters, skipped");
        ok = false;
      } else if (!read.problem.empty()) {
        log.error("Import Error", where + read.problem);
        ok = false;
      } else {
        mystring cleaned(read.text.c_str());
        cleaned.removeAll("\r");
        cleaned.removeAll("\n");
        cleaned.trim(" ");
        const std::string text = cleaned.getText() ? cleaned.getText() : "";
        if (text.empty()) continue;
        // Lines of both kinds in one file: each says how it was read.
        if (layout.linesDisagree && !isAscii(text))
          log.entry("Import Warning", where + "the file's lines are written in two encodings; this one is read as " +
                                          (read.utf8 ? "UTF-8." : "Windows-1252 (it is not valid UTF-8)."));
        *chart = CarteduCiel();
        std::string why;
        if (!importHoroscopeLine(text, separator, *chart, log, owner, holder, number, read.utf8, &why)) {
          // The log is Windows-1252 text: a UTF-8 line is written in it, '?'
          // for a character it cannot hold.
          log.entry("Error importing below line", read.utf8 ? windows1252::fromUtf8(text) : text);
          // No later line would have its planets either.
          if (!why.empty() && refusal)
            *refusal = why + "\nThe import stopped at line " + std::to_string(number) +
                       (number > 1 ? "; the lines before it were imported." : ".");
          stop = !why.empty();
          ok = false;
        } else {
          const bool failedBefore = !firstFailure.empty();
          ok = writeChartFile(*chart, targetDirectory, separator, nextNumber, log, importing, &firstFailure);
          if (ok) ++done.written;
          // A chart file the system refused: the line's error is that failure.
          if (!ok && !failedBefore && !firstFailure.empty()) systemError = firstFailure;
        }
      }
      if (!ok) {
        failed = true;
        ++done.notImported;
        // The first line not imported, and why: its first error.
        std::string first = systemError.empty() ? log.takeError() : systemError;
        if (first.rfind(where, 0) == 0) first.erase(0, where.size());
        if (done.firstError.empty()) done.firstError = where + first;
        if (stop) break;
        if (breakOnError) {
          done.stoppedAt = number;
          break;
        }
      }
      log.takeError();
    }
    if (reader->failed()) {
      systemFailure(log, &firstFailure, "Error reading file:", importFile,
                    outsidetext::systemReason(reader->error() ? reader->error() : EIO));
      failed = true;
    }
    ::close(fd);
  }
  // A run that failed before any line, or after its lines, says why.
  if (done.firstError.empty()) done.firstError = firstFailure;
  if (failure) *failure = firstFailure;
  done.ran = true;
  if (report) *report = done;
  if (failed) log.entry("Import Error", "Error during the import of the text file");
  log.entry("-------   End of import -------", nowText());
  if (!log.close() && logFailure)
    *logFailure = "Cannot write log file\n" + windows1252::fromPath(logFile) + "\n" + log.failure() + "\n" +
                  (failed ? "Some lines were not imported, and the log does not say which."
                          : "Every line was imported; the log does not hold the run.");
  return !failed;
}

bool isWholeFolderPath(const std::string& folder) { return !folder.empty() && folder.front() == '/'; }

/*
 * Holds the forms behind the cities and time-zones list dialogs. `CitiesListForm` reads the
 * countries directory and lists entries as "name; owner". It resolves the chosen entry to a
 * lonlat.kvt under the countries folder, loads every city into memory and pages through them.
 * `ZonesListForm` keeps its zone file open, checks that the length is a whole number of fixed-size
 * records, and reads only the page shown. Both give the dialog `lines`, `pageStart` and pager
 * flags, and `choose` maps a line of the page back to its record.
 */
#include "shell/placelistforms.h"

#include <algorithm>
#include <filesystem>

#include "documents/citylookup.h"
#include "data/options.h"
#include "foundation/pathcase.h"
#include "foundation/wholefile.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/strings.h"

namespace shell {

namespace {

// The open dialog of the two lists, starting from the File field's path.
filedialogs::FileDialogResult chooseFile(WindowHandle owner, const std::string& filter, const std::string& start) {
  // A starting path is split into folder and name so the dialog opens on the current file. A
  // failure is reported here; a cancel returns quietly.
  filedialogs::FileDialogRequest request;
  request.owner = owner;
  request.filter = filter;
  request.flags = filedialogs::kFileMustExist | filedialogs::kPathMustExist | filedialogs::kHideReadOnly;
  if (!start.empty()) {
    const std::filesystem::path path(start);
    request.initialDirectory = path.parent_path().string();
    request.fileName = path.filename().string();
  }
  filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  if (result.outcome == filedialogs::Outcome::Failed) reportFileDialogError(owner, result.errorCode);
  return result;
}

// The directory entry of that name, if any.
std::optional<RepertoirePaysEtat> entryNamed(const std::string& name, const mylist<RepertoirePaysEtat>& list) {
  RepertoirePaysEtat entry;
  // The name is cut to the entry's field before the search, so a longer name can only match by its
  // first part.
  std::snprintf(entry.name, sizeof entry.name, "%s", name.c_str());
  if (!findCountryEntry(entry, list)) return std::nullopt;
  return entry;
}

}  // namespace

CitiesListForm::CitiesListForm(OptionsHolder options, WindowHandle owner) : options_(options), owner_(owner) {
  // Without options, the form keeps an empty root and directory, and shows no notice.
  const Options* o = options_ ? options_->get() : nullptr;
  if (!o) return;
  root_ = o->countriesDirectory;
  directory_.loadFromFile(countriesDirectoryFile(o->countriesDirectory).c_str());
  notice = noCitiesNotice(o->countriesDirectory);
}

void CitiesListForm::setUp() {
  countries.clear();
  for (uint32_t i = 0; i < directory_.getCount(); ++i) {
    const RepertoirePaysEtat* e = directory_.at(i);
    // An entry with an owner lists as "Bavaria; Germany"; `selectCountry` later splits on that
    // semicolon.
    std::string text = trimmed(e->name);
    const std::string owner = trimmed(e->owner);
    if (!owner.empty()) text += "; " + owner;
    countries.push_back(text);
  }
  // A blank line is added so the list can show no country selected.
  countries.emplace_back();
  std::stable_sort(countries.begin(), countries.end(), [](const std::string& a, const std::string& b) {
    // Blanks sort before every named entry. When `compareNames` answers -2, the names are compared
    // byte by byte instead.
    if (a.empty() || b.empty()) return a.empty() && !b.empty();
    const int c = compareNames(a.c_str(), b.c_str());
    return c == -2 ? a < b : c < 0;
  });
  // Starts with no country, which means no file and an empty city list.
  selectCountry(std::string());
}

void CitiesListForm::selectCountry(const std::string& entry) {
  // The entry is cut to 259 characters, so a longer entry does not keep its full name.
  country = bounded(entry, 259);
  file.clear();
  if (!country.empty()) {
    std::optional<std::string> folder = root_;
    const size_t semicolon = country.find(';');
    if (semicolon != std::string::npos) {
      const std::string owner = trimmed(country.substr(semicolon + 1));
      const std::optional<RepertoirePaysEtat> ownerEntry = entryNamed(owner, directory_);
      // An unknown owner, or an owner folder that escapes the tree, leaves no folder. "Bavaria;
      // Germany" gives root/<Germany's folder>/<Bavaria's folder>/lonlat.kvt.
      folder = ownerEntry ? placeFolder(*folder, ownerEntry->directory) : std::nullopt;
    }
    const std::optional<RepertoirePaysEtat> own = entryNamed(trimmed(country.substr(0, semicolon)), directory_);
    if (folder && own) folder = placeFolder(*folder, own->directory);
    else folder.reset();
    // A folder that leaves the countries tree, or a name not in the
    // directory, shows no file.
    if (folder) file = matchPathIgnoringCase(joinPath(*folder, "lonlat.kvt"));
  }
  // Every new file starts at its first page.
  pageStart = 0;
  load();
  showPage();
}

void CitiesListForm::browse() {
  const filedialogs::FileDialogResult result = chooseFile(owner_, "(*.*)|*.*|", file);
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return;
  file = bounded(result.paths.front(), 259);
  // A browsed file has no country, so `choose` then gives an empty country and state.
  country.clear();
  pageStart = 0;
  load();
  showPage();
}

void CitiesListForm::load() {
  cities_.clear();
  mylist<Ville> list;
  // An empty or unreadable file leaves no cities. `loaded_` is still set, so `jumpToLetter`
  // reports the letter as not found rather than doing nothing.
  if (!file.empty() && list.loadFromFile(matchPathIgnoringCase(file).c_str()))
    for (uint32_t i = 0; i < list.getCount(); ++i) cities_.push_back(*list.at(i));
  loaded_ = true;
}

void CitiesListForm::showPage() {
  lines.clear();
  // The page shows at most `kPlacePageSize` lines from `pageStart`; the last page may be shorter.
  for (int i = pageStart; i < count() && i < pageStart + kPlacePageSize; ++i) {
    const Ville& v = cities_[static_cast<size_t>(i)];
    lines.push_back(std::string(v.city) + " " + v.county + " Lon:" + longitudeText(v.longitude) +
                    " Lat:" + latitudeText(v.latitude) + " TZ:" + std::to_string(v.timezone));
  }
  previousEnabled = pageStart != 0;
  nextEnabled = pageStart + kPlacePageSize < count();
}

void CitiesListForm::nextPage() {
  // On the last page, Next leaves the start where it is.
  if (pageStart + kPlacePageSize < count()) pageStart += kPlacePageSize;
  showPage();
}

void CitiesListForm::previousPage() {
  // Previous stops at 0, even when `pageStart` is not a multiple of the page size, for example
  // after a jump.
  pageStart = pageStart < kPlacePageSize ? 0 : pageStart - kPlacePageSize;
  showPage();
}

std::optional<InputError> CitiesListForm::jumpToLetter(char letter) {
  if (!loaded_) return std::nullopt;
  std::optional<InputError> error;
  // Only a city's first character is compared, case-sensitively. The page then starts at that
  // city, not at a page boundary.
  const auto it = std::find_if(cities_.begin(), cities_.end(), [letter](const Ville& v) { return v.city[0] == letter; });
  if (it != cities_.end()) {
    pageStart = static_cast<int>(it - cities_.begin());
  } else {
    std::string text = stringTableText(3437);
    // Only the first "%c" is replaced by the letter.
    if (const size_t at = text.find("%c"); at != std::string::npos) text.replace(at, 2, 1, letter);
    error = listError(3437, text);
    pageStart = 0;
  }
  showPage();
  return error;
}

bool CitiesListForm::choose(int line, Ville& city, std::string& state, std::string& countryOut,
                            std::optional<InputError>& error) const {
  error.reset();
  // A negative line means no line is selected, which is reported. A line past the end fails with
  // no message.
  if (line < 0) {
    error = listError(3133);
    return false;
  }
  if (line + pageStart >= count()) return false;
  city = cities_[static_cast<size_t>(line + pageStart)];
  // "Bavaria; Germany" splits into state "Bavaria" and country "Germany"; without a semicolon the
  // whole entry is the country and the state is empty.
  const size_t semicolon = country.find(';');
  if (semicolon == std::string::npos) {
    countryOut = bounded(trimmed(country), 59);
    state.clear();
  } else {
    countryOut = bounded(trimmed(country.substr(semicolon + 1)), 59);
    state = bounded(trimmed(country.substr(0, semicolon)), 59);
  }
  return true;
}

ZonesListForm::ZonesListForm(WindowHandle owner) : owner_(owner) {}

// The destructor closes the zone file the form keeps open between pages.
ZonesListForm::~ZonesListForm() { closeFile(); }

void ZonesListForm::closeFile() {
  if (open_) std::fclose(open_);
  open_ = nullptr;
}

bool ZonesListForm::openFile() {
  const std::string path = bounded(file, 259);
  // The file is reopened only when it is closed or its path changed, and a new file goes back to
  // the first page.
  if (!open_ || openPath_ != path) {
    closeFile();
    open_ = openStreamToRead(matchPathIgnoringCase(path).c_str());
    if (!open_) return false;
    openPath_ = path;
    pageStart = 0;
  }
  long length = -1;
  if (std::fseek(open_, 0, SEEK_END) == 0) length = std::ftell(open_);
  // A length that is not a whole number of records, or that cannot be read, refuses the file: it
  // is closed and the list emptied. A file of three records plus one stray byte is refused.
  if (length < 0 || length % static_cast<long>(RecordCodec<RegimeHoraire>::kStoredSize) != 0) {
    closeFile();
    count_ = 0;
    lines.clear();
    return false;
  }
  count_ = static_cast<int>(length / static_cast<long>(RecordCodec<RegimeHoraire>::kStoredSize));
  updatePager();
  return true;
}

void ZonesListForm::updatePager() {
  // The pager shows only when the records do not all fit on one page.
  pagerVisible = count_ > kPlacePageSize;
  previousEnabled = pagerVisible && pageStart != 0;
  nextEnabled = pagerVisible && pageStart + kPlacePageSize < count_;
}

std::string ZonesListForm::line(const RegimeHoraire& regime) {
  char start[50], end[50];
  regime.start.format(start, sizeof start);
  regime.end.format(end, sizeof end);
  const std::string correction = trimmed(hoursText(regime.correction));
  std::string text = std::string(start) + "\t" + end + "\t" + stringTableText(3134);
  // A correction without a leading '-' is given a '+', so every line shows its sign.
  if (correction.empty() || correction[0] != '-') text += "+";
  return text + correction + "\t" + bounded(regime.comment, 59);
}

void ZonesListForm::readFile() {
  // `openFile` runs each time, so a file changed on disk is measured again before reading.
  if (!openFile()) {
    // Nothing can be chosen from a file that could not be used.
    lines.clear();
    return;
  }
  lines.clear();
  constexpr size_t kSize = RecordCodec<RegimeHoraire>::kStoredSize;
  // If the seek fails, the lines stay empty.
  if (std::fseek(open_, static_cast<long>(pageStart) * static_cast<long>(kSize), SEEK_SET) != 0) return;
  uint8_t bytes[kSize];
  // A short read ends the page early instead of decoding a partial record.
  for (int i = 0; i < kPlacePageSize && std::fread(bytes, 1, kSize, open_) == kSize; ++i) {
    RegimeHoraire regime;
    RecordCodec<RegimeHoraire>::decode(bytes, regime);
    lines.push_back(line(regime));
  }
}

void ZonesListForm::browse() {
  // The filter offers z*.kvt in either case first, then all files.
  const filedialogs::FileDialogResult result = chooseFile(owner_, "(z*.kvt)|z*.kvt;Z*.kvt|(*.*)|*.*|", file);
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return;
  file = bounded(result.paths.front(), 259);
  readFile();
}

void ZonesListForm::nextPage() {
  if (!openFile()) return;
  if (pageStart + kPlacePageSize < count_) pageStart += kPlacePageSize;
  updatePager();
  readFile();
}

void ZonesListForm::previousPage() {
  if (!openFile()) return;
  // Previous, like Next, checks the file again before moving and reading the page.
  pageStart = pageStart < kPlacePageSize ? 0 : pageStart - kPlacePageSize;
  updatePager();
  readFile();
}

bool ZonesListForm::choose(int line, RegimeHoraire& regime, std::optional<InputError>& error) {
  error.reset();
  if (line < 0) {
    error = listError(3135);
    return false;
  }
  // With no open file (never read or refused) there is nothing to read, and no message is given.
  if (!open_) return false;
  constexpr size_t kSize = RecordCodec<RegimeHoraire>::kStoredSize;
  uint8_t bytes[kSize];
  // The record is read straight from the file at `line` + `pageStart`, so it is the one the page
  // shows.
  if (std::fseek(open_, static_cast<long>(line + pageStart) * static_cast<long>(kSize), SEEK_SET) != 0 ||
      std::fread(bytes, 1, kSize, open_) != kSize)
    return false;
  RegimeHoraire read;
  RecordCodec<RegimeHoraire>::decode(bytes, read);
  // Only the four fields are copied into `regime`; its other fields stay as the caller set them,
  // and the comment is cut to fit its field.
  regime.start = read.start;
  regime.end = read.end;
  regime.correction = read.correction;
  std::snprintf(regime.comment, sizeof regime.comment, "%s", read.comment);
  return true;
}

}  // namespace shell

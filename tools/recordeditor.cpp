#include "tools/recordeditor.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/atomicfile.h"
#include "foundation/mystring.h"
#include "foundation/outsidetext.h"
#include "foundation/recordcodec.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "tools/textforms.h"

namespace {

constexpr int kCellBufferSize = 300;
constexpr int kCheckedTextLength = 298;
constexpr int kMessageSize = 299;
constexpr const char* kUnreadable = "the file could not be read; nothing was saved";
constexpr const char* kChangedSinceRead =
    "This file changed since the editor read it: another program saved, wrote or cut it. Nothing was saved.\n"
    "Do you want to read it again? What you typed on this page is then dropped.";

// A star written by the editor is valid. Its cached positions belong to its
// reference date, coordinates and proper motions: when one of those columns
// changed they are emptied, else they stay.
template <typename T>
void finishRecord(T&, const std::vector<bool>&) {}

template <>
void finishRecord<star>(star& s, const std::vector<bool>& changed) {
  s.valid = true;
  bool moved = false;
  for (int column : {2, 5, 6, 7, 8}) moved = moved || changed[static_cast<size_t>(column)];
  if (!moved) return;
  const star empty;
  s.eclipticEquinox = empty.eclipticEquinox;
  s.eclipticObservation = empty.eclipticObservation;
  s.eclipticLongitude = empty.eclipticLongitude;
  s.eclipticLatitude = empty.eclipticLatitude;
  s.horizontalDate = empty.horizontalDate;
  s.azimuth = empty.azimuth;
  s.elevation = empty.elevation;
  s.horizontalSiderealTime = empty.horizontalSiderealTime;
  s.horizontalLatitude = empty.horizontalLatitude;
}

// The checks of a whole row once its columns are applied; false with the
// message and column of the refusal. A period's end must not be before its
// start, as the text form and the coherence check want it: the column
// refused is the end, unless only the start was typed.
template <typename T>
bool rowAccepted(const T&, const std::vector<bool>&, char*, int, int&) {
  return true;
}

template <>
bool rowAccepted<RegimeHoraire>(const RegimeHoraire& r, const std::vector<bool>& applied, char* message,
                                int messageSize, int& refusedColumn) {
  if (RecordCodec<RegimeHoraire>::boundsInOrder(r)) return true;
  refusedColumn = applied[1] ? 1 : 0;
  copyBounded(message, refusedColumn == 1 ? "End Date/hour not valid" : "Start Date/hour not valid",
              static_cast<unsigned>(messageSize));
  return false;
}

template <typename T, bool (*FieldToText)(int, const T&, char*, int)>
bool fieldTextOf(int column, const uint8_t* stored, char* buffer, int size) {
  const T record = decodeRecord<T>(stored);
  return FieldToText(column, record, buffer, size);
}

// A stored record takes the texts of its changed columns; a row past the end
// (stored null) starts from a fresh record and takes every column.
template <typename T, bool (*TextToField)(int, T&, const char*, char*, int)>
bool applyRowOf(const uint8_t* stored, const std::vector<std::string>& texts, const std::vector<bool>& changed,
                uint8_t* out, char* message, int messageSize, int& refusedColumn) {
  constexpr size_t kSize = RecordCodec<T>::kStoredSize;
  const std::vector<bool> apply = stored ? changed : std::vector<bool>(texts.size(), true);
  const T before = stored ? decodeRecord<T>(stored) : T{};
  T record = before;
  for (size_t column = 0; column < texts.size(); ++column) {
    if (!apply[column]) continue;
    const std::string text = texts[column].substr(0, kCheckedTextLength);
    if (!TextToField(static_cast<int>(column), record, text.c_str(), message, messageSize)) {
      refusedColumn = static_cast<int>(column);
      return false;
    }
  }
  if (!rowAccepted(record, apply, message, messageSize, refusedColumn)) return false;
  finishRecord(record, apply);
  uint8_t applied[kSize] = {};
  if (stored) std::memcpy(applied, stored, kSize);
  RecordCodec<T>::encode(record, applied);
  if (!stored) {
    std::memcpy(out, applied, kSize);
    return true;
  }
  // The record before and after, each encoded over the stored bytes: only the
  // bytes that differ between the two are taken, so that a field whose
  // decoding and encoding would not give back its bytes (those after a text's
  // terminating zero) stays as stored too.
  uint8_t unchanged[kSize];
  std::memcpy(unchanged, stored, kSize);
  RecordCodec<T>::encode(before, unchanged);
  std::memcpy(out, stored, kSize);
  for (size_t i = 0; i < kSize; ++i)
    if (applied[i] != unchanged[i]) out[i] = applied[i];
  return true;
}

const RecordKind kCities{DataKind::cities, 2101, "lonlat.kvt", "countries", 2300, "Cities", 5, 12, 1101,
                         "html/iddlgville_hlp.htm", RecordCodec<Ville>::kStoredSize, RecordCodec<Ville>::kMaxCount,
                         fieldTextOf<Ville, villeFieldToText>, applyRowOf<Ville, villeTextToField>,
                         {"City", "County", "Longitude", "Latitude", "T. Z."}};
const RecordKind kTimeZones{DataKind::timeZones, 2102, "z1.kvt", "countries", 2600, "Time zones", 4, 6, 5011,
                            "html/iddlgzh_hlp.htm", RecordCodec<RegimeHoraire>::kStoredSize, RecordCodec<RegimeHoraire>::kMaxCount,
                            fieldTextOf<RegimeHoraire, regimeHoraireFieldToText>,
                            applyRowOf<RegimeHoraire, regimeHoraireTextToField>,
                            {"Start Date/hour", "End Date/Hour", "Correction (hours)", "Comments"}};
const RecordKind kDirectories{DataKind::directories, 2103, "dircountries.kvt", "countries", 2700,
                              "Directories for countries", 3, 12, 5111, "html/iddlgrep_hlp.htm",
                              RecordCodec<RepertoirePaysEtat>::kStoredSize, RecordCodec<RepertoirePaysEtat>::kMaxCount,
                              fieldTextOf<RepertoirePaysEtat, repertoirePaysEtatFieldToText>,
                              applyRowOf<RepertoirePaysEtat, repertoirePaysEtatTextToField>,
                              {"Name of country or state", "Associated directory", "Owner country (if any)"},
                              1};
const RecordKind kStars{DataKind::stars, 2104, "stars2000_min.skvt", "stars", 2900, "Stars", 10, 3, 5212,
                        "html/iddlgetoiles_hlp.htm", RecordCodec<star>::kStoredSize, RecordCodec<star>::kMaxCount,
                        fieldTextOf<star, starFieldToText>, applyRowOf<star, starTextToField>,
                        {"n\xB0", "Name", "Ref Date", "Magnitude", "Spectrum", "AR", "DEC", "AR annual proper motion",
                         "Dec proper motion", "Comments"}};

}  // namespace

const RecordKind& recordKind(DataKind kind) {
  switch (kind) {
    case DataKind::cities:
      return kCities;
    case DataKind::timeZones:
      return kTimeZones;
    case DataKind::directories:
      return kDirectories;
    case DataKind::stars:
      break;
  }
  return kStars;
}

RecordEditor::RecordEditor(const RecordKind& kind, FILE* file, std::string path, WindowHandle owner)
    : kind_(kind), file_(file), path_(std::move(path)), owner_(owner) {
  const size_t cells = static_cast<size_t>(kind_.fields * kind_.rows);
  texts_.assign(cells, std::string());
  loaded_.assign(cells, std::string());
  unstorable_.assign(cells, std::string());
  modified_.assign(cells, false);
  struct stat st;
  if (!file_ || kind_.recordSize == 0 || fstat(fileno(file_), &st) != 0) {
    error_ = true;
    return;
  }
  takeStream(st);
}

// Every read reaches the file: a page loaded after another program cut it
// shows what is left, or says it cannot be read, never an old buffer.
void RecordEditor::takeStream(const struct stat& st) {
  std::setvbuf(file_, nullptr, _IONBF, 0);
  seen_ = fileSeenOf(st);
  // A pipe or a device has no records to page through nor a place to save
  // them: the editor opens on regular files only.
  if (!S_ISREG(st.st_mode)) {
    error_ = true;
    toolsBeep();
    badFileTypeBox(owner_, path_, kNotRegularFile);
    return;
  }
  if (static_cast<uint64_t>(st.st_size) % kind_.recordSize != 0) {
    error_ = true;
    toolsBeep();
    msgbox::show(owner_, stringTableText(2527), "Error", msgbox::Icon::error);
    return;
  }
  count_ = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) / kind_.recordSize);
}

std::string RecordEditor::firstInPageText() const { return std::to_string(first_); }

std::string RecordEditor::lastInFileText() const { return count_ ? std::to_string(count_ - 1) : std::string(); }

void RecordEditor::type(int row, int column, const std::string& text, const std::string& unstorable) {
  texts_[cell(row, column)] = text;
  unstorable_[cell(row, column)] = unstorable;
  modified_[cell(row, column)] = true;
}

bool RecordEditor::isChanged(int row, int column) const {
  const size_t at = cell(row, column);
  return modified_[at] && (texts_[at] != loaded_[at] || !unstorable_[at].empty());
}

bool RecordEditor::anyModified() const {
  for (bool m : modified_)
    if (m) return true;
  return false;
}

bool RecordEditor::anyChanged() const {
  for (int r = 0; r < kind_.rows; ++r)
    for (int c = 0; c < kind_.fields; ++c)
      if (isChanged(r, c)) return true;
  return false;
}

void RecordEditor::clearModified() { modified_.assign(modified_.size(), false); }

bool RecordEditor::rowIsEmpty(int row) const {
  for (int c = 0; c < kind_.fields; ++c)
    if (!text(row, c).empty()) return false;
  return true;
}

// The file could not be read: the editor enters its error state and says
// so once, with the path and the system's reason.
bool RecordEditor::readFailed(int error) {
  const std::string why = error ? outsidetext::systemReason(error) : "the file is shorter than it was";
  std::clearerr(file_);
  if (!error_)
    msgbox::show(owner_, destinationFailureText(stringTableText(3106), path_, why), "Error",  // "Cannot read file:"
                 msgbox::Icon::error);
  error_ = true;
  return false;
}

bool RecordEditor::seekRecord(uint32_t index) {
  errno = 0;
  if (fseeko(file_, static_cast<off_t>(index) * static_cast<off_t>(kind_.recordSize), SEEK_SET) == 0) return true;
  return readFailed(errno ? errno : EIO);
}

bool RecordEditor::readRecord(uint32_t index, uint8_t* bytes) {
  if (!seekRecord(index)) return false;
  errno = 0;
  if (std::fread(bytes, kind_.recordSize, 1, file_) == 1) return true;
  return readFailed(std::ferror(file_) ? (errno ? errno : EIO) : 0);
}

bool RecordEditor::readWholeFile(std::string& bytes) {
  bytes.assign(static_cast<size_t>(count_) * kind_.recordSize, '\0');
  if (!seekRecord(0)) return false;
  errno = 0;
  if (bytes.empty() || std::fread(bytes.data(), bytes.size(), 1, file_) == 1) return true;
  return readFailed(std::ferror(file_) ? (errno ? errno : EIO) : 0);
}

// The file's new bytes written beside it and renamed over it; a failure
// leaves it as it was and says so with its path and the system's reason.
// The editor then reads the new file.
bool RecordEditor::replaceFile(const std::string& bytes) {
  std::string target, why;
  FileSeen written;
  if (destinationTarget(path_.c_str(), target, &why) &&
      !replaceSeenFileContents(target, bytes.data(), bytes.size(), seen_, &written)) {
    if (errno == ESTALE) return offerReload();
    why = fileErrorText(errno);
  }
  if (!why.empty()) {
    msgbox::show(owner_, destinationFailureText(stringTableText(3104), path_, why), "Error",  // "Cannot write in file:"
                 msgbox::Icon::error);
    return false;
  }
  count_ = static_cast<uint32_t>(bytes.size() / kind_.recordSize);
  seen_ = written;
  ownFile_.reset(std::fopen(target.c_str(), "rb"));
  file_ = ownFile_.get();
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
  if (!file_) {
    // Written, but no longer readable: the editor can only end.
    error_ = true;
    msgbox::show(owner_, destinationFailureText(stringTableText(3106), path_, outsidetext::systemReason(errno)),
                 "Error", msgbox::Icon::error);  // "Cannot read file:"
  }
  return true;
}

bool RecordEditor::fileStillSeen() const {
  // A path that cannot be looked at is left to the write, which says why.
  FileSeen now;
  return !seeFile(path_, now) || now == seen_;
}

bool RecordEditor::offerReload() {
  toolsBeep();
  msgbox::Message question;
  question.text = windows1252::fromPath(path_) + "\n" + kChangedSinceRead;
  question.caption = stringTableText(2506);  // "Confirmation "
  question.icon = msgbox::Icon::question;
  question.buttons = msgbox::Buttons::yesNo;
  question.defaultButton = msgbox::Answer::no;  // Enter keeps what was typed
  question.owner = owner_;
  if (msgbox::show(question) == msgbox::Answer::yes) reload();
  return false;
}

void RecordEditor::reload() {
  std::string why;
  std::FILE* file = openStreamToRead(path_.c_str(), &why);
  struct stat st;
  if (!file || fstat(fileno(file), &st) != 0) {
    if (file) std::fclose(file);
    error_ = true;
    msgbox::show(owner_,
                 destinationFailureText(stringTableText(3106), path_,
                                        why.empty() ? outsidetext::systemReason(errno) : why),
                 "Error", msgbox::Icon::error);  // "Cannot read file:"
    return;
  }
  ownFile_.reset(file);
  file_ = file;
  takeStream(st);
  if (error_) return;
  if (first_ >= count_) first_ = count_ ? count_ - 1 : 0;
  loadPage();
}

void RecordEditor::loadPage() {
  if (error_) return;
  lastFilled_ = -1;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[kind_.recordSize]);
  int filled = 0;
  char buffer[kCellBufferSize];
  for (uint32_t index = first_; index < count_ && filled < kind_.rows; ++index, ++filled) {
    if (!readRecord(index, bytes.get())) break;
    for (int c = 0; c < kind_.fields; ++c) {
      buffer[0] = '\0';
      kind_.fieldText(c, bytes.get(), buffer, sizeof buffer);
      texts_[cell(filled, c)] = buffer;
    }
  }
  for (int r = filled; r < kind_.rows; ++r)
    for (int c = 0; c < kind_.fields; ++c) texts_[cell(r, c)].clear();
  loaded_ = texts_;
  unstorable_.assign(unstorable_.size(), std::string());
  clearModified();
  focusRow = filled % kind_.rows;
  focusColumn = 0;
  selectAll = false;
  lastFilled_ = filled - 1;
}

// A row is written when one of its fields changed or when it lies past the
// end of the file; the records of untouched rows keep their bytes.
bool RecordEditor::rowIsWritten(int row) const {
  if (first_ + static_cast<uint32_t>(row) >= count_) return true;
  for (int c = 0; c < kind_.fields; ++c)
    if (isChanged(row, c)) return true;
  return false;
}

// The columns shown are no faithful copy of a record (angles and dates are
// shown rounded, in degrees): a stored record takes only its changed columns.
bool RecordEditor::buildRow(int row, uint8_t* out, int& refusedColumn, char* message, int messageSize) {
  std::vector<std::string> columns;
  std::vector<bool> changed;
  for (int c = 0; c < kind_.fields; ++c) {
    columns.push_back(text(row, c));
    changed.push_back(isChanged(row, c));
  }
  const uint32_t index = first_ + static_cast<uint32_t>(row);
  std::unique_ptr<uint8_t[]> stored;
  if (index < count_) {
    stored.reset(new uint8_t[kind_.recordSize]);
    if (!readRecord(index, stored.get())) return false;
  }
  return kind_.applyRow(stored.get(), columns, changed, out, message, messageSize, refusedColumn);
}

bool RecordEditor::savePage() {
  // A save that cannot be done always says so: the typed rows stay typed.
  if (error_) {
    msgbox::show(owner_, destinationFailureText(stringTableText(3104), path_, kUnreadable), "Error",
                 msgbox::Icon::error);  // "Cannot write in file:"
    return false;
  }
  int lastRow = lastFilled_;
  for (int r = kind_.rows - 1; r > lastRow; --r)
    if (!rowIsEmpty(r)) {
      lastRow = r;
      break;
    }
  if (lastRow < 0) return true;
  // Over a file another program changed since it was read, nothing is
  // built from the records read before.
  if (!fileStillSeen()) return offerReload();
  // Every row to write is built and checked before anything is written.
  std::vector<uint8_t> rows(static_cast<size_t>(lastRow + 1) * kind_.recordSize);
  char message[kMessageSize];
  auto refuseCell = [&](int row, int column, const char* why) {
    msgbox::show(owner_, why, "Error", msgbox::Icon::error);
    focusRow = row;
    focusColumn = column;
    selectAll = true;
    return false;
  };
  for (int r = 0; r <= lastRow; ++r) {
    if (!rowIsWritten(r)) continue;
    // A record past the bound would make a file that its readers refuse
    // (rows past the end are appended one after the other).
    const uint64_t index = static_cast<uint64_t>(first_) + static_cast<uint64_t>(r);
    if (index >= count_ && index >= kind_.maxCount) {
      const std::string why = "Record " + std::to_string(index) + " not saved: the file would hold " +
                              tooManyRecordsText(kind_.maxCount) + ".";
      return refuseCell(r, 0, why.c_str());
    }
    for (int c = 0; c < kind_.fields; ++c)
      if (!unstorable_[cell(r, c)].empty()) return refuseCell(r, c, unstorable_[cell(r, c)].c_str());
    int refused = -1;
    message[0] = '\0';
    if (!buildRow(r, rows.data() + static_cast<size_t>(r) * kind_.recordSize, refused, message, sizeof message)) {
      if (error_) return false;
      return refuseCell(r, refused, message);
    }
  }
  // The file with the page's rows in place of their records, the rows past
  // its end appended.
  std::string bytes;
  bool anyRow = false;
  if (!readWholeFile(bytes)) return false;
  for (int r = 0; r <= lastRow; ++r) {
    if (!rowIsWritten(r)) continue;
    anyRow = true;
    const size_t at = (first_ + static_cast<size_t>(r)) * kind_.recordSize;
    const char* row = reinterpret_cast<const char*>(rows.data()) + static_cast<size_t>(r) * kind_.recordSize;
    if (at < bytes.size())
      bytes.replace(at, kind_.recordSize, row, kind_.recordSize);
    else
      bytes.append(row, kind_.recordSize);
  }
  if (anyRow && !replaceFile(bytes)) return false;
  // The texts written are now the page's own: a cell typed back to what it
  // showed before the save is a change again.
  loaded_ = texts_;
  unstorable_.assign(unstorable_.size(), std::string());
  clearModified();
  return true;
}

bool RecordEditor::askSaveChanges() {
  if (!anyChanged()) return true;
  toolsBeep();
  const msgbox::Answer a = msgbox::show(owner_, stringTableText(2507), stringTableText(2506),
                                        msgbox::Icon::question, msgbox::Buttons::yesNo);
  if (a == msgbox::Answer::yes) return savePage();
  clearModified();
  return true;
}

// Rows typed and not saved are never dropped without the question, in the
// error state too (where Yes says why the save cannot be done).
bool RecordEditor::closeEditor() { return askSaveChanges(); }

void RecordEditor::focusFirst() {
  focusRow = 0;
  focusColumn = 0;
  selectAll = false;
}

void RecordEditor::first() {
  if (!askSaveChanges()) return;
  if (first_ == 0) return focusFirst();
  first_ = 0;
  loadPage();
}

void RecordEditor::previousPage() {
  if (!askSaveChanges()) return;
  const uint32_t target = first_ > static_cast<uint32_t>(kind_.rows) ? first_ - kind_.rows : 0;
  if (target == first_) return focusFirst();
  first_ = target;
  loadPage();
}

void RecordEditor::previous() {
  if (!askSaveChanges()) return;
  if (first_ == 0) return focusFirst();
  --first_;
  loadPage();
}

void RecordEditor::next() {
  if (!askSaveChanges()) return;
  if (first_ >= count_) return focusFirst();
  ++first_;
  loadPage();
}

void RecordEditor::nextPage() {
  if (!askSaveChanges()) return;
  uint32_t target = first_ + kind_.rows;
  if (target >= count_) target = count_ ? count_ - 1 : 0;
  if (target == first_) return focusFirst();
  first_ = target;
  loadPage();
}

void RecordEditor::last() {
  if (!askSaveChanges()) return;
  if (count_ == 0) {
    first_ = 0;
    return loadPage();
  }
  if (first_ == count_ - 1) return focusFirst();
  first_ = count_ - 1;
  loadPage();
}

bool RecordEditor::readIndex(const std::string& text, uint32_t& index) const {
  mystring number(text.c_str());
  number.removeAll("\n");
  number.removeAll("\r");
  int value;
  if (!number.getInt(value) || value < 0 || static_cast<uint32_t>(value) >= count_) return false;
  index = static_cast<uint32_t>(value);
  return true;
}

std::string RecordEditor::goTo(const std::string& text) {
  uint32_t index;
  if (askSaveChanges() && readIndex(text, index)) {
    first_ = index;
    loadPage();
  }
  return firstInPageText();
}

std::string RecordEditor::deleteAt(const std::string& text) {
  uint32_t index;
  if (askSaveChanges() && readIndex(text, index)) {
    // Over a file changed since it was read, the question alone: the page
    // stays as it is unless the file is read again.
    if (!error_ && !fileStillSeen()) {
      offerReload();
      return firstInPageText();
    }
    deleteRecord(index);
    if (count_ < first_) first_ = count_ ? count_ - 1 : 0;
    loadPage();
  }
  return firstInPageText();
}

bool RecordEditor::save() {
  if (!savePage()) return false;
  loadPage();
  return true;
}

bool RecordEditor::deleteRecord(uint32_t index) {
  if (error_) return savePage();  // says why nothing can be written
  if (index >= count_) return false;
  if (!fileStillSeen()) return offerReload();
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[kind_.recordSize]);
  if (!readRecord(index, bytes.get())) return false;
  char name[kCellBufferSize] = {};
  kind_.fieldText(0, bytes.get(), name, sizeof name);
  toolsBeep();
  const std::string question =
      std::string(stringTableText(2508)) + " " + name + " n\xB0: " + std::to_string(index);
  if (msgbox::show(owner_, question, stringTableText(2506), msgbox::Icon::question, msgbox::Buttons::yesNo) !=
      msgbox::Answer::yes)
    return true;
  std::string whole;
  if (!readWholeFile(whole)) return false;
  whole.erase(static_cast<size_t>(index) * kind_.recordSize, kind_.recordSize);
  return replaceFile(whole);
}

/*
 * Holds the state and checks behind six astrology dialogs without touching any widget: a list of
 * interpretation text files, the aspects table, the nakshatra texts, the astrology options, the
 * ashtakavarga options and the exaltation degrees. Each form loads plain strings and flags in its
 * constructor, the dialog edits them, and ok() checks them in a fixed order, returning a Refusal
 * (text, caption, icon, control to focus) for the first bad one. The list and aspects forms edit a
 * private copy in working_ and hand it to the application's data at ok(). The options forms write
 * the shared Options record only after every check passes, then save it and post the refresh (8,
 * 4). A field whose text still equals the one shown at set-up keeps its stored value, so rounding
 * in the shown text never alters data.
 */
#include "shell/astroforms.h"

#include <sys/stat.h>

#include <QFile>
#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "foundation/cnumeric.h"
#include "foundation/myangle.h"
#include "foundation/mymath.h"
#include "foundation/mystring.h"
#include "foundation/outsidetext.h"
#include "foundation/siderealtime.h"
#include "foundation/typedfields.h"
#include "foundation/windows1252.h"
#include "platform/filedialogs.h"
#include "platform/strings.h"
#include "shell/placeforms.h"
#include "shell/shownfield.h"

namespace shell {

namespace {

// Looks a text up by its string-table number; 3294 is the caption most refusals here use.
std::string text(int id) { return stringTableText(id); }

// A warning refusal with the text of textId, the usual caption and the control that takes the
// focus afterwards.
Refusal errorBox(int textId, int focus) { return {text(textId), text(3294), msgbox::Icon::warning, focus}; }

// The refusal of a field that takes a decimal number, saying so when the
// typed text holds a decimal comma.
Refusal numberBox(int textId, int focus, const std::string& typed) {
  Refusal refusal = errorBox(textId, focus);
  refusal.text += decimalCommaHint(typed);
  return refusal;
}

// The refusal of a text longer than its field keeps, naming the field.
std::optional<Refusal> tooLong(const char* name, size_t room, const std::string& typed, int focus) {
  // textLengthRefusal gives an empty text when typed fits in room, and then there is no refusal.
  std::string longer = textLengthRefusal(name, room, typed);
  if (longer.empty()) return std::nullopt;
  return Refusal{std::move(longer), text(3294), msgbox::Icon::warning, focus};
}

// Strips only spaces, not tabs, at both ends; an empty or all-space text gives "". For "  12 a "
// the text runs from index 2 to the last non-blank at 5, so the result is the 4 characters "12 a".
std::string trimBlanks(const std::string& s) {
  const size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// Starts from a reset date; true only for a text that both reads and gives a valid date.
bool parseDate(const std::string& s, mydatehour& out) {
  out.reset();
  return out.setFromText(mystring(s.c_str())) && out.isValid();
}

std::string angleText(long double degrees, int decimals) {
  myangle a;
  a.setDegrees(degrees);
  return a.toText(decimals).getText();
}

// A number with two decimals ("60.00", "4.00"; zero is "0").
std::string numberText(long double value) {
  mystring s;
  s.setDecimal(value, 2);
  // getText can be null, and then the text is empty.
  return s.getText() ? s.getText() : "";
}

}  // namespace

// Skips leading spaces, then takes an optional sign, digits, and a point followed by more digits.
// At least one digit is needed in all, so "." and "-" fail while ".5" and "5." read. Only the
// scanned part is converted, so "5x" gives 5 and no exponent is read: "2e1" gives 2.
bool leadingDecimal(const std::string& s, long double& out) {
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  const size_t from = i;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t digits = 0;
  while (i < s.size() && mystring::isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && mystring::isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  // A decimal comma ("3,5") is not trailing text: its leading 3 is not what
  // was typed, so the number does not read, as in the other numeric fields.
  if (i + 1 < s.size() && s[i] == ',' && mystring::isDigit(s[i + 1])) return false;
  const std::string number = s.substr(from, i - from);
  char* end = nullptr;
  // strtold_l with the C locale reads the point as the decimal separator whatever the user's
  // locale is.
  const long double value = strtold_l(number.c_str(), &end, cLocale());
  // A very long run of digits can overflow to infinity, and such a number is refused.
  if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

// ---------------------------------------------------------------- 5000

namespace {

constexpr const char* kListError = "Error processing file list";
constexpr const char* kAspectsNotSaved =
    "The aspects file found at start is left as it is: the aspects are used, but not saved in it.";

// Refusals of the list form focus control 0, and the caller gives the caption.
Refusal listBox(const std::string& message, const std::string& caption) {
  return {message, caption, msgbox::Icon::warning, 0};
}

// The identifier part and the path part of a line (split at its first blank).
std::pair<std::string, std::string> splitLine(const std::string& line) {
  // "12 /texts/my a.txt" splits at index 2 into "12" and "/texts/my a.txt", so later blanks stay
  // in the path. A line with no blank is all identifier, with an empty path.
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return {line, {}};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

// The list box's exact search: whole lines, letter case ignored.
bool sameLine(const std::string& a, const std::string& b) {
  // Both sides are decoded as file-name bytes and compared without case, so "5 A.TXT" and "5
  // a.txt" are the same line.
  return QFile::decodeName(QByteArray::fromStdString(a))
             .compare(QFile::decodeName(QByteArray::fromStdString(b)), Qt::CaseInsensitive) == 0;
}

// The number of an identifier part, its whole text, from 1 up; 0 when it
// is none ("7x", "", "0").
int32_t identifierOf(const std::string& part) {
  // 0 lies outside the accepted range, so value_or(0) can mark every refused text.
  return static_cast<int32_t>(readIntegerField(part, 1, INT32_MAX, FieldSign::refused).value_or(0));
}

}  // namespace

// With no list held, lines stay empty and nothing is selected. Otherwise the working copy takes
// the list's entries, one line is made per entry and the first line is selected.
InterpretationListForm::InterpretationListForm(InterpretationListHolder& list) : list_(list) {
  if (list_) {
    working_ = std::make_unique<MemTabInterpretation_File>();
    working_->assign(*list_);
    for (uint32_t i = 0; i < working_->getCount(); ++i) lines.push_back(lineOf(*working_->at(i)));
  }
  select(lines.empty() ? -1 : 0);
}

std::string InterpretationListForm::lineOf(const Interpretation_File& entry) {
  return bounded(std::to_string(entry.id) + " " + entry.path, kLineWidth);
}

void InterpretationListForm::select(int i) {
  // Any i out of range, -1 included, leaves no selection with both fields empty.
  selected = i >= 0 && i < static_cast<int>(lines.size()) ? i : -1;
  idField.clear();
  pathField.clear();
  if (selected < 0) return;
  std::tie(idField, pathField) = splitLine(lines[selected]);
}

bool InterpretationListForm::rewrite() {
  if (selected < 0) return false;
  // The fields are bounded by their edits; a path is never cut.
  lines[selected] = trimBlanks(idField) + " " + trimBlanks(pathField);
  return true;
}

bool InterpretationListForm::add() {
  if (selected < 0) return false;
  // The new line duplicates the selected one, so checkLines refuses the list until the copy is
  // changed through rewrite.
  lines.push_back(lines[selected]);
  select(static_cast<int>(lines.size()) - 1);
  return true;
}

bool InterpretationListForm::remove() {
  // remove never takes the last line away, which matches the refusal of an empty list. After
  // erasing, the same index is selected, or the new last line: with 3 lines and index 2 selected,
  // 2 lines remain and index 1 is selected.
  if (lines.size() <= 1 || selected < 0) return false;
  lines.erase(lines.begin() + selected);
  select(std::min(selected, static_cast<int>(lines.size()) - 1));
  return true;
}

bool InterpretationListForm::browse(WindowHandle owner) {
  filedialogs::FileDialogRequest request;
  request.owner = owner;
  request.title = "Interpretation text file";
  request.filter = "(*.txt)|*.txt|(*.*)|*.*|";
  request.flags = filedialogs::kFileMustExist | filedialogs::kPathMustExist | filedialogs::kHideReadOnly;
  request.maxPathLength = static_cast<int>(kPathWidth);
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  // A cancel, a failure or an empty path list leaves the path field as it was.
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return false;
  pathField = result.paths.front();
  return true;
}

std::optional<InterpretationListForm::Outcome> InterpretationListForm::checkLines() {
  const Refusal general = listBox(kListError, text(3294));
  if (lines.empty()) return Outcome{false, {listBox("Empty list not allowed.", text(3294)), general}, -1};
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (sameLine(lines[j], lines[i]))
        return Outcome{false, {listBox("Duplicated file was found.", text(3294)), general}, static_cast<int>(j)};
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string path = splitLine(lines[i]).second;
    // The one verdict on a text, its words under the path: the rule's
    // reason (a link, a folder or the file another user could change), the
    // system's, or its size (a text its index cannot address).
    const InterpretationTextVerdict verdict = judgeInterpretationText(path.c_str());
    const char* caption = nullptr;
    switch (verdict.fault) {
      case InterpretationTextFault::none:
        // Without a fault, only a size below one byte is refused; each fault has its own caption,
        // and caption stays null only for an acceptable file.
        if (verdict.bytes < 1) caption = "Error: file size is invalid:";
        break;
      case InterpretationTextFault::missing: caption = "Error: file does not exist:"; break;
      case InterpretationTextFault::refused:
      case InterpretationTextFault::unreadable: caption = "Error: file cannot open as read only file:"; break;
      case InterpretationTextFault::tooLarge: caption = "Error: file is too large:"; break;
    }
    if (caption)
      return Outcome{false,
                     {listBox(windows1252::fromPath(path) + (verdict.reason.empty() ? "" : "\n" + verdict.reason),
                              caption),
                      general},
                     static_cast<int>(i)};
  }
  return std::nullopt;
}

// Checks run in this order: holder and working copy, the lines as texts, then for each line its
// identifier, path length and stat, and last the identifiers for uniqueness. The first failure
// returns with its line. Only after that is the list file written, and only a written file
// replaces the working copy and the application's list.
InterpretationListForm::Outcome InterpretationListForm::ok() {
  const Refusal general = listBox(kListError, text(3294));
  if (!list_ || !working_) return {false, {general}, -1};
  if (std::optional<Outcome> refused = checkLines()) return *refused;
  // Items are numbered from 1 for the user while index i is selected; field adds a reason on a
  // line of its own.
  auto badLine = [&](size_t i, const std::string& field = {}) {
    return Outcome{false,
                   {listBox("Item is not valid. Number of item = " + std::to_string(i + 1) + field, text(3294))},
                   static_cast<int>(i)};
  };
  // The entries of the lines, in a list that keeps the working list's file name.
  auto entries = std::make_unique<MemTabInterpretation_File>();
  entries->assign(*working_);
  entries->removeAll();
  std::vector<int32_t> ids;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto [idPart, path] = splitLine(lines[i]);
    Interpretation_File entry;
    entry.id = identifierOf(idPart);
    struct stat st {};
    // The identifier is checked before the path, so a line that is bad in both is refused for its
    // identifier.
    if (entry.id == 0) return badLine(i, "\nId: digits only, a number from 1 to 2147483647.");
    if (path.size() > kPathWidth) return badLine(i, "\n" + textLengthRefusal("Path", kPathWidth, path));
    // A path that stat cannot reach makes the line invalid, with no reason given.
    if (::stat(path.c_str(), &st) != 0) return badLine(i);
    setField(entry.path, path);
    entry.status.size = static_cast<uint32_t>(st.st_size);
    entry.status.mode = static_cast<uint16_t>(st.st_mode);
    entry.status.modifyTime = static_cast<uint32_t>(st.st_mtime);
    entry.status.changeTime = static_cast<uint32_t>(st.st_ctime);
    entry.status.accessTime = static_cast<uint32_t>(st.st_atime);
    entry.state = kInterpretationBuildIndex;
    // A failed append ends with the general box alone and no line selected.
    if (!entries->append(entry)) return {false, {general}, -1};
    ids.push_back(entry.id);
  }
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = 0; j < ids.size(); ++j)
      if (j != i && ids[j] == ids[i]) return badLine(i);
  entries->sort();
  // The file first: when it cannot be written, nothing has changed.
  const std::string path = list_->getName().isNullOrEmpty() ? std::string() : list_->getName().getText();
  if (path.empty()) return {false, {general}, -1};
  // A list file that cannot be written is named with the system's reason.
  const auto unwritten = [&path] {
    // errno is cleared before each save, so an old value is never reported; when a failed save set
    // none, the reason given is EIO's.
    const int error = errno ? errno : EIO;
    return Outcome{
        false, {listBox(windows1252::fromPath(path) + "\n" + outsidetext::systemReason(error), text(3104))}, -1};
  };
  errno = 0;
  if (!entries->saveToFile(path.c_str(), true, false)) return unwritten();
  // Only a saved list reaches this point and replaces the working copy and the application's list.
  working_->assign(*entries);
  list_->assign(*entries);
  // The rebuild saves the entries it indexed; list and file agree in any case.
  // An index that cannot be written has been told by the rebuild.
  const bool indexed = checkInterpretationIndexes(&list_);
  errno = 0;
  if (!list_->saveToFile(nullptr, true, false)) return unwritten();
  if (!indexed) return {false, {general}, -1};
  // This is the only outcome that closes the dialog.
  return {true, {}, -1};
}

// ---------------------------------------------------------------- 900

AspectsForm::AspectsForm(std::unique_ptr<MemTabAspects>& aspects, std::unique_ptr<Options>& options,
                         RefreshPoster post)
    : aspects_(aspects), options_(options), post_(std::move(post)) {
  // Without an aspects table there are no lines and no working copy, so select, take and remove do
  // nothing. Unlike the list form, nothing is selected at first.
  if (aspects_) {
    working_ = std::make_unique<MemTabAspects>();
    working_->assign(*aspects_);
    for (uint32_t i = 0; i < working_->getCount(); ++i) lines.push_back(lineOf(*working_->at(i)));
  }
}

std::string AspectsForm::lineOf(const Aspect& a) {
  char colour[16];
  // Lower-case hex without leading zeros: a colour of 0x0000FF00 gives "ff00".
  std::snprintf(colour, sizeof colour, "%x", static_cast<unsigned>(a.colour));
  const std::string type = a.penStyle >= 0 && a.penStyle <= 4 ? text(3141 + a.penStyle) : "???";
  // Tab-separated columns: name, angle, orb, width, colour, pen type and the drawn or not drawn
  // text.
  const std::string line = std::string(a.name, strnlen(a.name, sizeof a.name)) + "\t" + numberText(a.angle) +
                           "\t" + numberText(a.orb) + "\t" + numberText(a.penWidth) + "\t" + colour + "\t" +
                           type + "\t" + text(a.draw ? 3146 : 3147);
  return bounded(line, 199);
}

AspectFields AspectsForm::fieldsOf(const Aspect& a) {
  // "%.7g" under CNumericScope writes a point whatever the locale is, and at most 7 significant
  // digits, so 0.1f shows as "0.1" and not its full float expansion.
  auto general = [](float v) {
    CNumericScope c;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(v));
    return std::string(buffer);
  };
  AspectFields f;
  f.name.assign(a.name, strnlen(a.name, sizeof a.name));
  f.angle = general(a.angle);
  f.orb = general(a.orb);
  f.width = general(a.penWidth);
  f.colour = a.colour;
  f.penType = a.penStyle >= 0 && a.penStyle <= 4 ? a.penStyle : -1;
  f.draw = a.draw;
  return f;
}

std::optional<AspectFields> AspectsForm::select(int i) {
  selected = i >= 0 && i < static_cast<int>(lines.size()) ? i : -1;
  if (selected < 0 || !working_) return std::nullopt;
  // shown_ keeps the aspect as it was selected, so read can tell untouched fields from edits even
  // after take has stored new values.
  shown_ = *working_->at(static_cast<uint32_t>(selected));
  return fieldsOf(shown_);
}

// The order is unstorable name, name length, angle, orb, width, pen type. A refusal can leave out
// partly filled, so callers read into a local aspect.
std::optional<Refusal> AspectsForm::read(const AspectFields& f, Aspect& out, const Aspect* shown) {
  if (!f.unstorableName.empty()) return Refusal{f.unstorableName, text(3294), msgbox::Icon::warning, 910};
  const std::optional<AspectFields> before = shown ? std::optional<AspectFields>(fieldsOf(*shown)) : std::nullopt;
  // True only with a shown aspect whose fieldsOf text equals the field's text. The stored float is
  // then copied rather than re-read, so a value shown rounded to 7 digits keeps its exact bits.
  auto unchanged = [&before](std::string AspectFields::*field, const AspectFields& now) {
    return before && now.*field == (*before).*field;
  };
  if (unchanged(&AspectFields::name, f)) {
    // unchanged is true only with a shown aspect, so shown is not null here.
    std::memcpy(out.name, shown->name, sizeof out.name);
  } else {
    // A longer name is refused, never cut.
    std::string longer = textLengthRefusal("Aspect name", Aspect::kNameSize - 1, f.name);
    if (!longer.empty()) return Refusal{std::move(longer), text(3294), msgbox::Icon::warning, 910};
    setField(out.name, f.name);
  }
  // The angle: the whole text, blanks aside; an empty text is 0.
  long double angle = 0;
  // Only spaces count as blank; an empty angle is 0 and is then tested like any other value.
  if (!trimBlanks(f.angle).empty()) {
    const std::optional<long double> read = readDecimalField(f.angle, {0, 180});
    if (!read) return numberBox(3148, 909, f.angle);
    angle = *read;
  }
  // The test is negated so that a NaN fails it as well.
  if (!(static_cast<float>(angle) >= 0 && static_cast<float>(angle) <= 180)) return numberBox(3148, 909, f.angle);
  out.angle = unchanged(&AspectFields::angle, f) ? shown->angle : static_cast<float>(angle);
  long double orb = 0;
  // Only the leading number is read: "5x" gives 5. An unreadable text leaves 0, which the next
  // test refuses because an orb must be above 0.
  leadingDecimal(f.orb, orb);
  if (!(static_cast<float>(orb) > 0 && static_cast<float>(orb) <= 180)) return numberBox(3149, 908, f.orb);
  out.orb = unchanged(&AspectFields::orb, f) ? shown->orb : static_cast<float>(orb);
  out.colour = f.colour;
  // The whole text ("2e1" and "1.5px" are no size), within the bound the
  // aspects file's reader takes, so that what is saved reads back.
  const long double width =
      readDecimalField(f.width, {0, RecordCodec<Aspect>::kMaxPenWidth, false, true}).value_or(0);
  if (!(static_cast<float>(width) > 0 && static_cast<float>(width) <= RecordCodec<Aspect>::kMaxPenWidth))
    return numberBox(3150, 907, f.width);
  out.penWidth = unchanged(&AspectFields::width, f) ? shown->penWidth : static_cast<float>(width);
  if (f.penType < 0 || f.penType > 4) return errorBox(3151, 906);
  out.penStyle = f.penType;
  out.draw = f.draw;
  return std::nullopt;
}

bool AspectsForm::update(const AspectFields& fields) {
  // True only when take stored the fields. Without a selection take gives no refusal, but update
  // is still false.
  return selected >= 0 && working_ && !take(fields);
}

std::optional<Refusal> AspectsForm::take(const AspectFields& fields) {
  if (selected < 0 || !working_) return std::nullopt;
  Aspect a;
  // The aspect is built in a local, so a refusal leaves both working_ and the line untouched.
  if (std::optional<Refusal> refusal = read(fields, a, shown())) return refusal;
  working_->setValue(static_cast<uint32_t>(selected), a);
  lines[selected] = lineOf(a);
  return std::nullopt;
}

std::optional<Refusal> AspectsForm::add(const AspectFields& fields) {
  Aspect a;
  // Untouched fields copy the shown aspect's exact values. The typed name is still checked, though
  // "New aspect" then always replaces it. A failed append adds no line.
  if (std::optional<Refusal> refusal = read(fields, a, shown())) return refusal;
  if (!working_) return std::nullopt;
  setField(a.name, "New aspect");
  if (!working_->append(a)) return std::nullopt;
  lines.push_back(lineOf(a));
  select(static_cast<int>(lines.size()) - 1);
  return std::nullopt;
}

bool AspectsForm::remove() {
  if (lines.size() <= 1 || !working_ || selected < 0) return false;
  working_->removeAt(static_cast<uint32_t>(selected));
  lines.erase(lines.begin() + selected);
  // The aspect before is selected; removing the first one gives -1, so nothing is selected.
  select(selected - 1);
  return true;
}

// The working copy is sorted and saved under its own name, but only when it has one. Whether or
// not the save worked, the application's aspects take the working copy and the refresh is posted,
// so the refusal only reports.
std::optional<Refusal> AspectsForm::ok() {
  std::optional<Refusal> refusal;
  if (aspects_ && working_) {
    working_->sort();
    errno = 0;
    const mystring& path = working_->getName();
    if (path.isNullOrEmpty()) {
      // The file found at start was left as it is: nothing is written over it.
      refusal = Refusal{text(3351) + "\n" + kAspectsNotSaved, text(3281), msgbox::Icon::warning, 0};
    } else if (!working_->saveToFile(nullptr, true, false)) {
      // Which file, and the system's reason.
      const int error = errno ? errno : EIO;
      refusal = Refusal{text(3351) + "\n" + windows1252::fromPath(path.getTextOrEmpty()) + "\n" +
                            outsidetext::systemReason(error),
                        text(3281), msgbox::Icon::warning, 0};
    }
    aspects_->assign(*working_);
  }
  // The same refresh that every form here posts at ok().
  post_(8, 4);
  return refusal;
}

std::optional<Aspect> AspectsForm::sample() const {
  if (selected < 0 || !working_) return std::nullopt;
  return *working_->at(static_cast<uint32_t>(selected));
}

ColorRef AspectsForm::background() const {
  return options_ ? options_->drawingBackgroundColour : 0x00FFFFFF;
}

// ---------------------------------------------------------------- 2867

NakshatrasForm::NakshatrasForm(std::unique_ptr<Options>& options, RefreshPoster post)
    : options_(options), post_(std::move(post)) {
  if (!options_) return;
  for (int i = 0; i < Options::kNakshatraCount; ++i) {
    const NakshatraEntry& n = options_->nakshatras[i];
    // strnlen bounds the read to the array, so a text that fills the whole array with no
    // terminator still reads.
    names[i].assign(n.name, strnlen(n.name, sizeof n.name));
    meanings[i].assign(n.meaning, strnlen(n.meaning, sizeof n.meaning));
  }
}

// Every length is checked before the record is touched, even without a record, so a refusal leaves
// the options as they were. Each nakshatra's name is checked before its meaning, and focus goes to
// control 111 + i or 140 + i.
std::optional<Refusal> NakshatrasForm::ok() {
  // A longer text is refused naming its field, never cut.
  for (int i = 0; i < Options::kNakshatraCount; ++i) {
    const std::string number = std::to_string(i + 1);
    for (const auto& [id, name, typed, room] :
         {std::tuple{111 + i, "Nak " + number, &names[i], kNameLength},
          std::tuple{140 + i, "Nak Txt " + number, &meanings[i], kMeaningLength}}) {
      std::string longer = textLengthRefusal(name, static_cast<size_t>(room), *typed);
      if (!longer.empty()) return Refusal{std::move(longer), text(3294), msgbox::Icon::warning, id};
    }
  }
  // Without a record the texts pass the checks but nothing is stored or saved.
  if (!options_) return std::nullopt;
  for (int i = 0; i < Options::kNakshatraCount; ++i) {
    NakshatraEntry& n = options_->nakshatras[i];
    setField(n.name, names[i]);
    setField(n.meaning, meanings[i]);
  }
  saveOptions(options_.get());
  post_(8, 4);
  return std::nullopt;
}

// ---------------------------------------------------------------- 1550

AyanamsaPreview ayanamsaPreview(const std::string& zeroDate) {
  // The zero date is cut to kDateLength before reading, and a bad date leaves both texts empty.
  // year2000 is the ayanamsa at JD 2451545.0, the J2000 epoch, in degrees with 2 decimals.
  AyanamsaPreview p;
  mydatehour zero;
  if (!parseDate(bounded(zeroDate, AstrologyForm::kDateLength), zero)) return p;
  const long double z = zero.jdET();
  long double ayanamsa = 0;
  if (computeAyanamsa(2451545.0L, z, &ayanamsa)) p.year2000 = angleText(rad2deg(ayanamsa), 2);
  long double jd = 0;
  // The era is the Julian day at which the ayanamsa reaches 30 degrees, searched between the two
  // given day bounds. It is shown as a Gregorian date, and only when it is valid.
  if (ayanamsaToJD(deg2rad(30.0L), z, 625398.5L, 2816877.5L, &jd)) {
    mydatehour era;
    era.setJDET(jd);
    era.switchToGregorian();
    if (era.isValid()) p.aquariusEra = era.toText().getText();
  }
  return p;
}

AstrologyForm::AstrologyForm(std::unique_ptr<Options>& options, RefreshPoster post)
    : options_(options), post_(std::move(post)) {
  if (!options_) return;
  const Astro& a = options_->astro;
  zeroDate = a.zeroDate.toText().getText();
  shownZeroDate_ = zeroDate;
  // A house system beyond 5 shows as -1, meaning none.
  houseSystem = a.houseSystem <= 5 ? a.houseSystem : -1;
  // fixed and movable come from the same byte, so a value other than 0 or 1 sets neither.
  fixed = a.movableZodiac == 0;
  movable = a.movableZodiac == 1;
  sameDirection = a.signsAndHousesSameDirection != 0;
  cuspCentre = a.houseCentreOnCusp != 0;
}

std::optional<Refusal> AstrologyForm::ok() {
  // Checks in order: zero-date length, then zero-date reading, then the house system; each refusal
  // focuses its own edit.
  if (std::optional<Refusal> longer = tooLong("Zero date", kDateLength, zeroDate, 1555)) return longer;
  mydatehour zero;
  if (!parseDate(zeroDate, zero)) return errorBox(3255, 1555);
  // Without a house system nothing could be stored: the edits are kept open.
  if (houseSystem < 0 || houseSystem > 5) return errorBox(3283, 1554);
  if (!options_) return std::nullopt;
  Astro& a = options_->astro;
  // Only fixed decides the stored zodiac: when fixed is false the zodiac is movable whatever
  // movable holds.
  a.movableZodiac = fixed ? 0 : 1;
  a.signsAndHousesSameDirection = sameDirection ? 1 : 0;
  a.houseCentreOnCusp = cuspCentre ? 1 : 0;
  takeShownField(a.zeroDate, zeroDate, shownZeroDate_, zero);
  a.houseSystem = static_cast<uint8_t>(houseSystem);
  saveOptions(options_.get());
  post_(8, 4);
  return std::nullopt;
}

// ---------------------------------------------------------------- 3000

AshtakaForm::AshtakaForm(std::unique_ptr<Options>& options, RefreshPoster post)
    : options_(options), post_(std::move(post)) {
  if (!options_) return;
  zeroDate = options_->astaka.zeroDate.toText().getText();
  mystring y;
  // Two decimals, so a year of 365.25 days shows as "365.25".
  y.setDecimal(options_->astaka.yearLength, 2);
  year = y.getText() ? y.getText() : "";
  shownZeroDate_ = zeroDate;
  shownYear_ = year;
}

void AshtakaForm::defaults() {
  zeroDate = kDefaultZeroDate;
  year = "365.25";
  // Chosen, so stored as they stand.
  shownZeroDate_.clear();
  shownYear_.clear();
}

std::optional<Refusal> AshtakaForm::ok() {
  if (std::optional<Refusal> longer = tooLong("Zero date", kFieldLength, zeroDate, 3002)) return longer;
  mydatehour zero;
  if (!parseDate(zeroDate, zero)) return errorBox(3255, 3002);
  // A number of days, the whole text (no angle: "200h" is no year), within
  // the bounds the options reader takes, so that what is saved reads back.
  const std::optional<long double> y =
      year.size() > kFieldLength ? std::nullopt
                                 : readDecimalField(year, {100, RecordCodec<CAstaka>::kMaxYearLength, false, false});
  // A year text longer than the field is refused before it is read. The value must read within 100
  // to kMaxYearLength and also pass yearLengthIntact as a double.
  if (!y || !RecordCodec<CAstaka>::yearLengthIntact(static_cast<double>(*y)))
    return badField(3004, "Year duration in days: a number of days above 100 and below " +
                              std::to_string(static_cast<long>(RecordCodec<CAstaka>::kMaxYearLength)) + "." +
                              decimalCommaHint(year));
  if (!options_) return std::nullopt;
  CAstaka& a = options_->astaka;
  takeShownField(a.zeroDate, zeroDate, shownZeroDate_, zero);
  takeShownField(a.yearLength, year, shownYear_, static_cast<double>(*y));
  // The table is rebuilt after the new length is stored, and only when the year text differs from
  // the one shown.
  if (year != shownYear_) a.buildDasaPeriodTable();
  saveOptions(options_.get());
  post_(8, 4);
  return std::nullopt;
}

// ---------------------------------------------------------------- 2866

ExaltationsForm::ExaltationsForm(std::unique_ptr<Options>& options, RefreshPoster post)
    : options_(options), post_(std::move(post)) {
  if (!options_) return;
  const opts_chutes& c = options_->chutes;
  for (size_t k = 0; k < kBodies.size(); ++k) {
    // The fall point is what is stored; the field shows the exaltation opposite it, so a fall of
    // 20 shows as 200. An invalid fall leaves the field empty.
    const myangle& fall = c.debilitations[kBodies[k]];
    // Every valid point shows, a fall point of 0 (exaltation 180) included.
    if (fall.isValid()) degrees[k] = angleText(reduceDegrees(fall.degrees() + 180), 2);
  }
  absolute = c.absoluteLongitudes != 0;
  zeroDate = c.zeroDate.toText().getText();
  shownDegrees_ = degrees;
  shownZeroDate_ = zeroDate;
}

std::optional<Refusal> ExaltationsForm::ok() {
  // Starting from the stored falls lets an unchanged field keep its exact stored value; without a
  // record the falls are default angles.
  std::array<myangle, 12> falls;
  if (options_)
    for (size_t k = 0; k < kBodies.size(); ++k) falls[k] = options_->chutes.debilitations[kBodies[k]];
  for (size_t k = 0; k < kBodies.size(); ++k) {
    // Each edit is numbered by body: Rahu, body 9, is control 5120.
    const int control = 5111 + kBodies[k];
    // The field named below the box's text, with what it takes.
    const auto refuse = [&](int textId) {
      Refusal refusal = errorBox(textId, control);
      refusal.text += std::string("\n") + kLabels[k] +
                      " degrees of the zodiac from 0 to 360, with the degree mark (10d, 10d30'); no hours, no letter.";
      return refusal;
    };
    const std::string& t = degrees[k];
    if (t.empty()) {
      // Only the first seven bodies, 0 to 6, need a value; an empty field of any other body stores
      // an angle with no point.
      if (kBodies[k] <= 6) return refuse(3524);
      takeShownField(falls[k], degrees[k], shownDegrees_[k], myangle());  // no point
      continue;
    }
    myangle a;
    if (a.parseAs(AngleKind::zodiacDegrees, t.c_str()) != AngleReading::taken) return refuse(3148);
    const long double d = a.degrees();
    // 0 and 360 are both accepted, and the negated test also refuses a NaN.
    if (!(d >= 0 && d <= 360)) return refuse(3148);
    myangle fall;
    // The typed exaltation is stored as the fall opposite it: 10 degrees gives a fall of 190.
    fall.setDegrees(reduceDegrees(d + 180));
    takeShownField(falls[k], degrees[k], shownDegrees_[k], fall);
  }
  mydatehour zero;
  // All degrees are checked before the date, and nothing is written until every check passes. The
  // zero date is checked and stored only for longitudes that are not absolute; otherwise the
  // stored date stays as it was.
  if (!absolute) {
    if (std::optional<Refusal> longer = tooLong("Zero date", kFieldLength, zeroDate, 5130)) return longer;
    if (!parseDate(zeroDate, zero)) return errorBox(3255, 5130);
  }
  if (!options_) return std::nullopt;
  opts_chutes& c = options_->chutes;
  for (size_t k = 0; k < kBodies.size(); ++k) c.debilitations[kBodies[k]] = falls[k];
  c.absoluteLongitudes = absolute ? 1 : 0;
  if (!absolute) takeShownField(c.zeroDate, zeroDate, shownZeroDate_, zero);
  saveOptions(options_.get());
  post_(8, 4);
  return std::nullopt;
}

}  // namespace shell

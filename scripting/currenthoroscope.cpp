// The current horoscope and the command that chooses it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/mystring.h"
#include "scripting/commandkit.h"
#include "scripting/scripttext.h"
#include "scripting/commands.h"
#include "scripting/context.h"
#include "scripting/currenthoroscope.h"

namespace {

// Each message ends in a blank, which keeps it apart from the next when the messages of failed
// commands follow each other in the error text.
constexpr char kBothOptions[] = "*** Error *** SetCurrentHoroscope: cannot specify both -nh and -path options ";
constexpr char kNotANumber[] = "*** Error *** SetCurrentHoroscope: nh option must be a number ";
constexpr char kOutOfRange[] = "*** Error *** SetCurrentHoroscope: out of range horoscope number ";
constexpr char kCannotGet[] = "*** Error *** SetCurrentHoroscope: cannot get horoscope ";
constexpr char kCannotOpen[] = "*** Error *** SetCurrentHoroscope: cannot open horoscope file ";

std::string trimBlanks(const std::string& text, bool leading) {
  size_t begin = 0;
  size_t end = text.size();
  // Only spaces count as blanks; trailing ones always go, leading ones only on request.
  if (leading)
    while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}

// Makes the element at that position current: copied into CurrentHoroscope.
bool choose(int position) {
  TclContext& c = scriptContext();
  const CarteduCiel* chart = c.horoscopes ? c.horoscopes->at(static_cast<uint32_t>(position)) : nullptr;
  // With no list or no element, currentIndex and CurrentHoroscope keep their values.
  if (!chart) return false;
  c.currentIndex = position;
  CurrentHoroscope = *chart;
  return true;
}

// Appends a chart read from a file and makes it current; its number answered.
int appendAndChoose(Tcl_Interp* interp, const CarteduCiel& chart) {
  TclContext& c = scriptContext();
  if (!c.horoscopes || !c.horoscopes->append(chart)) return reportCommandError(interp, kCannotOpen);
  // The appended chart is the last element, and the answer is its 1-based number.
  const int position = static_cast<int>(c.horoscopes->getCount()) - 1;
  if (!choose(position)) return reportCommandError(interp, kCannotGet);
  return answerInt(interp, position + 1);
}

int chooseByNumber(Tcl_Interp* interp, const std::string& value) {
  // The value comes from the joined words and ends in a blank, so "-nh 2 " gives "2 ", which trims
  // to "2".
  const std::string digits = trimBlanks(value, true);
  if (!mystring(digits.c_str()).isInteger()) return reportCommandError(interp, kNotANumber);
  // errno is cleared so that ERANGE can only come from this strtoll.
  errno = 0;
  const long long number = std::strtoll(digits.c_str(), nullptr, 10);
  const TclContext& c = scriptContext();
  const long long count = c.horoscopes ? c.horoscopes->getCount() : 0;
  // The range is checked in long long before narrowing to int; with no list the count is 0 and
  // every number is refused, and with three charts "4" is refused.
  if (errno == ERANGE || number < 1 || number > count) return reportCommandError(interp, kOutOfRange);
  if (!choose(static_cast<int>(number - 1))) return reportCommandError(interp, kCannotGet);
  return answerInt(interp, static_cast<int>(number));
}

}  // namespace

ScriptOptions parseScriptOptions(const std::string& joined, const std::vector<std::string>& words) {
  std::string text = joined;
  std::vector<size_t> found(words.size(), std::string::npos);
  // Every word is searched in the unchanged text, so one word standing inside another's value is
  // still found.
  for (size_t i = 0; i < words.size(); ++i) found[i] = text.find(words[i]);
  for (size_t i = 0; i < words.size(); ++i)
    if (found[i] != std::string::npos) std::memset(&text[found[i]], 0, words[i].size());
  ScriptOptions options(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    if (found[i] == std::string::npos) continue;
    const size_t start = found[i] + words[i].size();
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    // For example, "-path a b -nh 2 " finds "-path " at 0 and "-nh " at 10, giving a path of "a b
    // " and a number of "2 "; a word followed directly by another gets an empty but present value.
    options[i] = text.substr(start, end - start);
  }
  return options;
}

int cmdSetCurrentHoroscope(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string joined;
  for (int i = 1; i < objc; ++i) {
    joined += wordText(objv[i]);
    // The blank after each argument lets an option given last match its word, blank included; an
    // argument containing blanks cannot be told from several arguments.
    joined += ' ';
  }
  const ScriptOptions options = parseScriptOptions(joined, {"-nh ", "-path ", "-title "});
  const std::optional<std::string>& number = options[0];
  const std::optional<std::string>& path = options[1];
  const std::optional<std::string>& title = options[2];
  if (number && path) return reportCommandError(interp, kBothOptions);
  // With -nh, any -title is ignored.
  if (number) return chooseByNumber(interp, *number);

  TclContext& c = scriptContext();
  CarteduCiel chart;
  if (path) {
    // Names are the bytes the file system takes: the value is used as given.
    const std::string file = trimBlanks(*path, false);
    if (!readScriptHoroscope(file.c_str(), chart, c.ownerWindow)) return reportCommandError(interp, kCannotOpen);
    return appendAndChoose(interp, chart);
  }
  // The caption is the program's text: the title's characters, 199 at most.
  const ScriptText titleText = scriptTextOfTclForm(title ? *title : std::string());
  if (const std::string refused = scriptTextRefusal(titleText, "-title"); !refused.empty())
    return reportCommandError(interp, ("***Error*** SetCurrentHoroscope " + refused + " ").c_str());
  std::string caption = titleText.bytes;
  // The caption is cut to 199 bytes of the program's text.
  if (caption.size() > 199) caption.resize(199);
  bool cancelled = false;
  if (!pickScriptHoroscope(chart, c.ownerWindow, c.options, title ? caption.c_str() : nullptr, cancelled))
    return reportCommandError(interp, kCannotOpen);
  // On cancel the command answers 0, and the list and current horoscope stay unchanged.
  if (cancelled) return answerInt(interp, 0);
  return appendAndChoose(interp, chart);
}

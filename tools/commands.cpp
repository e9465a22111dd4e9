#include "tools/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/mystring.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/filedialogs.h"
#include "platform/folderpicker.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/strings.h"

const ToolsCommand kToolsCommands[kToolsCommandCount] = {
    {2101, "&Edit", "C&ities...", false},
    {2102, "&Edit", "&Time zones...", false},
    {2103, "&Edit", "&Country directories...", false},
    {2104, "&Edit", "&Stars...", false},
    {2107, "&Sort", "&Cities order...", false},
    {2108, "&Sort", "Country &directories...", false},
    {2109, "&Sort", "&Time zones...", false},
    {2110, "&Sort", "&Stars...", false},
    {2113, "&Transfer", "&Cities to text...", false},
    {2114, "&Transfer", "Time zone to text...", false},
    {2115, "&Transfer", "&Directories to text...", false},
    {2116, "&Transfer", "&Stars to text...", true},
    {2117, "&Transfer", "Text to C&ities...", false},
    {2118, "&Transfer", "Text to Time &zone...", false},
    {2119, "&Transfer", "Text to St&ars...", false},
    {2122, "&Miscellaneous", "Che&ck coherence of time zone file...", false},
    {2125, "&Miscellaneous", "Rebu&ild countries directory ...", false},
    {2126, "&Miscellaneous", "Regenerate lonlat and z files ...", false},
    {2123, "&Miscellaneous", "A&yanamsa value to zero date ...", false},
    {2124, "&Miscellaneous", "&Zero date to Ayanamsa value...", false},
    {2127, "&Miscellaneous", "&Change ecliptic equinox...", false},
    {2129, "&?", "&Contents", true},
    {2130, "&?", "&About...", false},
};

const char* const kToolsNotice =
    "Place data: GeoNames (www.geonames.org), CC BY 4.0, modified; time zones: IANA tz database (public domain).";

namespace {

constexpr const char* kAllFiles = "(*.*)|*.*|";
constexpr const char* kProductName = "KorvantaTools US";
constexpr const char* kVersion = "2.4.4";

// An open or save dialog of the file commands; empty when it gave no file.
// An open dialog asks for an existing file unless mustExist is false (the
// editors, which create a file that is not there). The dialog starts in
// folder when that is an existing folder, else where the presenter chooses.
std::string askFile(ToolsHost& host, filedialogs::Kind kind, const char* title, const std::string& fileName,
                    bool mustExist = true, const std::string& folder = std::string()) {
  filedialogs::FileDialogRequest request;
  request.kind = kind;
  request.owner = host.frame();
  request.title = title;
  request.filter = kAllFiles;
  request.fileName = fileName;
  request.initialDirectory = filedialogs::fieldStartFolder(std::string(), folder);
  request.maxPathLength = kToolsMaxPath;
  request.flags = filedialogs::kHideReadOnly | filedialogs::kPathMustExist;
  if (kind == filedialogs::Kind::Save)
    request.flags |= filedialogs::kOverwritePrompt;
  else if (mustExist)
    request.flags |= filedialogs::kFileMustExist;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  if (result.outcome == filedialogs::Outcome::Failed) reportFileDialogError(host.frame(), result.errorCode);
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return std::string();
  return result.paths.front();
}

struct FilePair {
  std::string source, destination;
};

// The source and destination of a sort or transfer; empty when a dialog gave
// no file or both name the same file (the command then ends silently).
// destinationSuffix: the destination defaults to the source path plus it.
FilePair askFilePair(ToolsHost& host, const char* sourceName, const char* destinationName,
                     const char* destinationSuffix = nullptr) {
  FilePair pair;
  pair.source = askFile(host, filedialogs::Kind::Open, stringTableText(2510), sourceName);
  if (pair.source.empty()) return {};
  pair.destination = askFile(host, filedialogs::Kind::Save, stringTableText(2512),
                             destinationSuffix ? pair.source + destinationSuffix : destinationName);
  if (pair.destination.empty() || isSameFile(pair.source.c_str(), pair.destination.c_str())) return {};
  return pair;
}

// The count of a job that went to its end and, when it left records out,
// which ones.
void closingMessage(ToolsHost& host, int count, const std::vector<uint32_t>& leftOut = {},
                    const char* caption = stringTableText(2529)) {
  char text[100];
  formatBounded(text, sizeof text, stringTableText(2528), count);
  std::string message = text;
  if (!leftOut.empty()) message += "\n" + leftOutText(leftOut);
  msgbox::show(host.frame(), message, caption, leftOut.empty() ? msgbox::Icon::none : msgbox::Icon::warning);
}

// A file the command could not open or write: its path and the system's
// reason, as the stars transfer has always said it; the file stays as it was.
void cannotWriteBox(ToolsHost& host, const std::string& path, const std::string& why) {
  constexpr const char* kCannotWrite = "Cannot open file for writing, giving up";
  msgbox::show(host.frame(), destinationFailureText(kCannotWrite, path, why), kCannotWrite, msgbox::Icon::error);
}

// The end of a sort or of a transfer to text: the count, or why nothing was
// written.
void jobEnd(ToolsHost& host, const std::string& source, const std::string& destination,
            const FileJobResult& result, const char* caption) {
  if (result.status == FileJobResult::badFileType)
    badFileTypeBox(host.frame(), source, result.reason);
  else if (result.status == FileJobResult::cannotCreate)
    cannotWriteBox(host, destination, result.reason);
  else
    closingMessage(host, result.count, result.leftOut, caption);
}

class BusyCursor {
 public:
  explicit BusyCursor(ToolsHost& host) : host_(host) { host_.setBusy(true); }
  ~BusyCursor() { host_.setBusy(false); }

 private:
  ToolsHost& host_;
};

// The folder of the program folder that holds a kind of data file; empty when
// the program's folder is unknown.
std::string dataFolder(const RecordKind& settings) {
  const std::string program = programDirectory();
  return program.empty() ? std::string() : program + "/" + settings.folder;
}

// A name chosen in an editor's Open dialog that names no file becomes a new,
// empty file only when the user says so: Enter on the question answers No.
bool createAsked(ToolsHost& host, const std::string& path) {
  msgbox::Message question;
  question.text =
      windows1252::fromPath(path) + "\nThis file does not exist. Do you want to create a new empty file?";
  question.caption = stringTableText(2506);
  question.icon = msgbox::Icon::question;
  question.buttons = msgbox::Buttons::yesNo;
  question.defaultButton = msgbox::Answer::no;
  question.owner = host.frame();
  return msgbox::show(question) == msgbox::Answer::yes;
}

void editFile(ToolsHost& host, DataKind kind) {
  const RecordKind& settings = recordKind(kind);
  const std::string path =
      askFile(host, filedialogs::Kind::Open, "", settings.defaultName, false, dataFolder(settings));
  if (path.empty()) return;
  const bool exists = fileExists(path.c_str());
  if (!exists && !createAsked(host, path)) return;
  // A file the editor could not save over (mayWriteTarget) is not opened; a
  // new one is made empty. The editor reads it, and saves by replacing it.
  std::string target, why;
  FILE* file = nullptr;
  if (!mayWriteTarget(path, target) || (!exists && !createFileWithContents(target, "", 0)))
    why = fileErrorText(errno);
  else
    file = openStreamToRead(path.c_str(), &why);
  if (!file) {
    cannotWriteBox(host, path, why);
    return;
  }
  {
    RecordEditor editor(settings, file, path, host.frame());
    if (!editor.inError()) host.runEditor(editor);
  }
  std::fclose(file);
}

void sortCommand(ToolsHost& host, DataKind kind, const char* sourceName, const char* destinationName) {
  const FilePair files = askFilePair(host, sourceName, destinationName);
  if (files.source.empty()) return;
  FileJobResult result;
  {
    BusyCursor busy(host);
    result = sortDataFile(kind, files.source.c_str(), files.destination.c_str());
  }
  // A sort says how many records it wrote, as the transfers do.
  jobEnd(host, files.source, files.destination, result, "Sort");
}

void toTextCommand(ToolsHost& host, DataKind kind, const char* sourceName, const char* destinationName,
                   const char* suffix = nullptr) {
  const FilePair files = askFilePair(host, sourceName, destinationName, suffix);
  if (files.source.empty()) return;
  FileJobResult result;
  {
    BusyCursor busy(host);
    result = binaryToText(kind, files.source.c_str(), files.destination.c_str());
  }
  jobEnd(host, files.source, files.destination, result, stringTableText(2529));
}

// A conversion that stopped at a line or at its source has said why itself;
// one whose destination could not be written is said here.
void fromTextCommand(ToolsHost& host, TextToBinary convert,
                     const char* sourceName, const char* destinationName, const char* suffix = nullptr) {
  const FilePair files = askFilePair(host, sourceName, destinationName, suffix);
  if (files.source.empty()) return;
  int count;
  std::string why;
  {
    BusyCursor busy(host);
    count = convert(files.source.c_str(), files.destination.c_str(), &why, nullptr);
  }
  if (!why.empty())
    cannotWriteBox(host, files.destination, why);
  else if (count >= 0)
    closingMessage(host, count);
}

void checkCommand(ToolsHost& host) {
  const std::string path = askFile(host, filedialogs::Kind::Open, stringTableText(2510), "Z1.kvt");
  if (path.empty()) return;
  // A file that is no file of whole periods is named with the reason.
  const std::string problem = recordFileProblem(path.c_str(), RecordCodec<RegimeHoraire>::kStoredSize);
  FILE* stream = problem.empty() ? openStreamToRead(path.c_str()) : nullptr;
  long count = 0;
  const bool passed = checkTimeZoneFile(stream, count, true);
  if (stream) std::fclose(stream);
  if (!passed) {
    msgbox::show(host.frame(), destinationFailureText(std::string(), path, problem), stringTableText(2539),
                 msgbox::Icon::error);
    return;
  }
  char text[100];
  formatBounded(text, sizeof text, "File seems Ok. %li records were checked", count);
  // A file named like a zone file that the lookup and the tree jobs pass over.
  const size_t slash = path.rfind('/');
  const std::string passedOver = zoneFilePassedOver(slash == std::string::npos ? std::string(".") : path.substr(0, slash),
                                                    path.substr(slash + 1), "kvt");
  if (!passedOver.empty()) {
    msgbox::show(host.frame(), std::string(text) + "\nThe place lookup, Regenerate and Rebuild pass this file over: " + passedOver,
                 "OK", msgbox::Icon::warning);
    return;
  }
  msgbox::show(host.frame(), text, "OK", msgbox::Icon::information);
}

// The three questions of the tree jobs: backup, log file, countries folder.
// False when one of them ends the command.
bool askTreeJob(ToolsHost& host, std::string& logPath, std::string& folder) {
  if (msgbox::show(host.frame(), "Did you make a backup of your countries directory?", "DO A BACKUP",
                   msgbox::Icon::none, msgbox::Buttons::yesNo) != msgbox::Answer::yes)
    return false;
  logPath = askFile(host, filedialogs::Kind::Save, "Name of log file", "rebuild.log");
  if (logPath.empty()) return false;
  bool failed = false;
  const std::unique_ptr<char[]> chosen =
      browseForFolder(host.frame(), "Please choose your countries directory", &failed);
  if (!chosen) return false;
  folder = chosen.get();
  return true;
}

void rebuildCommand(ToolsHost& host) {
  std::string logPath, folder;
  if (!askTreeJob(host, logPath, folder)) return;
  rebuildCountriesDirectory(folder.c_str(), logPath.c_str(), host.frame());
}

void regenerateCommand(ToolsHost& host) {
  std::string logPath, folder;
  if (!askTreeJob(host, logPath, folder)) return;
  regenerateCountriesTexts(folder.c_str(), logPath.c_str(), host.frame());
}

}  // namespace

const char* toolsCommandHint(int id) { return stringTableText(id); }

int ToolsHost::showHelp(WindowHandle owner, const char* file, const char* topic) {
  return htmlHelp(owner, file, help::kDisplayTopic, topic) != 0 ? 1 : 0;
}

std::string toolsAboutText() {
  const std::string text = std::string(kProductName) + " " + kVersion + "\n" + kToolsNotice;
  return text.size() + 2 < 300 ? text : std::string();
}

bool runToolsCommand(int id, ToolsHost& host) {
  switch (id) {
    case 2101:
      editFile(host, DataKind::cities);
      break;
    case 2102:
      editFile(host, DataKind::timeZones);
      break;
    case 2103:
      editFile(host, DataKind::directories);
      break;
    case 2104:
      editFile(host, DataKind::stars);
      break;
    case 2107:
      sortCommand(host, DataKind::cities, "lonlat.kvt", "lonlat.sort");
      break;
    case 2108:
      sortCommand(host, DataKind::directories, "dircountries.kvt", "dircountries.sort");
      break;
    case 2109:
      sortCommand(host, DataKind::timeZones, "z1.kvt", "z1.sort");
      break;
    case 2110:
      sortCommand(host, DataKind::stars, "stars2000_min.skvt", "stars.sort");
      break;
    case 2113:
      toTextCommand(host, DataKind::cities, "lonlat.kvt", "lonlat.txt");
      break;
    case 2114:
      toTextCommand(host, DataKind::timeZones, "z1.kvt", nullptr, ".txt");
      break;
    case 2115:
      toTextCommand(host, DataKind::directories, "dircountries.kvt", "dircountries.txt");
      break;
    case 2116:
      toTextCommand(host, DataKind::stars, "stars.kvt", "stars.txt");
      break;
    case 2117:
      fromTextCommand(host, textToCities, "Lonlat.txt", "Lonlat.kvt");
      break;
    case 2118:
      fromTextCommand(host, textToTimeZone, "Z1.txt", nullptr, ".kvt");
      break;
    case 2119:
      fromTextCommand(host, textToStars, "stars.txt", "stars.kvt");
      break;
    case 2122:
      checkCommand(host);
      break;
    case 2125:
      rebuildCommand(host);
      break;
    case 2126:
      regenerateCommand(host);
      break;
    case 2123:
      host.runCalculator(Calculator::ayanamsaToZeroDate);
      break;
    case 2124:
      host.runCalculator(Calculator::zeroDateToAyanamsa);
      break;
    case 2127:
      host.runCalculator(Calculator::changeEquinox);
      break;
    case 2129:
      if (host.showHelp(host.frame(), kToolsHelpFile, "html/aindex.htm") == 0) showLastError(kToolsHelpFile);
      break;
    case 2130:
      msgbox::show(host.frame(), toolsAboutText(), kProductName, msgbox::Icon::information);
      break;
    default:
      return false;
  }
  return true;
}

// The file jobs of the tools program: sorting a data file into another,
// converting binary files to text and back, checking a time-zone file,
// regenerating the text files of a countries tree from its binary files and
// rebuilding the binary files and the country directory from the texts.
//
// Nothing here owns a window: boxes go through msgbox (no owner unless one is
// given), beeps through toolsBeep. Paths use '/'; a path that would not fit
// in 260 bytes is never cut: its step fails (and is logged where there is a log).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

#include "data/placerecords.h"
#include "foundation/wholefile.h"
#include "data/stars.h"
#include "foundation/mylist.h"
#include "foundation/mystring.h"
#include "platform/windowhandle.h"

// The longest path a job handles, in bytes.
inline constexpr int kToolsMaxPath = 260;

// The simple beep of the tools program; tests replace it to count beeps.
using ToolsBeepHook = void (*)();
ToolsBeepHook setToolsBeep(ToolsBeepHook hook);  // null: the default, which does nothing
void toolsBeep();

// One line of a text form, as the transfers to binary read it: its bytes into
// `line`, its end into `end`. A line ends at LF, at CR LF or at a CR alone, as
// a text editor of any system ends it; the last one may have no end. A line
// of more than `limit` bytes before its end, or that holds a NUL byte, cannot
// be read whole: notWhole, with as much of it as fits (a NUL shown as a
// blank) and `why`, so that it is refused rather than cut into pieces; end at
// the end of the text, error when it cannot be read.
enum class LineRead { line, end, notWhole, error };
LineRead readTextLine(FILE* in, std::string& line, std::string& end, size_t limit, std::string& why);

// The four record files, in the order of the menus.
enum class DataKind { cities, timeZones, directories, stars };

// The bound of the lists that read a file of records (RecordCodec<T>::kMaxCount),
// as a refusal names it: "more than the 1000000 records its readers take".
std::string tooManyRecordsText(uint32_t maxCount);

// The destination of a sort, transfer, regeneration or rebuild, by the
// rule of every writer (mayReplaceTarget in foundation/atomicfile.h): a
// regular file, a link to one (the file it names is replaced, the link
// stays), a new file, or a link to nothing (written at the path it names).
// Anything else (a folder, a device) is refused with the reason ("Is a
// directory", kNotARegularFile, the system's reason when it cannot be
// looked at), and so is a file its user may not write ("Permission
// denied", for root too when it is read-only for everyone). Every job writes its whole output beside the destination and
// renames it over it, so that a destination that cannot be written or
// replaced stays as it was; `why`, when given, then receives the system's
// reason, and is emptied otherwise.
inline constexpr const char* kNotARegularFile = kNotRegularFile;
bool destinationTarget(const char* destination, std::string& target, std::string* why);
// The text of a box about a destination the job could not write: the message
// (none for the transfers and sorts), the path and the reason, one a line.
std::string destinationFailureText(const std::string& message, const std::string& path, const std::string& why);

// What a sort or a transfer of a binary file did. A source that cannot be
// opened, is not a whole number of records or holds more than its list takes
// is a bad file type (reason: the system's reason when it could not be
// opened); nothing is then written. A destination that cannot be written
// stays as it was (reason: why). Otherwise count records or lines were
// written, and leftOut holds the numbers in the source (from 0, as the
// editor's Go to counts) of the records left out of them, in file order.
struct FileJobResult {
  enum Status { done, badFileType, cannotCreate } status = done;
  int count = 0;
  std::string reason;
  std::vector<uint32_t> leftOut;
};

// A record a job left out of what it wrote: a damaged record that the reader
// passes over or one that the line writer refuses. file names its file in a
// tree walk and is empty in a job on one file; number counts from 0.
struct LeftOutRecord {
  std::string file;
  uint32_t number;
};
// The line that a closing box adds about the records left out ("Records left
// out: 2 (records 4, 17)"), the first few of them named; empty when none.
std::string leftOutText(const std::vector<uint32_t>& numbers);
std::string leftOutText(const std::vector<LeftOutRecord>& records);

// "Bad file type" under "Error", with the path of the source and, when there
// is one, the system's reason: a source a job cannot read as its kind of file.
void badFileTypeBox(WindowHandle owner, const std::string& path, const std::string& why);

// Reads source into a list, sorts it by the key of its kind (equal keys keep
// their order) and writes it to destination, replacing it. An empty source
// gives an empty destination.
FileJobResult sortDataFile(DataKind kind, const char* source, const char* destination);

// Sorts a list by the key of its record type (stable).
void sortList(mylist<Ville>& list);
void sortList(mylist<RepertoirePaysEtat>& list);
void sortList(mylist<RegimeHoraire>& list);
void sortList(mylist<star>& list);

// Binary to text: one line per record of source, in file order. A record the
// line writer refuses is left out, as a damaged record is (with a beep for
// each one left out of cities and time zones).
FileJobResult binaryToText(DataKind kind, const char* source, const char* destination);

// Text to binary: the number of records written, one per line (for stars,
// lines whose first non-blank byte is '#' are comments). A line ends at LF,
// CR LF or a lone CR, and holds at most 398 characters with its end; each
// line is read by its record's line reader (textforms.h: the one verdict of
// every reader of lines, windows1252::judgeLine: the UTF-8 mark at the start
// of any line passed over, then UTF-8 or Windows-1252). -1 when nothing was
// written: a line that cannot be read as a record (a task-modal box "Line not
// valid:" shows its number and text and the source's path; `refusal`, when
// given, receives "Line <number>: <text>"), a source that cannot be read (the
// box "Bad file type" names it), or a destination that cannot be written
// (`why` then holds the system's reason, for the caller to show). An existing
// destination is kept as it was in all three cases.
using TextToBinary = int (*)(const char* source, const char* destination, std::string* why, std::string* refusal);
int textToCities(const char* source, const char* destination, std::string* why = nullptr,
                 std::string* refusal = nullptr);
int textToTimeZone(const char* source, const char* destination, std::string* why = nullptr,
                   std::string* refusal = nullptr);
int textToStars(const char* source, const char* destination, std::string* why = nullptr,
                std::string* refusal = nullptr);

// Why the file at path cannot be read as a file of whole records of
// recordSize bytes: it cannot be opened (the system's reason, "not a regular
// file") or its length is not a whole number of records; empty when it can.
std::string recordFileProblem(const char* path, size_t recordSize);

// Checks a time-zone file opened for reading: each end not before its start,
// a correction within -14..14 hours or 7777, each start equal to the end
// before it. count receives the records that passed; with show set, the first
// failing record is reported in a box captioned "Error record number: %li".
bool checkTimeZoneFile(FILE* stream, long& count, bool show);

// The text of one binary cities or time-zone file, in file order (empty for
// an empty file); leftOut, when given, receives the numbers of the records
// left out of it (with a beep for each).
bool regenerateCitiesText(const char* source, const char* destination, std::string* why = nullptr,
                          std::vector<uint32_t>* leftOut = nullptr);
bool regenerateTimeZoneText(const char* source, const char* destination, std::string* why = nullptr,
                            std::vector<uint32_t>* leftOut = nullptr);

// Writes lonlat.txt and z<n>.txt beside every lonlat.kvt and z<n>.kvt of the
// folder and, depth-first, of its sub-folders (zone files by zoneFileNumber
// and zoneFilePath, as the main program's lookup takes them); an empty binary
// file gives an empty text. Log lines go to log (a text that cannot be
// written: its path and the system's reason too; a binary file that cannot be
// read: its path and reason; a record left out of a text: its number and
// file). A file passed over is a step that failed and is logged with the
// reason: a zone name that is not its zone's file (zoneFilePassedOver), a
// binary file that is no regular file, a text that is its binary file (a
// link: isSameFile), which is kept. A link loop is logged and fails too.
// leftOut, when given, receives the records left out. A temporary listed in
// a folder and gone when its turn comes (a stale one a stopped job left,
// swept by the walk's first write there) is no step. A step that fails is
// logged and the walk goes on with the other files and folders; false when
// any step failed, here or below.
bool regenerateFolderTexts(const char* folder, FILE* log, std::vector<LeftOutRecord>* leftOut = nullptr);

// The names of the sub-folders and files of one folder, in listing order.
class mydir {
 public:
  mydir() = default;
  void setPath(const char* path);
  void readSubFolders();
  void readFiles();
  bool nextSubFolder(mystring& out);
  bool nextFile(mystring& out);

 private:
  void read(bool folders);
  mystring path_;
  std::vector<std::string> folders_;
  std::vector<std::string> files_;
  bool foldersRead_ = false, filesRead_ = false;
  size_t nextFolder_ = 0, nextFileIndex_ = 0;
};

bool deleteFile(const char* path);
bool deleteFileText(const mystring& path);

// Rebuilds parent/name and, first, its sub-folders: lonlat.kvt from
// lonlat.txt, zone n's binary file (zoneFilePath) from its text (sorted,
// checked), one directory record per name.txt appended to dir. name.txt is
// read as a line of the other texts (its UTF-8 mark passed over, UTF-8 or
// Windows-1252) and loses one line end at its end; its name, the folder's name and its owner
// must pass the directories editor's column checks, else the folder gets no
// record and the log names the file and the editor's message. A text passed
// over (as for regenerateFolderTexts: a zone name that is not its zone's, no
// regular file, a text that is its binary file) and a link loop are logged
// and fail. True when nothing failed there or below. A text that stops at a
// bad line leaves no temporary file behind.
bool rebuildCountryFolder(const char* parent, const char* name, FILE* dir, FILE* log);

// The rebuild of a whole countries folder once its folder and log are
// chosen: writes folder/dircountries.tmp, every binary file, then
// folder/dircountries.kvt sorted by name. Boxes go to owner (null: none); a
// file the job cannot write is named in its box with the system's reason.
//
// The log's writes and its close are checked: a log that does not hold the
// whole run (a full disk) is named in a box with the system's reason, and no
// box then sends the user to it. The log is Windows-1252 text, as the boxes
// are: the names of the records as they are stored, the paths and the
// system's reasons converted to it.
struct RebuildResult {
  bool started = false;    // the log and the directory file were created
  bool walkOk = false;     // no step of the walk failed
  bool directoryWritten = false;  // dircountries.kvt was written
  bool logWritten = false;  // the log holds the whole run
};
RebuildResult rebuildCountriesDirectory(const char* folder, const char* logPath, void* owner);
// The same over a log already open (logStream, closed by the job) at logPath.
RebuildResult rebuildCountriesDirectory(const char* folder, FILE* logStream, const std::string& logPath,
                                        void* owner);
// The same over a directory file already open (dirStream, closed by the job)
// at dirPath. A record is logged as added only once it reached the file; a
// directory file whose writes or close fail (a full disk) is named in a box
// with the system's reason, and dircountries.kvt is then left as it was.
RebuildResult rebuildCountriesDirectory(const char* folder, FILE* logStream, const std::string& logPath,
                                        FILE* dirStream, const std::string& dirPath, void* owner);

// Regenerate lonlat and z files once the countries folder and the log are
// chosen: regenerateFolderTexts over the whole tree, then a box "End of Job"
// that says when any step failed, in any sub-folder, and which records were
// left out. started and walkOk as for a rebuild (directoryWritten stays
// false); the log is checked as a rebuild's.
RebuildResult regenerateCountriesTexts(const char* folder, const char* logPath, void* owner);
RebuildResult regenerateCountriesTexts(const char* folder, FILE* logStream, const std::string& logPath,
                                       void* owner);

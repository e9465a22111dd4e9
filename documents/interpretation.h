// Interpretation texts: passages of the user's text files, each opened by an
// anchor <a name=ID>TITLE</a>, fetched by user scripts by number or by anchor
// identifier.
//
// The interpretation file list "interlistk244.kvt" (private directory) gives
// each text file a numeric identifier; it is a file of 304-byte records kept
// sorted by identifier. For each listed file, the private directory holds an
// index "index<id>.kvt" of 408-byte entries, one per anchor in file order, so
// that a passage is one seek away. An index is rebuilt, in a temporary file
// renamed over the old one, whenever its text file's size, modification or
// status-change time differs from the status recorded in the list (compared
// on their low 32 bits), or the index no longer points at the anchors of its
// text (an entry that is not the anchor at its offsets, an anchor before the
// first entry or after the last, a cut entry), and the list is then saved
// again.
//
// The application loads the list at start-up; the scripting layer loads its
// own copy for each script run and calls checkInterpretationIndexes,
// getInterpretationText, findInterpretationByIdString and
// countInterpretationTexts.
//
// A text is read line by line as every reader of lines reads (the text
// import, the tools' texts): a line that is valid UTF-8 is UTF-8, any other
// Windows-1252, a mark at its start passed over (windows1252::readLineText);
// identifiers, titles and passages come out as the program's Windows-1252
// text, and the index holds its identifiers and titles so. The index's
// offsets are those of the file's bytes, 32 bits: a text larger than
// kMaxInterpretationTextBytes is refused (interpretationTextTooLarge).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "data/privatedir.h"
#include "foundation/mylist.h"
#include "foundation/recordcodec.h"

// The text file's status when its index was built (the C run time's layout).
struct InterpretationFileStatus {
  int16_t device = 0;
  uint16_t serial = 0;
  uint16_t mode = 0;
  int16_t links = 0;
  int32_t owner = 0;
  int32_t group = 0;
  int16_t specialDevice = 0;
  uint32_t size = 0;          // low 32 bits
  uint32_t accessTime = 0;    // seconds since 1970, low 32 bits
  uint32_t modifyTime = 0;
  uint32_t changeTime = 0;
};

// State bits of a list entry; 0 means the index matches the text file.
enum InterpretationState : int32_t {
  kInterpretationReady = 0,
  kInterpretationNoTextFile = 1,
  kInterpretationNoIndexName = 2,
  kInterpretationNoStatus = 4,
  kInterpretationBuildIndex = 8,
};

struct Interpretation_File {
  int32_t id = 0;      // non-zero; the list is sorted by it
  char path[260] = {};  // the text file
  InterpretationFileStatus status;
  int32_t state = kInterpretationReady;
};

// A record with identifier 0 is damage: it is left out of the list, the other
// entries are read; so are the records after the first kMaxCount. State bits
// of no meaning are no damage: the index check indexes such an entry again.
template <>
struct RecordCodec<Interpretation_File> {
  static constexpr size_t kStoredSize = 304;
  static constexpr uint32_t kMaxCount = 100000;  // far beyond any user's list of text files
  static constexpr RecordDamage kOnDamage = RecordDamage::skipRecord;
  static void encode(const Interpretation_File& e, uint8_t* bytes);
  static void decode(const uint8_t* bytes, Interpretation_File& e);
  // Empty when intact; else why, naming the entry's text file.
  static std::string damage(const Interpretation_File& e);
  static bool intact(const Interpretation_File& e) { return damage(e).empty(); }
};
inline bool operator<(const Interpretation_File& a, const Interpretation_File& b) { return a.id < b.id; }
inline int32_t listKey(const Interpretation_File& e) { return e.id; }

using MemTabInterpretation_File = mylist<Interpretation_File>;
using InterpretationListHolder = std::unique_ptr<MemTabInterpretation_File>;

// One anchor of a text file.
struct InterpretationIndexEntry {
  char identifier[200] = {};
  char title[200] = {};
  int32_t start = 0;  // offset of the anchor's "<"
  int32_t end = 0;    // offset just after its last ">": the passage's first byte
};

template <>
struct RecordCodec<InterpretationIndexEntry> {
  static constexpr size_t kStoredSize = 408;
  static void encode(const InterpretationIndexEntry& e, uint8_t* bytes);
  static void decode(const uint8_t* bytes, InterpretationIndexEntry& e);
  // An anchor starts at a byte of its file and ends after it, within the
  // longest anchor that is recognised (449 bytes); anything else is damage.
  static bool intact(const InterpretationIndexEntry& e);
};

// The largest text an index can address: its offsets are 32 bits.
inline constexpr int64_t kMaxInterpretationTextBytes = INT32_MAX;
// Why a text of `bytes` bytes cannot be indexed, for a box ("it holds N
// bytes, more than the 2147483647 bytes an index addresses"); empty when it
// can. The one rule of the list dialog and the index check.
std::string interpretationTextTooLarge(int64_t bytes);

// The one verdict on an interpretation text, and its words, for each of its
// readers: the list's dialog (Options > List of interpretation files), the
// check of the texts at start, the index check, and the passages the
// scripts' commands (AstroIdStr2nTxt, PutAstroTxt) read. Its embedded Tcl
// runs, so the rule of what the program acts on is asked first (the text
// opened by openToActOn, foundation/atomicfile.h: what is read is the file
// the rule looked at), then the system, then the size its index addresses.
enum class InterpretationTextFault {
  none,
  missing,     // nothing at its path, as the system says (No such file or directory)
  refused,     // the rule refuses it: a link, a folder or the file another user could change
  unreadable,  // the system refuses it (Permission denied), or it is no regular file
  tooLarge,    // larger than its index addresses (interpretationTextTooLarge)
};
struct InterpretationTextVerdict {
  InterpretationTextFault fault = InterpretationTextFault::none;
  std::string reason;               // the words after the text's path (Windows-1252); empty when none
  int64_t bytes = 0;                // its size, where it was opened
  InterpretationFileStatus status;  // its status as opened
};
// The text `path` opened to be read by that verdict: the stream, which the
// caller closes, or null; the verdict in `verdict` either way.
std::FILE* openInterpretationText(const char* path, InterpretationTextVerdict& verdict);
// The verdict alone.
InterpretationTextVerdict judgeInterpretationText(const char* path);

// The list of the private directory, sorted, its indexes checked; a failed
// check shows the list path under "Cannot open file:". A missing or empty
// list file is written with the defaults, silently. A file that is not a
// whole number of records is replaced by the defaults once a copy of it is
// kept beside it (see keepDamagedCopy); when no copy can be made, or the file
// cannot be read, the defaults are used and the file is left as it is. A
// file far larger than any list (see mylist::readRecords) is not read: it
// is set aside under the copy's name (setDamagedAside) and the defaults
// written. A file of whole records gives its intact entries (the defaults,
// left unsaved, when none is), and a copy of it is kept when an entry is left
// out, for the next save of the list goes without it; when no copy can be
// kept the list forgets the file, so that nothing is saved over it. Except for the missing or empty
// file, one warning box under "Cannot read file:" names the file and says
// what was left out or replaced. Null, after a box with an empty path under
// "Cannot open file:", when the private directory is unavailable.
InterpretationListHolder loadInterpretationList();
// The default list's entries: files 1 to 3.
inline constexpr int32_t kDefaultInterpretationFiles = 3;
// The program's txtinterpretation/us/inter_us<id>.txt for a default entry's
// identifier; empty for any other identifier or without a program folder.
std::string defaultInterpretationPath(int32_t id);
// The text file an entry stands for, to name in a message: its path, or for
// a default entry whose file was missing (path emptied) the file it expected.
std::string expectedInterpretationPath(const Interpretation_File& entry);
// Fills an empty list with the entries 1, 2, 3 of the program's
// txtinterpretation/us/inter_us<i>.txt (path emptied and state 1 for a
// missing file); a list with entries is left alone.
void makeDefaultInterpretationList(InterpretationListHolder* holder);
// Brings every entry's index up to date (see the file comment) and saves a
// changed list to the file it remembers; false when an index name could not be built or the list is
// missing or empty. The indexes that cannot be written (a folder in the
// way, say) are named with the system's reason in one warning box under
// "Cannot write in file:"; the texts too large for an index
// (interpretationTextTooLarge) are not indexed, and named with their sizes
// in one warning box under "Cannot read file:". The check reads each text
// once through a buffer.
bool checkInterpretationIndexes(InterpretationListHolder* holder);
// Indexes the text file, showing the wait notice meanwhile, and puts the
// index in the place of indexPath by the rule of every replaced file
// (replaceFileContents: through a link, mode and owner kept, flushed to
// disk); the index open for reading, or null (nothing left behind, errno
// telling why).
std::FILE* buildInterpretationIndex(const char* indexPath, std::FILE* text);
// privateDirectory/index<id>.kvt; false when the private directory is
// unavailable or the path does not fit in size - 1 bytes.
bool interpretationIndexPath(int32_t id, char* buffer, int size);
// The position of the entry (binary search while the list is marked sorted).
bool findInterpretationFile(const MemTabInterpretation_File& list, int32_t id, uint32_t& position);
// Passage n (from 1) of file id: identifier, title and passage as asked, in
// a new text allocated with malloc (the caller frees it); comments removed
// unless keepComments. False with a message (cut to size - 1) otherwise.
bool getInterpretationText(int32_t id, int32_t n, InterpretationListHolder* holder, bool withTitle,
                           bool withIdentifier, bool withPassage, bool keepComments, char** out,
                           char* message, int size);
// The 0-based number of the passage whose identifier (quotes trimmed) is
// exactly `identifier`, or -1; false with a message when the file cannot be
// reached.
bool findInterpretationByIdString(int32_t id, const char* identifier,
                                  InterpretationListHolder* holder, int32_t& index, char* message,
                                  int size);
// Number of passages of file id; -1 when its index is missing.
int32_t countInterpretationTexts(int32_t id);
// Removes every (nested) <!-- --> block in place; true when something was removed.
bool stripHtmlComments(char* text);
// With the file just after a "<": reads the anchor that begins there (at
// most 449 bytes), leaving the file on its last ">"; on failure the file is
// left on the byte after the "<".
bool readInterpretationAnchor(std::FILE* text, InterpretationIndexEntry& entry);
// The 0-based number of the first entry whose identifier, quotes trimmed,
// equals `identifier`; -1 when none does.
int32_t findIndexEntry(std::FILE* index, const char* identifier);
// Passage n of the text file through its index (see getInterpretationText).
// A stale index (a passage that would run backwards or past the end of the
// text) fails.
bool readInterpretationText(int32_t n, std::FILE* text, std::FILE* index, bool withTitle,
                            bool withIdentifier, bool withPassage, bool keepComments, char** out);

// The paged record editor: a file of fixed-size records edited one page of
// rows at a time, as a grid of column texts. This is the editor's whole state
// and behaviour; the dialog only copies the texts to and from its edits,
// shows the focus the editor asks for, and forwards the buttons.
//
// The file is read one page at a time; a save or a delete writes the whole
// file anew beside it and renames it over the old one, so that a write that
// fails leaves the file as it was (and the typed rows still to save). The
// editor keeps what it saw of the file it reads (foundation/fileseen.h): a
// save or a delete over a file that another program saved, wrote or cut
// since writes nothing, says so and offers to read the file again, so that
// nothing another writer saved is lost.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/fileseen.h"
#include "platform/windowhandle.h"
#include "tools/datafiles.h"

// The settings of one record type in the editor and its column conversions
// over the stored bytes of a record.
struct RecordKind {
  DataKind kind;
  int command;              // the Edit menu command
  const char* defaultName;  // preset in the file dialog
  const char* folder;       // where such files live in the program folder: the dialog starts there
  int dialogId;
  const char* caption;
  int fields, rows, firstEditId;
  const char* helpTopic;
  size_t recordSize;
  // The most records a file of this kind may hold: the bound of its readers
  // (RecordCodec<T>::kMaxCount). A save never makes a file longer.
  uint32_t maxCount;
  // The text of one column of a stored record ("ERROR" on failure).
  bool (*fieldText)(int column, const uint8_t* stored, char* buffer, int size);
  // The stored record of a row. A stored record (stored not null) takes the
  // texts of its changed columns only, and only the bytes that those columns
  // change are written over a copy of it: every other byte stays as stored.
  // A fresh record (stored null) takes every column's text. False with the
  // message and column of the first refusal.
  bool (*applyRow)(const uint8_t* stored, const std::vector<std::string>& texts, const std::vector<bool>& changed,
                   uint8_t* out, char* message, int messageSize, int& refusedColumn);
  // The column labels, left to right.
  std::vector<const char*> labels;
  // The column that holds a path (the file system's bytes, not text in the
  // ANSI code page); -1 for none.
  int pathColumn = -1;
};

const RecordKind& recordKind(DataKind kind);

class RecordEditor {
 public:
  // Over the file at path, opened by the caller (who owns `file` and closes
  // it after the editor); after a write the editor reads the file that
  // replaced it. A file that is not a regular file (a pipe, a device), or
  // whose length is not a whole number of records, puts the editor in its
  // error state (with a beep and "Bad file type" under "Error"; a file that
  // is not a regular file is named, with the reason). A file that cannot be
  // read later (cut by another program) also puts it there, with a box
  // "Cannot read file:" naming it; a save is then refused with a box and
  // Close still asks about typed rows. The stream is read unbuffered, so
  // that every page shows what the file holds when it is loaded.
  RecordEditor(const RecordKind& kind, FILE* file, std::string path, WindowHandle owner = nullptr);

  const RecordKind& kind() const { return kind_; }
  bool inError() const { return error_; }
  uint32_t count() const { return count_; }
  uint32_t firstInPage() const { return first_; }
  int lastFilledRow() const { return lastFilled_; }
  std::string firstInPageText() const;  // 5009
  std::string lastInFileText() const;   // 5010: count less one, empty for an empty file

  // The grid: row r, column c; the control id of a cell.
  const std::string& text(int row, int column) const { return texts_[cell(row, column)]; }
  int editId(int row, int column) const { return kind_.firstEditId + row * kind_.fields + column; }
  // Typing in a cell: the text changes and the cell is modified. `unstorable`
  // is the refusal of a typed text that the record could not keep as typed
  // (the window's letters outside Windows-1252, see unstorableTextMessage);
  // the save refuses the cell with it.
  void type(int row, int column, const std::string& text, const std::string& unstorable = std::string());
  bool isModified(int row, int column) const { return modified_[cell(row, column)]; }
  // Whether a cell holds a typed text the record could not keep: the window
  // keeps showing it as typed.
  bool isUnstorable(int row, int column) const { return !unstorable_[cell(row, column)].empty(); }
  // A cell the save applies to its record: typed in, and no longer holding
  // the text the page load or the last save left in it.
  bool isChanged(int row, int column) const;
  bool anyModified() const;
  // Whether a cell is changed (isChanged): what a save would write, what a
  // page change or Close asks about.
  bool anyChanged() const;
  void clearModified();
  bool rowIsEmpty(int row) const;

  // Where the focus goes after the last command: a cell; selectAll selects
  // its text.
  int focusRow = 0, focusColumn = 0;
  bool selectAll = false;

  void loadPage();
  bool askSaveChanges();
  bool savePage();
  // True when the dialog ends.
  bool closeEditor();

  void first();
  void previousPage();
  void previous();
  void next();
  void nextPage();
  void last();
  // Go to and Del at: the text typed in the field; the answer is the text the
  // field shows afterwards (the first-in-page index).
  std::string goTo(const std::string& text);
  std::string deleteAt(const std::string& text);
  // The Save button. A row past the end whose record would pass the bound
  // of the kind is refused, naming the record, and nothing is written.
  bool save();
  bool deleteRecord(uint32_t index);

 private:
  size_t cell(int row, int column) const { return static_cast<size_t>(row * kind_.fields + column); }
  bool readFailed(int error);
  bool seekRecord(uint32_t index);
  bool readRecord(uint32_t index, uint8_t* bytes);
  bool readWholeFile(std::string& bytes);
  bool replaceFile(const std::string& bytes);
  // Whether the file at the path is still the one the editor read (true
  // when it cannot be looked at: the write then says why).
  bool fileStillSeen() const;
  // Says that the file changed since it was read and that nothing was
  // saved; Yes reads it again (the page's typed rows dropped). False.
  bool offerReload();
  // The stream's file taken as the one the editor reads (unbuffered, seen,
  // its records counted); the error state, said, for what it cannot page.
  void takeStream(const struct stat& st);
  // Reads the file at the path again: its records counted anew, the page
  // kept where the file still reaches.
  void reload();
  bool rowIsWritten(int row) const;
  bool buildRow(int row, uint8_t* out, int& refusedColumn, char* message, int messageSize);
  void focusFirst();
  bool readIndex(const std::string& text, uint32_t& index) const;

  struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
  };

  const RecordKind& kind_;
  FILE* file_;  // the caller's stream, then the editor's own
  std::unique_ptr<FILE, FileCloser> ownFile_;
  std::string path_;
  FileSeen seen_;  // the file as the editor read it
  WindowHandle owner_;
  bool error_ = false;
  uint32_t count_ = 0;
  uint32_t first_ = 0;
  int lastFilled_ = -1;
  std::vector<std::string> texts_;
  std::vector<std::string> loaded_;  // the texts of the last page load or save
  std::vector<std::string> unstorable_;  // the refusal of a cell's typed text, if any
  std::vector<bool> modified_;
};

// A thin file object: a name, a POSIX file descriptor and a small read
// buffer, for whole files of records and text files read line by line.
// Nothing here shows a message: failures are false or -1 and the callers word
// their own messages with the path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/mystring.h"

// How myfile::open opens a file; combine with '|'. New files get the mode
// 0644 (less the umask). A file opened to write is opened by the rule of
// every writer (openFileToWrite, foundation/atomicfile.h). There is no text mode: text files are written with
// the line ends their callers give (CR LF for the exchanged files).
enum class myopen : unsigned {
  read = 1u << 0,
  write = 1u << 1,
  readWrite = read | write,
  create = 1u << 2,    // create a missing file
  truncate = 1u << 3,  // discard the contents of an existing file
};

constexpr myopen operator|(myopen a, myopen b) {
  return static_cast<myopen>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

class myfile {
 public:
  myfile() = default;
  explicit myfile(const char* path);  // null: no name
  explicit myfile(const mystring& path);
  myfile(const myfile&) = delete;
  myfile& operator=(const myfile&) = delete;
  ~myfile() { close(); }

  void setName(const char* path);  // closes first
  void setNameText(const mystring& path);
  const mystring& getName() const { return name_; }

  // Questions about the name (false or -1 for a null or empty name).
  bool exists() const;
  bool isDirectory() const;
  bool isRegularFile() const;
  int64_t size() const;  // -1 when missing or its status cannot be read

  // Closes first; false for no name or a failed open. Opened to read alone,
  // the file must be a regular one (foundation/wholefile.h): anything else is
  // refused at once, as errno says.
  bool open(myopen flags);
  bool close();  // false when the system reports an error on closing (a write may be lost)
  bool isOpen() const { return descriptor_ >= 0; }

  // Up to n bytes; false when closed or nothing was read.
  bool read(char* buffer, int n);
  // Reads until n bytes are in or the file ends; the count read, -1 on error or when closed.
  int64_t readBytes(void* buffer, size_t n);
  // All n bytes; false when closed, for n below 1, or when not every byte was written.
  bool write(const char* buffer, int n);
  // All n bytes (0 bytes is no error); false when closed or on a write error.
  bool writeBytes(const void* buffer, size_t n);

  // The text up to the next terminator (never included; it may span reads),
  // leaving the file just after it; with a null terminator, the rest of the
  // file. True when a terminator was found or some text was read. Zero bytes
  // are kept with the rest.
  bool readUntil(mystring& out, const char* terminator);
  // One line ended by LF or CR LF, without its end.
  bool readLine(mystring& out);
  // The text's bytes, then the terminator when not null; false when closed,
  // for a null text or on a write error.
  bool writeText(const mystring& text, const char* terminator);
  // Creates or truncates the file, writes the whole text, closes.
  bool writeAll(const mystring& text);
  // The whole file; false when it cannot be opened or is empty.
  bool readAll(mystring& out);

  // The first of directory/base0<separator>extension, base1..., up to base99998
  // that no entry holds (nameTaken), into out (size bytes). False (out empty) for a null
  // argument, a candidate that is not a valid absolute path or does not fit in
  // out, when a candidate cannot be looked at (nameTaken), or when every
  // candidate exists.
  static bool uniqueFileName(const char* directory, const char* base, const char* extension,
                             char* out, int size, const char* separator);

 private:
  int descriptor_ = -1;
  mystring name_;
  char chunk_[256] = {};
};

bool fileExists(const char* path);
// Whether an entry of any kind holds the name `path` (a file, a folder, a
// FIFO, a link, even one to nothing): the one answer of every search for a
// free name, as of the creation that follows it, which never follows a
// link at the name. True also when the name cannot be looked at (a folder
// of the path that cannot be read): such a name is never free. errno is 0
// when an entry holds the name, else why it cannot be looked at: a search
// for a free name stops there with that reason, as no other name of the
// folder is free either.
bool nameTaken(const char* path);
bool isDirectory(const char* path);
bool isRegularFile(const char* path);
bool makeDirectory(const char* path);  // one level, mode 0755 (less the umask)

// Whether two paths name one file, through whatever name or link: the same
// device and inode where both exist, else the same text. False when either
// is empty (a null path is empty).
bool isSameFile(const char* a, const char* b);

// The books of the help folder, as the help window moves through them: the
// folder that holds every book, whether a file lies inside it, the reading
// of the files a page loads, and the contents page of the book a page belongs
// to. Implemented in help.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace help {

// The help folder beside the program, which holds every book:
// <program folder>/help ("help" without a known program folder).
std::string helpRoot();

// Whether the file lies inside the help folder once links and ".." are
// resolved; false for a file that does not exist.
bool insideHelp(const std::string& path);

// Whether the absolute path names nothing, in a place inside the help folder
// (its nearest existing folder, links resolved, is the help folder or lies
// inside it): a page of the help that is missing.
bool missingInsideHelp(const std::string& path);

// The bound of every file the help reads: its pages, their pictures and
// style sheets, the pop-up texts.
inline constexpr uint64_t kHelpFileMaxSize = 4 * 1024 * 1024;

// The reason a file outside the help folder is not read.
inline constexpr const char* kOutsideHelp = "not inside the help folder";

// The bytes of a file that a help page loads (the page itself, a picture, a
// style sheet): only a regular file inside the help folder, of at most
// kHelpFileMaxSize bytes (foundation/wholefile.h). False with the reason
// otherwise, without waiting on a FIFO or reading a device.
bool readHelpFile(const std::string& path, std::string& bytes, std::string* reason);

// The contents page of the book that holds the page: html/sujets/welcome.htm
// of Dorudud_ar, html/aindex.htm of korvantatools_us, as a path under
// helpRoot(); empty when the page lies in no book of the help folder or its
// book's contents page is missing.
std::string contentsPageOf(const std::string& pagePath);

}  // namespace help

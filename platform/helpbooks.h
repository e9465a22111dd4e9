// The books of the help folder, as the help window moves through them: the
// folder that holds every book, whether a file lies inside it, and the
// contents page of the book a page belongs to. Implemented in help.cpp.
#pragma once

#include <string>

namespace help {

// The help folder beside the program, which holds every book:
// <program folder>/help ("help" without a known program folder).
std::string helpRoot();

// Whether the file lies inside the help folder once links and ".." are
// resolved; false for a file that does not exist.
bool insideHelp(const std::string& path);

// The contents page of the book that holds the page: html/sujets/welcome.htm
// of Dorudud_ar, html/aindex.htm of korvantatools_us, as a path under
// helpRoot(); empty when the page lies in no book of the help folder or its
// book's contents page is missing.
std::string contentsPageOf(const std::string& pagePath);

}  // namespace help

// Texts between the program and its scripts. Tcl's strings hold characters
// (UTF-8 inside Tcl); the program keeps its texts in Windows-1252, one byte a
// character. A text crosses as characters, both ways:
//  - what a script gives (a command's text argument, the text PutTxt
//    writes) is converted to Windows-1252, then counted in characters; a
//    character Windows-1252 cannot hold is refused naming where it was given,
//    as New horoscope refuses it, never kept as '?', and so is U+0000, which
//    would end the program's text there;
//  - what the program gives a script (a name, a place, a star, a date's long
//    text, a command's error message) and the program's Tcl code (the code
//    embedded in an interpretation text) are converted back.
// Tcl's own texts (an error's result and errorInfo, with what a program the
// script ran said, which Tcl read in the locale's encoding) come back for the
// program's windows through the one conversion of outside texts
// (foundation/outsidetext.h): the letters Windows-1252 holds, '?' for each
// other. Paths are not texts: they cross as the file system's bytes (UTF-8
// names), as they are, and are shown through windows1252::fromPath.
// UI thread only, with the Tcl library loaded.
#pragma once

#include <string>
#include <string_view>

#include <tcl.h>

// A script's word as the program's text.
struct ScriptText {
  std::string bytes;       // Windows-1252; '?' stands for each character outside
  std::u32string outside;  // the characters it cannot hold (U+0000 first), each once
};
ScriptText scriptText(Tcl_Obj* word);
// The same for a text in Tcl's own form (Tcl's UTF-8, as wordText gives it)
// taken from words already.
ScriptText scriptTextOfTclForm(std::string_view tclText);

// The refusal of a script's text holding characters Windows-1252 cannot
// hold, naming where it was given: "-name: the character U+4E2D cannot be
// stored: the program keeps its texts in Windows-1252 (Western European
// letters)."; empty when it holds none.
std::string scriptTextRefusal(const ScriptText& text, const char* name);

// The program's Windows-1252 text as a new Tcl string (no reference taken;
// null without the library).
Tcl_Obj* newScriptText(std::string_view bytes);
// The same text in Tcl's own form, for the Tcl calls that take bytes.
std::string tclFormOf(std::string_view bytes);

// A text Tcl made (UTF-8) as Windows-1252, '?' for what it cannot hold:
// outsidetext::toWindows1252 of a UTF-8 text.
std::string programTextOf(std::string_view tclText);

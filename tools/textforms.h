// The text forms of the four place and star records: the column texts of the
// record editor (one field to its text and back, with the check and message of
// each refusal) and the one-line form of a whole record that the transfers
// write and read.
//
// Texts are single-byte Windows-1252, as in the records. Lines written here
// end with CR LF; one whose bytes would pass for UTF-8 gets the mark of a
// Windows-1252 line after its last separator (windows1252::kWindows1252Mark,
// the text export's rule). The line readers take a line by the text import's
// rule: valid UTF-8 is UTF-8 text (a character Windows-1252 has no byte for
// refuses the line), any other line Windows-1252; its line end (CR, LF or
// both) is no part of it, the mark is passed over, and a line with more
// fields than its record is refused (two records on one line). A city or a
// country without a name is refused, in a column and in a line. A field-to-text failure leaves "ERROR" in the buffer; a
// text-to-field refusal leaves its message in the message buffer. A column
// refuses a value that the record readers would take for damage (the checks
// of that field beside the record's codec), that its field cannot hold, or
// a text that the line form could not carry (a separator, a TAB or a line
// end inside it, a blank at either end), or a value with more decimals of
// seconds than the line keeps, which it would give back as another (the line
// writers leave out such a value as they find it in a file). The text-to-field and
// line-to-record operations write only the fields they name: every other
// member of the record stays as the caller gave it.
#pragma once

#include <string>
#include <string_view>

#include "data/placerecords.h"
#include "data/stars.h"

// The bytes of a line of a text (its line end taken off) as the Windows-1252
// text of its record: UTF-8 when it is valid UTF-8, else Windows-1252
// (windows1252::readLineText). False, with the reason in why when given, for
// a UTF-8 line that holds a character Windows-1252 has no byte for.
bool recordLineText(std::string_view line, std::string& text, std::string* why);

// Cities: columns 0 city, 1 county, 2 longitude, 3 latitude, 4 zone number.
bool villeFieldToText(int column, const Ville& ville, char* buffer, int size);
bool villeTextToField(int column, Ville& ville, const char* text, char* message, int messageSize);
bool villeToTextLine(const Ville& ville, char* buffer, int size);
bool villeFromTextLine(Ville* ville, const char* line);
// The same; a refused line names its field in why, when given (the message
// of the editor's column: "Longitude not valid").
bool villeFromTextLine(Ville* ville, const char* line, std::string* why);

// Time-zone regimes: columns 0 start, 1 end, 2 correction, 3 comment.
bool regimeHoraireFieldToText(int column, const RegimeHoraire& regime, char* buffer, int size);
bool regimeHoraireTextToField(int column, RegimeHoraire& regime, const char* text, char* message,
                              int messageSize);
bool regimeHoraireToTextLine(const RegimeHoraire& regime, char* buffer, int size);
bool regimeHoraireFromTextLine(RegimeHoraire* regime, const char* line);
bool regimeHoraireFromTextLine(RegimeHoraire* regime, const char* line, std::string* why);
// A regime computed rather than typed (a correction from whole seconds, a
// bound from a Julian day) made the one its line gives back: each value
// that lies within the noise of a change of unit of its text becomes that
// text's value. False, and the regime as it was, when a value would change more.
bool regimeHoraireSettledForLine(RegimeHoraire& regime);

// Country and state directories: columns 0 name, 1 directory, 2 owner. The
// line form has a TAB after each of the three columns and one more.
bool repertoirePaysEtatFieldToText(int column, const RepertoirePaysEtat& entry, char* buffer,
                                   int size);
bool repertoirePaysEtatTextToField(int column, RepertoirePaysEtat& entry, const char* text,
                                   char* message, int messageSize);
bool repertoirePaysEtatToTextLine(const RepertoirePaysEtat& entry, char* buffer, int size);

// Whether a text can be a folder name of the countries tree (a directory
// column) or the name of a country (an owner column): the check of a
// directory record's field (RecordCodec<RepertoirePaysEtat>::folderNameIntact).
bool isUsableDirectoryName(const char* text);

// Stars: columns 0 number, 1 name, 2 reference date, 3 magnitude, 4 spectrum,
// 5 right ascension, 6 declination, 7 and 8 proper motions, 9 comment. The
// line puts the reference date second.
bool starFieldToText(int column, const star& s, char* buffer, int size);
bool starTextToField(int column, star& s, const char* text, char* message, int messageSize);
bool starToTextLine(const star& s, char* buffer, int size);
bool starFromTextLine(star* s, const char* line);
bool starFromTextLine(star* s, const char* line, std::string* why);

// The sort keys of the four files, each a strict less-than. Names compare
// their bytes as unsigned values; regimes their start (Julian day UT); stars
// their right ascension, taken in the unit of the left one (no order between
// an angle without unit and one with a unit).
bool villeLess(const Ville& a, const Ville& b);
bool repertoirePaysEtatLess(const RepertoirePaysEtat& a, const RepertoirePaysEtat& b);
bool regimeHoraireLess(const RegimeHoraire& a, const RegimeHoraire& b);
bool starLess(const star& a, const star& b);

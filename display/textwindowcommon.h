// What the listing windows share: the conversion of a listing to a file (the
// format chosen by the name's extension and the save dialog's filter), the
// options' colours, fonts and background applied to an RTF text, and the
// application's holders the windows read through at every use.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "data/aspects.h"
#include "documents/displayedchart.h"
#include "data/options.h"
#include "data/stars.h"
#include "display/listings/listings.h"
#include "display/printer.h"
#include "engine/hinduaspects.h"
#include "foundation/memftxt.h"
#include "foundation/textemit.h"
#include "platform/filedialogs.h"

class QWidget;

namespace display {

class TRichEdWindow;

// The application's holders a listing window reads (none owned); each may be
// null or hold nothing.
struct TextWindowContext {
  OpenChartsHolder* openCharts = nullptr;
  const std::unique_ptr<Options>* options = nullptr;
  const std::unique_ptr<MemTabAspects>* aspects = nullptr;
  const std::unique_ptr<mylist_star>* stars = nullptr;
  const std::unique_ptr<HinduAspectList>* hinduAspects = nullptr;

  const Options* optionsRecord() const { return options ? options->get() : nullptr; }
};

// The filter of the "C&onvert to ..." dialogs.
inline constexpr const char* kConvertFilter =
    "(rtf files *.rtf)|*.rtf|(rtf for MSWord files *.rtf)|*.rtf|(html files *.html)|*.html|"
    "(DOS txt files *.txt)|*.txt|(UNIX txt files *.txt)|*.txt|";

// The format of a converted listing: the chosen type (the filter, from 1)
// decides, whatever the name's extension: 1 RTF with tab stops, 2 RTF with
// table rows, 3 HTML, 4 text with CR LF, 5 text with LF; any other index RTF
// with tab stops.
TextFormat conversionFormat(int filterIndex);

// Builds a listing in a format into the holder; false on failure.
using ListingBuilder = std::function<bool(TextFormat format, std::unique_ptr<TMemFTxt>* text)>;

// The whole "C&onvert to ..." command: the save dialog, started in the
// proposed folder with the document's name made safe for a file name, then
// the listing in the chosen type's format written over the file through a
// temporary file (convertedFilePath names it). Cancel: nothing. Any failure
// after OK: "Cannot create file!" under "Error". True when a file was written.
bool convertListingTo(QWidget* owner, const PrintFileName& proposed, const ListingBuilder& build);

// The file a "Convert to" dialog's answer names for the chosen type: a name
// without an extension gets the type's (filedialogs::pathWithExtension); a
// name with one is kept, and its file gets the chosen type's format. When an
// extension was added and that file exists, the question "... already
// exists. Do you want to replace it?" (the dialog asked only about the name
// as typed): empty when the user says No.
std::string convertedFilePath(QWidget* owner, const std::string& chosen, const std::string& extension);

// Writes a text whole over a file, through a temporary file beside it.
bool writeTextFile(const char* path, const TMemFTxt& text);

// The three text colours (normal, title, eclipse) and the three text fonts
// (global, title, eclipse) of the options, into the RTF text's tables;
// nothing without options or text.
void replaceTextColours(const Options* options, TMemFTxt* text);
void replaceTextFonts(const Options* options, TMemFTxt* text);
// Applies the options' text background when it differs from the window's.
void updateTextBackground(const Options* options, TRichEdWindow& window);
// All three: the options' colours and fonts into the text, their background
// onto the window.
void applyTextOptions(const Options* options, TRichEdWindow& window, TMemFTxt* text);
// The window background of a new window: the options' text background, or
// the system's window colour without options.
unsigned initialBackground(const Options* options);

// The system's fixed font and window-text colour, from Qt, for the listings
// written without options.
SystemTextStyle qtSystemTextStyle();

// The name of a chart's document when it is printed to a file: the
// person's first and last names, " - " and the kind of window ("wheel",
// "calculations"); the kind alone for a chart without a name.
QString chartDocumentName(const CarteduCiel* chart, const QString& kind);

// Wraps a new text window in an MDI child frame through the installed opener
// and sets it up; null (the window deleted) when there is no opener or the
// frame could not be made.
TRichEdWindow* openTextWindow(TRichEdWindow* window, const QString& title, int kind, int icon);

// The box of a window's failure: the string-table text under "Error" (3294),
// exclamation icon.
void showErrorBox(QWidget* owner, int stringId);
// The same box for a file that could not be written: the string-table text,
// then the file's path and the reason, each on a line of its own.
void showFileErrorBox(QWidget* owner, int stringId, const std::string& path, const std::string& reason);

// The file a save dialog's answer names, asked for with
// filedialogs::kLongestPath; empty when it names none: cancelled (nothing
// said), a path longer than any Linux takes (showFileErrorBox under
// `stringId`, the path and why), or a failed dialog (its own box).
std::string answeredSavePath(QWidget* owner, const filedialogs::FileDialogResult& result, int stringId);

}  // namespace display

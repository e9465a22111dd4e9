/*
 * Holds the helpers the listing windows share: the whole "Convert to" command, the options'
 * colours, fonts and background applied to RTF text and windows, a new window's background, the
 * system text style, and the name a printed chart document gets. convertListingTo runs the save
 * dialog, reads its answer through answeredSavePath and convertedFilePath, asks the caller's
 * builder for the text in the chosen format, and writes it with writeTextFile. Every failure after
 * OK ends in showFileErrorBox with string 3291. openTextWindow hands a new window to the installed
 * MDI child opener and sets it up only once it is framed.
 */
#include "display/textwindowcommon.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include "display/mdichild.h"
#include "display/listings/listingwriter.h"
#include "display/richedit.h"
#include "engine/carteduciel.h"
#include "foundation/atomicfile.h"
#include "foundation/outsidetext.h"
#include "foundation/windows1252.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/qt/logfontqt.h"
#include "platform/qttext/qttext.h"
#include "platform/strings.h"

namespace display {

TextFormat conversionFormat(int filterIndex) {
  switch (filterIndex) {
    case 2: return TextFormat::rtfTable;
    case 3: return TextFormat::html;
    case 4: return TextFormat::textCrLf;
    case 5: return TextFormat::textLf;
    default: return TextFormat::rtfTabs;
  }
}

std::string convertedFilePath(QWidget* owner, const std::string& chosen, const std::string& extension) {
  const std::string path = filedialogs::pathWithExtension(chosen, extension);
  // An unchanged path already had an extension, and the dialog has already asked about overwriting
  // it; only a path given a new extension is checked again.
  if (path == chosen || !QFileInfo::exists(korvanta::pathText(path))) return path;
  // For example, "chart" chosen with the HTML type becomes "chart.html", and if that file exists
  // the user is asked; No gives an empty path, which the caller treats as cancelled.
  const std::string text = windows1252::fromPath(path) + " already exists.\nDo you want to replace it?";
  return msgbox::show(owner, text, "Confirm Save As", msgbox::Icon::question, msgbox::Buttons::yesNo) ==
                 msgbox::Answer::yes
             ? path
             : std::string();
}

bool writeTextFile(const char* path, const TMemFTxt& text) {
  if (!path || !*path) return false;
  // A text without a buffer is written as an empty string of its reported length.
  return replaceFileContents(path, text.GetText() ? text.GetText() : "", text.GetLength());
}

void showErrorBox(QWidget* owner, int stringId) {
  msgbox::show(owner, loadResourceStringRotating(stringId), loadResourceStringRotating(3294), msgbox::exclamation);
}

void showFileErrorBox(QWidget* owner, int stringId, const std::string& path, const std::string& reason) {
  msgbox::show(owner, std::string(loadResourceStringRotating(stringId)) + "\n" + windows1252::fromPath(path) + "\n" + reason,
               loadResourceStringRotating(3294), msgbox::exclamation);
}

std::string answeredSavePath(QWidget* owner, const filedialogs::FileDialogResult& result, int stringId) {
  // Only the first path of a chosen answer is used.
  if (result.outcome == filedialogs::Outcome::Chosen && !result.paths.empty()) return result.paths.front();
  // Any outcome other than a failure, a cancel for instance, gives an empty path without a
  // message.
  if (result.outcome != filedialogs::Outcome::Failed) return {};
  // A path longer than the dialog's buffer is reported with the system's text for a name that is
  // too long; other failures go to the dialog's own error box.
  if (result.errorCode == filedialogs::kErrorBufferTooSmall && !result.paths.empty())
    showFileErrorBox(owner, stringId, result.paths.front(), outsidetext::systemReason(ENAMETOOLONG));
  else
    reportFileDialogError(owner, result.errorCode);
  return {};
}

bool convertListingTo(QWidget* owner, const PrintFileName& proposed, const ListingBuilder& build) {
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Save;
  request.owner = owner;
  request.filter = kConvertFilter;
  // The first type, RTF with tab stops, is offered first, and its extension is the default.
  request.filterIndex = 1;
  request.defaultExtension = filedialogs::filterExtension(kConvertFilter, 1);
  request.initialDirectory = korvanta::pathBytes(proposed.folder);
  // The name is proposed without extension: the dialog adds the chosen
  // type's, so the longest of them ("html") must still fit a file name.
  const QString longest = QStringLiteral(".html");
  // safeFileName is given ".html" and the last five characters of its result are dropped, so the
  // name left has room for the longest extension.
  request.fileName = korvanta::pathBytes(safeFileName(proposed.document, longest).chopped(longest.size()));
  request.flags = filedialogs::kOverwritePrompt | filedialogs::kHideReadOnly | filedialogs::kPathMustExist;
  request.maxPathLength = filedialogs::kLongestPath;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  const std::string chosen = answeredSavePath(owner, result, 3291);
  if (chosen.empty()) return false;
  const std::string path =
      convertedFilePath(owner, chosen, filedialogs::filterExtension(kConvertFilter, result.filterIndex));
  if (path.empty()) return false;
  std::unique_ptr<TMemFTxt> text;
  // A missing builder, a failed build and an empty result are all reported the same way.
  if (!build || !build(conversionFormat(result.filterIndex), &text) || !text) {
    showFileErrorBox(owner, 3291, path, "the text to write could not be made");
    return false;
  }
  if (writeTextFile(path.c_str(), *text)) return true;
  // errno is read straight after the write, so it describes the write's failure.
  showFileErrorBox(owner, 3291, path, fileErrorText(errno));
  return false;
}

TRichEdWindow* openTextWindow(TRichEdWindow* window, const QString& title, int kind, int icon) {
  MdiChildOpener* opener = mdiChildOpener();
  if (!opener) {
    // The window is deleted here, so callers get null and must not use their pointer again.
    delete window;
    return nullptr;
  }
  // The guard becomes null if opening the child deleted the window, so SetupWindow is never called
  // on a freed window.
  QPointer<TRichEdWindow> guard(window);
  if (!opener->openChild(window, title, kind, icon) || !guard) return nullptr;
  window->SetupWindow();
  return window;
}

namespace {
Rgb rgbOf(ColorRef c) { return Rgb::fromColorRef(c); }
}  // namespace

void replaceTextColours(const Options* options, TMemFTxt* text) {
  if (!options || !text) return;
  // The colours go into the RTF table in this order: normal, title, eclipse.
  const Rgb colours[3] = {rgbOf(options->normalTextColour), rgbOf(options->titleTextColour),
                          rgbOf(options->eclipseTextColour)};
  replaceRtfColorTable(colours, 3, text);
}

void replaceTextFonts(const Options* options, TMemFTxt* text) {
  if (!options || !text) return;
  // The fonts go into the RTF table in this order: global, title, eclipse.
  const LogFont fonts[3] = {options->globalFont, options->titleFont, options->eclipseFont};
  replaceRtfFontTable(fonts, 3, text);
}

void updateTextBackground(const Options* options, TRichEdWindow& window) {
  if (!options) return;
  // The background is set only when it differs from the window's current colour.
  if (window.GetBackgroundColor() != options->textBackgroundColour)
    window.SetBackgroundColor(options->textBackgroundColour);
}

void applyTextOptions(const Options* options, TRichEdWindow& window, TMemFTxt* text) {
  replaceTextColours(options, text);
  replaceTextFonts(options, text);
  updateTextBackground(options, window);
}

unsigned initialBackground(const Options* options) {
  if (options) return options->textBackgroundColour;
  // Without options the palette's Base colour, the usual background of text fields, is turned into
  // a COLORREF value.
  const QColor c = QPalette().color(QPalette::Base);
  return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())}.colorRef();
}

SystemTextStyle qtSystemTextStyle() {
  SystemTextStyle style = headlessSystemTextStyle();
  // Without a Qt application there are no fonts or palette to read, so the headless style is
  // returned unchanged.
  if (!QGuiApplication::instance()) return style;
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The system fixed font is converted at the screen's vertical DPI, but only its face name is
  // taken.
  const LogFont font = korvanta::qFontToLogFont(fixed, korvanta::QtTextMeasure().dpiY());
  style.fixedFont.setFaceName(font.faceName);
  style.fixedFont.pitchAndFamily = 0x31;
  const QColor text = QPalette().color(QPalette::WindowText);
  style.windowText = Rgb{static_cast<uint8_t>(text.red()), static_cast<uint8_t>(text.green()),
                         static_cast<uint8_t>(text.blue())};
  return style;
}

QString chartDocumentName(const CarteduCiel* chart, const QString& kind) {
  if (!chart) return kind;
  // Each name is trimmed, and so is the joined result: with a first name " Ann " and no last name
  // this gives "Ann - calculations".
  const QString name = (fromAnsi(listing::field(chart->person.firstname)).trimmed() + QLatin1Char(' ') +
                        fromAnsi(listing::field(chart->person.lastname)).trimmed())
                           .trimmed();
  // With both names empty only the joining space is left, which trims to empty, so the kind alone
  // is used.
  return name.isEmpty() ? kind : name + QStringLiteral(" - ") + kind;
}

}  // namespace display

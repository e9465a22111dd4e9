// TRichEdWindow: the rich-text control that the four text windows build on
// (chart listing, ashtakavarga periods, primary directions, script output).
//
// It is a QTextEdit that never stands alone: its creator wraps it in an MDI
// child frame (display/mdichild.h). Text reaches it only through LoadText,
// which reads the RTF bytes of a TMemFTxt (display/rtftextdocument.h) and
// keeps the caret and the view's top line across the reload. It adds a
// background colour, an optional word wrap (off: a paragraph is one line)
// and printing of the whole text on the application's printer.
//
// The program's window events (platform/qt/events.h) arrive as Qt events and
// are handed to EvRefresh, EvSave and EvQueryModified, which the windows
// override; right-button menus are built by buildPopupMenu, their commands
// (the action's objectName is the command number) go to EvCommand.
#pragma once

#include <QString>
#include <QTextEdit>

#include <cstdint>
#include <string>
#include <vector>

#include "display/printer.h"
#include "foundation/memftxt.h"
#include "foundation/textstyle.h"
#include "platform/qt/ansi.h"

class QMenu;

namespace display {

// The bits of a refresh (0x9400) that the text windows act on.
enum TextRefreshBits : uint32_t {
  kRefreshRebuild = 0x01,  // build the listing again
  kRefreshRetheme = 0x02,  // apply the options' colours and fonts, show the text again
};

// Command numbers of the text windows' menus.
enum TextWindowCommand : int {
  kCmConvertPicture = 400,
  kCmChartPicture = 403,
  kCmPrint = 404,
  kCmConvertTo = 406,
  kCmHelp = 408,
  kCmSave = 410,
  kCmSaveAs = 411,
};

// The "no colour" value: the system's window background.
inline constexpr ColorRef kNoColour = 0xFF000000u;

class TRichEdWindow : public QTextEdit {
  Q_OBJECT

 public:
  TRichEdWindow(QWidget* parent, const char* fileName, const QString& text, ColorRef background, bool wordWrap);
  ~TRichEdWindow() override;

  // Runs once: loads the file given at construction, applies the background
  // and the formatting. Called by the creator after wrapping the window, or
  // at the first show.
  void SetupWindow();

  // Shows the RTF text of the buffer (read during the call only). False for
  // no buffer and for a text that cannot be read (the control keeps its old
  // content); an empty buffer empties the control.
  bool LoadText(const TMemFTxt* buffer, bool readOnly, const QString* caption = nullptr);
  // Replaces the content by an RTF file; false for no name. A file that
  // cannot be read shows "Unable to read file %s from disk.".
  bool LoadFile(const char* fileName, bool readOnly);

  // True when the colour changed (and was applied), false when it already was.
  bool SetBackgroundColor(ColorRef colour);
  ColorRef GetBackgroundColor() const { return background_; }
  // Word wrap on: lines wrap at the window's edge; off: never.
  void SetFormatting();
  bool wordWrap() const { return wordWrap_; }

  // Prints the whole text on the application's printer after its dialog,
  // titled with documentName; nothing without a printer. Printed to a file,
  // the file is named by printFile.
  virtual void Print();
  // The window's title without the mark of a modified chart ("*"), or
  // "Korvanta" when that leaves nothing.
  QString documentName() const;
  // The file of a print to a file: by default named documentName, in the
  // printer's folder.
  virtual PrintFileName printFile() const;

  // The resolution the tab stops of the texts are read at (the screen's).
  int textDpi() const { return dpi_; }
  // The RTF of what the control shows.
  std::string contentRtf() const;
  // The caption of the window and of its frame.
  void setCaption(const QString& caption);

  // The command of a menu item (or a test); true when handled.
  virtual bool EvCommand(int command);
  // Items of the right-button menu, each action's objectName its command
  // number; none by default.
  virtual void buildPopupMenu(QMenu& menu);

 protected:
  // The window events. The defaults ignore them.
  virtual void EvRefresh(uint32_t mask, uint32_t bits);
  // A save asked by the frame: true when this window answers it.
  virtual bool EvSave(bool saveAs, bool& saved);
  // Modified flags asked by the frame: true when this window answers it.
  virtual bool EvQueryModified(std::vector<int32_t>& flags);
  // The main window closes every window: with `ask`, the window's save
  // questions now (false: the user cancelled); without, the close was given
  // up and the answers "No" are forgotten.
  virtual bool EvCloseQuestions(bool ask);
  // The window's own set-up, after the base's.
  virtual void setupWindowExtra() {}
  // The items every listing window ends its menu with: "C&onvert to ...",
  // "&Print...", "&Help".
  void addListingCommands(QMenu& menu);
  // Adds an item whose objectName is the command number.
  void addMenuCommand(QMenu& menu, int stringId, int command);
  void addMenuCommand(QMenu& menu, const QString& text, int command);

  bool event(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  struct CaretPosition {
    int anchor = 0;
    int position = 0;
    int line = 0;
    int column = 0;
  };
  CaretPosition SaveCaretPosition() const;
  // Shows the RTF text in a new document; false (the old one kept) when it
  // cannot be read.
  bool replaceDocument(std::string_view rtf);
  void RestoreCaretPosition(const CaretPosition& caret);

  std::string fileName_;
  bool hasFileName_ = false;
  ColorRef background_ = kNoColour;
  bool wordWrap_ = false;
  bool setUp_ = false;
  int dpi_ = 96;
};

// The texts of the system (Windows-1252) and of the string table as QStrings.
using korvanta::fromAnsi;
using korvanta::stringText;

}  // namespace display

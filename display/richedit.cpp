/*
 * TRichEdWindow is a text view that shows rich text read from RTF, taken either from a file named
 * at construction or from a memory buffer, and prints it through the application's printer. Each
 * load goes through replaceDocument, which parses into a new QTextDocument and swaps it in.
 * LoadText keeps the caret and the scroll place across the swap by saving and restoring them as a
 * visual line and column. SetupWindow runs once, on the first show: it loads the named file and
 * applies the background again. The program's own events (refresh, save, modified flags, close
 * questions) reach overridable handlers through event, and each handler here has a default answer.
 */
#include "display/richedit.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>

#include "display/printer.h"
#include "display/rtftextdocument.h"
#include "platform/msgbox.h"
#include "platform/qt/events.h"
#include "platform/qt/logfontqt.h"
#include "foundation/mymath.h"
#include "foundation/wholefile.h"
#include "platform/qttext/qttext.h"
#include "platform/qt/plaintext.h"

namespace display {

namespace {

// The visual line that holds a position, counted from the top of the
// document, and the position where that line starts.
struct LineOf {
  // Counts visual lines as the layout wraps them, not blocks; a block with no lines laid out yet
  // counts as one.
  int line = 0;
  int lineStart = 0;
};

LineOf lineOfPosition(const QTextDocument& doc, int position) {
  LineOf out;
  const QTextBlock target = doc.findBlock(position);
  for (QTextBlock b = doc.begin(); b.isValid() && b != target; b = b.next())
    out.line += (b.layout() && b.layout()->lineCount() > 0) ? b.layout()->lineCount() : 1;
  // A position that no block holds returns the total line count with lineStart 0.
  if (!target.isValid()) return out;
  out.lineStart = target.position();
  if (QTextLayout* layout = target.layout(); layout && layout->lineCount() > 0) {
    const QTextLine line = layout->lineForTextPosition(position - target.position());
    if (line.isValid()) {
      out.line += line.lineNumber();
      out.lineStart = target.position() + line.textStart();
    }
  }
  return out;
}

}  // namespace

TRichEdWindow::TRichEdWindow(QWidget* parent, const char* fileName, const QString& text, ColorRef background,
                             bool wordWrap)
    : QTextEdit(parent), wordWrap_(wordWrap) {
  setObjectName(QStringLiteral("32848"));
  setWindowTitle(korvanta::plainTitle(text));
  resize(10, 10);
  // Measured once here; loadRtf and saveRtf both use it, so text saved and loaded again keeps its
  // sizes.
  dpi_ = korvanta::QtTextMeasure().dpiX();
  SetBackgroundColor(background);
  if (parent && !text.isEmpty()) parent->setWindowTitle(korvanta::plainTitle(text));
  if (fileName) {
    fileName_ = fileName;
    hasFileName_ = true;
  }
  SetFormatting();
}

TRichEdWindow::~TRichEdWindow() = default;

void TRichEdWindow::SetupWindow() {
  // Later show events return here, so the file is loaded only once.
  if (setUp_) return;
  setUp_ = true;
  if (hasFileName_) LoadFile(fileName_.c_str(), true);
  const ColorRef colour = background_;
  // The complement differs from colour, so SetBackgroundColor's equality test fails and the
  // palette is set again.
  background_ = ~colour;  // applied again
  SetBackgroundColor(colour);
  SetFormatting();
  setupWindowExtra();
}

void TRichEdWindow::showEvent(QShowEvent* e) {
  QTextEdit::showEvent(e);
  SetupWindow();
}

bool TRichEdWindow::SetBackgroundColor(ColorRef colour) {
  // An unchanged colour leaves the palette alone and returns false; kNoColour puts back the
  // default Base colour.
  if (colour == background_) return false;
  QPalette p = palette();
  if (colour == kNoColour) {
    p.setColor(QPalette::Base, QPalette().color(QPalette::Base));
  } else {
    const Rgb rgb = Rgb::fromColorRef(colour);
    p.setColor(QPalette::Base, QColor(rgb.red, rgb.green, rgb.blue));
  }
  setPalette(p);
  background_ = colour;
  return true;
}

void TRichEdWindow::SetFormatting() {
  setLineWrapMode(wordWrap_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

TRichEdWindow::CaretPosition TRichEdWindow::SaveCaretPosition() const {
  CaretPosition caret;
  if (!isEnabled() || document()->isEmpty()) return caret;
  const QTextCursor cursor = textCursor();
  caret.anchor = cursor.anchor();
  caret.position = cursor.position();
  // Line and column are taken at the start of the selection, whichever way it was made.
  const int start = std::min(caret.anchor, caret.position);
  const LineOf line = lineOfPosition(*document(), start);
  caret.line = line.line;
  caret.column = start - line.lineStart;
  return caret;
}

void TRichEdWindow::RestoreCaretPosition(const CaretPosition& caret) {
  QTextDocument& doc = *document();
  // characterCount includes the final paragraph separator, so count-1 is the last valid position;
  // clamping keeps a saved caret inside a shorter new text.
  const int last = std::max(0, doc.characterCount() - 1);
  QTextCursor cursor(&doc);
  cursor.setPosition(std::clamp(caret.anchor, 0, last));
  cursor.setPosition(std::clamp(caret.position, 0, last), QTextCursor::KeepAnchor);
  setTextCursor(cursor);

  // The saved line becomes the top line of the view, scrolled by the column.
  int remaining = caret.line;
  qreal top = 0, left = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextLayout* layout = b.layout();
    const int lines = (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
    const QRectF box = doc.documentLayout()->blockBoundingRect(b);
    if (remaining < lines) {
      top = box.top();
      if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(remaining);
        top += line.y();
        // The column is clamped to the line's length, so a shorter line scrolls to its end.
        left = line.cursorToX(std::min(line.textStart() + caret.column, line.textStart() + line.textLength()));
      }
      break;
    }
    remaining -= lines;
  }
  verticalScrollBar()->setValue(boundedInt(top));
  horizontalScrollBar()->setValue(boundedInt(left));
}

bool TRichEdWindow::LoadText(const TMemFTxt* buffer, bool readOnly, const QString* caption) {
  if (!buffer) return false;
  // Saved before the document is replaced and restored after it, so a reloaded listing keeps its
  // place.
  const CaretPosition caret = SaveCaretPosition();
  bool ok = true;
  // An empty or null buffer clears the view rather than parsing.
  if (buffer->GetLength() == 0 || !buffer->GetText()) {
    document()->clear();
  } else {
    ok = replaceDocument(std::string_view(buffer->GetText(), buffer->GetLength()));
  }
  setReadOnly(readOnly);
  // A read-only load leaves the document unmodified.
  if (readOnly) document()->setModified(false);
  if (caption) setCaption(*caption);
  RestoreCaretPosition(caret);
  return ok;
}

bool TRichEdWindow::LoadFile(const char* fileName, bool readOnly) {
  if (!fileName) return false;
  constexpr uint64_t kMaxRichTextFileSize = 256 * 1024 * 1024;
  std::string bytes;
  // A read or parse failure shows a box and leaves the old document; the method still sets
  // read-only and returns true.
  if (!readWholeFile(fileName, bytes, nullptr, kMaxRichTextFileSize) || !replaceDocument(bytes)) {
    char text[400];
    std::snprintf(text, sizeof text, "Unable to read file %s from disk.", fileName);
    msgbox::show(this, text, "", msgbox::exclamation);
  }
  setReadOnly(readOnly);
  return true;
}

bool TRichEdWindow::replaceDocument(std::string_view rtf) {
  // The text is built in a document of its own and then handed to the
  // control: a new document is laid out as the view needs it (the first
  // screens at once, the rest while the event loop turns), where refilling
  // the shown one would lay out a long listing whole before returning.
  QTextDocument* old = document();
  // Parented to this window; on a failed parse it is deleted and the shown document is left
  // untouched.
  auto* fresh = new QTextDocument(this);
  fresh->setDefaultFont(old->defaultFont());
  fresh->setDefaultTextOption(old->defaultTextOption());
  fresh->setDocumentMargin(old->documentMargin());
  fresh->setUndoRedoEnabled(false);
  fresh->setPageSize(QSizeF(0, 0));  // no layout until the control sets its width
  if (!loadRtf(rtf, *fresh, dpi_)) {
    delete fresh;
    return false;
  }
  // Undo stays off while loading, so the load is no undo step, then takes the old document's
  // setting.
  fresh->setUndoRedoEnabled(old->isUndoRedoEnabled());
  // Fonts measured at the resolution the control's own document uses.
  fresh->documentLayout()->setPaintDevice(old->documentLayout()->paintDevice());
  // The control deletes the document it made itself; one handed to it
  // (a child of this window) is deleted here.
  const bool handedIn = old->parent() == this;
  setDocument(fresh);
  if (handedIn) delete old;
  return true;
}

void TRichEdWindow::setCaption(const QString& caption) {
  setWindowTitle(korvanta::plainTitle(caption));
  if (parentWidget()) parentWidget()->setWindowTitle(korvanta::plainTitle(caption));
}

std::string TRichEdWindow::contentRtf() const { return saveRtf(*document(), dpi_); }

void TRichEdWindow::Print() {
  TImprimante* printer = applicationPrinter();
  if (!printer) return;
  // The print dialog is shown; a file output is proposed under the window's name.
  printer->PrintDocument(this, *document(), documentName(), true, printFile());
}

QString TRichEdWindow::documentName() const {
  QString name = korvanta::titleText(*this);
  // A trailing '*' in the title is not part of the document's name.
  if (name.endsWith(QLatin1Char('*'))) name.chop(1);
  return name.isEmpty() ? QStringLiteral("Korvanta") : name;
}

// No options: no folder, so the proposed file goes in the folder of the printer's present output
// file.
PrintFileName TRichEdWindow::printFile() const { return printFileName(nullptr, documentName()); }

bool TRichEdWindow::EvCommand(int command) {
  if (command == kCmPrint) {
    Print();
    return true;
  }
  return false;
}

// The defaults: no refresh, no save handled, no modified flags, closing never refused.
void TRichEdWindow::EvRefresh(uint32_t, uint32_t) {}
bool TRichEdWindow::EvSave(bool, bool&) { return false; }
bool TRichEdWindow::EvQueryModified(std::vector<int32_t>&) { return false; }
bool TRichEdWindow::EvCloseQuestions(bool) { return true; }

// Each custom event is consumed whether or not its handler answered; answers travel back in the
// event's fields.
bool TRichEdWindow::event(QEvent* e) {
  switch (static_cast<int>(e->type())) {
    case korvanta::kRefreshEventType: {
      const auto* refresh = static_cast<korvanta::RefreshEvent*>(e);
      EvRefresh(refresh->mask(), refresh->bits());
      return true;
    }
    case korvanta::kSaveEventType: {
      auto* save = static_cast<korvanta::SaveEvent*>(e);
      bool saved = false;
      // handled and result are set only when EvSave answers; with the default false the event
      // stays unhandled.
      if (EvSave(save->saveAs(), saved)) {
        save->handled = true;
        save->result = saved;
      }
      return true;
    }
    case korvanta::kModifiedFlagsEventType: {
      auto* query = static_cast<korvanta::ModifiedFlagsEvent*>(e);
      std::vector<int32_t> flags;
      if (EvQueryModified(flags)) {
        query->answered = true;
        query->flags = std::move(flags);
      }
      return true;
    }
    case korvanta::kCloseQuestionsEventType: {
      auto* questions = static_cast<korvanta::CloseQuestionsEvent*>(e);
      if (!EvCloseQuestions(questions->ask())) questions->refused = true;
      return true;
    }
    default:
      return QTextEdit::event(e);
  }
}

// Leaves the menu empty, so contextMenuEvent falls back to the control's own menu.
void TRichEdWindow::buildPopupMenu(QMenu&) {}

void TRichEdWindow::addListingCommands(QMenu& menu) {
  addMenuCommand(menu, 3290, kCmConvertTo);
  addMenuCommand(menu, 3277, kCmPrint);
  addMenuCommand(menu, 3246, kCmHelp);
}

void TRichEdWindow::addMenuCommand(QMenu& menu, int stringId, int command) {
  addMenuCommand(menu, stringText(stringId), command);
}

void TRichEdWindow::addMenuCommand(QMenu& menu, const QString& text, int command) {
  QAction* action = menu.addAction(text);
  // The command number is stored in the action's data, which contextMenuEvent reads back.
  action->setObjectName(QString::number(command));
  action->setData(command);
}

void TRichEdWindow::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  buildPopupMenu(menu);
  if (menu.isEmpty()) {
    QTextEdit::contextMenuEvent(e);
    return;
  }
  // A dismissed menu returns null and runs no command.
  if (QAction* chosen = menu.exec(e->globalPos())) EvCommand(chosen->data().toInt());
}

void TRichEdWindow::resizeEvent(QResizeEvent* e) {
  // The whole viewport is repainted, not only the part the resize uncovers.
  viewport()->update();
  QTextEdit::resizeEvent(e);
}

}  // namespace display

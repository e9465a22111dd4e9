// Texts that a user or a file gave (a chart's names and places, a file's
// lines or path, a database server's words) shown in a window as they stand,
// never read as markup. Qt reads some texts as markup on a guess of its own:
// a label's text becomes rich text when it looks like HTML
// (Qt::mightBeRichText), so "<b>Dupont</b>" would show a bold "Dupont"; a
// window title's "[*]" is the place of the modified mark and is dropped.
//
// Every label of both programs is made by plainLabel (the build's check
// names any other), and every window or box title that may hold such a text
// goes through plainTitle. Texts drawn by the program itself (balloons, the
// wheel, list and table items, line edits, message boxes) are plain already.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace korvanta {

// A label that shows its text, now and after any setText, as plain text.
QLabel* plainLabel(const QString& text = QString(), QWidget* parent = nullptr);

// The title to give setWindowTitle for a window or box to show `text` as
// it stands: each "[*]" doubled, as Qt shows one "[*]" for two.
QString plainTitle(const QString& text);
// The text a window titled with plainTitle shows: its windowTitle() with
// that undone.
QString titleText(const QWidget& window);

}  // namespace korvanta

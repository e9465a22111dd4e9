// The tools program's windows: the main window with its menu, status bar and
// picture client, the record editor dialog and the three calculator dialogs.
// They only show the forms of tools/ (commands.h, recordeditor.h,
// calculators.h); every control carries its number as objectName.
#pragma once

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <memory>
#include <vector>

#include "tools/calculators.h"
#include "tools/commands.h"
#include "tools/recordeditor.h"

class QLabel;
class QLineEdit;
class QCheckBox;

namespace korvanta {

// The client: "sky.bmp" beside the program, stretched over the whole client
// without keeping its proportions; the window colour when there is none.
class SkyClient : public QWidget {
 public:
  explicit SkyClient(QWidget* parent = nullptr);
  // The picture's path; loaded at the first paint, once.
  static QString picturePath();
  bool pictureLoaded() const { return loaded_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void loadPicture();
  QImage picture_;
  bool loaded_ = false, loadPending_ = true;
};

class ToolsMainWindow : public QMainWindow, public ToolsHost {
 public:
  explicit ToolsMainWindow(QWidget* parent = nullptr);
  ~ToolsMainWindow() override;
  SkyClient* client() const { return client_; }

  // ToolsHost
  WindowHandle frame() override { return static_cast<QWidget*>(this); }
  void setBusy(bool busy) override;
  void runEditor(RecordEditor& editor) override;
  void runCalculator(Calculator calculator) override;

 private:
  SkyClient* client_;
  int busyDepth_ = 0;
};

// The paged record editor over one open file.
class RecordEditorDialog : public QDialog {
 public:
  RecordEditorDialog(RecordEditor& editor, QWidget* parent = nullptr);
  QLineEdit* cell(int row, int column) const;
  // Shows the editor's page: texts, both indexes and the focus it asks for.
  void refresh();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void tryClose();
  void command(void (RecordEditor::*action)());
  RecordEditor& editor_;
  std::vector<QLineEdit*> cells_;
  QLabel* firstInPage_;
  QLabel* lastInFile_;
  QLineEdit* goTo_;
  QLineEdit* deleteAt_;
  bool closing_ = false;
};

// The three calculators: dialogs 2541, 2550 and 1000.
class CalculatorDialog : public QDialog {
 public:
  CalculatorDialog(Calculator which, QWidget* parent = nullptr);
  void compute();

 private:
  QLineEdit* edit(int id) const;
  QLineEdit* addEdit(int id, const char* label, int row, bool readOnly = false);
  Calculator which_;
  QLabel* result_ = nullptr;
  QCheckBox* ignoreDeltaT_ = nullptr;
};

}  // namespace korvanta

// The astrology dialogs of the Options menu: interpretation file list,
// aspects, nakshatras, astrology options, ashtakavarga options and
// exaltations. Each copies values between its controls (named by their
// numbers) and its form (shell/astroforms.h), shows the form's refusals and
// posts its refreshes to the parent (the frame).
#pragma once

#include <QWidget>

#include <optional>

#include "shell/astroforms.h"
#include "shell/settingsdialogs.h"

class QComboBox;
class QListWidget;
class QPainter;

namespace shell {

class MDIFPCadre;

// Paints the sample of an aspect's line into a rectangle: the background,
// then one antialiased line across the middle in the aspect's pen; only the
// background without an aspect.
void drawAspectSample(QPainter& painter, const QRect& rect, ColorRef background,
                      const std::optional<Aspect>& aspect);

class DlgListInter final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgListInter(QWidget* parent, InterpretationListHolder& list);
  InterpretationListForm& form() { return form_; }

 private:
  void showSelected(int row);
  void fieldsChanged();
  void fillList();
  void okPressed();
  InterpretationListForm form_;
  QListWidget* list_;
};

// The sample control of the aspects dialog.
class CarreExemple final : public QWidget {
  Q_OBJECT
 public:
  CarreExemple(QWidget* parent, const AspectsForm& form);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const AspectsForm& form_;
};

class DlgAspects final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgAspects(QWidget* parent, std::unique_ptr<MemTabAspects>& aspects, std::unique_ptr<Options>& options);
  AspectsForm& form() { return form_; }

 protected:
  // A click on another line first takes the fields; when they do not read,
  // the click stops there with the field's message, so that the list never
  // highlights another line than the one whose fields are shown.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AspectFields fields() const;
  void showSelected(int row);
  // The list's current and only highlighted line: the one whose fields are
  // shown.
  void showSelectedLine();
  void fieldsChanged();
  void addPressed();
  void deletePressed();
  // Takes the fields into the selected aspect, or shows the first bad one's
  // message (the list back on the selected aspect's line) and puts the focus
  // on it; false then.
  bool takeFields();
  void okPressed();
  AspectsForm form_;
  QListWidget* list_;
  CarreExemple* sample_;
};

class DlgNaks final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgNaks(QWidget* parent, std::unique_ptr<Options>& options);
  NakshatrasForm& form() { return form_; }

 private:
  NakshatrasForm form_;
};

class DlgOptAstro final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgOptAstro(QWidget* parent, std::unique_ptr<Options>& options);
  AstrologyForm& form() { return form_; }

 private:
  void showPreview();
  void okPressed();
  AstrologyForm form_;
};

class DlgAstaka final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgAstaka(QWidget* parent, std::unique_ptr<Options>& options);
  AshtakaForm& form() { return form_; }

 private:
  void okPressed();
  AshtakaForm form_;
};

class DlgExaltations final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgExaltations(QWidget* parent, std::unique_ptr<Options>& options);
  ExaltationsForm& form() { return form_; }

 private:
  void showZeroDateState();
  void okPressed();
  ExaltationsForm form_;
};

// The frame's commands 10604, 10605, 10606, 10609, 10610 and 10612: each runs
// its dialog through runModal.
void runAstrologyCommand(MDIFPCadre& frame, int command);

}  // namespace shell

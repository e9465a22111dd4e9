// The settings dialogs of the Options menu. Each one copies values between
// its controls (named by their numbers) and its form (shell/settingsforms.h),
// shows the form's refusals and posts its refreshes to the parent (the
// frame). Closing in any way (OK, Cancel, Esc, the title bar, deletion while
// open) runs the form's close once.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "shell/settingsforms.h"

class QCheckBox;
class QKeyEvent;
class QPushButton;
class QLabel;
class QLineEdit;

namespace korvanta {
class ColourSwatch;
}

namespace shell {

class MDIFPCadre;

// What every settings dialog shares: buttons and the refusal box.
class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  SettingsDialog(QWidget* parent, const char* caption, int resource);

  // The control of that number (null when the dialog has none).
  QWidget* control(int id) const;

 protected:
  QPushButton* addButton(int id, const char* text);
  // Shows the refusal's box (none for an empty text) and focuses its control
  // with the whole text selected.
  void refuse(const Refusal& refusal);
  // OK runs onOk, then closes unless it answers a refusal (acceptUnless);
  // Cancel closes; Test (when there is one) runs onTest; Help shows the topic.
  void wireButtons(QPushButton* ok, QPushButton* cancel, QPushButton* test, QPushButton* helpButton,
                   const char* topic, std::function<std::optional<Refusal>()> onOk,
                   std::function<void()> onTest);
  void post(uint32_t mask, uint32_t bits);
  // A poster of refreshes to this dialog's parent, for a form.
  RefreshPoster poster() {
    return [this](uint32_t mask, uint32_t bits) { post(mask, bits); };
  }
  // Closes with OK without a refusal; otherwise shows it and stays.
  void acceptUnless(const std::optional<Refusal>& refusal);
  void help(const char* topic);
  // F1 and "What's This?" ask for a control's context help (dialogs that
  // have it).
  bool event(QEvent* event) override;
  bool contextHelp = false;
};

class DlgRepertoirePrive final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgRepertoirePrive(QWidget* parent, std::unique_ptr<Options>& options,
                     std::unique_ptr<MemTabAspects>& aspects);
  PrivateDirectoryForm& form() { return form_; }

 private:
  void okPressed();
  PrivateDirectoryForm form_;
  QLineEdit* newEdit_;
};

class DlgOptCouleurs final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgOptCouleurs(QWidget* parent, std::unique_ptr<Options>& options);
  ~DlgOptCouleurs() override;
  void done(int result) override;
  ColoursForm& form() { return form_; }

 private:
  void toForm();
  ColoursForm form_;
};

class DlgOptRepertoires final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgOptRepertoires(QWidget* parent, std::unique_ptr<Options>& options,
                    std::unique_ptr<mylist_star>& stars);
  DirectoriesForm& form() { return form_; }

 private:
  bool toForm();
  void okPressed();
  DirectoriesForm form_;
};

class DlgOptInterface final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgOptInterface(QWidget* parent, std::unique_ptr<Options>& options);
  InterfaceForm& form() { return form_; }

 private:
  InterfaceForm form_;
};

class DlgOptDessin final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgOptDessin(QWidget* parent, std::unique_ptr<Options>& options);
  ~DlgOptDessin() override;
  void done(int result) override;
  DrawingForm& form() { return form_; }

 private:
  void toForm();
  void fromForm();
  DrawingForm form_;
};

class DlgFMAccuracy final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgFMAccuracy(QWidget* parent, std::unique_ptr<Options>& options);
  AccuracyForm& form() { return form_; }

 private:
  void showState();
  void okPressed();
  AccuracyForm form_;
};

class DlgKorvantaFonte final : public SettingsDialog {
  Q_OBJECT
 public:
  DlgKorvantaFonte(QWidget* parent, std::unique_ptr<Options>& options);
  ~DlgKorvantaFonte() override;
  void done(int result) override;
  FontsForm& form() { return form_; }

 private:
  void showRows();
  void showRow(int row);
  // The sizes the four boxes hold, taken in row order as typed, up to the
  // first that is no size: its refusal. OK, Test and "Change..." take them
  // first and say that refusal, so that a typed size is never dropped or
  // left behind without a word.
  std::optional<Refusal> takeTypedSizes();
  FontsForm form_;
};

// The frame's commands 10602, 10603, 10607, 10608, 10611, 10613 and 10614:
// each runs its dialog through runModal.
void runSettingsCommand(MDIFPCadre& frame, int command);

}  // namespace shell

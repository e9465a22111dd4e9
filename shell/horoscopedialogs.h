// The dialogs of a new horoscope and of the home place: "New horoscope"
// (600), "Cities list" (700), "Time zones list" (800) and "My sweet home
// city" (2500). Each is a thin QDialog over its form: it copies the texts of
// its controls (named by their numbers) into the form, runs the form's
// action, shows the form's texts again, and for a failed check shows the box
// (owned by the dialog) and focuses the control the form names, selecting its
// text when asked. The nested lists run through runModal.
#pragma once

#include <QDialog>

#include <initializer_list>
#include <string>

#include "shell/birthdataform.h"
#include "shell/homecityform.h"
#include "shell/placelistforms.h"

class EnrCarteDuCielAffiche;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace shell {

struct Parts;

// Puts the new-chart dialog and the home-city command (10615) into the parts.
void addNewChartDialogs(Parts& parts);

// The place edits of a dialog and its feedback box, shown from and read into
// a form's place texts.
struct PlaceEdits {
  QLineEdit *city, *county, *state, *country, *longitude, *latitude;
  QPlainTextEdit* feedback;
};

// A dialog over a form: the box of a failed check, the help topic of its help
// button and the context help of F1 on a control.
class FormDialog : public QDialog {
  Q_OBJECT
 public:
  FormDialog(QWidget* parent, const char* helpTopic);

  // Shows the box, then focuses the control and selects its text as told.
  void showError(const InputError& error);
  // The help button's page; a page that cannot be shown says why.
  void showHelp();

  // A text field and the name its box gives it; `chartText` for one of a
  // chart's six texts (names and places), where a control character is a
  // blank (refusedInChartText, documents/birthvalues.h).
  struct NamedEdit {
    const QLineEdit* edit;
    const char* name;
    bool chartText = false;
  };
  // The program keeps its texts in Windows-1252: true when every field's text
  // can be kept as typed and fits the room of its edit (see edit()).
  // Otherwise the box of the first field that cannot names the field and the
  // characters it cannot store, or its room, the field takes the focus with
  // its text selected, and nothing is read: no character is ever turned into
  // '?', nor a text cut, behind the user's back.
  bool keptAsTyped(std::initializer_list<NamedEdit> fields);
  // The fields, then City, County, State, Country (a chart's texts when
  // `chartPlace`), Longitude and Latitude.
  bool keptAsTyped(std::initializer_list<NamedEdit> fields, const PlaceEdits& place, bool chartPlace = false);

 protected:
  bool event(QEvent* event) override;
  // An edit whose record keeps at most `room` characters. The edit itself
  // takes any text typed or pasted, so that nothing vanishes from it; a longer
  // text is refused when it is read (keptAsTyped, and the form's checks).
  QLineEdit* edit(int id, int room);
  QPushButton* button(int id, const QString& text);
  // The read-only box of a place search's feedback.
  QPlainTextEdit* feedbackField(int id);

 private:
  const char* helpTopic_;
};

// The edits' Windows-1252 texts into the form (the feedback is the form's own).
void readPlace(const PlaceEdits& edits, const PlaceTexts& texts);
// The form's texts, feedback included, into the edits.
void showPlace(const PlaceEdits& edits, const PlaceTexts& texts);

struct DateControls {
  QLineEdit *month, *day, *year, *hour, *minute, *second;
  QCheckBox *era, *julian;
};

class DlgNouvelleCarte final : public FormDialog {
  Q_OBJECT
 public:
  // `prefill` names a horoscope file whose birth data fill the dialog, or is
  // null. Only a successful OK writes the chart and the two flags.
  DlgNouvelleCarte(QWidget* parent, EnrCarteDuCielAffiche& chart, bool& backup, bool& database,
                   OptionsHolder options, const char* prefill);

  BirthDataForm form;
  void toForm();
  void fromForm();
  // The names, the place and the coordinates can be kept as typed (else the
  // box).
  bool textsKept();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void run(std::optional<InputError> (BirthDataForm::*action)());
  void okPressed();

  EnrCarteDuCielAffiche& chart_;
  bool& backup_;
  bool& database_;
  QLineEdit *lastName_, *firstName_;
  QRadioButton *neuter_, *woman_, *man_;
  DateControls local_, ut_;
  PlaceEdits place_;
  QCheckBox *backupBox_, *databaseBox_;
};

class DlgListeVilles final : public FormDialog {
  Q_OBJECT
 public:
  // The caller's record and texts are filled only when a city is chosen.
  DlgListeVilles(QWidget* parent, OptionsHolder options, Ville& city, std::string& state, std::string& country);

  CitiesListForm form;
  void fromForm();

 private:
  void choose();

  Ville& city_;
  std::string& state_;
  std::string& country_;
  QComboBox* countries_;
  QLineEdit* file_;
  QListWidget* list_;
  QPushButton *previous_, *next_;
  std::vector<QPushButton*> letters_;
  bool showing_ = false;
};

class DlgListeZones final : public FormDialog {
  Q_OBJECT
 public:
  // The caller's regime is filled only when one is chosen.
  DlgListeZones(QWidget* parent, RegimeHoraire& regime);

  ZonesListForm form;
  void fromForm();

 private:
  void choose();

  RegimeHoraire& regime_;
  QLineEdit* file_;
  QListWidget* list_;
  QPushButton *previous_, *next_;
};

class DlgVotreVille final : public FormDialog {
  Q_OBJECT
 public:
  DlgVotreVille(QWidget* parent, OptionsHolder options);

  HomeCityForm form;
  void toForm();
  void fromForm();
  // The place and the correction can be kept as typed (else the box).
  bool textsKept();

 private:
  PlaceEdits place_;
  QLineEdit* correction_;
};

}  // namespace shell

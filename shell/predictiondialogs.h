// The dialogs and commands of the Prediction menu: "Sidereal solar return..."
// (10402), "Ashtakavarga..." (10403) and "Primary directions..." (10404).
// Each command asks for a horoscope file, then runs its dialog or opens its
// window. The dialogs are thin QDialogs over their forms
// (shell/predictionforms.h), their controls named by their numbers; the check
// lists are QListWidgets of checkable items.
#pragma once

#include <memory>
#include <string>

#include "shell/horoscopedialogs.h"
#include "shell/predictionforms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace shell {

struct Parts;

// Puts the three commands into the parts.
void addPredictionCommands(Parts& parts);
// The clock of the commands and of their dialogs (tests set a fixed one).
Clock& predictionClock();

class DlgDirectionsPrimaires final : public FormDialog {
  Q_OBJECT
 public:
  // Only an OK that ends the dialog writes the list and the title.
  DlgDirectionsPrimaires(QWidget* parent, const CarteduCiel* chart, const MemTabAspects* aspects,
                         std::unique_ptr<MemTabEnrDirection>& list, std::string& title);

  PrimaryDirectionsForm form;
  void toForm();
  void fromForm();

 private:
  void okPressed();

  std::unique_ptr<MemTabEnrDirection>& list_;
  std::string& title_;
  QLineEdit *firstAge_, *lastAge_;
  QCheckBox *sort_, *latitude_, *sun_;
  QListWidget *bodies_, *aspects_, *filterBodies_, *filterAspects_;
};

class DlgRevolutionSolaire final : public FormDialog {
  Q_OBJECT
 public:
  // `natal`: the command's holder of the natal chart (see SolarReturnForm).
  DlgRevolutionSolaire(QWidget* parent, OptionsHolder options, OpenChartsHolder* openCharts,
                       std::unique_ptr<EnrCarteDuCielAffiche>* natal, Clock clock, ReturnWheelOpener wheel,
                       CityChooser cities = nullptr);

  SolarReturnForm form;
  void toForm();
  void fromForm();
  // The title and the place can be kept as typed (else the box).
  bool textsKept();

 private:
  void run(void (SolarReturnForm::*action)());
  void okPressed();

  QLineEdit *age_, *title_;
  QCheckBox* movable_;
  PlaceEdits place_;
};

}  // namespace shell

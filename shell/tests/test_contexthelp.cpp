// F1 in the dialogs that answer it: the focused control's pop-up text from
// the pop-up file of the built program folder (help/Dorudud_ar/ctxt/ctxt.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWhatsThis>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "data/aspects.h"
#include "data/stars.h"
#include "display/chartwindowdialogs.h"
#include "engine/primarydirections.h"
#include "platform/help.h"
#include "platform/qt/helpviewer.h"
#include "shell/astrodialogs.h"
#include "shell/datadialogs.h"
#include "shell/dialogcontrols.h"
#include "shell/horoscopedialogs.h"
#include "shell/predictiondialogs.h"
#include "shell/settingsdialogs.h"
#include "shell/tests/placeworld.h"

namespace {

const std::string kPopupFile = KORVANTA_BIN_DIR "/help/Dorudud_ar/ctxt/ctxt.txt";

// The shell's world with the built help folder beside the program.
class ContextHelp : public PlaceWorld {
 protected:
  void SetUp() override {
    PlaceWorld::SetUp();
    std::filesystem::create_directory_symlink(KORVANTA_BIN_DIR "/help", root / "program" / "help");
    initHtmlHelp();
    aspects.reset(makeDefaultAspects());
    ASSERT_TRUE(help::readPopupTexts(kPopupFile, texts)) << kPopupFile;
  }
  void TearDown() override {
    QWhatsThis::hideText();
    exitHtmlHelp();
    PlaceWorld::TearDown();
  }

  // Every dialog that answers F1 on a control with its pop-up, by number.
  std::vector<std::pair<int, std::function<std::unique_ptr<QDialog>()>>> dialogs() {
    using D = std::unique_ptr<QDialog>;
    return {
        {600, [&]() -> D { return std::make_unique<shell::DlgNouvelleCarte>(nullptr, chart, backup, database,
                                                                            &options, nullptr); }},
        {700, [&]() -> D { return std::make_unique<shell::DlgListeVilles>(nullptr, &options, city, state, country); }},
        {800, [&]() -> D { return std::make_unique<shell::DlgListeZones>(nullptr, regime); }},
        {2500, [&]() -> D { return std::make_unique<shell::DlgVotreVille>(nullptr, &options); }},
        {2900, [&]() -> D { return std::make_unique<shell::DlgDirectionsPrimaires>(nullptr, nullptr, aspects.get(),
                                                                                  directions, title); }},
        {2851, [&]() -> D {
           return std::make_unique<shell::DlgRevolutionSolaire>(
               nullptr, &options, &openCharts, &natal, [] { return mydatehour(); },
               [](EnrCarteDuCielAffiche*, EnrCarteDuCielAffiche*) { return false; });
         }},
        {1540, [&]() -> D { return std::make_unique<shell::DlgRepertoirePrive>(nullptr, options, aspects); }},
        {1800, [&]() -> D { return std::make_unique<shell::DlgOptRepertoires>(nullptr, options, stars); }},
        {20020, [&]() -> D { return std::make_unique<shell::DlgKorvantaFonte>(nullptr, options); }},
        {2000, [&]() -> D { return std::make_unique<shell::DlgOptInterface>(nullptr, options); }},
        {2100, [&]() -> D { return std::make_unique<shell::DlgOptDessin>(nullptr, options); }},
        {2860, [&]() -> D { return std::make_unique<shell::DlgFMAccuracy>(nullptr, options); }},
        {5000, [&]() -> D { return std::make_unique<shell::DlgListInter>(nullptr, interpretations); }},
        {900, [&]() -> D { return std::make_unique<shell::DlgAspects>(nullptr, aspects, options); }},
        {2867, [&]() -> D { return std::make_unique<shell::DlgNaks>(nullptr, options); }},
        {1550, [&]() -> D { return std::make_unique<shell::DlgOptAstro>(nullptr, options); }},
        {3000, [&]() -> D { return std::make_unique<shell::DlgAstaka>(nullptr, options); }},
        {2866, [&]() -> D { return std::make_unique<shell::DlgExaltations>(nullptr, options); }},
        {29000, [&]() -> D { return std::make_unique<shell::TextExportDialog>(nullptr); }},
        {1600, [&]() -> D {
           return std::make_unique<shell::ImportTextDialog>(nullptr, importFile, importFolder, importLog,
                                                            importSeparator, breakOnError);
         }},
        {29100, [&]() -> D {
           rawOptions = options.get();
           return std::make_unique<shell::DbExportDialog>(nullptr, &rawOptions);
         }},
        // The chart window's tool dialogs.
        {4000, [&]() -> D { return std::make_unique<display::DlgTransits>(nullptr, nullptr); }},
        {2650, [&]() -> D {
           return std::make_unique<display::DlgSelectionPlanetes>(nullptr, nullptr, &outsideSet, &insideSet,
                                                                  &houseBits);
         }},
    };
  }

  // The widgets of a dialog that can take the focus (hidden and disabled
  // ones too: they may be shown or enabled later).
  static std::vector<QWidget*> focusable(QDialog& d) {
    std::vector<QWidget*> out;
    for (QWidget* w : d.findChildren<QWidget*>())
      if (w->focusPolicy() != Qt::NoFocus && w->window() == &d && !w->focusProxy()) out.push_back(w);
    return out;
  }

  // The dialog and its pop-up where they are on the screen, saved for a look.
  static bool savePicture(QDialog& d, QWidget* popup, const QString& file) {
    const QRect dialogArea(d.mapToGlobal(QPoint(0, 0)), d.size());
    const QRect both = dialogArea.united(popup->geometry());
    QImage picture(both.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    {
      QPainter painter(&picture);
      painter.drawImage(dialogArea.topLeft() - both.topLeft(), d.grab().toImage());
      painter.drawImage(popup->geometry().topLeft() - both.topLeft(), popup->grab().toImage());
    }
    const QString folder = QStringLiteral(KORVANTA_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    return picture.save(folder + "/" + file);
  }

  static QWidget* shownPopup() {
    QWidget* popup = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QWhatsThat") popup = w;
    return popup;
  }

  static std::string describe(QWidget* w) {
    return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
  }

  // A text that tells how many characters a field takes tells the field's
  // own room: what its record keeps, beyond which the dialog refuses the text
  // naming the field (the edit itself takes a longer text, never cutting it).
  static void expectLengthAsTold(QWidget* w, const std::string& text) {
    static const std::regex told("up to ([0-9]+) characters");
    std::smatch m;
    if (!std::regex_search(text, m, told)) return;
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr) << describe(w) << " is no field but its text tells a length";
    const QVariant room = edit->property("room");
    EXPECT_EQ(std::stoi(m[1]), room.isValid() ? room.toInt() : edit->maxLength()) << describe(w);
  }

  std::map<uint32_t, std::string> texts;
  EnrCarteDuCielAffiche chart;
  bool backup = false, database = false;
  Ville city;
  std::string state, country;
  RegimeHoraire regime;
  std::unique_ptr<MemTabAspects> aspects;
  std::unique_ptr<MemTabEnrDirection> directions;
  std::string title;
  OpenChartsHolder openCharts;
  std::unique_ptr<EnrCarteDuCielAffiche> natal;
  std::unique_ptr<mylist_star> stars;
  InterpretationListHolder interpretations;
  std::string importFile, importFolder, importLog, importSeparator = ";";
  bool breakOnError = false;
  Options* rawOptions = nullptr;
  uint32_t outsideSet = 0x7E7F, insideSet = 0x7E7F, houseBits = 0;
};

// Each control that can take the focus has a pop-up number with a text, and
// each text of the file belongs to a control: a renumbered control or a
// stale text shows up here.
TEST_F(ContextHelp, EveryControlThatTakesTheFocusHasItsPopUpText) {
  std::set<uint32_t> numbers;
  for (const auto& [number, make] : dialogs()) {
    SCOPED_TRACE(number);
    std::unique_ptr<QDialog> d = make();
    ASSERT_EQ(d->objectName().toInt(), number);
    d->show();
    const std::vector<QWidget*> controls = focusable(*d);
    EXPECT_FALSE(controls.empty());
    for (QWidget* w : controls) {
      const help::HelpInfo info = shell::controlHelpInfo(w);
      EXPECT_TRUE(info.controlId > 0 && info.controlId != 0xFFFF) << describe(w) << " has no pop-up number";
      if (info.controlId <= 0 || info.controlId == 0xFFFF) continue;
      EXPECT_EQ(info.contextId / shell::kPopupNumbersPerDialog, static_cast<uint32_t>(number));
      EXPECT_TRUE(texts.count(info.contextId)) << describe(w) << ": no text for .topic " << info.contextId;
      expectLengthAsTold(w, texts[info.contextId]);
      numbers.insert(info.contextId);
    }
    messages.clear();
  }
  for (const auto& [number, text] : texts) {
    EXPECT_TRUE(numbers.count(number)) << ".topic " << number << " belongs to no control";
    EXPECT_GE(text.size(), 20u) << number;
  }
}

// F1 on a field of the new horoscope dialog shows that field's text beside
// it; on a static text, or with no control focused, nothing. "What's This?"
// on a field shows the same text.
TEST_F(ContextHelp, F1OnAFieldOfTheNewHoroscopeShowsItsText) {
  help::RecordingHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  shell::DlgNouvelleCarte d(nullptr, chart, backup, database, &options, nullptr);
  d.show();
  QApplication::processEvents();
  auto* lastName = d.findChild<QLineEdit*>(QStringLiteral("218"));
  ASSERT_NE(lastName, nullptr);
  lastName->setFocus();
  QTest::keyClick(lastName, Qt::Key_F1);
  ASSERT_EQ(viewer.popups().size(), 1u);
  EXPECT_EQ(viewer.popups()[0].item, lastName);
  ASSERT_TRUE(texts.count(60000218));
  EXPECT_EQ(viewer.popups()[0].text, texts[60000218]);

  QLabel* label = nullptr;
  for (QLabel* l : d.findChildren<QLabel*>())
    if (l->text() == QStringLiteral("Last Name:")) label = l;
  ASSERT_NE(label, nullptr);
  label->setFocus();
  QTest::keyClick(label, Qt::Key_F1);
  d.setFocus();
  QTest::keyClick(&d, Qt::Key_F1);
  EXPECT_EQ(viewer.popups().size(), 1u);
  EXPECT_TRUE(messages.messages().empty());

  auto* latitude = d.findChild<QLineEdit*>(QStringLiteral("205"));
  ASSERT_NE(latitude, nullptr);
  QHelpEvent whatsThis(QEvent::WhatsThis, latitude->rect().center(), latitude->mapToGlobal(latitude->rect().center()));
  QApplication::sendEvent(latitude, &whatsThis);
  ASSERT_EQ(viewer.popups().size(), 2u);
  EXPECT_EQ(viewer.popups()[1].item, latitude);
  EXPECT_EQ(viewer.popups()[1].text, texts[60000205]);
}

// With the program's viewer the text comes in a "What's This?" window just
// below the control; the picture of both is kept for a look.
TEST_F(ContextHelp, TheProgramsViewerShowsThePopUpUnderTheControl) {
  korvanta::QtHelpViewer viewer;
  help::ScopedViewer scope(viewer);
  shell::DlgNouvelleCarte d(nullptr, chart, backup, database, &options, nullptr);
  d.show();
  d.adjustSize();
  QApplication::processEvents();
  auto* longitude = d.findChild<QLineEdit*>(QStringLiteral("206"));
  ASSERT_NE(longitude, nullptr);
  longitude->setFocus();
  QTest::keyClick(longitude, Qt::Key_F1);
  QApplication::processEvents();
  QWidget* popup = shownPopup();
  ASSERT_NE(popup, nullptr);
  const QPoint under = longitude->mapToGlobal(QPoint(longitude->width() / 2, longitude->height()));
  EXPECT_LE(std::abs(popup->geometry().top() - under.y()), 30);
  EXPECT_TRUE(savePicture(d, popup, QStringLiteral("contexthelp-newhoroscope.png")));
}

// The settings dialogs of the speed and status bars, of the drawing and of
// the ephemeris accuracy answer F1 too, and so do the chart window's Movings
// and Planets: a box, the origin angle's spin box, an accuracy choice, the
// day count and a body's box each show their own text beside them.
TEST_F(ContextHelp, F1InTheInterfaceDrawingAndAccuracyDialogsShowsTheControlsText) {
  struct Case {
    int dialog;
    int control;
    const char* picture;
  };
  const Case cases[] = {{2000, 2022, "contexthelp-interface.png"},
                        {2100, 2110, "contexthelp-drawing.png"},
                        {2860, 2864, "contexthelp-accuracy.png"},
                        {4000, 2418, "contexthelp-movings.png"},
                        {2650, 2652, "contexthelp-planets.png"}};
  std::map<int, std::function<std::unique_ptr<QDialog>()>> makers;
  for (auto& [number, make] : dialogs()) makers[number] = make;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    const uint32_t topic = static_cast<uint32_t>(c.dialog) * shell::kPopupNumbersPerDialog + c.control;
    ASSERT_TRUE(texts.count(topic));
    std::unique_ptr<QDialog> d = makers.at(c.dialog)();
    d->show();
    QApplication::processEvents();
    QWidget* control = d->findChild<QWidget*>(QString::number(c.control));
    ASSERT_NE(control, nullptr);
    {
      help::RecordingHelpViewer viewer;
      help::ScopedViewer scope(viewer);
      control->setFocus();
      QTest::keyClick(d->focusWidget(), Qt::Key_F1);
      ASSERT_EQ(viewer.popups().size(), 1u);
      EXPECT_EQ(viewer.popups()[0].item, control);
      EXPECT_EQ(viewer.popups()[0].text, texts[topic]);
    }
    korvanta::QtHelpViewer viewer;
    help::ScopedViewer scope(viewer);
    QTest::keyClick(d->focusWidget(), Qt::Key_F1);
    QApplication::processEvents();
    QWidget* popup = shownPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(savePicture(*d, popup, QString::fromLatin1(c.picture)));
    QWhatsThis::hideText();
    EXPECT_TRUE(messages.messages().empty());
    messages.clear();
  }
}

}  // namespace

/*
 * A scrolled window that shows an inside chart, and optionally an outside one, as a wheel that
 * drawChartWheel draws into a cached image, with a context menu of display toggles, zoom,
 * superposition, details, saving and printing. Plain helpers at the top work out the menu states,
 * the caption, the scroll offsets and the superposition settings from values that the window
 * passes in through facts(). Every settings change goes through settingChanged or EvRefresh to
 * refresh, which drops the picture so that the next paintEvent makes it again at the zoomed
 * viewport size. The window attaches itself to each chart it shows and detaches through
 * releaseCharts on close and destruction. The charts reach it through chartMessage and
 * chartDestroyed.
 */
#include "display/chartwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <cstring>
#include <string>

#include "data/aspects.h"
#include "documents/ephemerisrange.h"
#include "documents/horoscopefile.h"
#include "documents/startupcheck.h"
#include "foundation/myfile.h"
#include "data/options.h"
#include "data/stars.h"
#include "display/balloon.h"
#include "display/chartwindowdialogs.h"
#include "display/listings/listingwriter.h"
#include "display/mdichild.h"
#include "platform/qttext/qttext.h"
#include "display/picture.h"
#include "display/printer.h"
#include "display/textwindowchart.h"
#include "display/textwindowservices.h"
#include "engine/ephemerisbinding.h"
#include "engine/hinduaspects.h"
#include "platform/msgbox.h"
#include "platform/qt/events.h"
#include "platform/qt/waitcursor.h"
#include "platform/strings.h"
#include "foundation/mymath.h"
#include "platform/qt/plaintext.h"

namespace display {

namespace {

// The request's rectangle: the device pixels of rect.
void placeIn(WheelRequest& q, const QRect& rect) {
  // right and bottom are one past the last pixel (left + width), not QRect::right().
  q.left = rect.left();
  q.top = rect.top();
  q.right = rect.left() + rect.width();
  q.bottom = rect.top() + rect.height();
}

// The default maker, which makes a premultiplied ARGB32 image.
QImage makePicture(QSize size) { return QImage(size, QImage::Format_ARGB32_Premultiplied); }

TWAstroCarte::PictureMaker& pictureMaker() {
  // A function-local static shared by every window; setPictureMaker swaps it, and a null image
  // from it counts as a failed allocation in paintEvent.
  static TWAstroCarte::PictureMaker maker = makePicture;
  return maker;
}

// A modified chart shows its path, or its last name when it has no path, followed by a star; an
// unmodified chart shows its path text as it is.
QString chartPart(const EnrCarteDuCielAffiche* chart) {
  if (!chart) return QString();
  if (chart->modified) {
    const QString name =
        chart->filePath[0] ? korvanta::pathText(chart->filePath) : ansiText(chart->chart.person.lastname);
    return name + "*";
  }
  return korvanta::pathText(chart->filePath);
}

struct MenuEntry {
  int id;  // 0: separator; negative: a pop-up of that many entries follows
  const char* text;
};

// Menu 11000, "Drawing menu", in menu order.
const MenuEntry kMenu[] = {
    {361, "&Superpose with..."},
    {362, "S&uperpose with now"},
    {412, "Recompute"},
    {363, "Hide ou&tside horoscope"},
    {0, nullptr},
    {364, "Ho&rizontal Horizon"},
    {365, "&Nice planets drawing"},
    {366, "Show infos right"},
    {367, "Hide stars"},
    {368, "Hide signs"},
    {369, "Hide exaltations"},
    {370, "Hide graduations"},
    {371, "Hide Naks"},
    {372, "Show aspects on houses"},
    {-2, "Sho&w houses"},
    {374, "&Outside houses"},
    {375, "&Inside houses"},
    {-5, "&Occidental Aspects"},
    {377, "&Inside only"},
    {378, "&Outside only"},
    {379, "Outside on inside and &vice-versa"},
    {380, "&All"},
    {381, "&None"},
    {-6, "H&indu Aspects"},
    {383, "&Inside only"},
    {384, "&Outside only"},
    {385, "O&utside on inside"},
    {386, "In&side on outside"},
    {387, "&All"},
    {388, "&None"},
    {0, nullptr},
    {389, "Show/hide &moving dialog"},
    {390, "Show/hide planets &chooser"},
    {391, "Show in&formations"},
    {392, "&Details about inside horoscope"},
    {393, "Detai&ls about outside horoscope"},
    {394, "P&ermute inside and outside horoscope"},
    {-4, "&Zoom"},
    {396, "x&2"},
    {397, "x&3"},
    {398, "x&4"},
    {399, "&Restore (x1)"},
    {0, nullptr},
    {400, "Con&vert to ..."},
    {401, "&Print..."},
    {402, "&Help"},
};

// Indexed by id − 377 and id − 383 respectively, so menu 379 gives 24 and menu 385 gives 8.
// ceCommand checks an entry against these values, and command writes them.
constexpr uint32_t kOccidentalModes[] = {4, 1, 24, 29, 0};   // 377..381
constexpr uint32_t kHinduModes[] = {4, 1, 8, 16, 29, 0};     // 383..388

}  // namespace

// ---- Pure parts -------------------------------------------------------

CommandState ceCommand(const ChartWindowFacts& f, int id) {
  // Ids not listed keep CommandState's defaults. An empty text tells the menu to keep the label it
  // stored for that action.
  CommandState c;
  const ChartDisplaySettings& s = f.settings;
  switch (id) {
    case CM_HIDE_OUTSIDE: c.enabled = f.hasOutside; break;
    case CM_HORIZONTAL_HORIZON: c.checked = s.horizontalHorizon != 0; break;
    case CM_NICE_PLANETS: c.checked = s.nicePlanets != 0; break;
    case CM_INFOS_RIGHT: c.checked = s.infosRight != 0; break;
    case CM_HIDE_STARS: c.checked = s.showStars == 0; break;
    case CM_HIDE_SIGNS: c.checked = s.showSigns == 0; break;
    case CM_HIDE_EXALTATIONS: c.checked = s.showExaltations == 0; break;
    case CM_HIDE_GRADUATIONS: c.checked = s.showGraduations == 0; break;
    case CM_HIDE_NAKS: c.checked = s.showNakshatras == 0; break;
    case CM_ASPECTS_ON_HOUSES: c.checked = s.aspectsOnHouses != 0; break;
    case CM_OUTSIDE_HOUSES: c.checked = (s.houseBits & 1) != 0; break;
    case CM_INSIDE_HOUSES: c.checked = (s.houseBits & 2) != 0; break;
    case CM_MOVING_DIALOG: c.text = ansiText(stringTableText(f.movingShown ? 3249 : 3248)); break;
    case CM_PLANET_CHOOSER: c.text = ansiText(stringTableText(f.chooserShown ? 3251 : 3250)); break;
    case CM_INFORMATIONS: c.text = ansiText(stringTableText(f.informationsShown ? 3253 : 3252)); break;
    case CM_DETAILS_INSIDE: c.enabled = f.hasInside; break;
    case CM_DETAILS_OUTSIDE: c.enabled = f.hasOutside; break;
    case CM_PERMUTE: c.enabled = f.hasInside && f.hasOutside; break;
    case CM_ZOOM2: c.checked = f.zoom == 2; break;
    case CM_ZOOM3: c.checked = f.zoom == 3; break;
    case CM_ZOOM4: c.checked = f.zoom == 4; break;
    case CM_ZOOM1: c.checked = f.zoom == 1; break;
    default:
      // Maps 377..381 onto the five occidental modes and 383..388 onto the six Hindu ones.
      if (id >= 377 && id <= 381) c.checked = s.occidentalAspectMode == kOccidentalModes[id - 377];
      if (id >= 383 && id <= 388) c.checked = s.hinduAspectMode == kHinduModes[id - 383];
      break;
  }
  return c;
}

QString chartWindowCaption(const EnrCarteDuCielAffiche* outside, const EnrCarteDuCielAffiche* inside) {
  // The caption is capped at 524 characters; with no charts it reads " - ".
  return (chartPart(outside) + " - " + chartPart(inside)).left(524);
}

// The scroll bars run 0..29 and 0..39, so a value is a fraction of the extra size. At 400×300 and
// zoom 2, h = 10 gives 10·400/29 = 137 px, and h = 29 gives 400, the right edge. A zoom of 1 or
// less, or NaN, gives no offset.
QPoint zoomedScrollOffset(QSize client, float zoom, int h, int v) {
  if (!(zoom > 1)) return QPoint(0, 0);
  const float w = static_cast<float>(client.width()), ht = static_cast<float>(client.height());
  return QPoint(boundedInt(static_cast<float>(h) * (w * zoom - w) / 29.0f),
                boundedInt(static_cast<float>(v) * (ht * zoom - ht) / 39.0f));
}

// Works on a copy and returns it. It hides signs, exaltations, nakshatras and aspects on houses,
// shows graduations, sets the occidental mode to menu 379's and the Hindu mode to menu 388's, and
// clears bits 9 and 14 in both planet sets.
ChartDisplaySettings superposeDefaults(ChartDisplaySettings s) {
  s.showSigns = 0;
  s.showExaltations = 0;
  s.showNakshatras = 0;
  s.aspectsOnHouses = 0;
  s.showGraduations = 1;
  s.occidentalAspectMode = 24;
  s.hinduAspectMode = 0;
  s.outsidePlanetSet &= ~((1u << 9) | (1u << 14));
  s.insidePlanetSet &= ~((1u << 9) | (1u << 14));
  return s;
}

TWAstroCarte::PictureMaker TWAstroCarte::setPictureMaker(PictureMaker maker) {
  // A null maker puts the default back. The previous maker is returned so the caller can restore
  // it.
  PictureMaker previous = pictureMaker();
  pictureMaker() = maker ? maker : makePicture;
  return previous;
}

// ---- The window --------------------------------------------------------

TWAstroCarte::TWAstroCarte(QWidget* parent, const QString& title, const ChartWindowContext& context,
                           EnrCarteDuCielAffiche* inside, EnrCarteDuCielAffiche* outside)
    : QAbstractScrollArea(parent), context_(context), inside_(inside), outside_(outside) {
  setWindowTitle(korvanta::plainTitle(title));
  resize(300, 300);
  setFrameShape(QFrame::NoFrame);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Scrolling moves in whole steps of one; zoomedScrollOffset turns a step into pixels.
  horizontalScrollBar()->setRange(0, 29);
  verticalScrollBar()->setRange(0, 39);
  horizontalScrollBar()->setPageStep(1);
  verticalScrollBar()->setPageStep(1);
  // The charts' own date-hours are kept so that a reset in RecomputeChart can undo time shifts.
  if (inside_) {
    insideOwnUT_ = inside_->chart.birthdatehourut;
    insideOwnLocal_ = inside_->chart.birthdatehourlocale;
  }
  if (outside_) {
    outsideOwnUT_ = outside_->chart.birthdatehourut;
    outsideOwnLocal_ = outside_->chart.birthdatehourlocale;
  }
  LoadDisplayDefaults();
  ConfirmSettings();
  // Set-up: unzoomed, no scroll bars, attached to the charts.
  zoom_ = 1;
  showScrollBars(false);
  attachTo(inside_);
  attachTo(outside_);
  // Runs after both charts are attached, since keepApart compares the two of them.
  EnrCarteDuCielAffiche::keepApart(inside_, outside_);
  updateCaption();
}

TWAstroCarte::~TWAstroCarte() {
  hoverList_.reset();
  // The dialogs are deleted through their raw pointers; when one was never made, delete does
  // nothing.
  delete moving_.data();
  delete chooser_.data();
  delete informations_.data();
  releaseCharts();
}

void TWAstroCarte::releaseCharts() {
  // Hand the charts back: a chart left without views leaves the list.
  for (EnrCarteDuCielAffiche** slot : {&outside_, &inside_}) {
    if (!*slot) continue;
    while ((*slot)->DetachWindow(this)) {
    }
    EnrCarteDuCielAffiche* other = slot == &outside_ ? inside_ : outside_;
    if (other == *slot) {
      *slot = nullptr;  // the same chart twice: handed back once, by the other slot
      continue;
    }
    if (context_.openCharts) removeOpenChart(context_.openCharts, slot);
    *slot = nullptr;
  }
}

const Options* TWAstroCarte::options() const {
  // Returns null when there is no options holder or it is empty; every caller checks for this.
  return context_.options && *context_.options ? context_.options->get() : nullptr;
}

void TWAstroCarte::attachTo(EnrCarteDuCielAffiche* chart) {
  if (chart) chart->AttachWindow(this);
}

void TWAstroCarte::chartMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  // SendToWindows(0x9400, 9, 5) from this class arrives here as EvRefresh(9, 5).
  if (message == 0x9400) EvRefresh(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
}

void TWAstroCarte::chartDestroyed(EnrCarteDuCielAffiche* chart) {
  // The pointers are cleared before the picture is dropped, so the next paint never reads a
  // deleted chart.
  if (inside_ == chart) inside_ = nullptr;
  if (outside_ == chart) outside_ = nullptr;
  dropPicture();
  viewport()->update();
}

void TWAstroCarte::LoadDisplayDefaults() { settings_ = displaySettingsFromOptions(options()); }

void TWAstroCarte::SetSuperposeDefaults(bool repaint) {
  settings_ = superposeDefaults(settings_);
  if (repaint) EvRefresh(korvanta::kRefreshChartPicture, 4);
}

void TWAstroCarte::dropPicture() {
  picture_ = QImage();
  // drawStraight_ is cleared as well, so after an image failed the next paint tries to make one
  // again.
  drawStraight_ = false;
}

void TWAstroCarte::updateCaption() {
  const QString text = korvanta::plainTitle(caption());
  setWindowTitle(text);
  if (QWidget* frame = parentWidget()) frame->setWindowTitle(text);
}

void TWAstroCarte::EvRefresh(uint32_t mask, uint32_t bits) {
  if (mask & korvanta::kRefreshChartPicture) refresh(bits, true);
}

// The bit 4 step runs first, then bit 8 reloads the defaults and bit 0x10 restores the settings.
// After that the picture is dropped and the open dialogs and the caption are updated. The repaint
// is immediate only when the viewport is visible and no paintEvent is running, which keeps the
// paint from entering itself; otherwise an update is queued.
void TWAstroCarte::refresh(uint32_t bits, bool paintNow) {
  korvanta::WaitCursor wait;
  if (bits & 4) ConfirmSettings();
  if (bits & 8) LoadDisplayDefaults();
  if (bits & 0x10) RestoreSettings();
  dropPicture();
  if (informations_) informations_->Refresh();
  if (chooser_) chooser_->ShowPlanetChecks();
  updateCaption();
  if (paintNow && viewport()->isVisible() && !painting_)
    viewport()->repaint();
  else
    viewport()->update();
}

void TWAstroCarte::settingChanged() { EvRefresh(korvanta::kRefreshChartPicture, 4); }

void TWAstroCarte::showScrollBars(bool shown) {
  const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
}

void TWAstroCarte::setZoom(float zoom) {
  dropPicture();
  zoom_ = zoom;
  // Scroll bars appear only above zoom 1.
  showScrollBars(zoom_ > 1);
  viewport()->update();
}

// Resolves the shared holders on every call and copies the settings, so print can keep its own
// request.
WheelRequest TWAstroCarte::wheelRequest() const {
  WheelRequest q;
  q.outsideChart = outside_ ? &outside_->chart : nullptr;
  q.insideChart = inside_ ? &inside_->chart : nullptr;
  q.options = options();
  q.stars = context_.stars ? context_.stars->get() : nullptr;
  q.aspects = context_.aspects ? context_.aspects->get() : nullptr;
  q.hinduAspects = context_.hinduAspects ? context_.hinduAspects->get() : nullptr;
  q.settings = settings_;
  return q;
}

// Draws nothing without options, and nothing beyond the caption when pictureType is not 0. With
// tooltips off, the hover list is cleared and none is collected.
void TWAstroCarte::drawPicture(QPainter& painter, const QRect& rect) {
  const Options* o = options();
  if (!o) return;
  updateCaption();
  korvanta::WaitCursor wait;
  if (!o->tooltips) hoverList_.reset();
  if (o->pictureType != 0) return;
  painter.fillRect(rect, colourOf(o->drawingBackgroundColour));
  WheelRequest q = wheelRequest();
  placeIn(q, rect);
  q.zoom = zoom_;
  // Here only the value 1 turns these on; print takes any non-zero value.
  q.settings.horizontalHorizon = settings_.horizontalHorizon == 1;
  q.settings.nicePlanets = settings_.nicePlanets == 1;
  q.hoverList = o->tooltips ? &hoverList_ : nullptr;
  drawChartWheel(painter, q);
  ++drawings_;
}

void TWAstroCarte::paintEvent(QPaintEvent*) {
  const QSize client = viewport()->size();
  if (client.width() == 0 || client.height() == 0) return;
  painting_ = true;
  // Clears painting_ on every return path of this paint.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{painting_};
  QPainter painter(viewport());
  // The picture is the client size times zoom, so 400×300 at zoom 3 becomes 1200×900.
  const QSize pictureSize(boundedInt(static_cast<float>(client.width()) * zoom_),
                          boundedInt(static_cast<float>(client.height()) * zoom_));
  scrollOffset_ = zoomedScrollOffset(client, zoom_, horizontalScrollBar()->value(), verticalScrollBar()->value());
  // A picture made for another size (a paint that came while the viewport
  // still had its old size) is made again for this one.
  if (!picture_.isNull() && picture_.size() != pictureSize) dropPicture();
  if (!drawStraight_ && picture_.isNull()) {
    QImage made = pictureMaker()(pictureSize);
    // A null image means the maker could not provide one. Zoomed, the zoom falls back to 1 and
    // this paint ends, while the queued call hides the bars, shows the error and paints again at
    // x1. Unzoomed, the error is shown once and drawing goes straight to the window.
    if (made.isNull()) {
      // The box, the scroll bars and a new paint come after this paint.
      const bool zoomed = zoom_ != 1;
      QMetaObject::invokeMethod(
          this,
          [this, zoomed] {
            showScrollBars(false);
            showErrorBox(this, 3360);
            if (zoomed) viewport()->update();
          },
          Qt::QueuedConnection);
      if (zoomed) {
        zoom_ = 1;
        return;
      }
      // Even the unzoomed picture cannot be made: say so once and draw onto
      // the window until the next refresh or resize.
      drawStraight_ = true;
    } else {
      picture_ = std::move(made);
      // The image is filled with the base colour before the wheel is drawn onto it.
      picture_.fill(palette().color(QPalette::Base));
      QPainter picturePainter(&picture_);
      drawPicture(picturePainter, QRect(QPoint(0, 0), pictureSize));
    }
  }
  if (!drawStraight_) {
    // Copies only the client-sized part, starting at the scroll offset.
    painter.drawImage(QPoint(0, 0), picture_, QRect(scrollOffset_, client));
    return;
  }
  painter.fillRect(QRect(QPoint(0, 0), client), palette().color(QPalette::Base));
  // The whole picture rectangle is moved back by the offset so that its visible part lands in the
  // viewport. The offset is then zeroed because no cached image is scrolled, and hover lookups use
  // no offset.
  drawPicture(painter, QRect(-scrollOffset_, pictureSize));
  scrollOffset_ = QPoint(0, 0);
}

void TWAstroCarte::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Painted later, once the viewport has its new size too: a picture drawn
  // now would have the old one.
  refresh(4, false);
}

void TWAstroCarte::viewportResized() {
  // The viewport takes its new size after the window's own resize: the
  // picture is dropped again and the whole viewport painted at its final size.
  dropPicture();
  viewport()->update();
}

// The offset is read again from the bar values in paintEvent, so a repaint is all that scrolling
// needs.
void TWAstroCarte::scrollContentsBy(int, int) { viewport()->update(); }

void TWAstroCarte::mouseMoveEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseMoveEvent(event);
  const Options* o = options();
  if (!o || !o->tooltips) {
    hoverList_.reset();
    return;
  }
  if (!hoverList_) return;
  // wheelHoverMoves returns the records to close and the records to open, with their points. Each
  // opened record gets a new balloon on the viewport and keeps a pointer to it along with its
  // shown flag.
  const HoverMove move = wheelHoverMoves(*hoverList_, event->position().toPoint(), scrollOffset_);
  for (size_t i : move.close) (*hoverList_)[i].closeBalloon();
  for (const HoverMove::Open& open : move.open) {
    ObjetEcran& record = (*hoverList_)[open.index];
    auto* balloon =
        new TWBulleTexte(viewport(), open.at.x(), open.at.y(), &record, 0x0080FFFF, 0, QStringLiteral("Arial"), 8);
    record.shown = true;
    record.balloon = balloon;
    balloon->update();
  }
}

bool TWAstroCarte::viewportEvent(QEvent* event) {
  // A viewport resize is handled and then still passed on. A context-menu event is consumed here.
  if (event->type() == QEvent::Resize) viewportResized();
  if (event->type() == QEvent::ContextMenu) {
    contextMenuEvent(static_cast<QContextMenuEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool TWAstroCarte::event(QEvent* event) {
  switch (static_cast<int>(event->type())) {
    case korvanta::kRefreshEventType: {
      auto* e = static_cast<korvanta::RefreshEvent*>(event);
      EvRefresh(e->mask(), e->bits());
      return true;
    }
    case korvanta::kTimeShiftEventType: {
      auto* e = static_cast<korvanta::TimeShiftEvent*>(event);
      // A reset recomputes from the chart's own date-hours and keeps the chart's own zero date and
      // houses, since fromOptions is false.
      if (e->reset())
        RecomputeChart(e->outside(), false, true);
      else
        ShiftChart(e->outside(), e->minutes());
      return true;
    }
    case korvanta::kSaveEventType: {
      auto* e = static_cast<korvanta::SaveEvent*>(event);
      e->result = SaveCharts(e->saveAs(), true);
      e->handled = true;
      return true;
    }
    case korvanta::kModifiedFlagsEventType: {
      auto* e = static_cast<korvanta::ModifiedFlagsEvent*>(event);
      e->flags = modifiedFlags();
      e->answered = true;
      return true;
    }
    case korvanta::kCloseQuestionsEventType: {
      auto* e = static_cast<korvanta::CloseQuestionsEvent*>(event);
      // Refused as soon as a chart's save question returns false.
      if (!CloseQuestions(e->ask())) e->refused = true;
      return true;
    }
    default:
      return QAbstractScrollArea::event(event);
  }
}

// ---- Menu and commands ------------------------------------------------

ChartWindowFacts TWAstroCarte::facts() const {
  ChartWindowFacts f;
  f.settings = settings_;
  f.zoom = zoom_;
  f.hasInside = inside_ != nullptr;
  f.hasOutside = outside_ != nullptr;
  f.movingShown = moving_ && moving_->isVisible();
  f.chooserShown = chooser_ && chooser_->isVisible();
  f.informationsShown = informations_ && informations_->isVisible();
  return f;
}

CommandState TWAstroCarte::commandState(int id) const { return ceCommand(facts(), id); }

QMenu* TWAstroCarte::contextMenu() {
  // The menu is built once. A negative id opens a submenu and counts the entries that go into it;
  // after that many actions the target goes back to the top menu, so 374 and 375 fall under "Show
  // houses". Separators always go to the top menu. Each action's name holds its id, and its data
  // holds the original label.
  if (!menu_) {
    menu_ = new QMenu(this);
    menu_->setObjectName("11000");
    menu_->setTitle("Drawing menu");
    QMenu* target = menu_;
    int left = 0;
    for (const MenuEntry& e : kMenu) {
      if (e.id < 0) {
        target = menu_->addMenu(QString::fromLatin1(e.text));
        left = -e.id;
        continue;
      }
      if (e.id == 0) {
        menu_->addSeparator();
        continue;
      }
      QAction* action = target->addAction(QString::fromLatin1(e.text));
      action->setObjectName(QString::number(e.id));
      action->setData(QString::fromLatin1(e.text));
      const int id = e.id;
      connect(action, &QAction::triggered, this, [this, id] { command(id); });
      if (left > 0 && --left == 0) target = menu_;
    }
    // Every action is refreshed from one snapshot of facts(). Actions whose name is not a number,
    // such as those that open submenus, are skipped. An action is made checkable only while it is
    // checked.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
      const ChartWindowFacts f = facts();
      for (QAction* action : menu_->findChildren<QAction*>()) {
        bool ok = false;
        const int id = action->objectName().toInt(&ok);
        if (!ok) continue;
        const CommandState c = ceCommand(f, id);
        action->setEnabled(c.enabled);
        action->setCheckable(c.checked);
        action->setChecked(c.checked);
        action->setText(c.text.isEmpty() ? action->data().toString() : c.text);
      }
    });
  }
  return menu_;
}

void TWAstroCarte::contextMenuEvent(QContextMenuEvent* event) {
  contextMenu()->popup(event->globalPos());
}

void TWAstroCarte::command(int id) {
  ChartDisplaySettings& s = settings_;
  // Any non-zero value becomes 0, and 0 becomes 1.
  auto invert = [this](uint8_t& toggle) {
    toggle = toggle ? 0 : 1;
    settingChanged();
  };
  switch (id) {
    case CM_SUPERPOSE_WITH: superposeWithFile(); return;
    case CM_SUPERPOSE_NOW: superposeWithNow(); return;
    case CM_RECOMPUTE:
      // One box when the ephemeris gives no planets, not one a chart.
      if (RecomputeChart(true, true, false)) RecomputeChart(false, true, false);
      return;
    case CM_HIDE_OUTSIDE: hideOutside(); return;
    case CM_HORIZONTAL_HORIZON: invert(s.horizontalHorizon); return;
    case CM_NICE_PLANETS: invert(s.nicePlanets); return;
    case CM_INFOS_RIGHT: invert(s.infosRight); return;
    case CM_HIDE_STARS: invert(s.showStars); return;
    case CM_HIDE_SIGNS: invert(s.showSigns); return;
    case CM_HIDE_EXALTATIONS: invert(s.showExaltations); return;
    case CM_HIDE_GRADUATIONS: invert(s.showGraduations); return;
    case CM_HIDE_NAKS: invert(s.showNakshatras); return;
    case CM_ASPECTS_ON_HOUSES: invert(s.aspectsOnHouses); return;
    case CM_OUTSIDE_HOUSES: s.houseBits ^= 1; settingChanged(); return;
    case CM_INSIDE_HOUSES: s.houseBits ^= 2; settingChanged(); return;
    case CM_MOVING_DIALOG: toggleMoving(); return;
    case CM_PLANET_CHOOSER: toggleChooser(); return;
    case CM_INFORMATIONS: toggleInformations(); return;
    case CM_DETAILS_INSIDE: openDetails(inside_); return;
    case CM_DETAILS_OUTSIDE: openDetails(outside_); return;
    case CM_PERMUTE: permute(); return;
    case CM_ZOOM2: setZoom(2); return;
    case CM_ZOOM3: setZoom(3); return;
    case CM_ZOOM4: setZoom(4); return;
    case CM_ZOOM1: setZoom(1); return;
    case CM_CONVERT_TO:
      // Only a cached picture can be saved, so nothing happens while the window is drawing
      // straight.
      if (!picture_.isNull()) savePictureAs(this, &picture_, options() ? options()->horoscopeDirectory : "");
      return;
    case CM_PRINT: print(); return;
    case CM_HELP: showWindowHelp(this, "html/dialogs/acarteciel.htm"); return;
    default:
      if (id >= 377 && id <= 381) {
        s.occidentalAspectMode = kOccidentalModes[id - 377];
        settingChanged();
      } else if (id >= 383 && id <= 388) {
        s.hinduAspectMode = kHinduModes[id - 383];
        settingChanged();
      }
      return;
  }
}

void TWAstroCarte::openDetails(EnrCarteDuCielAffiche* chart) {
  if (!chart) return;
  bool opened = false;
  try {
    korvanta::WaitCursor wait;
    if (MdiChildOpener* opener = mdiChildOpener()) {
      auto* details = new TWAstroTexte(nullptr, context_, chart, nullptr, false);
      // The guard finds out whether openChild deleted the window. An exception counts as failure,
      // and any failure shows one error box.
      QPointer<TWAstroTexte> guard(details);
      if (opener->openChild(details, QString(), kMdiChartListing, 960) && guard) {
        details->SetupWindow();
        opened = true;
      }
    }
  } catch (...) {
    opened = false;
  }
  if (!opened) showErrorBox(this, 3140);
}

void TWAstroCarte::toggleMoving() {
  if (!moving_) moving_ = new DlgTransits(this, this);
  moving_->setVisible(!moving_->isVisible());
}

void TWAstroCarte::toggleChooser() {
  if (!chooser_)
    chooser_ = new DlgSelectionPlanetes(this, this, &settings_.outsidePlanetSet, &settings_.insidePlanetSet,
                                        &settings_.houseBits);
  chooser_->setVisible(!chooser_->isVisible());
}

void TWAstroCarte::toggleInformations() {
  if (!informations_) informations_ = new DlgInformations(this, &outside_, &inside_);
  // Refreshed just before it is shown, not when it is hidden.
  if (!informations_->isVisible()) informations_->Refresh();
  informations_->setVisible(!informations_->isVisible());
}

void TWAstroCarte::print() {
  TImprimante* printer = applicationPrinter();
  if (!printer) return;
  WheelRequest base = wheelRequest();
  base.settings.horizontalHorizon = settings_.horizontalHorizon != 0;
  base.settings.nicePlanets = settings_.nicePlanets != 0;
  // The lambda copies the request, and each call places the copy in the rect it receives. The
  // chart pointers inside it are read when printing.
  TPrintoutImprimeCarte printout(korvanta::titleText(*this), context_.options, [base](QPainter& painter, const QRect& rect) {
    WheelRequest q = base;
    placeIn(q, rect);
    printChartWheel(painter, q);
  });
  const CarteduCiel* named = inside_ ? &inside_->chart : outside_ ? &outside_->chart : nullptr;
  printer->Print(this, printout, true, printFileName(options(), chartDocumentName(named, "wheel")));
}

// ---- Charts: superposition, time shift, recompute, save ---------------

bool TWAstroCarte::Superpose(std::unique_ptr<EnrCarteDuCielAffiche> chart) {
  if (!chart) return false;
  // Replacing the outside chart may ask to save it, and a cancel stops everything. After that the
  // open list takes the chart and this window keeps only a raw pointer to it. A later failure
  // returns false with the old outside chart already released.
  if (outside_ && !releaseOutside()) return false;
  EnrCarteDuCielAffiche* added = chart.get();
  if (!addOpenChart(context_.openCharts, chart)) return false;
  if (!added->AttachWindow(this)) return false;
  outside_ = added;
  // The chart shown first keeps a file both came from; so does every other
  // open chart of that file, which the new one was read from.
  EnrCarteDuCielAffiche::keepApart(inside_, outside_);
  keepCopyOutOfOpenFiles(context_.openCharts, outside_);
  outsideOwnUT_ = added->chart.birthdatehourut;
  outsideOwnLocal_ = added->chart.birthdatehourlocale;
  EvRefresh(korvanta::kRefreshChartPicture, 4);
  if (inside_ && outside_) {
    const CarteduCiel& a = inside_->chart;
    const CarteduCiel& b = outside_->chart;
    // Warns when the zero dates differ by more than 0.1, and separately when the ephemeris
    // accuracy or path differs.
    if (std::fabs(static_cast<double>(b.zerodate - a.zerodate)) > 0.1)
      msgbox::show(this, listing::text(3247), listing::text(3315), msgbox::exclamation);
    if (!isSameEphemeris(a.fmaccuracy, a.fmpath2binary, b.fmaccuracy, b.fmpath2binary))
      msgbox::show(this, listing::text(3473), listing::text(3315), msgbox::exclamation);
  }
  return true;
}

void TWAstroCarte::superposeWithFile() {
  std::unique_ptr<EnrCarteDuCielAffiche> chart;
  bool cancelled = false;
  if (!openHoroscopeFile(&chart, this, this, options(), cancelled, nullptr) || cancelled || !chart) return;
  // Applied without a repaint, because Superpose refreshes.
  SetSuperposeDefaults(false);
  Superpose(std::move(chart));
}

void TWAstroCarte::superposeWithNow() {
  const Options* o = options();
  if (!inside_ || !o) return;
  auto made = std::make_unique<EnrCarteDuCielAffiche>();
  CarteduCiel& c = made->chart;
  // The chart for now takes a name from resource 3275, the current UT, the home place, and the
  // inside chart's zero date and house system. When Compute fails, a refusal box is shown and
  // nothing is superposed.
  loadResourceString(3275, c.person.lastname, sizeof c.person.lastname);
  if (!currentDateHourUT(c.birthdatehourut, o)) return;
  c.birthplace = o->homeCity;
  // The country and state are copied in full only when the home value is not empty.
  if (o->homeCountry[0]) std::memcpy(c.country, o->homeCountry, sizeof c.country);
  if (o->homeState[0]) std::memcpy(c.state, o->homeState, sizeof c.state);
  const signed char houses = inside_->chart.domification;
  if (!CarteduCiel::Compute(&c, o->prefixIdWithIp, &inside_->chart.zerodate, &houses,
                            static_cast<signed char>(o->ephemerisAccuracy), o->binaryEphemerisPath, o->chutes)) {
    showChartRefusal(this, c);
    return;
  }
  made->modified = 1;
  // Modified with no path, so the caption shows the name with a star.
  made->filePath[0] = '\0';
  SetSuperposeDefaults(false);
  // superposeDefaults leaves houseBits alone, so this flips whatever outside-house bit is current.
  settings_.houseBits ^= 1;
  Superpose(std::move(made));
}

bool TWAstroCarte::releaseOutside() {
  bool cancel = false;
  // QueryCloseWindow may ask to save. When it fails or is cancelled, the outside chart stays.
  if (!EnrCarteDuCielAffiche::QueryCloseWindow(outside_, this, options(), cancel) || cancel)
    return false;
  if (context_.openCharts) removeOpenChart(context_.openCharts, &outside_);
  outside_ = nullptr;
  return true;
}

void TWAstroCarte::hideOutside() {
  if (!outside_ || !releaseOutside()) return;
  outsideOwnUT_.reset();
  EvRefresh(korvanta::kRefreshChartPicture, 4);
}

void TWAstroCarte::permute() {
  if (!inside_ || !outside_) return;
  std::swap(inside_, outside_);
  // The own date-hours swap along with the charts, so a reset still restores each chart's own
  // time.
  std::swap(insideOwnUT_, outsideOwnUT_);
  std::swap(insideOwnLocal_, outsideOwnLocal_);
  EvRefresh(korvanta::kRefreshChartPicture, 4);
}

void TWAstroCarte::ShiftChart(bool outside, double minutes) {
  EnrCarteDuCielAffiche* chart = outside ? outside_ : inside_;
  if (!chart || minutes == 0) return;
  // 90 minutes gives 0.0625 days.
  const long double days = minutes * (1.0L / 60) * (1.0L / 24);
  CarteduCiel& c = chart->chart;
  // A move that leaves the calendar or the ephemeris is refused and the chart
  // keeps its time: an invalid date-hour could not be computed nor saved.
  const Options* o = options();
  const mydatehour moved = c.birthdatehourut + days;
  // A non-empty message means the moved time is refused. Without options the check uses medium
  // accuracy and no binary path.
  if (const std::string refused = ephemerisRangeRefusal(
          moved, o ? static_cast<int>(o->ephemerisAccuracy) : static_cast<int>(EPHEMERIS_MEDIUM),
          o ? o->binaryEphemerisPath : nullptr);
      !refused.empty()) {
    msgbox::show(this, refused, listing::text(3293), msgbox::exclamation);
    return;
  }
  // Computed apart: a chart the ephemeris gives no planets keeps its time
  // and its positions, and one box says why.
  CarteduCiel shifted = c;
  shifted.birthdatehourut = moved;
  if (shifted.birthdatehourlocale.isValid()) shifted.birthdatehourlocale += days;
  // When showChartRefusal returns true, the shift is dropped; otherwise the shifted copy is
  // stored. Without options the times move with no recomputation.
  if (o &&
      !CarteduCiel::Compute(&shifted, o->prefixIdWithIp, nullptr, nullptr,
                            static_cast<signed char>(o->ephemerisAccuracy), o->binaryEphemerisPath, o->chutes) &&
      showChartRefusal(this, shifted))
    return;
  c = shifted;
  chart->modified = 1;
  // Tells every window that shows this chart, this one included.
  chart->SendToWindows(0x9400, 9, 5);
}

bool TWAstroCarte::RecomputeChart(bool outside, bool fromOptions, bool reset) {
  EnrCarteDuCielAffiche* chart = outside ? outside_ : inside_;
  // A missing chart counts as success, so CM_RECOMPUTE goes on to the inside chart.
  if (!chart) return true;
  CarteduCiel recomputed = chart->chart;
  if (reset) {
    const mydatehour& ownUT = outside ? outsideOwnUT_ : insideOwnUT_;
    const mydatehour& ownLocal = outside ? outsideOwnLocal_ : insideOwnLocal_;
    if (ownUT.isValid()) recomputed.birthdatehourut = ownUT;
    if (ownLocal.isValid()) recomputed.birthdatehourlocale = ownLocal;
  }
  if (const Options* o = options()) {
    const signed char houses = static_cast<signed char>(o->astro.houseSystem);
    // With fromOptions, the zero date and house system come from the options; null arguments keep
    // the chart's own.
    if (!CarteduCiel::Compute(&recomputed, o->prefixIdWithIp, fromOptions ? &o->astro.zeroDate : nullptr,
                              fromOptions ? &houses : nullptr, static_cast<signed char>(o->ephemerisAccuracy),
                              o->binaryEphemerisPath, o->chutes) &&
        showChartRefusal(this, recomputed))
      return false;
  }
  chart->chart = recomputed;
  chart->modified = 1;
  chart->SendToWindows(0x9400, 9, 5);
  return true;
}

bool TWAstroCarte::SaveCharts(bool saveAs, bool confirm) {
  const Options* o = options();
  bool insideSaved = true, outsideSaved = true;
  bool insideReported = false, outsideReported = false;
  // Only modified charts are saved, unless this is a save-as.
  if (inside_ && (inside_->modified || saveAs)) {
    insideSaved = inside_->Save(this, o, saveAs, confirm, &insideReported);
    if (insideSaved && inside_) inside_->SendToWindows(0x9400, 9, 5);
  }
  if (outside_ && (outside_->modified || saveAs)) {
    // Never over the inside chart's file, nor the file of the chart it was
    // read from (keepApart).
    outsideSaved = outside_->Save(this, o, saveAs, confirm, &outsideReported);
    if (outsideSaved && outside_) outside_->SendToWindows(0x9400, 9, 6);
  }
  // A failure already told with its reason gets no second box.
  if ((!insideSaved && !insideReported) || (!outsideSaved && !outsideReported)) showErrorBox(this, 3397);
  return insideSaved && outsideSaved;
}

std::vector<int32_t> TWAstroCarte::modifiedFlags() const {
  std::vector<int32_t> flags;
  if (inside_) flags.push_back(inside_->modified);
  if (outside_) flags.push_back(outside_->modified);
  return flags;
}

// When ask is false, each chart's saveDeclined flag is cleared. When it is true, the first chart
// whose question returns false stops the loop, and the charts after it are not asked.
bool TWAstroCarte::CloseQuestions(bool ask) {
  const Options* o = options();
  for (EnrCarteDuCielAffiche* chart : {inside_, outside_}) {
    if (!chart) continue;
    if (!ask)
      chart->saveDeclined = false;
    else if (!chart->AskSaveAtClose(this, o))
      return false;
  }
  return true;
}

bool TWAstroCarte::CanClose() {
  const Options* o = options();
  if (inside_) {
    bool cancel = false;
    if (!EnrCarteDuCielAffiche::QueryCloseWindow(inside_, this, o, cancel) || cancel) return false;
  }
  if (outside_) {
    bool cancel = false;
    if (!EnrCarteDuCielAffiche::QueryCloseWindow(outside_, this, o, cancel) || cancel) {
      // When the outside chart refuses, the inside chart, whose query has already passed, is
      // attached to this window again before the close is refused.
      if (inside_) inside_->AttachWindow(this);
      return false;
    }
  }
  return true;
}

void TWAstroCarte::closeEvent(QCloseEvent* event) {
  if (CanClose()) {
    // Closed is gone for the charts, though the window itself is deleted
    // later: another view closed meanwhile may delete a chart this window
    // no longer watches.
    releaseCharts();
    event->accept();
  } else {
    event->ignore();
  }
}

void installChartWindowOpener() {
  // Registers the opener, which ignores the parent widget and reports whether a window opened.
  setChartPictureOpener([](QWidget*, const TextWindowContext& context, EnrCarteDuCielAffiche* inside,
                           EnrCarteDuCielAffiche* outside, const QString& title) {
    return openChartWindow(context, inside, outside, title) != nullptr;
  });
}

TWAstroCarte* openChartWindow(const ChartWindowContext& context, EnrCarteDuCielAffiche* inside,
                              EnrCarteDuCielAffiche* outside, const QString& title) {
  MdiChildOpener* opener = mdiChildOpener();
  if (!opener) return nullptr;
  auto* window = new TWAstroCarte(nullptr, title, context, inside, outside);
  // Returns null when the MDI opener refuses the window.
  if (!opener->openChild(window, title, kMdiChartWheel, 960)) return nullptr;
  return window;
}

}  // namespace display

/*
 * Runs the ashtakavarga drawing window: AshtakaWindowState owns a copy of the chart and the Julian
 * day the periods are listed around, and TWDessinAshtaka turns commands, paints and mouse moves
 * into calls on it. SetupWindow computes the first periods. After that, the arrows and Go to year
 * pass every new day through moveTo, which keeps it only when isInRange accepts it and stores the
 * periods it found in the shared holder. periodsChanged then drops the cached image and tells the
 * frame so the listings refresh. paintEvent renders through drawAshtakaPicture, which refills the
 * hover list that mouseMoveEvent searches for a balloon.
 */
#include "display/ashtakawindow.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "data/options.h"
#include "display/ashtakapicture.h"
#include "display/balloon.h"
#include "display/chartwheel.h"
#include "display/mdichild.h"
#include "display/picture.h"
#include "display/textwindowcommon.h"
#include "display/textwindowservices.h"
#include "foundation/typedfields.h"
#include "platform/qt/modal.h"
#include "platform/qt/waitcursor.h"
#include "display/wheelscene.h"
#include "platform/msgbox.h"
#include "platform/qt/ansi.h"
#include "platform/qt/events.h"
#include "platform/strings.h"
#include "platform/qt/plaintext.h"

namespace display {

// ---------------------------------------------------------------- State

AshtakaWindowState::AshtakaWindowState(const std::unique_ptr<Options>* options, const mydatehour& start,
                                       const CarteduCiel* chart)
    : options_(options), start_(start) {
  // The chart is copied into the optional. Without it, setUp returns false, the title is empty,
  // and jdOf is never reached.
  if (chart) chart_.emplace(*chart);
}

// Adds the date's distance from the birth date-hour to the birth's Julian day. It needs chart_ to
// be present.
double AshtakaWindowState::jdOf(const mydatehour& date) const {
  return static_cast<double>((date - chart_->birthdatehourut) + chart_->birthjdut);
}

bool AshtakaWindowState::setUp() {
  if (!chart_) return false;
  // currentJD_ must be set first, because ComputePeriods computes around it.
  currentJD_ = jdOf(start_);
  return ComputePeriods();
}

bool AshtakaWindowState::ComputePeriods() {
  const Options* o = options();
  if (!chart_ || !o) return false;
  return periods_->compute(currentJD_, &*chart_, o->astaka);
}

bool AshtakaWindowState::stepForward(bool* outOfRange) { return step(true, outOfRange); }

bool AshtakaWindowState::stepBack(bool* outOfRange) { return step(false, outOfRange); }

bool AshtakaWindowState::step(bool forward, bool* outOfRange) {
  if (outOfRange) *outOfRange = false;
  const MemTabEnrAshtaka* list = periods();
  const Options* o = options();
  if (!list || list->getCount() == 0 || !o) return false;
  const EnrAshtaka& first = *list->at(0);
  // With a year length of 365 this is 183.5, half a year and a day.
  const double half = o->astaka.yearLength * 0.5 + 1;
  // The current day past the first period's start and half a year and a day.
  double b = currentJD_ - static_cast<double>(first.start.jdUT()) - half;
  double jd;
  if (forward) {
    // Example: the first period starts at JD 1000, currentJD_ is 1200 and first.days is 30, so b
    // is 16.5. The target is 1200 + 30 + 2 - 16.5 = 1215.5, which is the first start plus half
    // plus first.days plus 2.
    jd = currentJD_ + first.days + 2 - b;
  } else {
    // The negated test also catches NaN. When the current day is not past first start plus half,
    // the step back is 3 days, so back always moves earlier.
    if (!(b > 0)) b = 1;
    // With the numbers above, the target is 1200 - 18.5 = 1181.5, which is the first start plus
    // half minus 2.
    jd = currentJD_ - (b + 2);
  }
  if (moveTo(jd)) return true;
  if (outOfRange) *outOfRange = true;
  return false;
}

bool AshtakaWindowState::goToYear(const std::string& text) {
  // The whole text is the year, a sign in front for the years before 1; 6
  // June of it in the Gregorian calendar, the one the window shows.
  const std::optional<int64_t> year = readIntegerField(text, -kCalendarYear, kCalendarYear);
  // Text that is not wholly one integer in -32767..32767 is refused before any date is built.
  if (!year) return false;
  mydatehour date;
  if (!date.setFields(static_cast<int>(*year), 6, 6, 0, 0, 0, false) || !date.isValid()) return false;
  // Without a chart only the start changes. With one, the day must pass the same range rule as the
  // arrows.
  if (chart_ && !moveTo(jdOf(date))) return false;
  // start_ is set only after moveTo succeeds, so a refused year leaves the window as it was.
  start_ = date;
  return true;
}

bool AshtakaWindowState::isInRange(double jd, std::unique_ptr<MemTabEnrAshtaka>* periods) const {
  if (!std::isfinite(jd)) return false;
  mydatehour day;
  day.setJDUT(jd);
  // The Julian day is read as a Gregorian date, and its year must stay within ±kCalendarYear.
  if (!day.switchToGregorian() || !day.isValid() || std::abs(day.year()) > kCalendarYear) return false;
  const Options* o = options();
  // Without a chart or options the day is in range, but `periods` is left untouched and no list is
  // produced.
  if (!chart_ || !o) return true;
  std::unique_ptr<MemTabEnrAshtaka> around;
  // A failed computation counts as out of range.
  if (!computeAshtakaTransits(around, jd, &*chart_, o->astaka)) return false;
  // At the calendar's ends the periods that cross it are left out.
  for (uint32_t i = around->getCount(); i-- > 0;)
    if (!around->at(i)->start.isValid() || !around->at(i)->end.isValid()) around->removeAt(i);
  if (periods) *periods = std::move(around);
  return true;
}

bool AshtakaWindowState::moveTo(double jd) {
  std::unique_ptr<MemTabEnrAshtaka> around;
  if (!isInRange(jd, &around)) return false;
  currentJD_ = jd;
  // Into the shared holder, which the listings read.
  if (around) periods_->replace(std::move(around), options()->astaka);
  return true;
}

std::string AshtakaWindowState::title() const {
  if (!chart_) return {};
  return std::string(stringTableText(3323)) + " " + chart_->person.lastname + " " + chart_->person.firstname;
}

std::string AshtakaWindowState::caption() const {
  // The settings of the periods drawn, whatever the options say by now.
  return title() + "(" + periods_->settingsText(options()).value_or("") + ")";
}

// Example: a client of 800x300 at the origin with pen width 1 gives g=100, band=202, h=50, w=100
// and y=227. Back is then (100,227,100,50) and forward is (600,227,100,50), in the bottom third
// below the picture.
AshtakaButtons AshtakaWindowState::buttonPlaces(const QRect& client, int penWidth) {
  const int width = client.width();
  const int g = client.height() / 3;
  const int band = client.top() + 2 * g + 2 * penWidth;
  const int h = g / 2;
  const int w = width / 8;
  const int y = band + (g - h) / 2;
  AshtakaButtons places;
  places.back = QRect(client.left() + w, y, w, h);
  places.forward = QRect(client.left() + width - 2 * w, y, w, h);
  return places;
}

// Returns the first hit in list order, not the nearest. Example: an offset of (3,3) gives 18 and
// matches, while (4,2) gives 20 and does not.
int AshtakaWindowState::hoverSearch(const MemTabObjetEcran& list, QPoint point, float* distance) {
  for (size_t i = 0; i < list.size(); ++i) {
    const int dx = list[i].centreX - point.x();
    const int dy = list[i].centreY - point.y();
    const float d = static_cast<float>(dx * dx) + static_cast<float>(dy * dy);
    if (distance) *distance = d;
    if (d < kAshtakaHoverDistance) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------- Window

namespace {

// A function-local static, so setYearInput can swap it for the rest of the run. Cancel gives
// nullopt, and an accepted text is converted to ANSI.
TWDessinAshtaka::YearInput& yearInput() {
  static TWDessinAshtaka::YearInput input = [](QWidget* owner) -> std::optional<std::string> {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner, QString::fromLatin1(stringTableText(3577)),
                              QString::fromLatin1(stringTableText(3578)), QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return korvanta::toAnsi(text);
  };
  return input;
}

TWDessinAshtaka::FrameRefresh& frameRefresh() {
  // The event goes out only when the widget sits inside another top-level window. sendEvent
  // delivers it before returning.
  static TWDessinAshtaka::FrameRefresh refresh = [](QWidget* from, uint32_t mask, uint32_t bits) {
    QWidget* frame = from->window();
    if (frame && frame != from) {
      korvanta::RefreshEvent event(mask, bits);
      QCoreApplication::sendEvent(frame, &event);
    }
  };
  return refresh;
}

}  // namespace

// Returns the function it replaces, so a caller can put it back.
TWDessinAshtaka::YearInput TWDessinAshtaka::setYearInput(YearInput input) {
  YearInput previous = yearInput();
  yearInput() = std::move(input);
  return previous;
}

TWDessinAshtaka::FrameRefresh TWDessinAshtaka::setFrameRefresh(FrameRefresh refresh) {
  FrameRefresh previous = frameRefresh();
  frameRefresh() = std::move(refresh);
  return previous;
}

TWDessinAshtaka::TWDessinAshtaka(QWidget* parent, const std::unique_ptr<Options>* options, const mydatehour& start,
                                 const CarteduCiel* chart)
    : QWidget(parent), state_(options, start, chart) {
  // paintEvent always fills the whole widget from the RGB32 image, so Qt need not erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers the client area
  setMouseTracking(true);
  forward_ = new QPushButton(QStringLiteral("-&>"), this);
  forward_->setObjectName(QStringLiteral("2803"));
  // These geometries are placeholders. DrawPicture moves the buttons on each full draw.
  forward_->setGeometry(10, 10, 50, 30);
  back_ = new QPushButton(QStringLiteral("&<-"), this);
  back_->setObjectName(QStringLiteral("2804"));
  back_->setGeometry(50, 10, 50, 30);
  connect(forward_, &QPushButton::clicked, this, [this] { command(CM_ASHTAKA_FORWARD); });
  connect(back_, &QPushButton::clicked, this, [this] { command(CM_ASHTAKA_BACK); });
  auto* right = new QShortcut(QKeySequence(Qt::Key_Right), this);
  // This context keeps the arrow keys working while a child button has focus.
  right->setContext(Qt::WidgetWithChildrenShortcut);
  connect(right, &QShortcut::activated, this, [this] { command(CM_ASHTAKA_FORWARD); });
  auto* left = new QShortcut(QKeySequence(Qt::Key_Left), this);
  left->setContext(Qt::WidgetWithChildrenShortcut);
  connect(left, &QShortcut::activated, this, [this] { command(CM_ASHTAKA_BACK); });
  setFocusPolicy(Qt::StrongFocus);
  hoverCopy_.radius = 0;
}

TWDessinAshtaka::~TWDessinAshtaka() {
  // QPointer is null if the balloon was already destroyed, so it is deleted at most once here.
  if (balloon_) delete balloon_.data();
}

void TWDessinAshtaka::SetupWindow() {
  state_.setUp();
  Rebuild(true);
}

void TWDessinAshtaka::Rebuild(bool resetHovers) {
  const QString caption = korvanta::plainTitle(korvanta::fromAnsi(state_.caption()));
  setWindowTitle(caption);
  // The parent frame gets the same caption as the widget.
  if (QWidget* frame = parentWidget()) frame->setWindowTitle(caption);
  if (resetHovers) ResetHoverObjects();
  // Dropping the image forces the next paintEvent to render again.
  picture_ = QImage();
  update();
}

// The hover list exists only while tooltips are on. An existing list is cleared rather than
// reallocated.
void TWDessinAshtaka::ResetHoverObjects() {
  const Options* o = state_.options();
  if (o && o->tooltips) {
    if (hoverList_)
      hoverList_->clear();
    else
      hoverList_ = std::make_unique<MemTabObjetEcran>();
  } else {
    hoverList_.reset();
  }
}

void TWDessinAshtaka::periodsChanged() {
  Rebuild(true);
  // This tells the listing windows that the period list changed.
  frameRefresh()(this, korvanta::kRefreshAshtakaText, 1);
}

void TWDessinAshtaka::command(int id) {
  switch (id) {
    case CM_ASHTAKA_FORWARD:
    case CM_ASHTAKA_BACK: {
      bool outOfRange = false;
      const bool moved = id == CM_ASHTAKA_FORWARD ? state_.stepForward(&outOfRange) : state_.stepBack(&outOfRange);
      if (moved) periodsChanged();
      else if (outOfRange) sayYearRefused();
      break;
    }
    case CM_ASHTAKA_GO_TO_YEAR: goToYear(); break;
    case CM_ASHTAKA_DETAILS: details(); break;
    case CM_ASHTAKA_CONVERT:
      // Saving needs a rendered picture. Without options the directory is empty.
      if (!picture_.isNull()) savePictureAs(this, &picture_, state_.options() ? state_.options()->horoscopeDirectory : "");
      break;
    case CM_ASHTAKA_HELP: showWindowHelp(this, "html/dialogs/adessinashtaka.htm"); break;
    default: break;
  }
}

void TWDessinAshtaka::goToYear() {
  const std::optional<std::string> text = yearInput()(this);
  if (!text) return;
  if (!state_.goToYear(*text)) {
    sayYearRefused();
    return;
  }
  periodsChanged();
}

// Go to year and the arrows refuse a year out of range with the same words.
void TWDessinAshtaka::sayYearRefused() {
  msgbox::show(korvanta::windowHandle(this), stringTableText(3571), "Korvanta", msgbox::exclamation);
}

void TWDessinAshtaka::details() {
  TWAshtakaTexte* listing = nullptr;
  try {
    korvanta::WaitCursor wait;
    const std::string title = state_.title();
    listing = openAshtakaListingWindow(state_.optionsHolder(), state_.periodsHolder(), title.c_str());
  } catch (...) {
    listing = nullptr;
  }
  if (!listing) showErrorBox(this, 3140);
}

void TWDessinAshtaka::EvRefresh(uint32_t mask, uint32_t) {
  // Only the drawing bit of the mask triggers a rebuild. The bits argument is ignored.
  if (mask & korvanta::kRefreshAshtakaDrawing) Rebuild(true);
}

bool TWDessinAshtaka::event(QEvent* event) {
  // The window's refresh event is consumed here. Every other event goes to QWidget.
  if (event->type() == korvanta::kRefreshEventType) {
    auto* e = static_cast<korvanta::RefreshEvent*>(event);
    EvRefresh(e->mask(), e->bits());
    return true;
  }
  return QWidget::event(event);
}

void TWDessinAshtaka::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Rebuild(true);
}

void TWDessinAshtaka::paintEvent(QPaintEvent*) {
  // A picture made before the last resize is made again at the new size.
  if (!picture_.isNull() && picture_.size() != size()) picture_ = QImage();
  if (picture_.isNull() && width() > 0 && height() > 0) {
    korvanta::WaitCursor wait;
    picture_ = QImage(size(), QImage::Format_RGB32);
    QPainter p(&picture_);
    DrawPicture(p, rect());
    p.end();
    // Counts real renders, which shows that other paints only copied the cache.
    ++drawings_;
  }
  QPainter painter(this);
  if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
}

void TWDessinAshtaka::DrawPicture(QPainter& painter, const QRect& rect) {
  tooSmall_ = false;
  const QSize least = wheelTooSmallThresholds();
  const Options* o = state_.options();
  const CarteduCiel* chart = state_.chart();
  const QColor background = o ? colourOf(o->drawingBackgroundColour) : palette().color(QPalette::Button);
  // The background is filled first, so the no-chart, no-periods and too-small cases still cover
  // the widget.
  painter.fillRect(rect, background);
  if (!chart) return;
  const MemTabEnrAshtaka* periods = state_.periods();
  if (!periods) return;
  if (rect.width() < least.width() || rect.height() < least.height()) {
    tooSmall_ = true;
    // No picture is drawn, so any old hover objects are cleared and cannot point at stale places.
    ResetHoverObjects();
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromLatin1(stringTableText(3388)));
    return;
  }
  // The picture takes the top two thirds. The bottom third is where buttonPlaces puts the buttons,
  // using the same g.
  const int g = rect.height() / 3;
  const QRect picture(rect.left(), rect.top(), rect.width(), 2 * g);
  drawAshtakaPicture(painter, picture, periods, chart->birthdatehourut, state_.optionsHolder(), hoverList_.get());
  const AshtakaButtons places = AshtakaWindowState::buttonPlaces(rect, o ? o->drawingPenWidth : 0);
  back_->setGeometry(places.back);
  forward_->setGeometry(places.forward);
}

void TWDessinAshtaka::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  // Any balloon is destroyed on every move before a new one may be shown.
  if (balloon_) {
    balloon_->hide();
    delete balloon_.data();
  }
  const Options* o = state_.options();
  // When tooltips are off the list is dropped, matching ResetHoverObjects.
  if (!o || !o->tooltips) {
    hoverList_.reset();
    return;
  }
  if (!hoverList_) return;
  const QPoint at = event->position().toPoint();
  // hoverDistance_ is updated even when nothing is hit.
  const int found = AshtakaWindowState::hoverSearch(*hoverList_, at, &hoverDistance_);
  if (found < 0) return;
  // The balloon shows a copy, so that the list can be refilled meanwhile.
  const ObjetEcran& record = (*hoverList_)[static_cast<size_t>(found)];
  hoverCopy_.hintText = record.hintText;
  hoverCopy_.centreX = record.centreX;
  hoverCopy_.centreY = record.centreY;
  hoverCopy_.radius = record.radius;
  hoverCopy_.shown = false;
  hoverCopy_.pinned = false;
  balloon_ = new TWBulleTexte(this, at.x(), at.y(), &hoverCopy_, 0x0080FFFF, 0, QStringLiteral("Arial"), 8);
  balloon_->show();
}

QMenu* TWDessinAshtaka::popupMenu() {
  // The menu is built once and then reused.
  if (!menu_) {
    menu_ = new QMenu(this);
    const std::pair<int, int> items[] = {{CM_ASHTAKA_GO_TO_YEAR, 3576},
                                         {CM_ASHTAKA_DETAILS, 3324},
                                         {CM_ASHTAKA_CONVERT, 3254},
                                         {CM_ASHTAKA_HELP, 3246}};
    for (const auto& [id, text] : items) {
      QAction* action = menu_->addAction(korvanta::fromAnsi(stringTableText(text)));
      action->setObjectName(QString::number(id));
      action->setData(id);
      // `id = id` copies the structured binding into the lambda, because a binding cannot be
      // captured by name before C++20.
      connect(action, &QAction::triggered, this, [this, id = id] { command(id); });
    }
  }
  return menu_;
}

void TWDessinAshtaka::contextMenuEvent(QContextMenuEvent* event) {
  popupMenu()->popup(event->globalPos());
}

TWDessinAshtaka* openAshtakaDrawingWindow(const std::unique_ptr<Options>* options, const mydatehour& start,
                                          const CarteduCiel* chart) {
  MdiChildOpener* opener = mdiChildOpener();
  if (!opener) return nullptr;
  auto* window = new TWDessinAshtaka(nullptr, options, start, chart);
  // The periods are computed before the child opens, so the first paint has them.
  window->SetupWindow();
  if (!opener->openChild(window, QString(), kMdiAshtakaDrawing, 970)) return nullptr;
  // Rebuilt again after opening, so the caption also reaches the frame the opener installed as
  // parent.
  window->Rebuild(true);
  return window;
}

}  // namespace display

#include "shell/mdi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>

#include <algorithm>

#include "display/chartwheel.h"
#include "platform/qt/events.h"
#include "platform/qt/plaintext.h"

namespace shell {

QPoint& childPlacementPosition() {
  static QPoint position(0, 0);
  return position;
}

QRect nextChildPlace(QPoint& position, int width, int height, bool hasClient, bool onlyChild) {
  if (hasClient && onlyChild) position = QPoint(-20, -20);
  position += QPoint(20, 20);
  if (position.x() >= width / 2 || position.y() >= height / 2) position = QPoint(0, 0);
  return QRect(position.x(), position.y(), width - position.x(), height - position.y());
}

std::vector<QRect> cascadePlaces(int count, QSize area, int step, QSize least) {
  const int leastWidth = std::min(least.width(), area.width());
  const int leastHeight = std::min(least.height(), area.height());
  step = std::max(step, 1);
  std::vector<QRect> places;
  int offset = 0;
  for (int i = 0; i < count; ++i) {
    if (area.width() - offset < leastWidth || area.height() - offset < leastHeight) offset = 0;
    places.emplace_back(offset, offset, area.width() - offset, area.height() - offset);
    offset += step;
  }
  return places;
}

MDIFPClient::MDIFPClient(QWidget* parent) : QMdiArea(parent) {
  setObjectName(QStringLiteral("MDIFPClient"));
  // Children reaching beyond the client stay within reach through scroll
  // bars, which show only then.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Closing the active child activates the child used before it (not the
  // next one made), as a Windows MDI frame does.
  setActivationOrder(QMdiArea::ActivationHistoryOrder);
  connect(this, &QMdiArea::subWindowActivated, this, &MDIFPClient::activationChanged);
}

MDIFPClient::~MDIFPClient() {
  disconnect(this, &QMdiArea::subWindowActivated, this, &MDIFPClient::activationChanged);
  lastActive_ = nullptr;
}

QRect MDIFPClient::placeNewChild(bool onlyChild) {
  const QSize area = viewport()->size();
  return nextChildPlace(childPlacementPosition(), area.width(), area.height(), true, onlyChild);
}

void MDIFPClient::placeChildrenAgain() {
  const QList<QMdiSubWindow*> children = subWindowList(QMdiArea::CreationOrder);
  for (int i = 0; i < children.size(); ++i) {
    const QRect place = placeNewChild(i == 0);
    if (!children.at(i)->isMaximized() && !children.at(i)->isMinimized()) children.at(i)->setGeometry(place);
  }
}

bool MDIFPClient::viewportEvent(QEvent* event) {
  if (!settled_) {
    // Until the client is first painted its size is not the one the user
    // sees (the frame is not shown yet, or the window manager is still
    // giving it its size): the children made so far follow every new size.
    if (event->type() == QEvent::Resize && !subWindowList().isEmpty()) placeChildrenAgain();
    if (event->type() == QEvent::Paint) settled_ = true;
  }
  return QMdiArea::viewportEvent(event);
}

void MDIFPClient::cascadeChildren() {
  QList<QMdiSubWindow*> children;
  for (QMdiSubWindow* w : subWindowList(QMdiArea::StackingOrder))
    if (!w->isMinimized() && w->isVisible()) children.push_back(w);
  if (children.isEmpty()) return;
  for (QMdiSubWindow* w : children)
    if (w->isMaximized()) w->showNormal();
  // One title bar further for each child.
  QMdiSubWindow* first = children.front();
  QStyleOptionTitleBar bar;
  bar.initFrom(first);
  bar.titleBarFlags = first->windowFlags();
  bar.titleBarState = static_cast<int>(first->windowState());
  const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, first);
  // A child stays as large as half the client and as a chart wheel needs,
  // with its title bar and borders.
  const QSize area = viewport()->size();
  const QSize frame = first->size() - first->contentsRect().size();
  const QSize least = QSize(area.width() / 2, area.height() / 2).expandedTo(display::wheelTooSmallThresholds() + frame);
  const std::vector<QRect> places = cascadePlaces(static_cast<int>(children.size()), area, step, least);
  for (int i = 0; i < children.size(); ++i) {
    children.at(i)->setGeometry(places.at(static_cast<size_t>(i)));
    children.at(i)->raise();
  }
}

bool MDIFPClient::askCloseQuestions() {
  for (QMdiSubWindow* child : subWindowList(QMdiArea::CreationOrder)) {
    if (!child->widget()) continue;
    korvanta::CloseQuestionsEvent questions(true);
    QCoreApplication::sendEvent(child->widget(), &questions);
    if (questions.refused) {
      forgetCloseAnswers();
      return false;
    }
  }
  return true;
}

void MDIFPClient::forgetCloseAnswers() {
  for (QMdiSubWindow* child : subWindowList()) {
    if (!child->widget()) continue;
    korvanta::CloseQuestionsEvent forget(false);
    QCoreApplication::sendEvent(child->widget(), &forget);
  }
}

void MDIFPClient::activationChanged(QMdiSubWindow* activated) {
  // Both the child losing and the child gaining the activation hear of it.
  QMdiSubWindow* previous = lastActive_;
  lastActive_ = activated;
  if (auto* child = qobject_cast<TMDIKorvantaChild*>(previous); child && previous != activated)
    child->activationMoved(activated);
  if (auto* child = qobject_cast<TMDIKorvantaChild*>(activated)) child->activationMoved(activated);
}

TMDIKorvantaChild::TMDIKorvantaChild(MDIFPClient* parent, const QString& title, QWidget* client,
                                     bool /*shrinkToClient*/, int kind)
    : QMdiSubWindow(nullptr), kind_(kind), parentClient_(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  if (client) {
    setWidget(client);
    // The client's own title is set plain already.
    setWindowTitle(title.isEmpty() ? client->windowTitle() : korvanta::plainTitle(title));
    // A window that changes its own title (a modified chart) keeps the child's in step.
    if (title.isEmpty())
      connect(client, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  } else {
    setWindowTitle(korvanta::plainTitle(title));
  }
}

bool TMDIKorvantaChild::create() {
  QRect place;
  bool maximised = false;
  if (parentClient_) {
    // A child made while another is maximised opens maximised like it.
    for (QMdiSubWindow* other : parentClient_->subWindowList())
      if (other->isMaximized() && other->isVisible()) maximised = true;
    parentClient_->addSubWindow(this);
    place = parentClient_->placeNewChild(parentClient_->subWindowList().size() == 1);
  } else {
    QSize screen;
    if (const QScreen* primary = QApplication::primaryScreen()) screen = primary->size();
    place = nextChildPlace(childPlacementPosition(), screen.width(), screen.height(), false, false);
  }
  // Placed before it shows: the place is also where a maximised child
  // comes back to when it is restored.
  setGeometry(place);
  if (maximised)
    showMaximized();
  else
    show();
  if (parentClient_) {
    // The newest child comes to the top: a window that this one opened while
    // it was being made (a listing's wheel) rather than this one. Made
    // active, it takes the maximised state from the window it covers.
    QMdiSubWindow* newest = parentClient_->subWindowList(QMdiArea::CreationOrder).constLast();
    newest->raise();
    parentClient_->setActiveSubWindow(newest);
  }
  return true;
}

bool TMDIKorvantaChild::sendSave(bool saveAs) {
  if (!widget()) return false;
  korvanta::SaveEvent event(saveAs);
  QCoreApplication::sendEvent(widget(), &event);
  return event.handled && event.result;
}

ModifiedFlags TMDIKorvantaChild::queryModified() {
  if (!widget()) return std::nullopt;
  korvanta::ModifiedFlagsEvent event;
  QCoreApplication::sendEvent(widget(), &event);
  if (!event.answered) return std::nullopt;
  return event.flags;
}

void TMDIKorvantaChild::activationMoved(QMdiSubWindow* activated) {
  if (!activated || !activated->isMaximized() || !parentClient_) return;
  QWidget* frame = parentClient_->window();
  if (!frame || frame == parentClient_) return;
  if (!activated->widget() || !activated->widget()->inherits("QTextEdit")) return;
  korvanta::RefreshEvent refresh(korvanta::kRefreshChartText | korvanta::kRefreshAshtakaText |
                                     korvanta::kRefreshDirectionsText,
                                 2);
  QCoreApplication::sendEvent(frame, &refresh);
}

namespace {

// The icons of the kinds of window (the program's own pictures are not shipped).
QIcon kindIcon(int icon) {
  QStyle* style = QApplication::style();
  switch (icon) {
    case 950: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 960: return style->standardIcon(QStyle::SP_DriveDVDIcon);         // the chart wheel
    case 970: return style->standardIcon(QStyle::SP_FileDialogInfoView);   // the ashtakavarga drawing
    case 550: return style->standardIcon(QStyle::SP_FileDialogContentsView);  // its periods listed
    case 2855: return style->standardIcon(QStyle::SP_FileDialogListView);
    case 2856: return style->standardIcon(QStyle::SP_FileIcon);
    default: break;
  }
  return style->standardIcon(QStyle::SP_TitleBarMenuButton);
}

}  // namespace

QWidget* ChildOpener::openChild(QWidget* client, const QString& title, int kind, int icon) {
  if (!client) return nullptr;
  auto* child = new TMDIKorvantaChild(client_, title, client, true, kind);
  child->setWindowIcon(kindIcon(icon));
  if (!child->create()) {
    delete child;
    return nullptr;
  }
  return child;
}

}  // namespace shell

#include "shell/mdi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

#include "platform/qt/events.h"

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

MDIFPClient::MDIFPClient(QWidget* parent) : QMdiArea(parent) {
  setObjectName(QStringLiteral("MDIFPClient"));
  connect(this, &QMdiArea::subWindowActivated, this, &MDIFPClient::activationChanged);
}

MDIFPClient::~MDIFPClient() {
  disconnect(this, &QMdiArea::subWindowActivated, this, &MDIFPClient::activationChanged);
  lastActive_ = nullptr;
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
    setWindowTitle(title.isEmpty() ? client->windowTitle() : title);
    // A window that changes its own title (a modified chart) keeps the child's in step.
    if (title.isEmpty())
      connect(client, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  } else {
    setWindowTitle(title);
  }
}

bool TMDIKorvantaChild::create() {
  int width = 0;
  int height = 0;
  bool onlyChild = false;
  if (parentClient_) {
    parentClient_->addSubWindow(this);
    const QSize area = parentClient_->viewport()->size();
    width = area.width();
    height = area.height();
    onlyChild = parentClient_->subWindowList().size() == 1;
  } else if (const QScreen* screen = QApplication::primaryScreen()) {
    width = screen->size().width();
    height = screen->size().height();
  }
  const QRect place = nextChildPlace(childPlacementPosition(), width, height, parentClient_ != nullptr,
                                     onlyChild);
  show();
  setGeometry(place);
  if (parentClient_) raise();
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

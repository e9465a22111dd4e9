// The MDI client of the main frame and the one child frame that wraps every
// document window (listings, wheels, the ashtakavarga drawing, script output).
//
// A new child frame is placed on a cascade of its own: one position shared by
// every child for the whole run steps 20 pixels right and down from the last
// new child, and the child stretches to the client's right and bottom edges;
// the first child of an empty client, and any child that would start past
// half the width or the height, comes at (0, 0). A child carries the frame's
// save and modified-flags questions to the window it wraps, and when a
// maximised rich-text child is activated both the child losing and the child
// gaining the activation ask the frame to refresh every text window.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include "display/mdichild.h"
#include "shell/menumodel.h"

namespace shell {

// The next place of a child: `position` is the shared position (updated);
// `onlyChild` when the client holds no older child. Without a client the
// area is the screen and the position is never reset.
QRect nextChildPlace(QPoint& position, int width, int height, bool hasClient, bool onlyChild);
// The shared position (tests reset it).
QPoint& childPlacementPosition();

class MDIFPClient final : public QMdiArea {
  Q_OBJECT
 public:
  explicit MDIFPClient(QWidget* parent = nullptr);
  ~MDIFPClient() override;

 private:
  void activationChanged(QMdiSubWindow* activated);
  QPointer<QMdiSubWindow> lastActive_;
};

class TMDIKorvantaChild final : public QMdiSubWindow {
  Q_OBJECT
 public:
  // The child frame of `client` window wrapped (owned from now on), titled
  // `title` (empty: the wrapped window's own title), of the given kind.
  TMDIKorvantaChild(MDIFPClient* parent, const QString& title, QWidget* client, bool shrinkToClient,
                    int kind);
  int kind() const { return kind_; }
  MDIFPClient* parentClient() const { return parentClient_; }

  // Adds the child to its client, places it on the cascade and shows it.
  bool create();

  // Asks the wrapped window to save its chart (as a new file when saveAs).
  // True when it did; false without a wrapped window or an answer.
  bool sendSave(bool saveAs);
  // The modified flags of the charts the wrapped window shows; none when it
  // has no chart to save.
  ModifiedFlags queryModified();

  // Activation moved to `activated` (this child lost or gained it).
  void activationMoved(QMdiSubWindow* activated);

 private:
  int kind_;
  MDIFPClient* parentClient_;
};

// The opener the display windows use: wraps their window in a child frame of
// the client.
class ChildOpener final : public display::MdiChildOpener {
 public:
  explicit ChildOpener(MDIFPClient* client) : client_(client) {}
  QWidget* openChild(QWidget* client, const QString& title, int kind, int icon) override;

 private:
  MDIFPClient* client_;
};

}  // namespace shell

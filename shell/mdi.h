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
//
// Closing the active child activates the child that was active before it.
//
// Children made before the client is first painted (the files of the command
// line) are placed again by the same rule whenever the client takes a new
// size until then, so that they fit the client the user first sees. A child
// made while another is maximised opens maximised like it. The cascade of the
// Windows menu keeps every child usable: each one title bar lower and to the
// right of the one below it, as large as the client allows from there, and
// back to the corner before a child would shrink below half the client or the
// size a chart wheel needs. Children that reach beyond the client (after the
// main window was made smaller) bring scroll bars.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <vector>

#include "display/mdichild.h"
#include "shell/menumodel.h"

namespace shell {

// The next place of a child: `position` is the shared position (updated);
// `onlyChild` when the client holds no older child. Without a client the
// area is the screen and the position is never reset.
QRect nextChildPlace(QPoint& position, int width, int height, bool hasClient, bool onlyChild);
// The shared position (tests reset it).
QPoint& childPlacementPosition();

// The places of `count` cascaded children in a client of `area`, bottom
// child first: each `step` further right and down than the one below it and
// reaching the client's right and bottom edges; a child that would be
// smaller than `least` (at most the client) starts again at the corner.
std::vector<QRect> cascadePlaces(int count, QSize area, int step, QSize least);

class MDIFPClient final : public QMdiArea {
  Q_OBJECT
 public:
  explicit MDIFPClient(QWidget* parent = nullptr);
  ~MDIFPClient() override;

  // The child's place, from the shared position and the client's size now.
  QRect placeNewChild(bool onlyChild);
  // Windows > Cascade: the visible children that are not minimised, in their
  // stacking order, restored and cascaded (the top one stays on top).
  void cascadeChildren();
  // True once the client has been painted: children are then placed once.
  bool placementSettled() const { return settled_; }
  // Before the main window closes: every child's window asks its save
  // questions, oldest first. False when one was cancelled; the answers
  // given are then forgotten and no window closes.
  bool askCloseQuestions();
  // The close was given up: the windows forget the answers "No".
  void forgetCloseAnswers();

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void activationChanged(QMdiSubWindow* activated);
  // Places every child again as if it were made now, oldest first.
  void placeChildrenAgain();
  QPointer<QMdiSubWindow> lastActive_;
  bool settled_ = false;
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

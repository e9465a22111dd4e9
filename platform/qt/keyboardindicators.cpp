/*
 * Keeps one program-wide record of Caps Lock, Num Lock and overtype and shows it in status-bar
 * labels. Lock states come from an installed KeyboardLockSource, else from one made for the X
 * server at first need, which asks XKB for the core keyboard's named indicators.
 * KeyboardIndicators is made at the first instance() call and parented to the application. It
 * filters the application's key events and listens to focus and application-state changes,
 * emitting changed() only when something differs. Each ModeIndicators redraws its three labels
 * from that shared state on changed().
 */
#include "platform/qt/keyboardindicators.h"
#include "platform/qt/plaintext.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

#ifdef KORVANTA_HAVE_XCB_XKB
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
// The XKB header names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#endif

namespace korvanta {

// ------------------------------------------------------------------ X server

#ifdef KORVANTA_HAVE_XCB_XKB
namespace {

// The named indicators "Caps Lock" and "Num Lock" of the core keyboard, on
// the connection Qt opened.
class X11KeyboardLockSource final : public KeyboardLockSource {
 public:
  // Asks the server to enable XKB 1.0 on this connection; every read gives nothing when the reply
  // is missing or says unsupported.
  explicit X11KeyboardLockSource(xcb_connection_t* connection) : connection_(connection) {
    xcb_xkb_use_extension_reply_t* use =
        xcb_xkb_use_extension_reply(connection_, xcb_xkb_use_extension(connection_, 1, 0), nullptr);
    usable_ = use && use->supported;
    std::free(use);
    // Names are interned only if they already exist, so a server without such an indicator name
    // gives XCB_ATOM_NONE and read() then gives nothing.
    caps_ = atom("Caps Lock");
    num_ = atom("Num Lock");
  }

  // Gives nothing unless both indicators are found; a result with just one lock known is never
  // returned.
  std::optional<KeyboardLocks> read() override {
    if (!usable_ || caps_ == XCB_ATOM_NONE || num_ == XCB_ATOM_NONE) return std::nullopt;
    KeyboardLocks locks;
    bool found = false;
    locks.capsLock = indicator(caps_, found);
    if (!found) return std::nullopt;
    locks.numLock = indicator(num_, found);
    if (!found) return std::nullopt;
    return locks;
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return result;
  }

  // Sets found to whether the server knows the indicator; a missing reply counts as not found, and
  // the result is true only when found and lit.
  bool indicator(xcb_atom_t name, bool& found) {
    const xcb_xkb_get_named_indicator_cookie_t cookie = xcb_xkb_get_named_indicator(
        connection_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS, XCB_XKB_ID_DFLT_XI_ID, name);
    xcb_xkb_get_named_indicator_reply_t* reply = xcb_xkb_get_named_indicator_reply(connection_, cookie, nullptr);
    found = reply && reply->found;
    const bool on = found && reply->on;
    std::free(reply);
    return on;
  }

  xcb_connection_t* connection_;
  bool usable_ = false;
  xcb_atom_t caps_ = XCB_ATOM_NONE, num_ = XCB_ATOM_NONE;
};

}  // namespace

// Null without a QGuiApplication or without an X connection, as on the offscreen or Wayland
// platforms.
std::unique_ptr<KeyboardLockSource> makeX11KeyboardLockSource() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return nullptr;
  return std::make_unique<X11KeyboardLockSource>(x11->connection());
}
#else
std::unique_ptr<KeyboardLockSource> makeX11KeyboardLockSource() { return nullptr; }
#endif

// ------------------------------------------------------------------ source in use

namespace {

// A reference to the one slot, so setKeyboardLockSource can overwrite it; the slot does not own
// the source.
KeyboardLockSource*& installedSource() {
  static KeyboardLockSource* source = nullptr;
  return source;
}

// An installed source wins. Otherwise the platform source is made once, at the first call without
// an installed one, and kept for the program's life; a null one makes the locks read as nothing.
std::optional<KeyboardLocks> readLocks() {
  if (KeyboardLockSource* source = installedSource()) return source->read();
  static const std::unique_ptr<KeyboardLockSource> platform = makeX11KeyboardLockSource();
  return platform ? platform->read() : std::nullopt;
}

bool isTextControl(const QObject* object) {
  return qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object);
}

}  // namespace

// Refreshes at once so the labels follow the new source; without an application it skips this,
// since instance() makes its object as a child of the application.
KeyboardLockSource* setKeyboardLockSource(KeyboardLockSource* source) {
  KeyboardLockSource* previous = installedSource();
  installedSource() = source;
  if (QCoreApplication::instance()) KeyboardIndicators::instance().refresh();
  return previous;
}

// ------------------------------------------------------------------ state

KeyboardIndicators& KeyboardIndicators::instance() {
  // Lives as long as the application: deleted with it.
  static KeyboardIndicators* state = new KeyboardIndicators;
  return *state;
}

// Reads the locks before any label connects. Focus moving to a text control gives that control the
// current overtype mode.
KeyboardIndicators::KeyboardIndicators() : QObject(QCoreApplication::instance()) {
  locks_ = readLocks();
  QCoreApplication::instance()->installEventFilter(this);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && isTextControl(now)) applyOvertype(now);
      refresh();
    });
    connect(app, &QGuiApplication::applicationStateChanged, this, [this] { refresh(); });
  }
}

// Emits only on a change, including one between nothing and a state, so ordinary key events redraw
// nothing.
void KeyboardIndicators::refresh() {
  const std::optional<KeyboardLocks> now = readLocks();
  if (now == locks_) return;
  locks_ = now;
  emit changed();
}

void KeyboardIndicators::setOvertype(bool on) {
  if (on == overtype_) return;
  overtype_ = on;
  // Only the focused text control gets the new mode now; the others get it when they take the
  // focus.
  if (QWidget* focus = QApplication::focusWidget(); focus && isTextControl(focus)) applyOvertype(focus);
  emit changed();
}

void KeyboardIndicators::applyOvertype(QWidget* control) const {
  if (auto* rich = qobject_cast<QTextEdit*>(control)) rich->setOverwriteMode(overtype_);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->setOverwriteMode(overtype_);
}

bool KeyboardIndicators::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  // A key event reaches its window first, then the focus widget and its
  // parents: the locks are read once, at the window.
  if (watched->isWindowType()) {
    refresh();
    return false;
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  // Only a bare Insert press toggles (the keypad modifier is allowed), not its auto-repeat, and
  // only at the focused text control itself, so its parents seeing the same event do not toggle it
  // back.
  if (type == QEvent::KeyPress && key->key() == Qt::Key_Insert && !key->isAutoRepeat() &&
      (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && watched == QApplication::focusWidget() &&
      isTextControl(watched))
    setOvertype(!overtype_);
  return false;
}

// ------------------------------------------------------------------ labels

ModeIndicators::ModeIndicators(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto indicator = [&](const char* name) {
    auto* label = korvanta::plainLabel(QString(), this);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // As wide as its word, shown or not, so the bar does not move.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(name)) + 8);
    layout->addWidget(label);
    return label;
  };
  caps_ = indicator("CAPS");
  num_ = indicator("NUM");
  overtype_ = indicator("OVR");
  KeyboardIndicators& state = KeyboardIndicators::instance();
  // Every change redraws from the shared state; the connection ends with this widget.
  connect(&state, &KeyboardIndicators::changed, this, [this] { display(KeyboardIndicators::instance()); });
  display(state);
}

// The lock labels hide when the locks cannot be read; a lock that is off leaves its label shown
// but empty, keeping its width.
void ModeIndicators::display(const KeyboardIndicators& state) {
  const std::optional<KeyboardLocks>& locks = state.locks();
  caps_->setVisible(locks.has_value());
  num_->setVisible(locks.has_value());
  caps_->setText(locks && locks->capsLock ? QStringLiteral("CAPS") : QString());
  num_->setText(locks && locks->numLock ? QStringLiteral("NUM") : QString());
  overtype_->setText(state.overtype() ? QStringLiteral("OVR") : QString());
}

}  // namespace korvanta

#include "scripting/qtnotifier.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <climits>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "scripting/tclbinding.h"

namespace {

// The three kinds of readiness Tcl asks for, with their Qt counterparts.
struct Readiness {
  int bit;
  QSocketNotifier::Type type;
};
constexpr std::array<Readiness, 3> kReadiness = {{{TCL_READABLE, QSocketNotifier::Read},
                                                  {TCL_WRITABLE, QSocketNotifier::Write},
                                                  {TCL_EXCEPTION, QSocketNotifier::Exception}}};

// A descriptor Tcl watches.
struct FileHandler {
  int mask = 0;
  Tcl_FileProc* proc = nullptr;
  ClientData data = nullptr;
  int readyMask = 0;    // what Qt found ready and Tcl has not served yet
  bool queued = false;  // a file event for it waits in Tcl's queue
  bool tk = false;      // Tk's (its display connection)
  std::array<QSocketNotifier*, 3> notifiers{};
};

// The file event handed to Tcl's queue; Tcl frees it with its own allocator.
struct FileEvent {
  Tcl_Event header;
  int fd;
};

struct NotifierState {
  std::map<int, FileHandler> handlers;
  std::unique_ptr<QTimer> timer;  // Tcl's next timer, while Qt's loop runs
  int waiting = 0;                // depth of Tcl's waits on the stack
  int qtServes = 0;               // live QtServesTcl objects
  bool serving = false;           // inside Tcl_ServiceAll from Qt
  std::atomic<unsigned> wakeups{0};
  QPointer<QAbstractEventDispatcher> dispatcher;
};

NotifierState* gState = nullptr;
bool gInstalled = false;

// An interpreter held to the running script's time limit. A script may set
// a time limit of its own on an interpreter it created (interp limit): that
// deadline is kept, and the earlier of the two is the one Tcl sees.
struct Limited {
  Tcl_Interp* interp = nullptr;
  bool hasOwn = false;  // the script's own deadline
  Tcl_Time own{};
  Tcl_Time written{};  // the deadline last given to Tcl
};

// The time limit of the running script (TclYieldsToQt), in microseconds of
// Tcl's clock. Every interpreter that exists during the run is held to it:
// the script's own, those it created (at any depth), and any other that code
// left by an earlier script could run in (the main interpreter during a Tk
// run): whatever runs during the run yields, and stops with it.
struct YieldingLimit {
  Tcl_Interp* interp = nullptr;  // the run's
  std::vector<Limited> limited;  // the run's first, each with the handler
  long long deadline = 0;
  bool aside = false;    // moved far away while Tcl looks for a wait's end
  bool stopped = false;  // no longer moved on
};
YieldingLimit* gLimit = nullptr;

// Every interpreter the program or a script made that still exists.
std::vector<Tcl_Interp*>* gFollowed = nullptr;

// Whether a script command is the innermost of what runs now, rather than
// Qt's events served from within Tcl.
bool gScriptCommandOnTop = false;

constexpr long long kYieldEvery = 50'000;
constexpr long long kAsideFor = 10LL * 365 * 24 * 3600 * 1'000'000;
// A wait whose end is this close to the limit's deadline waits for the limit.
constexpr long long kSameDeadline = 2'000;

long long tclClock() {
  Tcl_Time now{};
  tcl::Tcl_GetTime(&now);
  return static_cast<long long>(now.sec) * 1'000'000 + now.usec;
}

Tcl_Time tclTime(long long microseconds) {
  return Tcl_Time{static_cast<long>(microseconds / 1'000'000), static_cast<long>(microseconds % 1'000'000)};
}

long long microsecondsOf(const Tcl_Time& time) { return static_cast<long long>(time.sec) * 1'000'000 + time.usec; }

// Gives the interpreter that deadline, or the script's own when that is
// earlier. A deadline that is not the one last given was set by the script
// (interp limit); a limit type the script turned off takes its deadline away.
void setDeadline(Limited& each, long long deadline) {
  const bool enabled = tcl::Tcl_LimitTypeEnabled(each.interp, TCL_LIMIT_TIME);
  Tcl_Time current{};
  if (enabled) tcl::Tcl_LimitGetTime(each.interp, &current);
  if (!enabled) {
    each.hasOwn = false;
  } else if (current.sec != each.written.sec || current.usec != each.written.usec) {
    each.hasOwn = true;
    each.own = current;
  }
  if (each.hasOwn && microsecondsOf(each.own) < deadline) deadline = microsecondsOf(each.own);
  // Setting the deadline clears Tcl's note that it was passed: an unchanged
  // one is left alone.
  each.written = tclTime(deadline);
  if (!enabled || current.sec != each.written.sec || current.usec != each.written.usec) {
    tcl::Tcl_LimitSetTime(each.interp, &each.written);
    tcl::Tcl_LimitTypeSet(each.interp, TCL_LIMIT_TIME);
  }
}

void armLimit(long long fromNow) {
  gLimit->deadline = tclClock() + fromNow;
  for (Limited& each : gLimit->limited) setDeadline(each, gLimit->deadline);
}

// A stopped run: code running in the interpreter, now or later in the run,
// meets its limit at Tcl's next check and stays there (`catch` cannot hold
// it).
void holdStopped(Limited& each) { setDeadline(each, 0); }

Limited* limitedEntry(Tcl_Interp* interp) {
  if (!gLimit) return nullptr;
  for (Limited& each : gLimit->limited)
    if (each.interp == interp) return &each;
  return nullptr;
}

// Whether the interpreter was made, directly or not, by that one.
bool descendsFrom(Tcl_Interp* child, Tcl_Interp* ancestor) {
  for (Tcl_Interp* parent = tcl::Tcl_GetMaster(child); parent; parent = tcl::Tcl_GetMaster(parent))
    if (parent == ancestor) return true;
  return false;
}

void yieldToQt(ClientData, Tcl_Interp*);

// An interpreter comes under the running script's limit. A fresh one has no
// deadline of the script's yet (it may carry its parent's, which is ours); one
// that existed before the run may (a script set it in an earlier run).
void limitInterpreter(Tcl_Interp* interp, bool fresh) {
  Limited each;
  each.interp = interp;
  if (fresh || !tcl::Tcl_LimitTypeEnabled(interp, TCL_LIMIT_TIME)) {
    each.written = tclTime(gLimit->deadline);  // whatever is there is not the script's
    tcl::Tcl_LimitSetTime(interp, &each.written);
  } else {
    tcl::Tcl_LimitGetTime(interp, &each.own);
    each.hasOwn = true;
  }
  tcl::Tcl_LimitAddHandler(interp, TCL_LIMIT_TIME, yieldToQt, nullptr, nullptr);
  gLimit->limited.push_back(each);
  if (gLimit->stopped)
    holdStopped(gLimit->limited.back());
  else
    setDeadline(gLimit->limited.back(), gLimit->deadline);
}

// Tcl deletes an interpreter's limit handlers with it.
void interpreterDeleted(ClientData data, Tcl_Interp*) {
  auto* interp = static_cast<Tcl_Interp*>(data);
  if (gFollowed) std::erase(*gFollowed, interp);
  if (gLimit)
    std::erase_if(gLimit->limited, [interp](const Limited& each) { return each.interp == interp; });
}

// Qt's events served from within Tcl: no script command is the innermost
// of what runs meanwhile.
void processQtEvents(QAbstractEventDispatcher* d, QEventLoop::ProcessEventsFlags flags) {
  const bool onTop = gScriptCommandOnTop;
  gScriptCommandOnTop = false;
  if (d)
    d->processEvents(flags);
  else
    QCoreApplication::processEvents(flags);
  gScriptCommandOnTop = onTop;
}

// Reached at the limit while the script computes or sleeps (and by the
// limit's timer in Tcl's event loop): Qt's events are served, and the limit
// moved on unless the script was stopped meanwhile. It is moved on first as
// well: Tcl does not call a handler that is running, so code that Qt's events
// run in the interpreter meanwhile (a Tk binding, say) must find the limit
// ahead. Once the run is stopped, the interpreter is held where the stop
// wants it.
void yieldToQt(ClientData, Tcl_Interp* interp) {
  if (!gLimit) return;
  if (gLimit->stopped) {
    if (Limited* each = limitedEntry(interp)) holdStopped(*each);
  } else {
    armLimit(kYieldEvery);
    processQtEvents(nullptr, QEventLoop::AllEvents);
    if (gLimit && !gLimit->stopped) armLimit(kYieldEvery);
  }
  // A deadline given during this call that has passed already (the stop's,
  // or the script's own) must strike now: Tcl forgot, when it was given,
  // that the limit was reached. Tcl checks again (this handler is not called
  // while it runs) and notes it.
  if (Limited* each = limitedEntry(interp); each && microsecondsOf(each->written) <= tclClock())
    tcl::Tcl_LimitCheck(interp);
}

// A cancellation with Tcl's unwind flag marks the interpreter and all those
// below it, whether the stopped run made them or not, and Tcl keeps
// unwinding in each ("eval unwound" at its every evaluation) until a command
// returns to its top level: one command, refused, clears it. Its refusal
// leaves nothing behind: the interpreter's result, errorInfo and errorCode
// are those it had.
void clearUnwinding(Tcl_Interp* interp) {
  if (tcl::Tcl_Canceled(interp, TCL_CANCEL_UNWIND) == TCL_ERROR) {
    const Tcl_InterpState kept = tcl::Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_Obj* word = tcl::Tcl_NewStringObj("list", -1);
    takeTclObject(word);
    tcl::Tcl_EvalObjv(interp, 1, &word, TCL_EVAL_GLOBAL);
    releaseTclObject(word);
    if (kept) tcl::Tcl_RestoreInterpState(interp, kept);
  }
  tcl::Tcl_Canceled(interp, 0);
}

// Whether a wait of that length would end at the limit's deadline.
bool waitEndsAtLimit(const Tcl_Time& time) {
  if (!gLimit || gLimit->stopped || (time.sec == 0 && time.usec == 0)) return false;
  const long long end = tclClock() + static_cast<long long>(time.sec) * 1'000'000 + time.usec;
  return end > gLimit->deadline - kSameDeadline && end < gLimit->deadline + kSameDeadline;
}

void limitComesBack() {
  if (!gLimit || !gLimit->aside) return;
  gLimit->aside = false;
  if (!gLimit->stopped) armLimit(kYieldEvery);
}

QAbstractEventDispatcher* dispatcher() { return gState ? gState->dispatcher.data() : nullptr; }

// Ends the waits on the stack: they return and let Tcl look at its queue.
void wake() {
  if (!gState) return;
  ++gState->wakeups;
  if (QAbstractEventDispatcher* d = dispatcher()) d->wakeUp();
}

// Tcl's pending events, timers and idle work, served from Qt's loop (Tcl
// serves nothing this way unless asked to: its service mode is set for the
// call).
void serveTcl() {
  if (!gState || gState->serving) return;
  gState->serving = true;
  const int mode = tcl::Tcl_SetServiceMode(TCL_SERVICE_ALL);
  tcl::Tcl_ServiceAll();
  tcl::Tcl_SetServiceMode(mode);
  if (gState) gState->serving = false;
}

// Something for Tcl came up in Qt's loop: a wait on the stack returns to
// Tcl; otherwise the runner's loop serves it now, or it waits for Tcl.
void tclHasWork() {
  if (!gState) return;
  if (gState->waiting > 0)
    wake();
  else if (gState->qtServes > 0)
    serveTcl();
}

void enableNotifiers(FileHandler& handler, bool enabled) {
  for (QSocketNotifier* notifier : handler.notifiers)
    if (notifier) notifier->setEnabled(enabled);
}

int serveFileEvent(Tcl_Event* event, int flags) {
  if (!(flags & TCL_FILE_EVENTS)) return 0;
  if (!gState) return 1;
  const auto found = gState->handlers.find(reinterpret_cast<FileEvent*>(event)->fd);
  if (found == gState->handlers.end()) return 1;  // the handler went meanwhile
  FileHandler& handler = found->second;
  const int mask = handler.readyMask & handler.mask;
  handler.readyMask = 0;
  handler.queued = false;
  enableNotifiers(handler, true);
  // The procedure may replace or delete its own handler: nothing of it is
  // used after the call.
  Tcl_FileProc* proc = handler.proc;
  ClientData data = handler.data;
  if (mask && proc) proc(data, mask);
  return 1;
}

// Qt found the descriptor ready: the readiness is kept, one file event is
// queued, and the notifiers stay quiet until Tcl has served it (they report
// a level, not an edge).
void descriptorReady(int fd, int bit) {
  if (!gState) return;
  const auto found = gState->handlers.find(fd);
  if (found == gState->handlers.end()) return;
  FileHandler& handler = found->second;
  handler.readyMask |= bit;
  if (!handler.queued) {
    auto* event = reinterpret_cast<FileEvent*>(tcl::Tcl_Alloc(sizeof(FileEvent)));
    if (!event) return;
    event->header.proc = serveFileEvent;
    event->header.nextPtr = nullptr;
    event->fd = fd;
    tcl::Tcl_QueueEvent(&event->header, TCL_QUEUE_TAIL);
    handler.queued = true;
  }
  enableNotifiers(handler, false);
  tclHasWork();
}

void dropNotifier(QSocketNotifier*& notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  notifier->deleteLater();  // it may be the one whose signal is being handled
  notifier = nullptr;
}

// The notifier procedures Tcl calls.

void createFileHandler(int fd, int mask, Tcl_FileProc* proc, ClientData data) {
  if (!gState) return;
  FileHandler& handler = gState->handlers[fd];
  handler.tk = tkLibraryHolds(reinterpret_cast<const void*>(proc));
  handler.mask = mask;
  handler.proc = proc;
  handler.data = data;
  for (size_t k = 0; k < kReadiness.size(); ++k) {
    QSocketNotifier*& notifier = handler.notifiers[k];
    if (!(mask & kReadiness[k].bit)) {
      dropNotifier(notifier);
    } else if (!notifier) {
      notifier = new QSocketNotifier(fd, kReadiness[k].type);
      const int bit = kReadiness[k].bit;
      QObject::connect(notifier, &QSocketNotifier::activated, [fd, bit] { descriptorReady(fd, bit); });
      notifier->setEnabled(!handler.queued);
    }
  }
}

void deleteFileHandler(int fd) {
  if (!gState) return;
  const auto found = gState->handlers.find(fd);
  if (found == gState->handlers.end()) return;
  for (QSocketNotifier*& notifier : found->second.notifiers) dropNotifier(notifier);
  gState->handlers.erase(found);
}

int milliseconds(const Tcl_Time& time) {
  const long long ms = static_cast<long long>(time.sec) * 1000 + (time.usec + 999) / 1000;
  return ms < 0 ? 0 : ms > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(ms);
}

void setTimer(const Tcl_Time* time) {
  if (!gState || !gState->timer) return;
  if (!time)
    gState->timer->stop();
  else
    gState->timer->start(milliseconds(*time));
}

// Whether a descriptor could end a wait. Tk keeps its display connection
// watched after its last window has gone: no event of it can reach a script
// then.
bool waitableDescriptor() {
  const bool tkWindows = tkLibraryLoaded() && tk::Tk_GetNumMainWindows() > 0;
  for (const auto& [fd, handler] : gState->handlers)
    if (!handler.tk || tkWindows) return true;
  return false;
}

int waitForEvent(const Tcl_Time* time) {
  QAbstractEventDispatcher* d = dispatcher();
  if (!gState || !d) return -1;
  // Without a deadline only a descriptor could end the wait.
  if (!time && !waitableDescriptor()) return -1;
  // A running script's time limit keeps a timer of its own pending: when the
  // wait would end there, the limit steps aside and Tcl looks again (nothing
  // runs in between: no descriptor, nothing due). When only the limit is
  // left, the wait would last forever.
  if (time && !waitableDescriptor() && waitEndsAtLimit(*time)) {
    if (!gLimit->aside) {
      gLimit->aside = true;
      armLimit(kAsideFor);
      return 0;
    }
    limitComesBack();
    return -1;
  }
  const unsigned start = gState->wakeups;
  ++gState->waiting;
  if (time && time->sec == 0 && time->usec == 0) {
    processQtEvents(d, QEventLoop::AllEvents);
  } else {
    bool expired = false;
    QTimer deadline;
    if (time) {
      deadline.setSingleShot(true);
      deadline.setTimerType(Qt::PreciseTimer);
      QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
      deadline.start(milliseconds(*time));
    }
    while (!expired && gState && gState->wakeups == start && dispatcher())
      processQtEvents(dispatcher(), QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  // Whatever ends the wait, code may run next: the limit is back.
  limitComesBack();
  if (!gState) return -1;
  --gState->waiting;
  return gState->wakeups != start ? 1 : 0;
}

ClientData initNotifier() {
  if (!gState) {
    gState = new NotifierState;
    gState->dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    gState->timer = std::make_unique<QTimer>();
    gState->timer->setSingleShot(true);
    gState->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(gState->timer.get(), &QTimer::timeout, [] { tclHasWork(); });
  }
  return gState;
}

void finalizeNotifier(ClientData) {
  if (!gState) return;
  for (auto& [fd, handler] : gState->handlers)
    for (QSocketNotifier*& notifier : handler.notifiers) {
      delete notifier;
      notifier = nullptr;
    }
  delete gState;
  gState = nullptr;
  gInstalled = false;
}

void alertNotifier(ClientData) { wake(); }

void serviceModeHook(int) {}

}  // namespace

bool installQtNotifier() {
  if (!QCoreApplication::instance() || !tclLibraryLoaded()) return false;
  static Tcl_NotifierProcs procs = {setTimer,     waitForEvent,     createFileHandler, deleteFileHandler,
                                    initNotifier, finalizeNotifier, alertNotifier,     serviceModeHook};
  tcl::Tcl_SetNotifier(&procs);
  gInstalled = true;
  return true;
}

bool qtNotifierInstalled() { return gInstalled && tclLibraryLoaded(); }

void followInterpreter(Tcl_Interp* interp) {
  if (!interp || !tclLibraryLoaded()) return;
  if (!gFollowed) gFollowed = new std::vector<Tcl_Interp*>;
  if (std::find(gFollowed->begin(), gFollowed->end(), interp) != gFollowed->end()) return;
  gFollowed->push_back(interp);
  tcl::Tcl_CallWhenDeleted(interp, interpreterDeleted, interp);
  if (gLimit) limitInterpreter(interp, true);
}

std::vector<Tcl_Interp*> childInterpretersOf(Tcl_Interp* interp) {
  std::vector<Tcl_Interp*> children;
  if (gFollowed && interp)
    for (Tcl_Interp* child : *gFollowed)
      if (descendsFrom(child, interp)) children.push_back(child);
  return children;
}

const std::vector<Tcl_Interp*>& followedInterpreters() {
  static const std::vector<Tcl_Interp*> none;
  return gFollowed ? *gFollowed : none;
}

void interpreterLimitsChanged() {
  if (!gLimit) return;
  if (gLimit->stopped) {
    for (Limited& each : gLimit->limited) holdStopped(each);
  } else {
    for (Limited& each : gLimit->limited) setDeadline(each, gLimit->deadline);
  }
}

ScriptCommandOnTop::ScriptCommandOnTop() : outer_(gScriptCommandOnTop) { gScriptCommandOnTop = true; }
ScriptCommandOnTop::~ScriptCommandOnTop() { gScriptCommandOnTop = outer_; }
bool scriptCommandOnTop() { return gScriptCommandOnTop; }

bool qtServingTcl() { return gState && gState->serving; }

QtServesTcl::QtServesTcl() {
  if (!gState) return;
  ++gState->qtServes;
  // What came up while nobody served Tcl is served now; Tcl then sets its
  // next timer itself.
  if (gState->waiting == 0) serveTcl();
}

QtServesTcl::~QtServesTcl() {
  if (gState) --gState->qtServes;
}

TclYieldsToQt::TclYieldsToQt(Tcl_Interp* interp) {
  if (!interp || gLimit || !QCoreApplication::instance() || !tclLibraryLoaded()) return;
  gLimit = new YieldingLimit;
  gLimit->interp = interp;
  gLimit->deadline = tclClock() + kYieldEvery;
  active_ = true;
  limitInterpreter(interp, false);
  if (gFollowed)
    for (Tcl_Interp* other : std::vector<Tcl_Interp*>(*gFollowed))
      if (other != interp) limitInterpreter(other, false);
}

TclYieldsToQt::~TclYieldsToQt() {
  if (!active_) return;
  Tcl_Interp* interp = gLimit->interp;
  const bool wasStopped = gLimit->stopped;
  const std::vector<Limited> limited = gLimit->limited;
  delete gLimit;
  gLimit = nullptr;
  // The timers the limit leaves behind find it off and do nothing; a
  // deadline of the script's own stays.
  for (Limited each : limited) {
    tcl::Tcl_LimitRemoveHandler(each.interp, TCL_LIMIT_TIME, yieldToQt, nullptr);
    if (each.hasOwn) {
      tcl::Tcl_LimitSetTime(each.interp, &each.own);
    } else {
      tcl::Tcl_LimitTypeReset(each.interp, TCL_LIMIT_TIME);
    }
  }
  if (wasStopped) {
    // A stop that the script never saw (it ended first) must not hit the
    // next one: the pending cancellation is taken now and cleared.
    if (tcl::Tcl_AsyncReady()) tcl::Tcl_AsyncInvoke(interp, TCL_OK);
    // Tcl marked the run's interpreter and every one below it, those made
    // before the run too: each that is still there is cleared.
    for (const Limited& each : limited) clearUnwinding(each.interp);
  }
}

void TclYieldsToQt::stop(const char* message) {
  if (!active_ || gLimit->stopped) return;
  gLimit->stopped = true;
  for (Limited& each : gLimit->limited) holdStopped(each);
  // Tcl frees the message object; a wait on the stack is woken. The
  // evaluation unwinds whole: no `catch` on the way holds it.
  tcl::Tcl_CancelEval(gLimit->interp, tcl::Tcl_NewStringObj(message, -1), nullptr, TCL_CANCEL_UNWIND);
}

bool TclYieldsToQt::stopped() const { return active_ && gLimit->stopped; }

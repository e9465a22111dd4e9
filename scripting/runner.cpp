#include "scripting/runner.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "scripting/context.h"
#include "scripting/interpreters.h"
#include "scripting/qtnotifier.h"
#include "scripting/tclbinding.h"

namespace {

bool gRunning = false;
TclYieldsToQt* gYielding = nullptr;  // the run's, while it evaluates or loops
Tcl_Interp* gTkRun = nullptr;        // the interpreter of a Tk run
bool gTkLooping = false;             // its script evaluated, its event loop turning
int gLoopServesTcl = 0;              // the loop in Tcl's event loop (without the Qt notifier)
bool gCloseTkWindows = false;        // its windows go once no Tcl or Tk code is on the stack

// The error of a script the user stopped, its report's result.
const char kStoppedByTheUser[] = "Script stopped by the user";

// The run's yielding for its lifetime, known to stopScript.
class Yielding {
 public:
  explicit Yielding(Tcl_Interp* interp) : yielding_(interp) { gYielding = &yielding_; }
  ~Yielding() { gYielding = nullptr; }
  Yielding(const Yielding&) = delete;
  Yielding& operator=(const Yielding&) = delete;
  bool stopped() const { return yielding_.stopped(); }

 private:
  TclYieldsToQt yielding_;
};

// The report of a failed evaluation, taken right after it.
std::optional<EvaluationFailure> failureOf(Tcl_Interp* interp, int status) {
  if (status != TCL_ERROR) return std::nullopt;
  return captureEvaluationFailure(interp);
}

// The report of a run the user stopped: its result says so in place of the
// error that ended it, whose errorInfo tells where the script was.
EvaluationFailure stoppedRun(const std::optional<EvaluationFailure>& evaluation) {
  EvaluationFailure failure = evaluation.value_or(EvaluationFailure{});
  failure.result = kStoppedByTheUser;
  return failure;
}

// The process's environment, variable by variable.
std::map<std::string, std::string> environmentNow() {
  std::map<std::string, std::string> variables;
  for (char** each = environ; each && *each; ++each) {
    const std::string_view entry(*each);
    const size_t equals = entry.find('=');
    if (equals != std::string_view::npos && equals > 0)
      variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return variables;
}

// Marks a run as going for its lifetime. What a script changed of the
// process's state is set back when the run ends, however it ends: the
// current folder (cd) and the environment (::env), which Qt reads (its
// settings file and file dialogs follow HOME and the XDG folders) and which
// the next run would start from. What read the environment once during the
// run reads it again: the time zone (TZ) that the C library loaded, which
// its local time (the clock of every chart for now) keeps using until told
// to read TZ again, and Tcl's view of it. The processes of the command
// pipes that were closed without waiting for them are reaped once they
// have ended.
class RunGuard {
 public:
  RunGuard() : environment_(environmentNow()) {
    gRunning = true;
    setScriptRunOnStack(true);
    std::error_code ignored;
    folder_ = std::filesystem::current_path(ignored);
  }
  ~RunGuard() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::current_path(folder_, ignored);
    restoreEnvironment();
    tzset();
    refreshEnvArrays();
    refreshTclTimeZone();
    reapEndedProcesses();
    setScriptRunOnStack(false);
    gRunning = false;
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  // Through Qt, which guards its readers of the environment.
  void restoreEnvironment() const {
    const std::map<std::string, std::string> now = environmentNow();
    for (const auto& [name, value] : now)
      if (!environment_.count(name)) qunsetenv(name.c_str());
    for (const auto& [name, value] : environment_) {
      const auto found = now.find(name);
      if (found == now.end() || found->second != value) qputenv(name.c_str(), QByteArray::fromStdString(value));
    }
  }

  std::filesystem::path folder_;
  const std::map<std::string, std::string> environment_;
};

// The whole script file as a Tcl string object, reference taken; null for a
// missing, empty or unreadable file, or one that is not a regular file, with
// the reason. A script a setting names is read from the file the rule of
// what the program acts on opened (openToActOn). Each line is read as every reader of lines reads it
// (windows1252::judgeLine): UTF-8 text is Tcl's own, a byte-order mark at its
// start passed over (as Tcl's `source` passes over the file's); any other
// line is Windows-1252 text, whose characters Tcl is given.
Tcl_Obj* readWholeScript(const char* path, ScriptFrom from, std::string& reason) {
  std::string bytes;
  if (from == ScriptFrom::setting) {
    const int fd = openToActOn(path ? path : "", reason);
    if (fd < 0 || !readWholeDescriptor(fd, bytes, &reason, INT32_MAX - 1)) return nullptr;
  } else if (!readWholeFile(path, bytes, &reason, INT32_MAX - 1)) {
    return nullptr;
  }
  if (bytes.empty()) {
    reason = "the file is empty";
    return nullptr;
  }
  bytes = windows1252::utf8LinesText(bytes);
  Tcl_Obj* script = tcl::Tcl_NewStringObj(bytes.data(), static_cast<int>(bytes.size()));
  takeTclObject(script);
  return script;
}

// The script, or null after the box that names the file it could not read
// and why.
Tcl_Obj* readScript(const char* path, ScriptFrom from, WindowHandle owner) {
  std::string reason;
  Tcl_Obj* script = readWholeScript(path, from, reason);
  if (!script)
    msgbox::show(owner, windows1252::fromPath(path ? path : "") + "\n" + reason, loadResourceStringRotating(3106),
                 msgbox::Icon::error);
  return script;
}

// Code of the runner's own evaluated at global level; its result and errors
// are no concern of the script's.
void evalQuietly(Tcl_Interp* interp, const char* code, size_t length) {
  Tcl_Obj* object = tcl::Tcl_NewStringObj(code, static_cast<int>(length));
  takeTclObject(object);
  tcl::Tcl_EvalObjEx(interp, object, TCL_EVAL_GLOBAL);
  releaseTclObject(object);
  tcl::Tcl_ResetResult(interp);
}

// What the shared main interpreter and its children hold before a Tcl run:
// at its end, what the run left is taken away. Its pending `after` events
// are cancelled whichever way it ended: nothing of a script runs once its
// run is over, where no stop could reach it (in a later Tk run's event loop,
// or in a later script's wait). A stopped script could not close its
// channels itself: those it opened in the main interpreter are closed, so
// that no buffer of it is written into a file later, and none waits for its
// reader (scripting/interpreters.h). The Tk windows it made, in any
// interpreter, are destroyed (they would hold every later Tk run open), and
// the interpreters it created are deleted with their channels. An
// interpreter made before the run keeps its channels, those the run shared
// into it as well: the stop ends the run, not what was there before it.
class RunLeftovers {
 public:
  explicit RunLeftovers(Tcl_Interp* interp)
      : interp_(interp), channels_(channelNames(interp)), children_(childrenOf(interp)) {}

  // True when Tk windows were left.
  bool clear(bool stopped) {
    for (Tcl_Interp* each : interpreterTree(interp_)) cancelAfterEvents(each);
    if (stopped) closeNewChannels();
    const bool tk = destroyTkWindowsOf(interp_);
    deleteNewChildren();
    return tk;
  }

 private:
  static std::set<Tcl_Interp*> childrenOf(Tcl_Interp* interp) {
    const std::vector<Tcl_Interp*> children = childInterpretersOf(interp);
    return {children.begin(), children.end()};
  }

  void closeNewChannels() {
    static const std::set<std::string> kStandard = {"stdin", "stdout", "stderr"};
    for (const std::string& name : channelNames(interp_))
      if (!kStandard.count(name) && !channels_.count(name)) closeTclChannel(interp_, name.c_str());
  }

  // The interpreters the run created (those that were there before it stay),
  // each deleted with its own children.
  void deleteNewChildren() {
    std::vector<Tcl_Interp*> created;
    for (Tcl_Interp* child : childInterpretersOf(interp_))
      if (!children_.count(child)) created.push_back(child);
    for (Tcl_Interp* child : created) {
      const bool topmost = std::none_of(created.begin(), created.end(), [child](Tcl_Interp* other) {
        return other != child && tcl::Tcl_GetMaster(child) == other;
      });
      if (topmost) deleteTclInterpreter(child);
    }
  }

  Tcl_Interp* interp_;
  std::set<std::string> channels_;  // the interpreter's own, before the run
  std::set<Tcl_Interp*> children_;  // the interpreters below it, before the run
};

bool textsUsable(const char* path, TextSlot* errorText, TextSlot* outputText) {
  return errorText && *errorText && outputText && *outputText && path && path[0];
}

void errorBox(WindowHandle owner, const char* text) { msgbox::show(owner, text, "Error", msgbox::Icon::error); }

// The script's first window comes up in front of the main window. A window
// manager that prevents focus stealing maps it behind the main window (which
// may be maximized) when the user worked there meanwhile, and ignores a
// raise: a window that has not got the focus shortly after its mapping is
// iconified and shown again, which the window manager takes as the user's
// request. Without a window manager (the window not reparented) it is given
// the focus. Nothing for a script that withdrew its window or has none left;
// errors are no concern of the script's.
void bringScriptWindowForward(Tcl_Interp* interp) {
  static const char kForward[] = R"tcl(catch {apply {{} {
  if {![winfo exists .] || [wm state .] eq {withdrawn}} return
  set forward {after 100 {catch {
    if {[focus] ne {} || [wm state .] ne {normal}} return
    if {[wm frame .] == [winfo id .]} {
      focus -force .
    } else {
      wm iconify .
      after 50 {catch {wm deiconify .; focus -force .}}
    }
  }}}
  if {[winfo ismapped .]} {
    uplevel #0 $forward
  } else {
    bindtags . [linsert [bindtags .] 0 KorvantaForward]
    bind KorvantaForward <Map> "bindtags . \[lsearch -all -inline -not -exact \[bindtags .\] KorvantaForward\]; $forward"
  }
}}})tcl";
  evalQuietly(interp, kForward, sizeof kForward - 1);
}

// Whether the Tk run's loop turns with none of Tcl's or Tk's code on the
// stack: Tk is not in the middle of mapping, configuring or destroying a
// window, no handler of the script runs, no wait of it is pending.
bool tkRunUnwound() { return gTkLooping && !qtServingTcl() && gLoopServesTcl == 0; }

// The Tk run's windows, and those of the interpreters it created, are to go
// (a stop, a shutdown): now when no Tcl or Tk code is on the stack,
// otherwise once its loop is back at its own level (Tk's procedures on the
// stack would go on with the windows destroyed under them).
void closeTkRunWindows() {
  if (!gTkRun) return;
  gCloseTkWindows = true;
  if (!tkRunUnwound()) return;
  gCloseTkWindows = false;
  destroyTkWindowsOf(gTkRun);
}

// Tcl's events served until no Tk main window remains.
void runTkEventLoop(Tcl_Interp* interp) {
  if (QCoreApplication::instance()) {
    // On the Qt notifier, Tcl's timers and descriptors are served as they
    // come up in Qt's loop and the timer only watches for the last window;
    // on Tcl's own notifier, the timer drains Tcl's queue. Windows that are
    // to go go at the timer's tick at the loop's own level.
    const bool notified = qtNotifierInstalled();
    constexpr int kEventsPerTick = 200;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(notified ? 20 : 10);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&loop, notified] {
      if (!notified) {
        ++gLoopServesTcl;
        for (int i = 0; i < kEventsPerTick && tcl::Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT); ++i) {
        }
        --gLoopServesTcl;
      }
      if (gCloseTkWindows || shutdownPending()) closeTkRunWindows();
      if (tk::Tk_GetNumMainWindows() <= 0) loop.quit();
    });
    if (tk::Tk_GetNumMainWindows() > 0) {
      QtServesTcl serving;
      timer.start();
      loop.exec();
      timer.stop();
    }
    if (tk::Tk_GetNumMainWindows() > 0) {
      // The application quits while the script's windows are open.
      destroyTkWindowsOf(interp);
      while (tcl::Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
      }
    }
  } else {
    tk::Tk_MainLoop();
  }
}

}  // namespace

bool scriptRunning() { return gRunning; }

bool stopScript() {
  if (!gRunning || !gYielding || gYielding->stopped()) return false;
  // A Tk script whose windows have all gone, with none of its handlers
  // running, has ended: its run only waits to return (a box of the main
  // window is up over it). It is reported as it ended.
  if (gTkRun && gTkLooping && tk::Tk_GetNumMainWindows() <= 0 && !qtServingTcl()) return false;
  gYielding->stop(kStoppedByTheUser);
  if (!gYielding->stopped()) return false;  // nothing to stop it with
  // A Tk script's windows go, those of the interpreters it created too,
  // which ends its event loop: at once, or once the stop has unwound the
  // code on the stack.
  closeTkRunWindows();
  return true;
}

bool runTclScript(const char* scriptPath, Tcl_Interp** mainInterpreter, std::unique_ptr<TMemFTxt>* errorText,
                  std::unique_ptr<TMemFTxt>* outputText, WindowHandle owner, ScriptFrom from) {
  if (gRunning) return false;
  RunGuard guard;
  bool evaluated = false;
  bool failed = true;
  if (!tclLibraryLoaded()) {
    errorBox(owner, "TCL dll not found!");
  } else if (textsUsable(scriptPath, errorText, outputText) && mainInterpreter && *mainInterpreter &&
             setupScriptContext(owner, errorText, outputText)) {
    if (Tcl_Obj* script = readScript(scriptPath, from, owner)) {
      Tcl_Interp* interp = *mainInterpreter;
      std::optional<EvaluationFailure> failure;
      RunLeftovers leftovers(interp);
      bool stopped = false;
      {
        Yielding yielding(interp);
        const int status = tcl::Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL);
        failure = failureOf(interp, status);
        stopped = yielding.stopped();
        if (stopped) failure = stoppedRun(failure);
      }
      const bool tkLeft = leftovers.clear(stopped);
      evaluated = true;
      failed = failure.has_value();
      if (failure) appendEvaluationFailure(errorText->get(), scriptPath, *failure);
      if (tkLeft) {
        failed = true;
        EvaluationFailure tk;
        tk.result = kTkInTclScript;
        appendEvaluationFailure(errorText->get(), scriptPath, tk);
      }
      releaseTclObject(script);
      tcl::Tcl_ResetResult(interp);
    }
  }
  teardownScriptContext();
  // A shutdown asked for while the script waited in Tcl's event loop.
  finishPendingShutdown();
  return evaluated && !failed;
}

bool runTkScript(const char* scriptPath, std::unique_ptr<TMemFTxt>* errorText,
                 std::unique_ptr<TMemFTxt>* outputText, WindowHandle owner, ScriptFrom from) {
  if (gRunning) return false;
  RunGuard guard;
  mylist<tptclinterp>* list = ensureTkInterpreters();
  if (!list) return false;
  Tcl_Interp* interp = nullptr;
  if (createTclInterp(&interp) != 0 && !interp) return false;
  list->append(interp);

  bool evaluated = false;
  bool failed = true;
  if (!tkLibraryLoaded()) {
    errorBox(owner, "TK dll not found!");
  } else if (tk::Tk_Init(interp) == TCL_ERROR) {
    errorBox(owner, "Error running TK_Init!");
  } else if (textsUsable(scriptPath, errorText, outputText) && setupScriptContext(owner, errorText, outputText)) {
    if (Tcl_Obj* script = readScript(scriptPath, from, owner)) {
      std::optional<EvaluationFailure> failure;
      {
        gTkRun = interp;
        Yielding yielding(interp);
        const int status = tcl::Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL);
        // The loop runs the script's handlers in the same interpreter: the
        // failure is taken now and reported once the windows are closed.
        failure = failureOf(interp, status);
        if (yielding.stopped()) {
          // Stopped while it was evaluated: its windows go now that it has
          // unwound.
          failure = stoppedRun(failure);
          destroyTkWindowsOf(interp);
        } else {
          if (tk::Tk_GetNumMainWindows() > 0) bringScriptWindowForward(interp);
          gTkLooping = true;
          runTkEventLoop(interp);
          gTkLooping = false;
          // Stopped while its windows were open: an evaluation that failed
          // keeps its own report.
          if (yielding.stopped() && !failure) failure = stoppedRun(failure);
        }
        gTkRun = nullptr;
        gCloseTkWindows = false;
      }
      evaluated = true;
      failed = failure.has_value();
      if (failure) appendEvaluationFailure(errorText->get(), scriptPath, *failure);
      releaseTclObject(script);
      tcl::Tcl_ResetResult(interp);
    }
  }
  teardownScriptContext();
  // The interpreter is of no further use: deleted, so that none stays behind
  // per run. A shutdown asked for during the loop was only noted: it is
  // carried out now, once this run no longer needs the libraries.
  deleteInterpreter(&interp);
  if (mylist<tptclinterp>* still = tkInterpreters(); still && still->getCount() > 0)
    still->removeAt(still->getCount() - 1);
  finishPendingShutdown();
  return evaluated && !failed;
}

#include "scripting/interpreters.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "foundation/windows1252.h"
#include "platform/childends.h"
#include "platform/detachedrelay.h"
#include "platform/msgbox.h"
#include "scripting/commandtable.h"
#include "scripting/qtnotifier.h"
#include "scripting/scripttext.h"
#include "scripting/tclbinding.h"

const char kTkInTclScript[] =
    "Tk was loaded into this TCL script: its windows are closed when the script ends. "
    "Tk scripts run from a TK item of the script menu file.";

namespace {

mylist<tptclinterp>* gTkInterpreters = nullptr;
Tcl_Interp* gMainInterpreter = nullptr;  // the Tcl scripts' interpreter, while it exists
bool gRunOnStack = false;
Tcl_Interp** gPendingShutdown = nullptr;  // the main slot of a shutdown put off
bool gShutdownPending = false;
QSocketNotifier* gChildEnds = nullptr;  // while Tcl runs over Qt's loop

// The first word of the program's command line (its argv[0]).
std::string programArgument() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(in, first, '\0');
  return first;
}

void reportInitFailure(Tcl_Interp* interp) {
  Tcl_Obj* name = tcl::Tcl_NewStringObj("errorInfo", -1);
  if (!name) return;
  takeTclObject(name);
  if (Tcl_Obj* info = tcl::Tcl_ObjGetVar2(interp, name, nullptr, TCL_GLOBAL_ONLY))
    reportTclInitError(tcl::Tcl_GetStringFromObj(info, nullptr));
  releaseTclObject(name);
}

// One of Tcl's own commands, kept under ours.
struct TclCommand {
  Tcl_ObjCmdProc* procedure = nullptr;
  ClientData data = nullptr;
};
TclCommand gTclInterpCommand;
TclCommand gTclPackageCommand;
TclCommand gTclLoadCommand;

void guardCommands(Tcl_Interp* interp);

std::string textOf(Tcl_Obj* object) {
  int length = 0;
  const char* text = object ? tcl::Tcl_GetStringFromObj(object, &length) : nullptr;
  return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// Tcl's own commands of each interpreter that the runner calls, taken when
// it is made (before any script could rename or replace them): "after",
// through which a run's events are cancelled, "array size", through which
// its env array is brought in line with the environment that a run's end
// set back (Tcl reads the environment again for it), and the clock's
// "GetDateFields", whose local time from the C library makes Tcl compare TZ
// with what it saw last.
struct KeptCommands {
  TclCommand after;
  TclCommand arraySize;
  TclCommand dateFields;
};
std::map<Tcl_Interp*, KeptCommands>* gKeptCommands = nullptr;

void forgetKeptCommands(ClientData data, Tcl_Interp*) {
  if (gKeptCommands) gKeptCommands->erase(static_cast<Tcl_Interp*>(data));
}

TclCommand nativeCommand(Tcl_Interp* interp, const char* name) {
  Tcl_CmdInfo info{};
  if (!tcl::Tcl_GetCommandInfo(interp, name, &info) || !info.isNativeObjectProc || !info.objProc) return {};
  return {info.objProc, info.objClientData};
}

void keepCommands(Tcl_Interp* interp) {
  if (!gKeptCommands) gKeptCommands = new std::map<Tcl_Interp*, KeptCommands>;
  if (!gKeptCommands->count(interp)) tcl::Tcl_CallWhenDeleted(interp, forgetKeptCommands, interp);
  (*gKeptCommands)[interp] = {nativeCommand(interp, "after"), nativeCommand(interp, "::tcl::array::size"),
                              nativeCommand(interp, "::tcl::clock::GetDateFields")};
}

// Calls one of Tcl's commands of the interpreter with those words; its
// status (TCL_ERROR when it was not kept).
int callKept(const TclCommand& command, const char* name, Tcl_Interp* interp, std::vector<Tcl_Obj*> words) {
  if (!command.procedure) return TCL_ERROR;
  words.insert(words.begin(), tcl::Tcl_NewStringObj(name, -1));
  for (Tcl_Obj* word : words) takeTclObject(word);
  const int status = command.procedure(command.data, interp, static_cast<int>(words.size()), words.data());
  for (Tcl_Obj* word : words) releaseTclObject(word);
  return status;
}

// The program's "exit" in place of Tcl's, hidden where Tcl hid its own (a
// safe interpreter), so that no child ends the program either.
void replaceExit(Tcl_Interp* child) {
  const ScriptCommand* exitRow = nullptr;
  for (const ScriptCommand& row : scriptCommands())
    if (std::strcmp(row.name, "exit") == 0) exitRow = &row;
  if (!exitRow) return;
  const bool hidden = tcl::Tcl_ExposeCommand(child, "exit", "exit") == TCL_OK;
  tcl::Tcl_CreateObjCommand(child, "exit", dispatchScriptCommand, const_cast<ScriptCommand*>(exitRow), nullptr);
  if (hidden || tcl::Tcl_IsSafe(child)) tcl::Tcl_HideCommand(child, "exit", "exit");
  tcl::Tcl_ResetResult(child);
}

// Tcl's "interp"; a child it creates gets the program's exit, this same
// command for its own children, and is followed by the notifier (it runs
// under the script's limit). A limit it sets is made known to the notifier.
int guardedInterpCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const int status = gTclInterpCommand.procedure(gTclInterpCommand.data, interp, objc, objv);
  if (status != TCL_OK || objc < 2) return status;
  int length = 0;
  const char* sub = tcl::Tcl_GetStringFromObj(objv[1], &length);
  // "limit" is the only subcommand beginning with "l".
  if (sub && length >= 1 && std::strncmp(sub, "limit", static_cast<size_t>(length)) == 0 && objc > 4) {
    interpreterLimitsChanged();
    return status;
  }
  // Tcl takes any unique abbreviation of "create" ("cr" on).
  if (!sub || length < 2 || std::strncmp(sub, "create", static_cast<size_t>(length)) != 0) return status;
  Tcl_Obj* path = tcl::Tcl_GetObjResult(interp);
  if (!path) return status;
  takeTclObject(path);
  if (Tcl_Interp* child = tcl::Tcl_GetSlave(interp, tcl::Tcl_GetStringFromObj(path, nullptr))) {
    replaceExit(child);
    guardCommands(child);
    keepCommands(child);
    followInterpreter(child);
  }
  tcl::Tcl_SetObjResult(interp, path);
  releaseTclObject(path);
  return status;
}

// Whether the interpreter is one of the Tcl scripts': the main one or one
// that it created, at any depth.
bool ofTclScripts(Tcl_Interp* interp) {
  for (Tcl_Interp* each = interp; each && gMainInterpreter; each = tcl::Tcl_GetMaster(each))
    if (each == gMainInterpreter) return true;
  return false;
}

// Whether Tk was loaded into the interpreter and has ended there (its main
// window destroyed): its commands can only fail ("application has been
// destroyed"), and Tcl would not start it again.
bool tkEndedIn(Tcl_Interp* interp) {
  if (!interp || !tkLibraryLoaded()) return false;
  const bool ended = tcl::Tcl_PkgPresentEx(interp, "Tk", nullptr, 0, nullptr) && !tk::Tk_MainWindow(interp);
  tcl::Tcl_ResetResult(interp);
  return ended;
}

// Tk that has ended in an interpreter of the Tcl scripts is not loaded
// there again.
bool refusesTk(Tcl_Interp* interp) {
  if (!ofTclScripts(interp) || !tkEndedIn(interp)) return false;
  tcl::Tcl_SetObjResult(interp, tcl::Tcl_NewStringObj(kTkInTclScript, -1));
  return true;
}

// "package require ?-exact? Tk ..." (Tcl takes any abbreviation of
// "require": no other subcommand begins with "r").
bool requiresTk(int objc, Tcl_Obj* const objv[]) {
  if (objc < 3) return false;
  const std::string sub = textOf(objv[1]);
  if (sub.empty() || std::string_view("require").substr(0, sub.size()) != sub) return false;
  const int name = textOf(objv[2]) == "-exact" ? 3 : 2;
  return name < objc && textOf(objv[name]) == "Tk";
}

// The interpreter into which "load ?-global? ?-lazy? ?--? file ?prefix?
// ?interp?" would load Tk, its prefix given or taken from the file name as
// Tcl takes it (the last part, without a leading "lib", its letters and
// underscores up to the first other character, in any case); null when the
// words load something else (or are wrong, which Tcl says itself).
Tcl_Interp* tkLoadTarget(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int at = 1;
  for (; at < objc; ++at) {
    const std::string word = textOf(objv[at]);
    if (word == "--") {
      ++at;
      break;
    }
    if (word.size() < 2 || word[0] != '-') break;
    if (std::string_view("-global").substr(0, word.size()) != word &&
        std::string_view("-lazy").substr(0, word.size()) != word)
      return nullptr;
  }
  if (at >= objc) return nullptr;
  std::string prefix = at + 1 < objc ? textOf(objv[at + 1]) : std::string();
  if (prefix.empty()) {
    const std::string file = textOf(objv[at]);
    const size_t slash = file.find_last_of('/');
    std::string last = slash == std::string::npos ? file : file.substr(slash + 1);
    if (last.rfind("lib", 0) == 0) last.erase(0, 3);
    for (const char c : last) {
      if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') break;
      prefix += c;
    }
  }
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (prefix != "tk") return nullptr;
  const std::string path = at + 2 < objc ? textOf(objv[at + 2]) : std::string();
  return path.empty() ? interp : tcl::Tcl_GetSlave(interp, path.c_str());
}

// Tcl's "package", which refuses Tk where it has ended.
int guardedPackageCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (requiresTk(objc, objv) && refusesTk(interp)) return TCL_ERROR;
  return gTclPackageCommand.procedure(gTclPackageCommand.data, interp, objc, objv);
}

// Tcl's "load", the same for a load of Tk into that interpreter or another.
int guardedLoadCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (Tcl_Interp* target = tkLoadTarget(interp, objc, objv); target && refusesTk(target)) {
    if (target != interp) {
      tcl::Tcl_ResetResult(target);
      tcl::Tcl_SetObjResult(interp, tcl::Tcl_NewStringObj(kTkInTclScript, -1));
    }
    return TCL_ERROR;
  }
  return gTclLoadCommand.procedure(gTclLoadCommand.data, interp, objc, objv);
}

// Puts our command over Tcl's of that name in that interpreter. Tcl's
// command keeps no data of its own and frees nothing when it goes: its
// procedure is called from ours.
void guardCommand(Tcl_Interp* interp, const char* name, TclCommand& kept, Tcl_ObjCmdProc* guard) {
  Tcl_CmdInfo info{};
  if (!tcl::Tcl_GetCommandInfo(interp, name, &info) || !info.isNativeObjectProc || !info.objProc) return;
  if (info.objProc == guard) return;
  if (info.deleteProc || info.objClientData) return;
  if (kept.procedure && kept.procedure != info.objProc) return;
  kept = {info.objProc, info.objClientData};
  tcl::Tcl_CreateObjCommand(interp, name, guard, nullptr, nullptr);
}

// Our "interp", "package" and "load" over Tcl's.
void guardCommands(Tcl_Interp* interp) {
  guardCommand(interp, "interp", gTclInterpCommand, guardedInterpCommand);
  guardCommand(interp, "package", gTclPackageCommand, guardedPackageCommand);
  guardCommand(interp, "load", gTclLoadCommand, guardedLoadCommand);
}

// The channel at the bottom of the channel's stack.
Tcl_Channel bottomOf(Tcl_Channel channel) {
  Tcl_Channel bottom = channel;
  for (Tcl_Channel below = channel; below; below = tcl::Tcl_GetStackedChannel(below)) bottom = below;
  return bottom;
}

// A command pipe, at the bottom of the channel's stack.
bool isCommandPipe(Tcl_Channel channel) {
  const Tcl_Channel bottom = channel ? bottomOf(channel) : nullptr;
  const Tcl_ChannelType* type = bottom ? tcl::Tcl_GetChannelType(bottom) : nullptr;
  return type && type->typeName && std::strcmp(type->typeName, "pipe") == 0;
}

// Whether the channel is closed for good once those interpreters let go of
// it: no other interpreter holds it, nor Tcl itself as a standard channel.
// A holder the program does not follow shows in Tcl's count: a single
// interpreter of ours holding a channel that Tcl says is shared.
bool closedForGood(Tcl_Channel channel, const std::vector<Tcl_Interp*>& leaving) {
  for (const int standard : {TCL_STDIN, TCL_STDOUT, TCL_STDERR})
    if (tcl::Tcl_GetStdChannel(standard) == channel) return false;
  int holders = 0;
  for (Tcl_Interp* each : followedInterpreters()) {
    if (!tcl::Tcl_IsChannelRegistered(each, channel)) continue;
    if (std::find(leaving.begin(), leaving.end(), each) == leaving.end()) return false;
    ++holders;
  }
  return holders > 1 || !tcl::Tcl_IsChannelShared(channel);
}

// The descriptor through which the channel's bytes reach a reader that may
// never read them (a pipe or FIFO, a socket, a terminal: anything but a file
// on disk), when Tcl may still hold bytes for it: bytes written into the
// channel and not yet handed on, or a transform stacked over it, which
// writes what it keeps when it is closed. -1 otherwise.
int heldForAPeer(Tcl_Channel channel) {
  const Tcl_Channel bottom = bottomOf(channel);
  ClientData handle = nullptr;
  if ((tcl::Tcl_OutputBuffered(channel) <= 0 && bottom == channel) ||
      tcl::Tcl_GetChannelHandle(bottom, TCL_WRITABLE, &handle) != TCL_OK)
    return -1;
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(handle));
  struct stat file {};
  if (fstat(fd, &file) != 0 || S_ISREG(file.st_mode) || S_ISBLK(file.st_mode) || S_ISDIR(file.st_mode)) return -1;
  return fd;
}

// Whether the channel is a socket still connecting: its bytes wait for the
// connection inside Tcl, which would go on with it at the descriptor.
bool stillConnecting(Tcl_Channel channel) {
  Tcl_DString value;
  tcl::Tcl_DStringInit(&value);
  const bool connecting = tcl::Tcl_GetChannelOption(nullptr, bottomOf(channel), "-connecting", &value) == TCL_OK &&
                          std::strcmp(Tcl_DStringValue(&value), "1") == 0;
  tcl::Tcl_DStringFree(&value);
  return connecting;
}

// What the descriptor leads to, in words: "a command pipe", "a pipe", "the
// FIFO /path", "a socket to 127.0.0.1:4000", or the device's path (a path
// in the program's text, as a box shows it).
std::string whereItLeads(Tcl_Channel channel, int fd) {
  if (isCommandPipe(channel)) return "a command pipe";
  struct stat file {};
  if (fstat(fd, &file) == 0 && S_ISSOCK(file.st_mode)) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    char host[INET6_ADDRSTRLEN] = {};
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "a socket";
    if (peer.ss_family == AF_INET) {
      const auto* address = reinterpret_cast<const sockaddr_in*>(&peer);
      inet_ntop(AF_INET, &address->sin_addr, host, sizeof host);
      return "a socket to " + std::string(host) + ":" + std::to_string(ntohs(address->sin_port));
    }
    if (peer.ss_family == AF_INET6) {
      const auto* address = reinterpret_cast<const sockaddr_in6*>(&peer);
      inet_ntop(AF_INET6, &address->sin6_addr, host, sizeof host);
      return "a socket to [" + std::string(host) + "]:" + std::to_string(ntohs(address->sin6_port));
    }
    return "a socket";
  }
  char target[4096] = {};
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  const std::string path =
      length > 0 ? windows1252::fromPath(std::string_view(target, static_cast<size_t>(length))) : std::string();
  if (S_ISFIFO(file.st_mode)) return path.empty() || path.rfind("pipe:", 0) == 0 ? "a pipe" : "the FIFO " + path;
  return path.empty() ? "a device" : path;
}

// A channel that is closed for good is closed without waiting for its
// reader, nor for its processes (a command pipe: in non-blocking mode, Tcl
// detaches them). What Tcl still holds for a reader that may never read is
// handed to a detached relay first (platform/detachedrelay.h), so that it
// reaches the reader whenever it reads, whether the program still runs or
// not: Tcl gives it all to the relay, which takes it at once, and nothing is
// left for a background flush that only a later turn of Tcl's event loop
// would finish (quitting would drop it). Where it cannot be handed on (the
// relay does not start, a socket is still connecting), one box says how
// many bytes to which channel may never arrive, and the channel is closed
// in non-blocking mode, which waits for nothing. A file on disk is written
// out as Tcl writes it; a channel that stays open elsewhere is not closed
// and keeps its mode.
void closesWithoutWaiting(Tcl_Channel channel) {
  const bool commandPipe = isCommandPipe(channel);
  const int fd = heldForAPeer(channel);
  if (fd < 0) {
    if (commandPipe) tcl::Tcl_SetChannelOption(nullptr, channel, "-blocking", "0");
    return;
  }
  std::string reason = "the connection is not made yet";
  const pid_t relay = stillConnecting(channel) ? -1 : interposeDetachedRelay(fd, &reason);
  if (relay > 0) {
    Tcl_Pid pid = reinterpret_cast<Tcl_Pid>(static_cast<intptr_t>(relay));
    tcl::Tcl_DetachPids(1, &pid);
    // Blocking, a flush that waited for room is done now.
    tcl::Tcl_SetChannelOption(nullptr, channel, "-blocking", "1");
    tcl::Tcl_Flush(channel);
    tcl::Tcl_SetChannelOption(nullptr, channel, "-blocking", "0");
    // Whatever the close itself still writes goes to the relay as well.
    if (const int flags = fcntl(fd, F_GETFL); flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return;
  }
  if (const int held = tcl::Tcl_OutputBuffered(channel); held > 0) {
    const char* name = tcl::Tcl_GetChannelName(channel);
    msgbox::show(nullptr,
                 std::to_string(held) + " bytes that a script wrote into " + (name ? name : "a channel") + " (" +
                     whereItLeads(channel, fd) + ") may never reach " + (commandPipe ? "its program" : "its reader") +
                     ", which has not read them yet: they could not be handed on (" + reason + ").",
                 "Error", msgbox::Icon::warning);
  }
  tcl::Tcl_SetChannelOption(nullptr, channel, "-blocking", "0");
}

// Tcl cannot go on (a value beyond its largest size, say): the process ends
// when this returns. The user is told why first.
void reportTclPanic(const char* format, ...) {
  char reason[1024] = {};
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format ? format : "", arguments);
  va_end(arguments);
  msgbox::showTaskModal(std::string("Tcl cannot go on and the program ends now:\n") + reason, "Error",
                        msgbox::Icon::error);
}

// The processes Tcl detached (a closed command pipe's, `exec ... &`, a
// relay) are reaped as soon as one of the program's children has ended,
// from Qt's loop, whether a script runs or not.
void reapWhenChildrenEnd() {
  if (gChildEnds || !QCoreApplication::instance()) return;
  const int fd = childEndsDescriptor(nullptr);
  if (fd < 0) return;
  gChildEnds = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(gChildEnds, &QSocketNotifier::activated, [fd] {
    drainChildEnds(fd);
    reapEndedProcesses();
  });
}

// Deletes the main interpreter, finalizes Tcl and frees the libraries. The
// slot is cleared, so that a later stop finds nothing left to do.
bool shutDown(Tcl_Interp** mainInterpreter) {
  delete gChildEnds;
  gChildEnds = nullptr;
  destroyTkInterpreters();
  deleteInterpreter(mainInterpreter);
  if (mainInterpreter) *mainInterpreter = nullptr;
  gMainInterpreter = nullptr;
  if (tclLibraryLoaded()) tcl::Tcl_Finalize();
  const bool tkFreed = freeTkLibrary();
  const bool tclFreed = freeTclLibrary();
  return !(tkFreed && tclFreed);
}

}  // namespace

void reportTclInitError(const char* errorInfo) {
  // A missing init.tcl passes silently: the interpreter works without its
  // library scripts. The box shows Tcl's text in the program's.
  if (errorInfo && !std::strstr(errorInfo, "Can't find a usable init.tcl"))
    msgbox::show(nullptr, programTextOf(errorInfo), "TCL init interpreter error:", msgbox::Icon::error);
}

bool startTclTk(Tcl_Interp** mainInterpreter, const std::unique_ptr<Options>* options) {
  bool failed = !loadTclLibrary(options);
  if (tclLibraryLoaded()) tcl::Tcl_SetPanicProc(reportTclPanic);
  // Before Tcl's first use: its waits must run Qt's loop.
  installQtNotifier();
  if (tclLibraryLoaded()) reapWhenChildrenEnd();
  failed = !loadTkLibrary(options) || failed;
  failed = createTclInterp(mainInterpreter) != 0 || failed;
  if (mainInterpreter) gMainInterpreter = *mainInterpreter;
  return failed;
}

bool stopTclTk(Tcl_Interp** mainInterpreter) {
  if (gRunOnStack) {
    // A script run is on the stack: the libraries must stay, and so must a
    // Tk run's windows while Tk's code may be at work on them. The Tk run's
    // loop closes them at its own level, and the runner finishes after its
    // run.
    gPendingShutdown = mainInterpreter;
    gShutdownPending = true;
    return false;
  }
  return shutDown(mainInterpreter);
}

bool finishPendingShutdown() {
  if (!gShutdownPending) return false;
  gShutdownPending = false;
  Tcl_Interp** slot = gPendingShutdown;
  gPendingShutdown = nullptr;
  shutDown(slot);
  return true;
}

bool shutdownPending() { return gShutdownPending; }

void setScriptRunOnStack(bool running) { gRunOnStack = running; }

int createTclInterp(Tcl_Interp** slot) {
  if (!slot) return 1;
  const std::string argv0 = programArgument();
  tcl::Tcl_FindExecutable(argv0.c_str());
  *slot = tcl::Tcl_CreateInterp();
  Tcl_Interp* interp = *slot;
  if (!interp) return 1;
  tcl::Tcl_Preserve(interp);
  if (tcl::Tcl_Init(interp) == TCL_ERROR) reportInitFailure(interp);
  guardCommands(interp);
  keepCommands(interp);
  followInterpreter(interp);
  if (!tcl::Tcl_SetVar(interp, "tcl_rcFileName", "~/tclshrc.tcl", TCL_GLOBAL_ONLY))
    msgbox::show(nullptr, "Cannot set tcl_rcFileName variable to ~/tclshrc.tcl value", "TCL init error",
                 msgbox::Icon::error);
  return registerTclCommands(slot) ? 0 : 1;
}

bool registerTclCommands(Tcl_Interp** slot) {
  if (!slot || !*slot) return false;
  for (const ScriptCommand& row : scriptCommands())
    tcl::Tcl_CreateObjCommand(*slot, row.name, dispatchScriptCommand, const_cast<ScriptCommand*>(&row), nullptr);
  return true;
}

bool deleteTclCommands(Tcl_Interp** slot) {
  if (!slot) return false;
  if (!*slot) return true;
  for (const ScriptCommand& row : scriptCommands())
    if (std::strcmp(row.name, "exit") != 0) tcl::Tcl_DeleteCommand(*slot, row.name);
  return true;
}

void deleteInterpreter(Tcl_Interp** slot) {
  if (!slot || !*slot) return;
  tcl::Tcl_ResetResult(*slot);
  deleteTclCommands(slot);
  tcl::Tcl_Release(*slot);
  deleteTclInterpreter(*slot);
}

std::vector<Tcl_Interp*> interpreterTree(Tcl_Interp* interp) {
  std::vector<Tcl_Interp*> all = childInterpretersOf(interp);
  all.insert(all.begin(), interp);
  return all;
}

std::set<std::string> channelNames(Tcl_Interp* interp) {
  std::set<std::string> names;
  if (tcl::Tcl_GetChannelNamesEx(interp, nullptr) == TCL_OK) {
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (tcl::Tcl_ListObjGetElements(interp, tcl::Tcl_GetObjResult(interp), &count, &items) == TCL_OK)
      for (int i = 0; i < count; ++i) names.insert(tcl::Tcl_GetStringFromObj(items[i], nullptr));
  }
  tcl::Tcl_ResetResult(interp);
  return names;
}

void deleteTclInterpreter(Tcl_Interp* interp) {
  if (!interp || !tclLibraryLoaded()) return;
  // Its channels, and those of the interpreters it created, are let go of
  // with it; those that no other interpreter holds are closed.
  const std::vector<Tcl_Interp*> tree = interpreterTree(interp);
  std::set<Tcl_Channel> seen;
  for (Tcl_Interp* each : tree) {
    for (const std::string& name : channelNames(each)) {
      const Tcl_Channel channel = tcl::Tcl_GetChannel(each, name.c_str(), nullptr);
      if (channel && seen.insert(channel).second && closedForGood(channel, tree)) closesWithoutWaiting(channel);
    }
    tcl::Tcl_ResetResult(each);
  }
  tcl::Tcl_DeleteInterp(interp);
}

void closeTclChannel(Tcl_Interp* interp, const char* name) {
  if (!interp || !name || !tclLibraryLoaded()) return;
  if (Tcl_Channel channel = tcl::Tcl_GetChannel(interp, name, nullptr)) {
    if (closedForGood(channel, {interp})) closesWithoutWaiting(channel);
    tcl::Tcl_UnregisterChannel(interp, channel);
  }
  tcl::Tcl_ResetResult(interp);
}

void reapEndedProcesses() {
  if (tclLibraryLoaded()) tcl::Tcl_ReapDetachedProcs();
}

bool destroyTkWindowsOf(Tcl_Interp* interp) {
  if (!interp || !tkLibraryLoaded() || tk::Tk_GetNumMainWindows() <= 0) return false;
  bool any = false;
  for (Tcl_Interp* each : interpreterTree(interp)) {
    if (Tk_Window main = tk::Tk_MainWindow(each)) {
      tk::Tk_DestroyWindow(main);
      any = true;
    }
  }
  return any;
}

void cancelAfterEvents(Tcl_Interp* interp) {
  if (!interp || !gKeptCommands || !tclLibraryLoaded()) return;
  const auto found = gKeptCommands->find(interp);
  if (found == gKeptCommands->end()) return;
  const TclCommand after = found->second.after;
  if (callKept(after, "after", interp, {tcl::Tcl_NewStringObj("info", -1)}) == TCL_OK) {
    Tcl_Obj* ids = tcl::Tcl_GetObjResult(interp);
    takeTclObject(ids);
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (tcl::Tcl_ListObjGetElements(nullptr, ids, &count, &items) == TCL_OK)
      for (int i = 0; i < count; ++i)
        callKept(after, "after", interp, {tcl::Tcl_NewStringObj("cancel", -1), items[i]});
    releaseTclObject(ids);
  }
  tcl::Tcl_ResetResult(interp);
}

void refreshEnvArrays() {
  if (!gMainInterpreter || !gKeptCommands || !tclLibraryLoaded()) return;
  for (Tcl_Interp* interp : interpreterTree(gMainInterpreter)) {
    const auto found = gKeptCommands->find(interp);
    if (found == gKeptCommands->end()) continue;
    callKept(found->second.arraySize, "array size", interp, {tcl::Tcl_NewStringObj("::env", -1)});
    tcl::Tcl_ResetResult(interp);
  }
}

void refreshTclTimeZone() {
  if (!gKeptCommands || !tclLibraryLoaded()) return;
  for (const auto& [interp, kept] : *gKeptCommands) {
    if (!kept.dateFields.procedure) continue;
    // The fields of second 0 in the zone of the C library (no zone data
    // given), changeover day of the Gregorian calendar as the clock's own.
    callKept(kept.dateFields, "::tcl::clock::GetDateFields", interp,
             {tcl::Tcl_NewIntObj(0), tcl::Tcl_NewStringObj("", 0), tcl::Tcl_NewIntObj(2361222)});
    tcl::Tcl_ResetResult(interp);
    return;
  }
}

mylist<tptclinterp>* tkInterpreters() { return gTkInterpreters; }

mylist<tptclinterp>* ensureTkInterpreters() {
  if (!gTkInterpreters) gTkInterpreters = new (std::nothrow) mylist<tptclinterp>();
  return gTkInterpreters;
}

void destroyTkInterpreters() {
  if (!gTkInterpreters) return;
  for (uint32_t i = 0; i < gTkInterpreters->getCount(); ++i) {
    Tcl_Interp* interp = *gTkInterpreters->at(i);
    destroyTkWindowsOf(interp);
    deleteInterpreter(&interp);
  }
  delete gTkInterpreters;
  gTkInterpreters = nullptr;
}

/*
 * Loads the Tcl and Tk shared libraries at run time from the paths the options name, and gives the
 * rest of the program the tcl:: and tk:: functions as forwarders. Each forwarder looks its entry
 * up in the loaded library on every call and returns a fixed fallback when the library or the
 * entry is missing. The two LoadedLibrary records gTcl and gTk hold each library's handle and
 * which error boxes were shown. load, free and require act on a record, and a forwarder finds
 * nothing until loadTclLibrary or loadTkLibrary has succeeded.
 */
#include "scripting/tclbinding.h"

#include <dlfcn.h>

#include <set>
#include <string>

#include "data/options.h"
#include "foundation/atomicfile.h"
#include "foundation/windows1252.h"
#include "platform/dynlib.h"
#include "platform/messages.h"
#include "platform/msgbox.h"

namespace {

// Picks the record library() returns, and is part of what the forwarding macros pass, as
// Library::tcl or Library::tk.
enum class Library { tcl, tk };

struct LoadedLibrary {
  // Only the two box texts are given; the handle starts null and no box has been shown.
  LoadedLibrary(const char* missing, const char* failed) : missingText(missing), failedText(failed) {}
  // Null while not loaded; load, free, require and every lookup test it.
  DynamicLibraryHandle module = nullptr;
  const char* missingText;          // the box of a call without the library
  const char* failedText;           // the first line of the box of a failed load
  bool missingShown = false;        // that box, once per run of the program
  std::set<std::string> missingEntries;  // entries already reported, while loaded
};

// A single record per library for the whole program, so its handle and box flags are shared by
// every caller.
LoadedLibrary gTcl("TCL DLL not found!", "The Tcl library cannot be loaded:");
LoadedLibrary gTk("TK DLL not found!", "The Tk library cannot be loaded:");

LoadedLibrary& library(Library which) { return which == Library::tcl ? gTcl : gTk; }

// The sanitizer build keeps the libraries mapped after their last close, so
// that the leak checker can still read Tcl's caches (it would report them as
// lost otherwise). No test starts Tcl twice in one process of that build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepMapped = true;
#else
constexpr bool kKeepMapped = false;
#endif

// A library the options name is loaded only by the rule of what a setting
// names (mayLoadOrRun): by its path only where no other user could change
// it, no link another user made on the way; a bare name is the loader's own
// search of the system's folders. The loader opens the path again itself:
// the check can only be on the path, and it holds because nothing on it is
// another user's to change.
bool load(LoadedLibrary& lib, const char* path) {
  // A null path becomes an empty name, so the rule and the box always have a string to work with.
  const std::string named = path ? path : "";
  // Filled only when the rule refuses the name; it stays empty when the rule allows it and the
  // loader then fails, and that is how the box chooses its reason.
  std::string refused;
  // When the rule refuses, the loader is not called and module stays null, because callers reach
  // load only while nothing is loaded.
  if (mayLoadOrRun(named, refused)) lib.module = openNamedDynamicLibrary(path, kKeepMapped);
  // Cleared on every attempt, so entries missing from a newly loaded library are reported again.
  lib.missingEntries.clear();
  if (!lib.module) {
    // One box names the library and why; the calls that then find it
    // missing say nothing more.
    if (!lib.missingShown) {
      lib.missingShown = true;
      std::string reason = refused.empty() ? dynamicLibraryError() : refused;
      const std::string shown = windows1252::fromPath(named);
      // Strips a leading "name: " from the reason so the path is not shown twice; a path shown as
      // /opt/libtcl.so with the reason "/opt/libtcl.so: cannot open" leaves "cannot open".
      if (!named.empty() && reason.compare(0, shown.size() + 2, shown + ": ") == 0) reason.erase(0, shown.size() + 2);
      // The box has no owner window, because loading can happen before any window of the run
      // exists.
      msgbox::show(nullptr,
                   std::string(lib.failedText) + "\n" + shown + "\n" +
                       (reason.empty() ? std::string("unknown error") : reason),
                   "Error", msgbox::Icon::error);
    }
    // Returns false whether the box was shown now or on an earlier failure.
    return false;
  }
  return true;
}

// With nothing loaded there is nothing to close, which counts as success.
bool free(LoadedLibrary& lib) {
  if (!lib.module) return true;
  // When closing fails, the handle is kept, so the library stays usable and a later free can try
  // again.
  if (!closeDynamicLibrary(lib.module)) {
    showLoaderError(nullptr, dynamicLibraryError());
    return false;
  }
  lib.module = nullptr;
  // After a successful close, later calls find the library missing, and the entries it lacked will
  // be reported anew after a reload.
  lib.missingEntries.clear();
  return true;
}

// Shares missingShown with load, so after a failed load's box the calls that find the library
// missing stay silent; at most one of the two boxes appears until resetTclBindingBoxes.
bool require(LoadedLibrary& lib) {
  if (lib.module) return true;
  if (!lib.missingShown) {
    lib.missingShown = true;
    msgbox::show(nullptr, lib.missingText, "Error", msgbox::Icon::error);
  }
  return false;
}

// The entry of that name in the library, looked up now; null (after its box
// the first time) when the library or the entry is missing.
void* entry(Library which, const char* name) {
  // The entry is looked up on each call and never cached, so no address outlives a free or a
  // reload.
  LoadedLibrary& lib = library(which);
  if (!require(lib)) return nullptr;
  void* address = dynamicLibrarySymbol(lib.module, name);
  // insert(...).second is true only the first time a name is added, so each missing entry gets one
  // box while the library stays loaded.
  if (!address && lib.missingEntries.insert(name).second) showLoaderError(name, dynamicLibraryError());
  return address;
}

// F is the forwarder's own pointer type, and the cast assumes the library's entry has that same
// signature. R is deduced from the fallback, which is why the callers cast nullptr to the exact
// return type (a bare nullptr would make R std::nullptr_t).
template <typename F, typename R, typename... A>
R forward(Library which, const char* name, R fallback, A... args) {
  const F function = reinterpret_cast<F>(entry(which, name));
  return function ? function(args...) : fallback;
}

template <typename F, typename... A>
void forwardVoid(Library which, const char* name, A... args) {
  const F function = reinterpret_cast<F>(entry(which, name));
  if (function) function(args...);
}

}  // namespace

// Returns true without trying anything when the library is already loaded or there is no options
// record, so true does not mean loaded; tclLibraryLoaded and requireTclLibrary tell that.
bool loadTclLibrary(const std::unique_ptr<Options>* options) {
  if (gTcl.module || !options || !*options) return true;
  return load(gTcl, (*options)->tclLibraryPath);
}

bool loadTkLibrary(const std::unique_ptr<Options>* options) {
  if (gTk.module || !options || !*options) return true;
  return load(gTk, (*options)->tkLibraryPath);
}

// The forwarders need no reset after this, because they look their entries up again on each call.
bool freeTclLibrary() { return free(gTcl); }
bool freeTkLibrary() { return free(gTk); }
bool requireTclLibrary() { return require(gTcl); }
bool requireTkLibrary() { return require(gTk); }
bool tclLibraryLoaded() { return gTcl.module != nullptr; }
bool tkLibraryLoaded() { return gTk.module != nullptr; }

// dladdr gives the base of the loaded object that holds an address. The address belongs to Tk when
// that base equals the base of the object holding Tk's own Tk_MainWindow. It is false without Tk,
// for a null address, or when either lookup fails.
bool tkLibraryHolds(const void* address) {
  if (!gTk.module || !address) return false;
  void* known = dynamicLibrarySymbol(gTk.module, "Tk_MainWindow");
  Dl_info of{};
  Dl_info tk{};
  return known && dladdr(address, &of) != 0 && dladdr(known, &tk) != 0 && of.dli_fbase == tk.dli_fbase;
}

// Lets the next failure show its boxes again; the handles stay as they are.
void resetTclBindingBoxes() {
  for (LoadedLibrary* lib : {&gTcl, &gTk}) {
    lib->missingShown = false;
    lib->missingEntries.clear();
  }
}

// Changes the count in the Tcl_Obj itself, with no library call.
void takeTclObject(Tcl_Obj* object) {
  if (object) ++object->refCount;
}

void releaseTclObject(Tcl_Obj* object) {
  // Compares the count before the decrement: a count of 1 drops to 0 and the object is freed, a
  // count of 2 drops to 1 and it is kept. An object never taken (count 0) is freed as well.
  if (object && object->refCount-- <= 1) tcl::TclFreeObj(object);
}

// The call of the entry `name` of the library `lib` (tcl or tk), with the
// forwarder's own signature.
#define KV_FORWARD(lib, name, fallback, ...) \
  forward<decltype(&lib::name)>(Library::lib, #name, fallback __VA_OPT__(, ) __VA_ARGS__)
// The void form of KV_FORWARD, used for entries that return nothing.
#define KV_FORWARD_VOID(lib, name, ...) \
  forwardVoid<decltype(&lib::name)>(Library::lib, #name __VA_OPT__(, ) __VA_ARGS__)

namespace tcl {

// A shorthand for KV_FORWARD of the tcl library, used only inside this namespace and undefined
// after it.
#define KV_TCL(name, fallback, ...) KV_FORWARD(tcl, name, fallback __VA_OPT__(, ) __VA_ARGS__)
#define KV_TCL_VOID(name, ...) KV_FORWARD_VOID(tcl, name __VA_OPT__(, ) __VA_ARGS__)

// Each void forwarder in this namespace does nothing without the library, after the box of require
// or entry.
void Tcl_Preserve(ClientData data) { KV_TCL_VOID(Tcl_Preserve, data); }
// Constructors of Tcl objects return null without the library, so their callers get no object.
Tcl_Obj* Tcl_NewBooleanObj(int value) { return KV_TCL(Tcl_NewBooleanObj, (Tcl_Obj*)nullptr, value); }
Tcl_Obj* Tcl_NewStringObj(const char* bytes, int length) {
  return KV_TCL(Tcl_NewStringObj, (Tcl_Obj*)nullptr, bytes, length);
}
Tcl_Obj* Tcl_NewDoubleObj(double value) { return KV_TCL(Tcl_NewDoubleObj, (Tcl_Obj*)nullptr, value); }
Tcl_Obj* Tcl_NewIntObj(int value) { return KV_TCL(Tcl_NewIntObj, (Tcl_Obj*)nullptr, value); }
Tcl_Obj* Tcl_NewLongObj(long value) { return KV_TCL(Tcl_NewLongObj, (Tcl_Obj*)nullptr, value); }
int Tcl_GetIntFromObj(Tcl_Interp* interp, Tcl_Obj* object, int* value) {
  // Getters and evaluators fall back to TCL_ERROR, so a missing library reads as a failed call.
  return KV_TCL(Tcl_GetIntFromObj, TCL_ERROR, interp, object, value);
}
int Tcl_GetWideIntFromObj(Tcl_Interp* interp, Tcl_Obj* object, Tcl_WideInt* value) {
  return KV_TCL(Tcl_GetWideIntFromObj, TCL_ERROR, interp, object, value);
}
int Tcl_GetDoubleFromObj(Tcl_Interp* interp, Tcl_Obj* object, double* value) {
  return KV_TCL(Tcl_GetDoubleFromObj, TCL_ERROR, interp, object, value);
}
Tcl_Obj* Tcl_ConcatObj(int objc, Tcl_Obj* const objv[]) {
  return KV_TCL(Tcl_ConcatObj, (Tcl_Obj*)nullptr, objc, objv);
}
void Tcl_ResetResult(Tcl_Interp* interp) { KV_TCL_VOID(Tcl_ResetResult, interp); }
const char* Tcl_GetStringResult(Tcl_Interp* interp) {
  return KV_TCL(Tcl_GetStringResult, (const char*)nullptr, interp);
}
char* Tcl_GetStringFromObj(Tcl_Obj* object, int* length) {
  return KV_TCL(Tcl_GetStringFromObj, (char*)nullptr, object, length);
}
Tcl_UniChar* Tcl_GetUnicodeFromObj(Tcl_Obj* object, int* length) {
  return KV_TCL(Tcl_GetUnicodeFromObj, (Tcl_UniChar*)nullptr, object, length);
}
void TclFreeObj(Tcl_Obj* object) { KV_TCL_VOID(TclFreeObj, object); }
void Tcl_Release(ClientData data) { KV_TCL_VOID(Tcl_Release, data); }
void Tcl_SetObjResult(Tcl_Interp* interp, Tcl_Obj* object) { KV_TCL_VOID(Tcl_SetObjResult, interp, object); }
Tcl_Channel Tcl_GetStdChannel(int type) { return KV_TCL(Tcl_GetStdChannel, (Tcl_Channel) nullptr, type); }
int Tcl_Write(Tcl_Channel channel, const char* bytes, int length) {
  return KV_TCL(Tcl_Write, 1, channel, bytes, length);
}
int Tcl_Flush(Tcl_Channel channel) { return KV_TCL(Tcl_Flush, 1, channel); }
Tcl_Obj* Tcl_DuplicateObj(Tcl_Obj* object) { return KV_TCL(Tcl_DuplicateObj, (Tcl_Obj*)nullptr, object); }
void Tcl_AppendToObj(Tcl_Obj* object, const char* bytes, int length) {
  KV_TCL_VOID(Tcl_AppendToObj, object, bytes, length);
}
Tcl_Interp* Tcl_CreateInterp() { return KV_TCL(Tcl_CreateInterp, (Tcl_Interp*)nullptr); }
int Tcl_Init(Tcl_Interp* interp) { return KV_TCL(Tcl_Init, TCL_ERROR, interp); }
void Tcl_DeleteInterp(Tcl_Interp* interp) { KV_TCL_VOID(Tcl_DeleteInterp, interp); }
void Tcl_Finalize() { KV_TCL_VOID(Tcl_Finalize); }
Tcl_Command Tcl_CreateObjCommand(Tcl_Interp* interp, const char* name, Tcl_ObjCmdProc* procedure,
                                 ClientData data, Tcl_CmdDeleteProc* deleteProcedure) {
  return KV_TCL(Tcl_CreateObjCommand, (Tcl_Command) nullptr, interp, name, procedure, data, deleteProcedure);
}
int Tcl_DeleteCommand(Tcl_Interp* interp, const char* name) { return KV_TCL(Tcl_DeleteCommand, 1, interp, name); }
const char* Tcl_GetVar(Tcl_Interp* interp, const char* name, int flags) {
  return KV_TCL(Tcl_GetVar, (const char*)nullptr, interp, name, flags);
}
void Tcl_FindExecutable(const char* argv0) { KV_TCL_VOID(Tcl_FindExecutable, argv0); }
const char* Tcl_SetVar(Tcl_Interp* interp, const char* name, const char* value, int flags) {
  return KV_TCL(Tcl_SetVar, (const char*)nullptr, interp, name, value, flags);
}
int Tcl_EvalObjEx(Tcl_Interp* interp, Tcl_Obj* object, int flags) {
  return KV_TCL(Tcl_EvalObjEx, TCL_ERROR, interp, object, flags);
}
int Tcl_EvalObjv(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int flags) {
  return KV_TCL(Tcl_EvalObjv, TCL_ERROR, interp, objc, objv, flags);
}
Tcl_Obj* Tcl_ObjGetVar2(Tcl_Interp* interp, Tcl_Obj* name, Tcl_Obj* index, int flags) {
  return KV_TCL(Tcl_ObjGetVar2, (Tcl_Obj*)nullptr, interp, name, index, flags);
}
// Without the entry, the error line reads as 0.
int Tcl_GetErrorLine(Tcl_Interp* interp) { return KV_TCL(Tcl_GetErrorLine, 0, interp); }
// 0 is what Tcl_DoOneEvent returns when it handled no event, so without the library every call
// reports that nothing was done.
int Tcl_DoOneEvent(int flags) { return KV_TCL(Tcl_DoOneEvent, 0, flags); }
void Tcl_SetNotifier(Tcl_NotifierProcs* procs) { KV_TCL_VOID(Tcl_SetNotifier, procs); }
int Tcl_ServiceAll() { return KV_TCL(Tcl_ServiceAll, 0); }
// Without the library the mode reads as TCL_SERVICE_NONE.
int Tcl_SetServiceMode(int mode) { return KV_TCL(Tcl_SetServiceMode, TCL_SERVICE_NONE, mode); }
char* Tcl_Alloc(unsigned int size) { return KV_TCL(Tcl_Alloc, (char*)nullptr, size); }
void Tcl_QueueEvent(Tcl_Event* event, Tcl_QueuePosition position) { KV_TCL_VOID(Tcl_QueueEvent, event, position); }
void Tcl_GetTime(Tcl_Time* time) { KV_TCL_VOID(Tcl_GetTime, time); }
void Tcl_LimitAddHandler(Tcl_Interp* interp, int type, Tcl_LimitHandlerProc* handler, ClientData data,
                         Tcl_LimitHandlerDeleteProc* deleteProcedure) {
  KV_TCL_VOID(Tcl_LimitAddHandler, interp, type, handler, data, deleteProcedure);
}
void Tcl_LimitRemoveHandler(Tcl_Interp* interp, int type, Tcl_LimitHandlerProc* handler, ClientData data) {
  KV_TCL_VOID(Tcl_LimitRemoveHandler, interp, type, handler, data);
}
void Tcl_LimitSetTime(Tcl_Interp* interp, Tcl_Time* deadline) { KV_TCL_VOID(Tcl_LimitSetTime, interp, deadline); }
void Tcl_LimitTypeSet(Tcl_Interp* interp, int type) { KV_TCL_VOID(Tcl_LimitTypeSet, interp, type); }
void Tcl_LimitTypeReset(Tcl_Interp* interp, int type) { KV_TCL_VOID(Tcl_LimitTypeReset, interp, type); }
void Tcl_LimitGetTime(Tcl_Interp* interp, Tcl_Time* deadline) { KV_TCL_VOID(Tcl_LimitGetTime, interp, deadline); }
int Tcl_LimitTypeEnabled(Tcl_Interp* interp, int type) { return KV_TCL(Tcl_LimitTypeEnabled, 0, interp, type); }
// Falls back to TCL_OK, so no limit is ever reported as exceeded without the library.
int Tcl_LimitCheck(Tcl_Interp* interp) { return KV_TCL(Tcl_LimitCheck, TCL_OK, interp); }
int Tcl_CancelEval(Tcl_Interp* interp, Tcl_Obj* result, ClientData data, int flags) {
  return KV_TCL(Tcl_CancelEval, TCL_ERROR, interp, result, data, flags);
}
// TCL_OK here means the evaluation is not canceled.
int Tcl_Canceled(Tcl_Interp* interp, int flags) { return KV_TCL(Tcl_Canceled, TCL_OK, interp, flags); }
Tcl_InterpState Tcl_SaveInterpState(Tcl_Interp* interp, int status) {
  return KV_TCL(Tcl_SaveInterpState, (Tcl_InterpState) nullptr, interp, status);
}
int Tcl_RestoreInterpState(Tcl_Interp* interp, Tcl_InterpState state) {
  return KV_TCL(Tcl_RestoreInterpState, TCL_ERROR, interp, state);
}
int Tcl_AsyncReady() { return KV_TCL(Tcl_AsyncReady, 0); }
// Without the library, the code it was given comes back unchanged.
int Tcl_AsyncInvoke(Tcl_Interp* interp, int code) { return KV_TCL(Tcl_AsyncInvoke, code, interp, code); }
Tcl_Interp* Tcl_GetMaster(Tcl_Interp* interp) { return KV_TCL(Tcl_GetMaster, (Tcl_Interp*)nullptr, interp); }
Tcl_Interp* Tcl_GetSlave(Tcl_Interp* interp, const char* path) {
  return KV_TCL(Tcl_GetSlave, (Tcl_Interp*)nullptr, interp, path);
}
int Tcl_IsSafe(Tcl_Interp* interp) { return KV_TCL(Tcl_IsSafe, 0, interp); }
void Tcl_CallWhenDeleted(Tcl_Interp* interp, Tcl_InterpDeleteProc* procedure, ClientData data) {
  KV_TCL_VOID(Tcl_CallWhenDeleted, interp, procedure, data);
}
int Tcl_GetCommandInfo(Tcl_Interp* interp, const char* name, Tcl_CmdInfo* info) {
  return KV_TCL(Tcl_GetCommandInfo, 0, interp, name, info);
}
int Tcl_HideCommand(Tcl_Interp* interp, const char* name, const char* hiddenName) {
  return KV_TCL(Tcl_HideCommand, TCL_ERROR, interp, name, hiddenName);
}
int Tcl_ExposeCommand(Tcl_Interp* interp, const char* hiddenName, const char* name) {
  return KV_TCL(Tcl_ExposeCommand, TCL_ERROR, interp, hiddenName, name);
}
int Tcl_GetChannelNamesEx(Tcl_Interp* interp, const char* pattern) {
  return KV_TCL(Tcl_GetChannelNamesEx, TCL_ERROR, interp, pattern);
}
Tcl_Channel Tcl_GetChannel(Tcl_Interp* interp, const char* name, int* mode) {
  return KV_TCL(Tcl_GetChannel, (Tcl_Channel) nullptr, interp, name, mode);
}
int Tcl_UnregisterChannel(Tcl_Interp* interp, Tcl_Channel channel) {
  return KV_TCL(Tcl_UnregisterChannel, TCL_ERROR, interp, channel);
}
const Tcl_ChannelType* Tcl_GetChannelType(Tcl_Channel channel) {
  return KV_TCL(Tcl_GetChannelType, (const Tcl_ChannelType*)nullptr, channel);
}
Tcl_Channel Tcl_GetStackedChannel(Tcl_Channel channel) {
  return KV_TCL(Tcl_GetStackedChannel, (Tcl_Channel) nullptr, channel);
}
int Tcl_SetChannelOption(Tcl_Interp* interp, Tcl_Channel channel, const char* name, const char* value) {
  return KV_TCL(Tcl_SetChannelOption, TCL_ERROR, interp, channel, name, value);
}
int Tcl_GetChannelOption(Tcl_Interp* interp, Tcl_Channel channel, const char* name, Tcl_DString* value) {
  return KV_TCL(Tcl_GetChannelOption, TCL_ERROR, interp, channel, name, value);
}
void Tcl_DStringInit(Tcl_DString* string) { KV_TCL_VOID(Tcl_DStringInit, string); }
void Tcl_DStringFree(Tcl_DString* string) { KV_TCL_VOID(Tcl_DStringFree, string); }
const char* Tcl_GetChannelName(Tcl_Channel channel) {
  return KV_TCL(Tcl_GetChannelName, (const char*)nullptr, channel);
}
int Tcl_IsChannelRegistered(Tcl_Interp* interp, Tcl_Channel channel) {
  return KV_TCL(Tcl_IsChannelRegistered, 0, interp, channel);
}
int Tcl_IsChannelShared(Tcl_Channel channel) { return KV_TCL(Tcl_IsChannelShared, 0, channel); }
int Tcl_GetChannelHandle(Tcl_Channel channel, int direction, ClientData* handle) {
  return KV_TCL(Tcl_GetChannelHandle, TCL_ERROR, channel, direction, handle);
}
int Tcl_OutputBuffered(Tcl_Channel channel) { return KV_TCL(Tcl_OutputBuffered, 0, channel); }
void Tcl_DetachPids(int count, Tcl_Pid* pids) { KV_TCL_VOID(Tcl_DetachPids, count, pids); }
void Tcl_ReapDetachedProcs() { KV_TCL_VOID(Tcl_ReapDetachedProcs); }
const char* Tcl_PkgPresentEx(Tcl_Interp* interp, const char* name, const char* version, int exact,
                             void* clientData) {
  return KV_TCL(Tcl_PkgPresentEx, (const char*)nullptr, interp, name, version, exact, clientData);
}
int Tcl_ListObjGetElements(Tcl_Interp* interp, Tcl_Obj* list, int* count, Tcl_Obj*** elements) {
  return KV_TCL(Tcl_ListObjGetElements, TCL_ERROR, interp, list, count, elements);
}
Tcl_Obj* Tcl_GetObjResult(Tcl_Interp* interp) { return KV_TCL(Tcl_GetObjResult, (Tcl_Obj*)nullptr, interp); }
void Tcl_SetPanicProc(Tcl_PanicProc* procedure) { KV_TCL_VOID(Tcl_SetPanicProc, procedure); }

#undef KV_TCL
#undef KV_TCL_VOID

}  // namespace tcl

namespace tk {

// Without Tk there is no main window, and the result is null.
Tk_Window Tk_MainWindow(Tcl_Interp* interp) { return KV_FORWARD(tk, Tk_MainWindow, (Tk_Window) nullptr, interp); }
int Tk_Init(Tcl_Interp* interp) { return KV_FORWARD(tk, Tk_Init, TCL_ERROR, interp); }
void Tk_MainLoop() { KV_FORWARD_VOID(tk, Tk_MainLoop); }
void Tk_DestroyWindow(Tk_Window window) { KV_FORWARD_VOID(tk, Tk_DestroyWindow, window); }
// Without Tk the count is 0, the same as when no main window is open.
int Tk_GetNumMainWindows() { return KV_FORWARD(tk, Tk_GetNumMainWindows, 0); }

}  // namespace tk

#undef KV_FORWARD
#undef KV_FORWARD_VOID

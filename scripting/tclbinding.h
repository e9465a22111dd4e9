// The Tcl and Tk libraries, loaded at run time and reached through
// forwarding functions of our own.
//
// The program is never linked against Tcl or Tk. The options name the two
// libraries ("libtcl8.6.so" and "libtk8.6.so" by default, found by the
// loader's search; an absolute path is taken as it is); startTclTk loads them
// at start-up and stopTclTk frees them (scripting/interpreters.h). Every Tcl
// or Tk function the scripting layer calls is a forwarder in namespace tcl or
// tk with the published signature: it checks that its library is loaded,
// looks the entry up by name at that very call (nothing is cached, so a
// library loaded or freed in between is seen at once) and calls it. When the
// library or the entry is missing the forwarder answers a fixed default
// (TCL_ERROR, a null object, null text...), after a box the first time only:
// "TCL DLL not found!" / "TK DLL not found!" once per run of the program
// (none after a failed load, whose own box has said why), a missing entry
// once per name while its library stays loaded.
//
// Only tcl.h's types are used (no stubs, no memory debugging); Tk's window
// handle is declared here as the opaque pointer it is. UI thread only.
#pragma once

#include <tcl.h>

#include <memory>

// tcl.h makes these three macros over other entries; the forwarders carry the
// names themselves.
#undef Tcl_NewBooleanObj
#undef Tcl_GetVar
#undef Tcl_SetVar

struct Options;

// Tk's handle of a window.
typedef struct Tk_Window_* Tk_Window;

// Loads the library named by the options, when not loaded yet. No holder or
// no record in it: true, nothing done. A failed load shows one box, once a
// run: "The Tcl library cannot be loaded:" (or Tk), the name and the
// loader's reason; it leaves the library absent and answers false.
bool loadTclLibrary(const std::unique_ptr<Options>* options);
bool loadTkLibrary(const std::unique_ptr<Options>* options);
// Frees the library (nothing loaded: true). A failed free shows the loader's
// reason and keeps the handle: false.
bool freeTclLibrary();
bool freeTkLibrary();
// True when the library is loaded; otherwise false, after the "not found" box
// the first time it is asked in this run of the program.
bool requireTclLibrary();
bool requireTkLibrary();
// Whether the library is loaded, without any box.
bool tclLibraryLoaded();
bool tkLibraryLoaded();
// Whether the code at that address belongs to the loaded Tk library.
bool tkLibraryHolds(const void* address);
// Tests: forget which boxes were shown, so that each shows once more.
void resetTclBindingBoxes();

// The reference counts of Tcl objects, kept as tcl.h's macros keep them: a
// taken object is counted once more; a released one is freed (through the
// TclFreeObj forwarder) when its count drops to zero. Null objects are ignored.
void takeTclObject(Tcl_Obj* object);
void releaseTclObject(Tcl_Obj* object);

namespace tcl {
void Tcl_Preserve(ClientData data);
Tcl_Obj* Tcl_NewBooleanObj(int value);
Tcl_Obj* Tcl_NewStringObj(const char* bytes, int length);
Tcl_Obj* Tcl_NewDoubleObj(double value);
Tcl_Obj* Tcl_NewIntObj(int value);
Tcl_Obj* Tcl_NewLongObj(long value);
int Tcl_GetIntFromObj(Tcl_Interp* interp, Tcl_Obj* object, int* value);
int Tcl_GetWideIntFromObj(Tcl_Interp* interp, Tcl_Obj* object, Tcl_WideInt* value);
int Tcl_GetDoubleFromObj(Tcl_Interp* interp, Tcl_Obj* object, double* value);
Tcl_Obj* Tcl_ConcatObj(int objc, Tcl_Obj* const objv[]);
void Tcl_ResetResult(Tcl_Interp* interp);
const char* Tcl_GetStringResult(Tcl_Interp* interp);
char* Tcl_GetStringFromObj(Tcl_Obj* object, int* length);
// The characters of an object, as Tcl holds them (UTF-16 units here).
Tcl_UniChar* Tcl_GetUnicodeFromObj(Tcl_Obj* object, int* length);
void TclFreeObj(Tcl_Obj* object);
void Tcl_Release(ClientData data);
void Tcl_SetObjResult(Tcl_Interp* interp, Tcl_Obj* object);
Tcl_Channel Tcl_GetStdChannel(int type);
int Tcl_Write(Tcl_Channel channel, const char* bytes, int length);
int Tcl_Flush(Tcl_Channel channel);
Tcl_Obj* Tcl_DuplicateObj(Tcl_Obj* object);
void Tcl_AppendToObj(Tcl_Obj* object, const char* bytes, int length);
Tcl_Interp* Tcl_CreateInterp();
int Tcl_Init(Tcl_Interp* interp);
void Tcl_DeleteInterp(Tcl_Interp* interp);
void Tcl_Finalize();
Tcl_Command Tcl_CreateObjCommand(Tcl_Interp* interp, const char* name, Tcl_ObjCmdProc* procedure,
                                 ClientData data, Tcl_CmdDeleteProc* deleteProcedure);
int Tcl_DeleteCommand(Tcl_Interp* interp, const char* name);
const char* Tcl_GetVar(Tcl_Interp* interp, const char* name, int flags);
void Tcl_FindExecutable(const char* argv0);
const char* Tcl_SetVar(Tcl_Interp* interp, const char* name, const char* value, int flags);
int Tcl_EvalObjEx(Tcl_Interp* interp, Tcl_Obj* object, int flags);
int Tcl_EvalObjv(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int flags);
Tcl_Obj* Tcl_ObjGetVar2(Tcl_Interp* interp, Tcl_Obj* name, Tcl_Obj* index, int flags);
// The line of the last error, counted from 1 in the evaluated text (8.6 no
// longer shows the interpreter's errorLine field); 0 without the library.
int Tcl_GetErrorLine(Tcl_Interp* interp);
// One pass of Tcl's event loop; 0 without the library.
int Tcl_DoOneEvent(int flags);
// The notifier's side of the event loop (scripting/qtnotifier.h).
void Tcl_SetNotifier(Tcl_NotifierProcs* procs);
int Tcl_ServiceAll();
int Tcl_SetServiceMode(int mode);
char* Tcl_Alloc(unsigned int size);
void Tcl_QueueEvent(Tcl_Event* event, Tcl_QueuePosition position);
// The interpreter's time limit and its handlers, script cancellation and the
// asynchronous handlers Tcl runs between two of its steps.
void Tcl_GetTime(Tcl_Time* time);
void Tcl_LimitAddHandler(Tcl_Interp* interp, int type, Tcl_LimitHandlerProc* handler, ClientData data,
                         Tcl_LimitHandlerDeleteProc* deleteProcedure);
void Tcl_LimitRemoveHandler(Tcl_Interp* interp, int type, Tcl_LimitHandlerProc* handler, ClientData data);
void Tcl_LimitSetTime(Tcl_Interp* interp, Tcl_Time* deadline);
void Tcl_LimitTypeSet(Tcl_Interp* interp, int type);
void Tcl_LimitTypeReset(Tcl_Interp* interp, int type);
void Tcl_LimitGetTime(Tcl_Interp* interp, Tcl_Time* deadline);
int Tcl_LimitTypeEnabled(Tcl_Interp* interp, int type);
int Tcl_LimitCheck(Tcl_Interp* interp);
int Tcl_CancelEval(Tcl_Interp* interp, Tcl_Obj* result, ClientData data, int flags);
int Tcl_Canceled(Tcl_Interp* interp, int flags);
// The interpreter's result and error state (its errorInfo, errorCode and
// return options), taken, and put back (which frees what was taken).
Tcl_InterpState Tcl_SaveInterpState(Tcl_Interp* interp, int status);
int Tcl_RestoreInterpState(Tcl_Interp* interp, Tcl_InterpState state);
int Tcl_AsyncReady();
int Tcl_AsyncInvoke(Tcl_Interp* interp, int code);
// Child interpreters, their commands and channels.
Tcl_Interp* Tcl_GetMaster(Tcl_Interp* interp);
Tcl_Interp* Tcl_GetSlave(Tcl_Interp* interp, const char* path);
int Tcl_IsSafe(Tcl_Interp* interp);
void Tcl_CallWhenDeleted(Tcl_Interp* interp, Tcl_InterpDeleteProc* procedure, ClientData data);
int Tcl_GetCommandInfo(Tcl_Interp* interp, const char* name, Tcl_CmdInfo* info);
int Tcl_HideCommand(Tcl_Interp* interp, const char* name, const char* hiddenName);
int Tcl_ExposeCommand(Tcl_Interp* interp, const char* hiddenName, const char* name);
int Tcl_GetChannelNamesEx(Tcl_Interp* interp, const char* pattern);
Tcl_Channel Tcl_GetChannel(Tcl_Interp* interp, const char* name, int* mode);
int Tcl_UnregisterChannel(Tcl_Interp* interp, Tcl_Channel channel);
const Tcl_ChannelType* Tcl_GetChannelType(Tcl_Channel channel);
Tcl_Channel Tcl_GetStackedChannel(Tcl_Channel channel);
int Tcl_SetChannelOption(Tcl_Interp* interp, Tcl_Channel channel, const char* name, const char* value);
// The option's value into the string (made with Tcl_DStringInit, freed with
// Tcl_DStringFree); TCL_ERROR for an option the channel does not have.
int Tcl_GetChannelOption(Tcl_Interp* interp, Tcl_Channel channel, const char* name, Tcl_DString* value);
void Tcl_DStringInit(Tcl_DString* string);
void Tcl_DStringFree(Tcl_DString* string);
// The channel's name, as its scripts know it.
const char* Tcl_GetChannelName(Tcl_Channel channel);
// Whether the interpreter holds the channel; whether more than one holder
// (an interpreter, or Tcl itself for a standard channel) does.
int Tcl_IsChannelRegistered(Tcl_Interp* interp, Tcl_Channel channel);
int Tcl_IsChannelShared(Tcl_Channel channel);
// The channel's operating-system handle for that direction (a descriptor);
// TCL_ERROR when it has none.
int Tcl_GetChannelHandle(Tcl_Channel channel, int direction, ClientData* handle);
// The bytes written into the channel and not yet handed to its device.
int Tcl_OutputBuffered(Tcl_Channel channel);
// Hands those processes to Tcl, which reaps them once they have ended.
void Tcl_DetachPids(int count, Tcl_Pid* pids);
// Waits for none of the processes Tcl has detached; those that ended are
// reaped.
void Tcl_ReapDetachedProcs();
// The version of the package present in the interpreter; null (and the
// reason as the result) when there is none.
const char* Tcl_PkgPresentEx(Tcl_Interp* interp, const char* name, const char* version, int exact,
                             void* clientData);
int Tcl_ListObjGetElements(Tcl_Interp* interp, Tcl_Obj* list, int* count, Tcl_Obj*** elements);
Tcl_Obj* Tcl_GetObjResult(Tcl_Interp* interp);
// The procedure Tcl calls when it cannot go on (a value beyond its largest
// size); the process ends after it.
void Tcl_SetPanicProc(Tcl_PanicProc* procedure);
}  // namespace tcl

namespace tk {
Tk_Window Tk_MainWindow(Tcl_Interp* interp);
int Tk_Init(Tcl_Interp* interp);
void Tk_MainLoop();
void Tk_DestroyWindow(Tk_Window window);
// The number of Tk main windows open in the process; 0 without the library.
int Tk_GetNumMainWindows();
}  // namespace tk

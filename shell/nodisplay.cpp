/*
 * Decides, before Qt starts, whether windows can be shown, and gives the line printed when they
 * cannot. Naming a Qt platform counts as enough; otherwise the X display in DISPLAY must accept a
 * real connection, made through libxcb loaded only for this probe.
 */
#include "shell/nodisplay.h"

#include <dlfcn.h>

#include <cstdlib>

namespace shell {

namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  // An empty value counts the same as an unset one.
  return value && *value;
}

// Opens and closes a connection to the X display through libxcb, loaded only
// for the question.
bool xDisplayAnswers() {
  // When libxcb cannot be loaded, the answer is "no display", never an error.
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool ok = false;
  if (connect && hasError && disconnect) {
    // A null display name makes xcb read DISPLAY itself. xcb hands back a connection object even
    // on failure, hence the error check.
    void* connection = connect(nullptr, nullptr);
    ok = connection && hasError(connection) == 0;
    // An errored connection is still disconnected to free it. This happens before `dlclose`,
    // because the function pointers point into the library.
    if (connection) disconnect(connection);
  }
  dlclose(xcb);
  return ok;
}

}  // namespace

bool displayAvailable() {
  // A named platform is trusted without probing, so offscreen or other non-X platforms skip the X
  // check.
  if (named("QT_QPA_PLATFORM")) return true;
  if (!named("DISPLAY")) return false;
  return xDisplayAnswers();
}

std::string noDisplayMessage() {
  return "korvanta: no display to show its windows on (DISPLAY is unset or cannot be opened); "
         "start it from a desktop session, or without one run: xvfb-run -a make run";
}

}  // namespace shell

#include "platform/qt/displaycheck.h"

#include <dlfcn.h>

#include <cstdlib>

namespace korvanta {

namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

DisplayCheck::DisplayCheck() {
  if (named("QT_QPA_PLATFORM")) {
    available_ = true;
    return;
  }
  if (!named("DISPLAY")) return;
  library_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library_) return;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(library_, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(library_, "xcb_connection_has_error"));
  disconnect_ = reinterpret_cast<void (*)(void*)>(dlsym(library_, "xcb_disconnect"));
  if (connect && hasError && disconnect_) {
    connection_ = connect(nullptr, nullptr);
    available_ = connection_ && hasError(connection_) == 0;
  }
  if (!available_) letGo();
}

DisplayCheck::~DisplayCheck() { letGo(); }

void DisplayCheck::letGo() {
  if (connection_ && disconnect_) disconnect_(connection_);
  connection_ = nullptr;
  if (library_) dlclose(library_);
  library_ = nullptr;
}

std::string noDisplayMessage(std::string_view program, std::string_view withoutDesktop) {
  std::string line(program);
  line += ": no display to show its windows on (DISPLAY is unset or cannot be opened); "
          "start it from a desktop session, or without one run: xvfb-run -a ";
  line += withoutDesktop;
  return line;
}

}  // namespace korvanta

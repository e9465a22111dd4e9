#include "platform/dynlib.h"

#include <dlfcn.h>

#include <cstring>

namespace {
thread_local std::string gLastError;

void remember(const char* what) { gLastError = what ? what : ""; }
}  // namespace

DynamicLibraryHandle openDynamicLibrary(const char* path) {
  if (!path || path[0] != '/') {
    remember("not an absolute path");
    return nullptr;
  }
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  remember(library ? nullptr : dlerror());
  return library;
}

DynamicLibraryHandle openNamedDynamicLibrary(const char* nameOrPath, bool keepMapped) {
  if (!nameOrPath || !nameOrPath[0]) {
    remember("no library name");
    return nullptr;
  }
  if (nameOrPath[0] != '/' && std::strchr(nameOrPath, '/')) {
    remember("a relative path names no library");
    return nullptr;
  }
  void* library = dlopen(nameOrPath, RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0));
  remember(library ? nullptr : dlerror());
  return library;
}

void* dynamicLibrarySymbol(DynamicLibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  dlerror();
  void* address = dlsym(library, name);
  remember(address ? nullptr : dlerror());
  return address;
}

bool closeDynamicLibrary(DynamicLibraryHandle library) {
  if (!library) return false;
  const bool closed = dlclose(library) == 0;
  remember(closed ? nullptr : dlerror());
  return closed;
}

std::string dynamicLibraryError() { return gLastError; }

bool DynamicLibrary::open(const char* path) {
  close();
  handle_ = openDynamicLibrary(path);
  return handle_ != nullptr;
}

void DynamicLibrary::close() {
  if (handle_) closeDynamicLibrary(handle_);
  handle_ = nullptr;
}

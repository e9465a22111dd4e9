// Shared libraries loaded at run time, by absolute path, and their entries
// found by name (in place of LoadLibrary, GetProcAddress and FreeLibrary).
#pragma once

#include <string>

// An opaque handle of a loaded library; null when none.
using DynamicLibraryHandle = void*;

// Loads the library at an absolute path, binding every symbol now and keeping
// them local to it. Null when the path is not absolute or the file cannot be
// loaded (dynamicLibraryError then says why).
DynamicLibraryHandle openDynamicLibrary(const char* path);
// Loads a library named the way the options name the scripting libraries: an
// absolute path, or a bare file name ("libtcl8.6.so") that the loader looks
// for in its own places (LD_LIBRARY_PATH, its cache, the system folders; never
// the current folder). A relative path holding '/' is refused, since it would
// depend on the current folder. With keepMapped the library stays mapped
// after its last close (its memory stays readable to a leak checker).
DynamicLibraryHandle openNamedDynamicLibrary(const char* nameOrPath, bool keepMapped = false);
// The address of an entry by its exported name; null when missing.
void* dynamicLibrarySymbol(DynamicLibraryHandle library, const char* name);
// Releases a library opened here; false for a null handle or a failed release.
bool closeDynamicLibrary(DynamicLibraryHandle library);
// The reason of the last failure on this thread, empty when none: Windows-1252
// text for a message, the loader's own words in the user's language where
// Windows-1252 holds it, else in English (foundation/outsidetext.h), a path
// at its start as windows1252::fromPath shows it.
std::string dynamicLibraryError();

// Owns one loaded library: closed when this goes.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  explicit DynamicLibrary(const char* path) { open(path); }
  ~DynamicLibrary() { close(); }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Closes the library held, then loads the one at path.
  bool open(const char* path);
  void close();
  bool isOpen() const { return handle_ != nullptr; }

  // The entry of that name as a function pointer of type F; null when missing.
  template <typename F>
  F function(const char* name) const {
    return reinterpret_cast<F>(dynamicLibrarySymbol(handle_, name));
  }

 private:
  DynamicLibraryHandle handle_ = nullptr;
};

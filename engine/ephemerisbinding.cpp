#include "engine/ephemerisbinding.h"

#include <cstring>
#include <optional>
#include <string>

#include "foundation/windows1252.h"
#include "platform/dynlib.h"
#include "platform/programdir.h"

namespace {

// A kept name holds at most this many bytes, as in a 260-byte buffer.
constexpr size_t kMaxNameLength = 259;

struct BindingState {
  DynamicLibraryHandle module = nullptr;
  std::string fileName;
  std::string path;  // of the loaded library
  bool initialised = false;
  std::optional<std::string> directory;
  std::optional<std::string> file;
  std::string loadFailure;
};

BindingState& state() {
  static BindingState s;
  return s;
}

// The entry `name` of the loaded library as a function of type F, or null.
template <typename F>
F entry(const char* name) {
  if (state().module == nullptr) return nullptr;
  return reinterpret_cast<F>(dynamicLibrarySymbol(state().module, name));
}

std::optional<std::string> kept(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

bool sameText(const std::optional<std::string>& a, const char* b) {
  if (!a.has_value() || b == nullptr) return !a.has_value() && b == nullptr;
  return *a == b;
}

}  // namespace

const char* ephemerisLibraryFile(signed char accuracy) {
  switch (accuracy) {
    case EPHEMERIS_HIGH: return "libexacteph.so";
    case EPHEMERIS_LOW: return "libquickeph.so";
    case EPHEMERIS_MEDIUM: return "libmedeph.so";
    default: return nullptr;
  }
}

bool loadEphemerisLibrary(const char* fileName) {
  BindingState& s = state();
  if (fileName == nullptr) return unloadEphemerisLibrary();
  if (s.module != nullptr && s.fileName == fileName) return true;
  unloadEphemerisLibrary();
  // By absolute path only: a library planted on the loader's search path is
  // never picked up.
  const std::string folder = programDirectory();
  if (folder.empty()) {
    s.loadFailure = windows1252::fromPath(fileName) + "\nthe program's folder is not known";
    return false;
  }
  const std::string path = folder + (folder.back() == '/' ? "" : "/") + fileName;
  s.module = openDynamicLibrary(path.c_str());
  if (s.module == nullptr) {
    // The loader's reason starts with the path, which the text has on its
    // own line.
    const std::string shown = windows1252::fromPath(path);
    std::string reason = dynamicLibraryError();
    if (reason.compare(0, shown.size() + 2, shown + ": ") == 0) reason.erase(0, shown.size() + 2);
    s.loadFailure = shown + "\n" + reason;
    s.fileName.clear();
    s.initialised = false;
    return false;
  }
  s.fileName.assign(fileName, strnlen(fileName, kMaxNameLength));
  s.path = path;
  return true;
}

bool unloadEphemerisLibrary() {
  BindingState& s = state();
  if (s.module != nullptr) {
    bindFreeEphemeris();
    closeDynamicLibrary(s.module);
    s.module = nullptr;
  }
  s.fileName.clear();
  s.path.clear();
  s.initialised = false;
  s.directory.reset();
  s.file.reset();
  s.loadFailure.clear();
  return true;
}

std::string ephemerisLoadFailure() { return state().loadFailure; }

bool initEphemerisLibrary(const char* directory, const char* file) {
  BindingState& s = state();
  if (s.module == nullptr) return false;
  s.loadFailure.clear();
  if (s.initialised) {
    if (sameText(s.directory, directory) && sameText(s.file, file)) return true;
    bindFreeEphemeris();
    s.initialised = false;
  }
  const auto load = entry<bool (*)(const char*, const char*)>("_LoadEphemeris");
  if (load == nullptr) {
    // Another library under the ephemeris library's name (it loads, but
    // computes nothing).
    s.loadFailure = windows1252::fromPath(s.path) + "\nnot an ephemeris library: it has no entry _LoadEphemeris";
    return false;
  }
  if (!load(directory, file)) return false;
  s.initialised = true;
  s.directory = kept(directory);
  s.file = kept(file);
  return true;
}

void bindFreeEphemeris() {
  if (const auto free = entry<void (*)()>("_FreeEphemeris")) free();
}

bool bindComputePositions(double jd, double zeroJd) {
  const auto compute = entry<bool (*)(double, double)>("_computePositions");
  return compute != nullptr && compute(jd, zeroJd);
}

bool bindGetPosition(const char* body, planet_position* record) {
  const auto get = entry<bool (*)(const char*, planet_position*)>("_getPosition");
  return get != nullptr && get(body, record);
}

bool bindGetPlanetGeoEclipticPosition(double jd, double equinoxJd, const char* body,
                                      double* longitude, double* latitude, double* distance,
                                      uint8_t* retrograde, char* error, uint32_t errorSize) {
  const auto get = entry<bool (*)(double, double, const char*, double*, double*, double*,
                                  uint8_t*, char*, uint32_t)>("_getPlanetGeoEclipticPosition");
  return get != nullptr &&
         get(jd, equinoxJd, body, longitude, latitude, distance, retrograde, error, errorSize);
}

bool selectEphemeris(signed char accuracy, const char* binaryPath) {
  const char* library = ephemerisLibraryFile(accuracy);
  if (library == nullptr) return false;
  if (!loadEphemerisLibrary(library)) return false;
  if (accuracy != EPHEMERIS_HIGH) return initEphemerisLibrary(nullptr, nullptr);
  if (binaryPath == nullptr) return initEphemerisLibrary(nullptr, nullptr);
  const std::string path(binaryPath);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return initEphemerisLibrary(binaryPath, binaryPath);
  const std::string directory = path.substr(0, slash);
  const std::string file = path.substr(slash + 1);
  return initEphemerisLibrary(directory.c_str(), file.c_str());
}

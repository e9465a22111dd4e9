// Binding to the one ephemeris library loaded at run time.
//
// The library is chosen by an accuracy code and loaded by absolute path from
// the program's own folder; every entry point is looked up by name at each
// call. The state (module handle, file name, initialised flag and the
// arguments of the successful _LoadEphemeris) is process-wide and belongs to
// the user-interface thread. No function shows a message.
#pragma once

#include <cstdint>
#include <string>

class planet_position;

// Accuracy codes of the options record and of a computed chart.
enum EphemerisAccuracy : signed char {
  EPHEMERIS_HIGH = 0,    // libexacteph.so, JPL DE binary file
  EPHEMERIS_LOW = 1,     // libquickeph.so
  EPHEMERIS_MEDIUM = 2,  // libmedeph.so (default)
};

// The library file of an accuracy code, or null for another code.
const char* ephemerisLibraryFile(signed char accuracy);

// Loads the library file of that name from the program's folder. A null name
// unloads. Loading the library already loaded changes nothing; another one
// is loaded only after the current one is freed and unloaded. False when the
// file cannot be loaded: no library is then loaded.
bool loadEphemerisLibrary(const char* fileName);
// Why the last load failed: the library's path and, on a line of its own,
// the reason (a file that is no regular file or is cut short, the loader's
// own text, or a library without the ephemeris entries, which loads but
// cannot be initialised), as Windows-1252 text for a box (the loader's text
// as platform/dynlib.h gives it). Empty once a library is loaded or
// unloaded.
std::string ephemerisLoadFailure();
// Calls _FreeEphemeris and unloads the library when one is loaded, and
// forgets the whole state. Always true.
bool unloadEphemerisLibrary();
// Calls _LoadEphemeris(directory, file) unless the library was already
// initialised with the same two texts (either may be null).
bool initEphemerisLibrary(const char* directory, const char* file);

// The library's entry points; 0 (false) when no library is loaded or the
// entry is missing.
void bindFreeEphemeris();
bool bindComputePositions(double jd, double zeroJd);
bool bindGetPosition(const char* body, planet_position* record);
bool bindGetPlanetGeoEclipticPosition(double jd, double equinoxJd, const char* body,
                                      double* longitude, double* latitude, double* distance,
                                      uint8_t* retrograde, char* error, uint32_t errorSize);

// Makes the library of the accuracy code the loaded and initialised one; the
// high-accuracy library is initialised with the directory and the file name
// of the binary ephemeris file (the path cut at its last '/'). Another code:
// false, nothing changes.
bool selectEphemeris(signed char accuracy, const char* binaryPath);

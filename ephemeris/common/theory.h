// The theory interface of an ephemeris library.
//
// The ten exported functions (exports.cpp), the two process-wide lists
// (bodylists.h) and the position pipeline (pipeline.h) are the same code in
// every ephemeris library. A library supplies only an EphemerisTheory: its
// body list, the role of each body, and the routines that compute positions.
// Each library defines libraryTheory() once, returning its one theory object.
//
// Units: Julian days in Ephemeris Time (widened from the doubles of the
// interface), angles in radians, distances in AU, rates per day. A routine
// that cannot compute leaves MYLONGDOUBLERROR in its outputs.
//
// The series libraries (medeph, quickeph) derive from SeriesTheory below,
// which holds their shared body list and single-body getters; a library with
// another list (exacteph) derives from EphemerisTheory and writes its own
// getters, using the geometry of pipeline.h.
#pragma once

#include <cstdint>
#include <span>

// How the pipeline treats a body of the list.
enum class BodyRole : uint8_t {
  Sun,       // geocentric: the Earth's heliocentric position turned by 180 degrees
  Moon,      // geocentric, from the Moon routine
  Planet,    // heliocentric from the theory; geocentric seen from the Earth
  Earth,     // heliocentric from the theory; the observer; no geocentric position
  Node,      // the mean ascending node of the Moon (RAHU)
  AntiNode,  // the point opposite the node (KETHU)
  Other,     // no position from the pipeline (its record stays invalid)
};

// Heliocentric ecliptic position of date and its daily rates.
struct HelioValues {
  long double L, dL, B, dB, R, dR;
};

class EphemerisTheory {
 public:
  virtual ~EphemerisTheory() = default;

  // --- the body list ---
  // Upper-case names; the position in the list is the body index.
  virtual std::span<const char* const> bodyNames() const = 0;
  virtual BodyRole roleOf(int bodyIndex) const = 0;
  // What _getPlanetName writes when the lists do not exist.
  virtual const char* missingListAnswer() const { return "NOT FOUND"; }

  // --- loading ---
  // Called by _LoadEphemeris before the lists are built; false fails the load
  // and leaves the lists as they are.
  virtual bool open(const char* /*directory*/, const char* /*fileName*/) { return true; }
  // Called by _FreeEphemeris before the lists are freed.
  virtual void close() {}

  // --- the routines of the pipeline (_computePositions) ---
  // Heliocentric position of date of a Planet or Earth body. False (outputs
  // MYLONGDOUBLERROR) when it cannot be computed.
  virtual bool heliocentric(int bodyIndex, const char* name, long double jd, HelioValues& out) = 0;
  // Geocentric longitude, latitude and distance of the Moon, ecliptic of date.
  // The Moon and node routines give MYLONGDOUBLERROR at a date the theory
  // does not compute (quickeph outside its years): the pipeline leaves the
  // record fresh and the getters answer false.
  virtual void moon(long double jd, long double& longitude, long double& latitude, long double& distance) = 0;
  // Mean node, equinox of date: longitude, latitude and retrograde byte.
  virtual void meanNode(long double jd, long double& longitude, long double& latitude, uint8_t& retrograde) = 0;

  // --- the single-body exports (arguments as in the interface; the outputs
  // are already set to +infinity, the error buffer emptied and, for the
  // geocentric getter, the retrograde byte set to 255) ---
  virtual bool helioGetter(double jd, double jd2, const char* name, double* longitude, double* latitude,
                           double* distance, char* error, uint32_t errorSize) = 0;
  virtual bool geoGetter(double jd, double jd2, const char* name, double* longitude, double* latitude,
                         double* distance, uint8_t* retrograde, char* error, uint32_t errorSize) = 0;

  // --- checks of a binary ephemeris file: nothing to check by default ---
  virtual bool checkTestPoints(const char* testFile, const char* reportFile, int32_t* errorCount,
                               double* largestDifference, int32_t* linesChecked);
  virtual bool verifyBinaryFile(const char* fileName);
};

// The theory of this library (defined once by each library).
EphemerisTheory& libraryTheory();

// The series libraries: 13 bodies, SUN, MOON, MERCURY ... PLUTO, RAHU, KETHU,
// EARTH, each numbered by its index; getters as the medium library has them.
// A series library implements the three routines of the pipeline (Earth at
// index 12) and names its message for a failed heliocentric computation.
class SeriesTheory : public EphemerisTheory {
 public:
  static constexpr int kSun = 0;
  static constexpr int kMoon = 1;
  static constexpr int kPluto = 9;
  static constexpr int kRahu = 10;
  static constexpr int kKethu = 11;
  static constexpr int kEarth = 12;

  std::span<const char* const> bodyNames() const override;
  BodyRole roleOf(int bodyIndex) const override;
  bool helioGetter(double jd, double jd2, const char* name, double* longitude, double* latitude,
                   double* distance, char* error, uint32_t errorSize) override;
  bool geoGetter(double jd, double jd2, const char* name, double* longitude, double* latitude, double* distance,
                 uint8_t* retrograde, char* error, uint32_t errorSize) override;

 protected:
  // printf format, one %s for the name, of the heliocentric getter's message
  // when the theory fails.
  virtual const char* helioFailureFormat() const = 0;
  // The Earth as the geocentric getter observes from it (and turns into the
  // Sun); by default the pipeline's own heliocentric Earth.
  virtual bool observerEarth(long double jd, HelioValues& out) { return heliocentric(kEarth, "EARTH", jd, out); }
  // Geocentric getter, SUN: false (medeph) precesses the Earth and then turns
  // it by 180 degrees with its latitude negated; true turns the longitude by
  // 180 degrees first and keeps the latitude.
  virtual bool turnsSunBeforePrecession() const { return false; }
  // Geocentric getter, RAHU and KETHU: the distance output is NA (true) or
  // the precessed distance 1.0 (false).
  virtual bool nodeDistanceIsNA() const { return true; }
};

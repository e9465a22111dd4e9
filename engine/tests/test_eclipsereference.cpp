// The solar-eclipse records of computed lunations against an outside
// reference: Swiss Ephemeris's global search for solar eclipses (Moshier's
// analytical ephemeris, no files). The new moons come from the low-accuracy
// library, as a chart computed with it would have them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/lunation.h"
#include "engine/tests/withlibrary.h"
#include "foundation/mymath.h"

#ifndef KORVANTA_HAVE_SWE
#define KORVANTA_HAVE_SWE 0
#endif

#if KORVANTA_HAVE_SWE
#include <swephexp.h>
#endif

namespace {

#if KORVANTA_HAVE_SWE

struct ReferenceEclipse {
  double maximumUT;  // Julian day of the greatest eclipse
  int type;          // SE_ECL_* flags
};

// Every solar eclipse whose greatest phase lies between the two Julian days (UT).
std::vector<ReferenceEclipse> referenceEclipses(double from, double to) {
  std::vector<ReferenceEclipse> found;
  char error[AS_MAXCH] = {};
  double times[10];
  for (double t = from; t < to;) {
    const int type = swe_sol_eclipse_when_glob(t, SEFLG_MOSEPH, 0, times, 0, error);
    if (type <= 0 || times[0] >= to) break;
    found.push_back({times[0], type});
    t = times[0] + 20;  // past this eclipse, before the next new moon
  }
  return found;
}

mydatehour january1(int year) {
  mydatehour d;
  d.setFields(year, 1, 1, 0, 0, 0, false);
  return d;
}

class EclipsesAgainstReference : public WithLibrary<EPHEMERIS_LOW> {
 protected:
  void TearDown() override {
    swe_close();
    WithLibrary<EPHEMERIS_LOW>::TearDown();
  }

  // Walks the new moons from the first of January of `from` to that of `to`
  // and compares each one's solar-eclipse record with the reference. A
  // disagreement on whether there is an eclipse is allowed only for a grazing
  // partial eclipse: one the reference finds with a magnitude below 0.01, or
  // one whose gamma the series puts within 0.005 of its limit. The central
  // flag and the kind of a central eclipse are compared away from their own
  // limits; the magnitude of a total or annular eclipse is the reference's
  // ratio of the apparent diameters within 0.005. Returns the number of new
  // moons seen.
  int compare(int from, int to) {
    const mydatehour zero = january1(2000);
    const std::vector<ReferenceEclipse> reference =
        referenceEclipses(double(january1(from).jdUT()) - 40, double(january1(to).jdUT()) + 40);
    EXPECT_GT(reference.size(), size_t(2 * (to - from)));
    mydatehour moment = january1(from);
    int newMoons = 0;
    while (moment.jdUT() < january1(to).jdUT()) {
      lunation month;
      if (!month.Compute(moment, zero)) {
        ADD_FAILURE() << month.GetError();
        return newMoons;
      }
      ++newMoons;
      const mydatehour& newMoon = month.GetNextNewMoon();
      const EclipseInfo& ours = month.GetNextNewMoonEclipse();
      const ReferenceEclipse* theirs = nullptr;
      for (const ReferenceEclipse& e : reference)
        if (std::fabs(e.maximumUT - double(newMoon.jdUT())) < 1.5) theirs = &e;
      const EclipseElements elements = eclipseElements(newMoon.jdET(), true);
      const long double gamma = std::fabs(elements.gamma);
      const char* when = newMoon.toText().getText();

      if (ours.iseclipse != (theirs != nullptr)) {
        double magnitude = 1;
        if (theirs) {
          double where[10], attributes[20];
          char error[AS_MAXCH] = {};
          swe_sol_eclipse_where(theirs->maximumUT, SEFLG_MOSEPH, where, attributes, error);
          magnitude = attributes[8];
        }
        const bool grazing = (theirs && (theirs->type & SE_ECL_PARTIAL) && magnitude < 0.01) ||
                             std::fabs(1.5432L + elements.u - gamma) < 0.005L;
        EXPECT_TRUE(grazing) << when << ": ours " << ours.iseclipse << ", reference "
                             << (theirs != nullptr) << ", gamma " << double(elements.gamma);
        ++disagreements;
      }
      if (ours.iseclipse && theirs) {
        const double maximumET = theirs->maximumUT + swe_deltat(theirs->maximumUT);
        EXPECT_NEAR(double(ours.maxiet), maximumET, 0.05) << when;
        if (std::fabs(gamma - 0.9972L) > 0.01L) {
          EXPECT_EQ(ours.central, (theirs->type & SE_ECL_CENTRAL) != 0) << when;
        }
        const bool pureTotal = (theirs->type & SE_ECL_TOTAL) != 0;
        const bool pureAnnular = (theirs->type & SE_ECL_ANNULAR) != 0;
        if (ours.central && (theirs->type & SE_ECL_CENTRAL) && std::fabs(elements.u) > 0.005L &&
            (pureTotal || pureAnnular)) {
          EXPECT_EQ(ours.total, pureTotal) << when;
          EXPECT_EQ(ours.annular, pureAnnular) << when;
        }
        if (ours.total || ours.annular) {
          // The reference's ratio of the apparent diameters at greatest eclipse.
          double where[10], attributes[20];
          char error[AS_MAXCH] = {};
          swe_sol_eclipse_where(theirs->maximumUT, SEFLG_MOSEPH, where, attributes, error);
          EXPECT_NEAR(double(ours.magnitude), attributes[1], 0.005) << when;
        }
      }
      moment = newMoon;
      moment.addDays(1.0L);
    }
    return newMoons;
  }

  int disagreements = 0;
};

TEST_F(EclipsesAgainstReference, SolarEclipseFlagsOfTheNewMoons) {
  // The second span ends where the low accuracy's years end (2199).
  for (const int from : {1950, 2100}) {
    const int to = from == 1950 ? 2050 : 2199;
    SCOPED_TRACE(from);
    disagreements = 0;
    const int newMoons = compare(from, to);
    EXPECT_GT(newMoons, (to - from) * 12);
    EXPECT_LE(disagreements, 2);
  }
}

TEST_F(EclipsesAgainstReference, NewMoonsOfThe22ndCentury) {
  // The new moon of 2158-08-24 has no eclipse (a lunation count one short
  // once gave it a total eclipse dated a month early); that of 2124-11-06
  // has an annular eclipse.
  struct Case {
    mydatehour moment;
    bool eclipse, annular;
  };
  auto utc = [](int year, int month, int day) {
    mydatehour d;
    d.setFields(year, month, day, 12, 0, 0, false);
    return d;
  };
  const Case cases[] = {{utc(2158, 8, 25), false, false}, {utc(2124, 11, 7), true, true}};
  for (const Case& c : cases) {
    lunation month;
    ASSERT_TRUE(month.Compute(c.moment, january1(2000))) << month.GetError();
    const EclipseInfo& e = month.GetPreviousNewMoonEclipse();
    EXPECT_EQ(e.iseclipse, c.eclipse) << month.GetPreviousNewMoon().toText().getText();
    EXPECT_EQ(e.annular, c.annular) << month.GetPreviousNewMoon().toText().getText();
    if (c.eclipse) {
      EXPECT_NEAR(double(e.maxiet - month.GetPreviousNewMoon().jdET()), 0, 0.5);
    }
  }
}

#endif

}  // namespace

// Whether two charts hold the same results of their moment and place: the
// Vedic day (or none), the solar hour, the lords, the strengths that depend
// on them, GULIKA and MANDI. Used where a chart computed again, moved or
// made by a command is held against one computed afresh.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/carteduciel.h"

inline void expectSameVedicDay(const CarteduCiel& a, const CarteduCiel& b) {
  const mydatehour* dayA[] = {&a.sunriseset.previoussunrise, &a.sunriseset.sunset, &a.sunriseset.nextsunrise};
  const mydatehour* dayB[] = {&b.sunriseset.previoussunrise, &b.sunriseset.sunset, &b.sunriseset.nextsunrise};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dayA[i]->isValid(), dayB[i]->isValid()) << i;
    EXPECT_EQ(dayA[i]->toText().getText(), std::string(dayB[i]->toText().getText())) << i;
  }
  EXPECT_EQ(a.solarhour, b.solarhour);
  EXPECT_EQ(a.lords.yearlord, b.lords.yearlord);
  EXPECT_EQ(a.lords.monthlord, b.lords.monthlord);
  EXPECT_EQ(a.lords.daylord, b.lords.daylord);
  EXPECT_EQ(a.lords.hourlord, b.lords.hourlord);
  for (int p = 0; p < kPlanetStrengthCount; ++p) {
    EXPECT_EQ(a.planetstrengths[p].athirdday, b.planetstrengths[p].athirdday) << p;
    EXPECT_EQ(a.planetstrengths[p].aymdh, b.planetstrengths[p].aymdh) << p;
    EXPECT_EQ(a.planetstrengths[p].atotal, b.planetstrengths[p].atotal) << p;
  }
  for (int body : {GULIKA, MANDI}) {
    EXPECT_EQ(a.movablegeoplanetpositions[body].longitude, b.movablegeoplanetpositions[body].longitude) << body;
    EXPECT_EQ(a.fixgeoplanetpositions[body].longitude, b.fixgeoplanetpositions[body].longitude) << body;
  }
}

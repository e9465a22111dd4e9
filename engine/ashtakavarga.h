// Ashtakavarga bindus of a chart and the Vimshottari dasa periods around a
// date.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "data/astaka.h"
#include "engine/vedicrecords.h"
#include "foundation/mydatehour.h"
#include "foundation/mylist.h"

// Fills the bindus that the seven planets and the AS (signs from column 0 of
// `subs`) give each planet in each sign, both halves of each pair unreduced,
// and byte 14 of each sign. True when the contribution table holds its 337
// entries; a contributor without a sign gives none. False for a missing
// argument.
bool computeBindus(BindusTable* bindus, const SubdivisionTable* subs);
// Reduces the odd bytes trine by trine. False for a missing table.
bool trikonaReduction(BindusTable* bindus);
// Reduces the odd bytes of the pairs of signs with one ruler and writes
// byte 15 of each sign. False for a missing argument.
bool ekadhipatyaReduction(BindusTable* bindus, const SubdivisionTable* subs);

// One period of the dasa list.
struct EnrAshtaka {
  mydatehour start;  // Gregorian calendar
  mydatehour end;
  double days = 0;
  int8_t dasaLord = -1;
  int8_t bhuktiLord = -1;
  int8_t antaraLord = -1;
  // The functional qualities of the three lords for the 19 reference
  // ascendants: rows dasa, bhukti, antara.
  int8_t qualities[3][kQualityColumnCount] = {};
  // The columns of each row that the chart lacks a place for (bit j for
  // column j), as KnownPlaces::unknownQualityColumns gives them.
  uint32_t unknownQualities[3] = {};
};
using MemTabEnrAshtaka = mylist<EnrAshtaka>;

// The four qualities of a level's lord (0 dasa, 1 bhukti, 2 antara) that the
// period list and its drawing show: towards the ascendant, in the navamsa of
// the ascendant, towards the Moon, and the average of its row. None (NA)
// where the chart lacks a place the value is made from, or for another level.
struct ShownAshtakaQualities {
  std::optional<int8_t> ascendant, navamsa, moon, average;
};
ShownAshtakaQualities shownAshtakaQualities(const EnrAshtaka& period, int level);

// The JD UT at which the dasa cycle running at birth began, from the Moon's
// movable geocentric position carried to the settings' zodiac.
bool dasaCycleStart(const BodyPosition& moon, const mydatehour& birth, const CAstaka& settings,
                    long double& jd);
// The antara (index 0..728 of the settings' table) that holds a JD. False,
// with lords and index -1, when the cycle length is not a positive number or
// a JD is not finite.
bool findDasaPeriod(long double cycleStart, long double jd, int8_t& dasaLord, int8_t& bhuktiLord,
                    int8_t& antaraLord, int& index, const CAstaka& settings);
// Fills the list (created when the pointer holds none) with the periods that
// overlap about one year around the centre JD, for the chart's birth.
bool computeAshtakaTransits(std::unique_ptr<MemTabEnrAshtaka>& list, long double centreJD,
                            const CarteduCiel* chart, const CAstaka& settings);

// The calculations window of a computed chart, as the reference listings
// have it: Amélie Durand, 1999-08-01 12:00 legal time in Paris, the default
// options, the medium-accuracy ephemeris, one star.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "display/tests/textwindowfixture.h"
#include "display/textwindowchart.h"
#include "engine/tests/withlibrary.h"

namespace textwindowtest {

using namespace display;

// The chart of the reference listings: 1999-08-01 12:00 legal time in Paris,
// Placidus, the medium-accuracy ephemeris, one star.
class GoldenChartWindow : public WithLibrary<EPHEMERIS_MEDIUM> {
 protected:
  void SetUp() override {
    WithLibrary::SetUp();
    // When the base has skipped the test, nothing is built here, and TearDown checks the same flag
    // so that it undoes only what was done.
    if (IsSkipped()) return;
    printertest::ensureApplication();
    // Windows wrapped in frames during the test go to opener_. The opener that was in place is
    // restored in TearDown.
    previousOpener_ = setMdiChildOpener(&opener_);
    options_ = listingtest::defaultOptions();
    ASSERT_TRUE(createOpenCharts(&openCharts_));
    auto chart = std::make_unique<EnrCarteDuCielAffiche>();
    CarteduCiel& c = chart->chart;
    listingtest::setText(c.person.lastname, "Durand");
    listingtest::setText(c.person.firstname, "Am\xE9lie");
    c.person.sex = 2;
    c.birthdatehourlocale.setFields(1999, 8, 1, 12, 0, 0, false);
    // Universal time is set two hours before the legal 12:00.
    c.birthdatehourut.setFields(1999, 8, 1, 10, 0, 0, false);
    listingtest::setText(c.birthplace.city, "Paris");
    listingtest::setText(c.birthplace.county, "Paris");
    listingtest::setText(c.state, "Ile-de-France");
    listingtest::setText(c.country, "France");
    // Longitude is held in hours: 2°20'14" east is 2.33722° divided by 15, or about 0.15581 h.
    c.birthplace.longitude = (2 + 20 / 60.0L + 14 / 3600.0L) / 15;
    c.birthplace.latitude = 48 + 51 / 60.0L + 24 / 3600.0L;
    const signed char placidus = PLACIDUS;
    ASSERT_TRUE(CarteduCiel::Compute(&c, 0, &options_->astro.zeroDate, &placidus, EPHEMERIS_MEDIUM, nullptr,
                                     options_->chutes));
    chart_ = chart.get();
    // chart_ is read from the owning pointer before that pointer is passed to addOpenChart.
    ASSERT_TRUE(addOpenChart(&openCharts_, chart));
    hinduAspects_ = defaultHinduAspects();
    stars_ = std::make_unique<mylist_star>();
    star aldebaran;
    aldebaran.valid = true;
    aldebaran.id = 1;
    listingtest::setText(aldebaran.name, "Aldebaran");
    listingtest::setText(aldebaran.spectrum, "K5");
    aldebaran.magnitude = 0.87L;
    aldebaran.rightAscension.setHours(4 + 35 / 60.0L + 55.24L / 3600);
    aldebaran.declination.setDegrees(16 + 30 / 60.0L + 33.5L / 3600);
    // With zero proper motion, the star's position does not depend on the distance from its
    // reference date.
    aldebaran.properMotionRightAscension.setHours(0);
    aldebaran.properMotionDeclination.setDegrees(0);
    aldebaran.referenceDate.setJDET(2451545.0L);
    stars_->append(aldebaran);
    // Prints to a file go to a folder of the test's own.
    listingtest::setText(options_->horoscopeDirectory, horoscopes_.dir().string().c_str());
    // The context holds the addresses of the fixture's own members, including the unique_ptrs
    // themselves, so these must outlive every window made from it.
    context_ = {&openCharts_, &options_, nullptr, &stars_, &hinduAspects_};
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // Undoes SetUp in reverse order: the frames first, then the open charts, then the earlier
      // opener.
      opener_.frames.clear();
      destroyOpenCharts(&openCharts_);
      setMdiChildOpener(previousOpener_);
    }
    WithLibrary::TearDown();
  }

  FrameOpener opener_;
  MdiChildOpener* previousOpener_ = nullptr;
  std::unique_ptr<Options> options_;
  std::unique_ptr<mylist_star> stars_;
  std::unique_ptr<HinduAspectList> hinduAspects_;
  OpenChartsHolder openCharts_;
  EnrCarteDuCielAffiche* chart_ = nullptr;
  TextWindowContext context_;
  // Members are destroyed in reverse order, so this folder is removed before the rest of the
  // fixture.
  printertest::TempFolder horoscopes_;
};

}  // namespace textwindowtest

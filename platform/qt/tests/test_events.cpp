/*
 * Checks that each window event class reports a fixed type number, and that a refresh event
 * returns the mask and bits it was built with.
 */
#include <gtest/gtest.h>

#include "platform/qt/events.h"

using namespace korvanta;

TEST(WindowEvents, TypesAreTheMessageNumbers) {
  EXPECT_EQ(static_cast<int>(RefreshEvent(7, 1).type()), 0x9400);
  EXPECT_EQ(static_cast<int>(TimeShiftEvent(true, 60).type()), 0x9401);
  EXPECT_EQ(static_cast<int>(SaveEvent(true).type()), 0x9402);
  EXPECT_EQ(static_cast<int>(ModifiedFlagsEvent().type()), 0x9403);
  RefreshEvent refresh(kRefreshChartText | kRefreshAshtakaText | kRefreshDirectionsText, 2);
  EXPECT_EQ(refresh.mask(), 7u);
  EXPECT_EQ(refresh.bits(), 2u);
}

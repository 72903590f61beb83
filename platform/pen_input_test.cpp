/*
 * These tests drive the pen queue on the manual clock: events go in with a due time, the clock
 * moves through a wait or a direct advance, and what comes out is checked. The queue is shared by
 * the whole process, so the fixture empties it around each test and also resets the clock first.
 */
#include "platform/pen_input.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class PenInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetPenInput();
    plat::ManualClock::Reset();
  }
  void TearDown() override { plat::ResetPenInput(); }
  static plat::PenEvent Packet(uint32_t time, float pressure) {
    plat::PenEvent e;
    e.time = time;
    e.pressure = pressure;
    return e;
  }
};

TEST_F(PenInputTest, EventsComeDueOnTheManualClockAndTheWaitMovesItOn) {
  plat::QueuePenEvent(Packet(15, 1));
  plat::PenEvent e;
  EXPECT_FALSE(plat::TakePenEvent(e));
  EXPECT_EQ(plat::CountPenPackets(), 0);
  EXPECT_TRUE(plat::WaitForPenEvent(20));
  EXPECT_EQ(plat::MillisecondClock(), 15u);
  ASSERT_TRUE(plat::TakePenEvent(e));
  EXPECT_EQ(e.pressure, 1);
  // Nothing due within the wait: the whole timeout passes.
  plat::QueuePenEvent(Packet(100, 2));
  // The clock stands at 15 and the event is due at 100, so 85 ms remain, more than the 20 allowed.
  // The wait fails and leaves the clock at 15 + 20 = 35.
  EXPECT_FALSE(plat::WaitForPenEvent(20));
  EXPECT_EQ(plat::MillisecondClock(), 35u);
}

TEST_F(PenInputTest, DiscardingRemovesPacketsOnlyAndAtMostTheCount) {
  plat::QueuePenEvent(Packet(0, 1));
  plat::PenEvent out;
  out.kind = plat::PenEventKind::kProximityOut;
  plat::QueuePenEvent(out);
  for (int i = 0; i < 3; ++i) plat::QueuePenEvent(Packet(0, 2));
  EXPECT_EQ(plat::CountPenPackets(), 4);
  // The limit of 3 takes the packet before the proximity event and two of the three behind it.
  EXPECT_EQ(plat::DiscardPenPackets(3), 3);
  plat::PenEvent e;
  ASSERT_TRUE(plat::TakePenEvent(e));
  EXPECT_EQ(e.kind, plat::PenEventKind::kProximityOut);
  ASSERT_TRUE(plat::TakePenEvent(e));
  EXPECT_EQ(e.kind, plat::PenEventKind::kPacket);
  EXPECT_FALSE(plat::TakePenEvent(e));
}

TEST_F(PenInputTest, AFullQueueDropsItsOldestPacketAndKeepsOrderOfDueTimes) {
  plat::QueuePenEvent(Packet(5, -1));  // oldest, dropped when full
  // One packet due at 5 and 255 due at 10 fill all 256 places.
  for (int i = 1; i < plat::kPenQueueCapacity; ++i) plat::QueuePenEvent(Packet(10, static_cast<float>(i)));
  plat::QueuePenEvent(Packet(1, 0));  // due first, goes to the front
  plat::ManualClock::Advance(10);
  plat::PenEvent e;
  ASSERT_TRUE(plat::TakePenEvent(e));
  EXPECT_EQ(e.pressure, 0);
  ASSERT_TRUE(plat::TakePenEvent(e));
  EXPECT_EQ(e.pressure, 1);
}

}  // namespace

/*
 * Fills an event with a byte pattern, sets its start values and checks that the reset command
 * copies those into the running fields and leaves every other byte alone.
 */
#include "core/event_reset.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/event_table.h"

TEST(EventReset, RestoresStartValuesAndKeepsTheRest) {
  ASSERT_TRUE(Event::AllocateTable(2));
  EventEntry& e = Event::EventTable[1];
  std::memset(static_cast<void*>(&e), 0x5A, sizeof e);
  ObjectRecord& r = e.body.obj;
  r.cInitX = 5;
  r.cInitY = -3;
  r.initZ = 0;
  r.cAnimSp = 7;
  r.initSrcX1 = 1;
  r.initSrcY1 = 2;
  r.initSrcX2 = 3;
  r.initSrcY2 = 4;
  // Copied after the start values are set, so only the fields assigned below may differ; the final
  // comparison covers the whole entry.
  EventEntry expected = e;
  ObjectRecord& x = expected.body.obj;
  x.cXpos = x.cXnpos = 5.0f;
  x.cYpos = x.cYnpos = -3.0f;
  x.cZpos = x.cZnpos = 0.0f;
  x.cXadd = x.cYadd = x.cZadd = 0.0f;
  x.dDrawX1 = 1;
  x.dDrawY1 = 2;
  x.dDrawX2 = 3;
  x.dDrawY2 = 4;
  x.cAnmCnt = 7;
  x.cNowAnm = x.cNowFrm = x.prevAnim = x.cNowFlg = 0;
  x.waveSign = 1;
  x.fxPhase = x.tileScrollX = x.tileScrollY = 0.0f;
  x.cScrCnt = 1;
  // Command 17 resets the running event itself; its operands are ignored.
  Cmd::ResetEvent(1, 9, 9, 9, 9);
  EXPECT_EQ(std::memcmp(&e, &expected, sizeof e), 0);
  // With two entries and the scratch entry at 2, both -1 and 3 lie outside the table. The calls
  // must return without touching memory.
  Cmd::ResetEvent(-1, 0, 0, 0, 0);
  Cmd::ResetEvent(3, 0, 0, 0, 0);
  Event::ReleaseTable();
}

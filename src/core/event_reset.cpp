/*
 * Copies a record's initial position and source rectangle into its live fields and clears velocity
 * and animation progress; the command form does nothing for an index outside the table.
 */
#include "core/event_reset.h"

#include "core/event_table.h"

namespace Event {

void ResetRecord(ObjectRecord& r) {
  r.cXnpos = static_cast<float>(r.cInitX);
  r.cYnpos = static_cast<float>(r.cInitY);
  r.cZnpos = static_cast<float>(r.initZ);
  r.cXpos = r.cXnpos;
  r.cYpos = r.cYnpos;
  r.cZpos = r.cZnpos;
  r.cXadd = 0.0f;
  r.cYadd = 0.0f;
  r.cZadd = 0.0f;
  r.dDrawX1 = r.initSrcX1;
  r.dDrawY1 = r.initSrcY1;
  r.dDrawX2 = r.initSrcX2;
  r.dDrawY2 = r.initSrcY2;
  r.cAnmCnt = r.cAnimSp;
  r.cNowAnm = 0;
  r.cNowFrm = 0;
  r.prevAnim = 0;
  r.cNowFlg = 0;
  r.waveSign = 1;
  r.fxPhase = 0.0f;
  r.tileScrollX = 0.0f;
  r.tileScrollY = 0.0f;
  // The motion modes take zero as a first frame, so one keeps them from resetting again.
  r.cScrCnt = 1;
}

}  // namespace Event

namespace Cmd {

void ResetEvent(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  if (ObjectRecord* r = Event::Obj(n)) Event::ResetRecord(*r);
}

}  // namespace Cmd

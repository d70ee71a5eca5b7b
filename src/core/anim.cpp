#include "core/anim.h"

#include "core/event_table.h"
#include "core/numeric.h"

namespace Anim {

namespace {

enum class Rule { Loop, LoopBack, Once, OnceBack };

template <Rule rule>
int32_t Step(ObjectRecord& r) {
  r.cRetVal = 1;
  if (r.cAnmCnt != 0 && r.prevAnim == r.cNowAnm) {
    r.cAnmCnt = Num::WrapSub(r.cAnmCnt, 1);
    return 1;
  }
  // The definition, the animation number and the sheet come from data. A step that would read
  // outside the definition or divide by a sheet without columns leaves the frame as it is.
  const EventEntry* def = Event::At(r.animDef);
  const int32_t a = r.cNowAnm;
  if (def == nullptr || a < 0 || a >= kAnimEndCount || r.sheetCols <= 0) return 1;
  const int32_t* animEnd = def->body.anim.animEnd;
  const int32_t f = r.cNowFrm;
  const int32_t first = a == 0 ? 0 : Num::WrapAdd(animEnd[a - 1], 1);
  const int32_t last = animEnd[a];
  int32_t n;
  if constexpr (rule == Rule::Loop || rule == Rule::Once) {
    n = f >= first ? Num::WrapAdd(f, 1) : first;
    if constexpr (rule == Rule::Loop) {
      if (n > last) {
        n = first;
        r.cRetVal = 0;
      }
    } else {
      if (int64_t{n} > int64_t{last} + 1) n = first;  // far past the animation: start it again
      if (n > last) {
        n = last;
        r.cRetVal = 0;
      }
    }
  } else {
    n = f <= last ? Num::WrapSub(f, 1) : last;
    if constexpr (rule == Rule::LoopBack) {
      if (n < first) {
        n = last;
        r.cRetVal = 0;
      }
    } else {
      if (int64_t{n} < int64_t{first} - 1) n = last;  // far before it: start again from its end
      if (n < first) {
        n = first;
        r.cRetVal = 0;
      }
    }
  }
  r.cNowFrm = n;
  r.prevAnim = a;
  r.dDrawX1 = Num::WrapMul(n % r.sheetCols, r.cellW);
  r.dDrawX2 = Num::WrapAdd(r.dDrawX1, r.cellW);
  r.dDrawY1 = Num::WrapAdd(Num::WrapMul(n / r.sheetCols, r.cellH), r.initSrcY1);
  r.dDrawY2 = Num::WrapAdd(r.dDrawY1, r.cellH);
  r.cAnmCnt = r.cAnimSp;
  return r.cRetVal;
}

}  // namespace

int32_t StepLoop(ObjectRecord& r) { return Step<Rule::Loop>(r); }
int32_t StepLoopBack(ObjectRecord& r) { return Step<Rule::LoopBack>(r); }
int32_t StepOnce(ObjectRecord& r) { return Step<Rule::Once>(r); }
int32_t StepOnceBack(ObjectRecord& r) { return Step<Rule::OnceBack>(r); }

}  // namespace Anim

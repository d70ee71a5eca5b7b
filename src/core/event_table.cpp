/*
 * Owns the memory block behind the event table and cuts arbitrary index spans to ranges that stay
 * inside it. Allocation frees the previous table first, then publishes the new block and its count
 * together. Giving the scratch entry its start values is a separate step that needs the table in
 * place.
 */
#include "core/event_table.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Event {

namespace {
// The block behind EventTable; replaced whole on every scene load.
EventEntry* tableBlock = nullptr;

IndexRange Cut(int64_t begin, int64_t end, int64_t limit) {
  begin = std::clamp<int64_t>(begin, 0, limit);
  // Clamping against the already clamped begin keeps begin <= end: with limit 10, -3..4 becomes
  // 0..4 and 12..15 the empty 10..10.
  end = std::clamp<int64_t>(end, begin, limit);
  return IndexRange{static_cast<int32_t>(begin), static_cast<int32_t>(end)};
}
}  // namespace

IndexRange ClampSpan(int64_t first, int64_t count) {
  if (EventTable == nullptr || count <= 0) return {};
  // first and count are int32 from data; their sum cannot overflow 64 bits.
  return Cut(first, first + count, eventCount);
}

IndexRange ClampInclusive(int64_t first, int64_t last) {
  if (EventTable == nullptr || first > last) return {};
  // The inclusive last becomes an exclusive end, and the raised limit keeps the scratch index
  // reachable: with eventCount 10, 8..20 gives [8, 11).
  return Cut(first, last + 1, static_cast<int64_t>(eventCount) + 1);
}

IndexRange TopRange() { return ClampSpan(0, topCount); }

IndexRange ChildRange() { return ClampSpan(childFirst, childCount); }

bool AllocateTable(int32_t count) {
  ReleaseTable();
  if (count < 0) return false;
  const size_t n = static_cast<size_t>(count) + 1;
  EventEntry* block = new (std::nothrow) EventEntry[n];
  if (block == nullptr) return false;
  std::memset(static_cast<void*>(block), 0, n * sizeof(EventEntry));
  tableBlock = block;
  EventTable = block;
  eventCount = count;
  return true;
}

// Fields not assigned here keep what they hold, which is zero right after AllocateTable.
void ResetScratch() {
  ObjectRecord* s = Obj(ScratchIndex());
  if (s == nullptr) return;
  s->initZ = 0;
  s->cZpos = 0.0f;
  s->cZnpos = 0.0f;
  s->cZadd = 0.0f;
  s->layerLink = 0;
  s->dLayer = 0;
  s->waveSign = 0;
  s->fxPhase = 0.0f;
  s->tileScrollX = 0.0f;
  s->tileScrollY = 0.0f;
  s->cDataCp = 0;
  s->prevAnim = 0;
  s->initSrcX1 = 0;
  s->initSrcX2 = 0;
  s->animDef = 0;
  s->cNowAnm = 0;
  s->cNowFrm = 0;
  s->cAnimSp = 0;
  s->cAnmCnt = 0;
  s->dAngle = 0;
  s->dDwType = 0;
  s->dFallSp = 0;
  s->dWaveWt = 0;
  s->dWaveSz = 0;
  s->dWaveSp = 0;
  s->dWaveMd = 0;
  s->dTilXSp = 0;
  s->dTilYSp = 0;
  s->dDwSize = 0;
  s->dLineIv = 0;
  s->dGapSz = 0;
  s->dBlend = 0;
  s->dZoom = 0.0f;
  s->dDrawFn = 0;
  s->dBMPID = 0;
  s->sheetCols = 0;
  s->cellW = 0;
  s->cellH = 0;
  s->motionMode = 0;
  s->reserved0E0 = 0;
  s->reserved0E4 = 0;
  s->dSXsiz = 0;
  s->dSYsiz = 0;
  s->centerX = 0;
  s->centerY = 0;
  s->dDrawX1 = 0;
  s->dDrawX2 = 0;
  s->dXdwpos = 0.0f;
  s->dYdwpos = 0.0f;
}

void ReleaseTable() {
  delete[] tableBlock;
  tableBlock = nullptr;
  EventTable = nullptr;
  eventCount = 0;
}

void ResetTable() {
  ReleaseTable();
  // EventTable, eventCount and the other names are references into tableState, so this one
  // assignment resets them too.
  tableState = TableState{};
}

}  // namespace Event

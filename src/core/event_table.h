// The event table of the running scene: the data file's entries at their indices plus one scratch entry
// at index eventCount. An entry's index is its identity everywhere, so every lookup by an index that
// came from data or a script goes through At(), which answers "nothing" outside 0..eventCount.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/event_record.h"

// Six words ahead of the entries in event data and save files.
struct EventTableHeader {
  int32_t eventCount;
  int32_t topCount;
  int32_t reserved1;
  int32_t reserved2;
  int32_t childFirst;
  int32_t childCount;
};
static_assert(sizeof(EventTableHeader) == 24);
static_assert(offsetof(EventTableHeader, eventCount) == 0);
static_assert(offsetof(EventTableHeader, topCount) == 4);
static_assert(offsetof(EventTableHeader, reserved1) == 8);
static_assert(offsetof(EventTableHeader, reserved2) == 12);
static_assert(offsetof(EventTableHeader, childFirst) == 16);
static_assert(offsetof(EventTableHeader, childCount) == 20);

// The scene's view rectangle (clip rectangle and 3D viewport) and its colour-key word, stored behind
// the entries.
struct SceneViewRecord {
  int32_t viewX1;
  int32_t viewY1;
  int32_t viewX2;
  int32_t viewY2;
  uint8_t colorKeyMode;    // 0 black, 1 each image's top-left pixel, 2 colorKeyRGB
  uint8_t colorKeyRGB[3];  // red, green, blue
};
static_assert(sizeof(SceneViewRecord) == 20);
static_assert(offsetof(SceneViewRecord, viewX1) == 0);
static_assert(offsetof(SceneViewRecord, viewY1) == 4);
static_assert(offsetof(SceneViewRecord, viewX2) == 8);
static_assert(offsetof(SceneViewRecord, viewY2) == 12);
static_assert(offsetof(SceneViewRecord, colorKeyMode) == 16);
static_assert(offsetof(SceneViewRecord, colorKeyRGB) == 17);

namespace Event {

struct TableState {
  // eventCount + 1 entries, or null while no scene is loaded (then eventCount is 0).
  EventEntry* EventTable = nullptr;

  // The header words as the file stored them. topCount, childFirst and childCount are saved back
  // unchanged, so they are never corrected here: loops take them through TopRange() / ChildRange().
  int32_t eventCount = 0;
  int32_t topCount = 0;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  int32_t childFirst = 0;
  int32_t childCount = 0;

  SceneViewRecord SceneView{};
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline TableState tableState;
inline EventEntry*& EventTable = tableState.EventTable;
inline int32_t& eventCount = tableState.eventCount;
inline int32_t& topCount = tableState.topCount;
inline int32_t& reserved1 = tableState.reserved1;
inline int32_t& reserved2 = tableState.reserved2;
inline int32_t& childFirst = tableState.childFirst;
inline int32_t& childCount = tableState.childCount;
inline SceneViewRecord& SceneView = tableState.SceneView;

// Index of the scratch entry (the last one).
inline int32_t ScratchIndex() { return eventCount; }

// The entry with index i, or null when i is outside 0..eventCount (the scratch entry is reachable).
inline EventEntry* At(int64_t i) {
  return (EventTable != nullptr && i >= 0 && i <= eventCount) ? &EventTable[i] : nullptr;
}
// Its kind-1 object record, or null.
inline ObjectRecord* Obj(int64_t i) {
  EventEntry* e = At(i);
  return e ? &e->body.obj : nullptr;
}

// A half-open index range [begin, end) with begin <= end; empty when begin == end.
struct IndexRange {
  int32_t begin = 0;
  int32_t end = 0;
  bool empty() const { return begin >= end; }
  int32_t size() const { return end - begin; }
};

// [first, first + count) cut to the file's entries 0..eventCount-1 (no scratch entry). Any first and
// count, negative or huge, give a range that lies inside the table.
IndexRange ClampSpan(int64_t first, int64_t count);
// first..last inclusive cut to 0..eventCount (the scratch entry included), for event ranges that
// scripts name; first > last is empty.
IndexRange ClampInclusive(int64_t first, int64_t last);
// The object pass's two ranges: 0..topCount-1 and childFirst..childFirst+childCount-1, clamped.
IndexRange TopRange();
IndexRange ChildRange();

// Replaces the table by a zero-filled one of count + 1 entries (count >= 0); the header words other
// than eventCount are left to the caller. Returns false (and leaves no table) when it cannot be
// allocated.
bool AllocateTable(int32_t count);

// Gives the scratch entry its start values.
void ResetScratch();

// Frees the table; eventCount becomes 0. The other header words and SceneView stay until the next read.
void ReleaseTable();

// Frees the table and puts the header words and SceneView back to their start values.
void ResetTable();

}  // namespace Event

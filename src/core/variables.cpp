#include "core/variables.h"

#include "core/event_table.h"
#include "core/globals.h"

namespace Var {

const Name VarNameTable[kSlotCount] = {};
Getter VarGetTable[kSlotCount] = {};
Setter VarSetTable[kSlotCount] = {};

double GetZero(ObjectRecord&) { return 0.0; }
void NoOpSet(ObjectRecord&, float) {}

void BuildGetTable() {
  for (Getter& g : VarGetTable) g = GetZero;
}
void BuildSetTable() {
  for (Setter& s : VarSetTable) s = NoOpSet;
}

double Get(ObjectRecord& record, int32_t slot) {
  if (slot < 0 || slot >= kSlotCount || VarGetTable[slot] == nullptr) return 0.0;
  return VarGetTable[slot](record);
}
void Set(ObjectRecord& record, int32_t slot, float value) {
  if (slot < 0 || slot >= kSlotCount || VarSetTable[slot] == nullptr) return;
  VarSetTable[slot](record, value);
}
const char* NameOf(int32_t slot) { return (slot < 0 || slot >= kSlotCount) ? "" : VarNameTable[slot]; }

}  // namespace Var

namespace Script {

double VarGet(int32_t eventIndex, int32_t slot) {
  ObjectRecord* r = Event::Obj(eventIndex);
  return r ? Var::Get(*r, slot) : 0.0;
}
void VarSet(int32_t eventIndex, int32_t slot, float value) {
  if (ObjectRecord* r = Event::Obj(eventIndex)) Var::Set(*r, slot, value);
}

}  // namespace Script

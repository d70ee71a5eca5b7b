// Script variables: the 680 slots through which scripts read and write event fields, the global
// variables and the input and system values. Values travel as floats (integers exact up to 2^24).
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"

namespace Var {

inline constexpr int kSlotCount = 680;

using Getter = double (*)(ObjectRecord& record);
using Setter = void (*)(ObjectRecord& record, float value);

// Names of at most 7 characters, zero-padded; unnamed slots hold "---", slot 0 is all zeros.
using Name = std::array<char, 8>;
extern const std::array<Name, kSlotCount> VarNameTable;

extern Getter VarGetTable[kSlotCount];
extern Setter VarSetTable[kSlotCount];

// Fill the tables (engine start-up, once; tests may call again).
void BuildGetTable();
void BuildSetTable();

// The default getter (0.0) and the default setter (does nothing): every slot without behaviour.
double GetZero(ObjectRecord& record);
void NoOpSet(ObjectRecord& record, float value);

// Checked slot access for callers that hold a record: a slot outside 0..679 reads 0 and ignores writes.
double Get(ObjectRecord& record, int32_t slot);
void Set(ObjectRecord& record, int32_t slot, float value);

// The name of a slot, or "" outside 0..679.
const char* NameOf(int32_t slot);

}  // namespace Var

namespace Script {

// The kernel's entry points: slot s of event e. An event index outside the table or a slot outside
// 0..679 reads 0 and ignores writes. Reads are doubles, as the getters give them, so an int field
// beyond 2^24 reaches the command's arithmetic unrounded; writes travel as floats.
double VarGet(int32_t eventIndex, int32_t slot);
void VarSet(int32_t eventIndex, int32_t slot, float value);

}  // namespace Script

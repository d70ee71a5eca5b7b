/*
 * Binds each script opcode to the function that carries it out, so that running a command is a
 * lookup in CommandTable by number. The pairs sit in a constant list, a second list names the
 * opcodes that have no function, and BuildCommandTable copies both into the shared table. The
 * build also looks once at the state of the sound output, so sound start-up has to come before it.
 * WaitingSlots hands the second list to code outside, which cannot reach the unnamed namespace.
 * The families of commands live in their own modules and meet only here.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <utility>

#include "commands/animation.h"
#include "commands/arithmetic.h"
#include "commands/cd.h"
#include "commands/collision.h"
#include "commands/drawing.h"
#include "commands/event_control.h"
#include "commands/flow.h"
#include "commands/input.h"
#include "commands/motion.h"
#include "commands/movement.h"
#include "commands/music.h"
#include "commands/particles.h"
#include "commands/save_slot.h"
#include "commands/sound.h"
#include "commands/spawn.h"
#include "commands/system.h"
#include "commands/text_window.h"
#include "commands/tile_map.h"
#include "core/dispatch.h"
#include "core/event_reset.h"
#include "media/sound/sounds.h"

namespace Script {

namespace {

// One row of kCommands. Rows are written as {opcode, command} without field names, so the order of
// the two fields is part of the format. The opcode is stored in the row rather than taken from its
// position, which lets the list skip numbers: the row after 166 is 175, and the eight between them
// are in kWaitingSlots.
struct Slot {
  // Used directly as the index into CommandTable, so it must lie inside that table; the rows run
  // from 1 to 242. Slot 0 has no row and keeps the no-op. Two rows with the same number would not
  // clash at compile time: the later one would simply overwrite the earlier during the build.
  int32_t opcode;
  // All commands share one signature, so a single table can hold them: the running event's index
  // n, then four operands a1 to a4 whose meaning each command decides for itself. A command that
  // needs fewer still declares all five; Cmd::ClearScreen, for instance, leaves every one unnamed.
  CommandFn command;
};

// The commands the engine has, by opcode.
constexpr Slot kCommands[] = {
    {1, Cmd::BranchFirstRun},
    {2, Cmd::Audio},
    {3, Cmd::StopAudio},
    {4, Cmd::BranchIf},
    {5, Cmd::Jump},
    {6, Cmd::SetVar},
    {7, Cmd::GetEventVar},
    {8, Cmd::End},
    {9, Cmd::DeactivateEvent},
    {10, Cmd::StopEvent},
    {11, Cmd::ActivateEvent},
    {12, Cmd::ClearScreen},
    {13, Cmd::Sound},
    {14, Cmd::AddVar},
    {15, Cmd::MulVar},
    {16, Cmd::LoopCount},
    {17, Cmd::ResetEvent},
    {18, Cmd::RandomVar},
    {19, Cmd::HitTest},
    {20, Cmd::CallEvent},
    {21, Cmd::Move4Way},
    {22, Cmd::AndVar},
    {23, Cmd::XorVar},
    {24, Cmd::FindInactiveEvent},
    {25, Cmd::FindFreeEvent},
    {26, Cmd::AddVarLimited},
    {27, Cmd::PrintVar},
    {28, Cmd::ApplyVelocity},
    {29, Cmd::ApplyVelocityWithParent},
    {30, Cmd::ActivateInMapArea},
    {31, Cmd::StopOutsideMapArea},
    {32, Cmd::SubVar},
    {33, Cmd::SubVarLimited},
    {34, Cmd::SpawnEvent},
    {35, Cmd::KeepInsideArea},
    {36, Cmd::ChangeScene},
    {37, Cmd::Quit},
    {38, Cmd::DeactivateOutsideMapArea},
    {39, Cmd::JumpIfNotEqual},
    {40, Cmd::JumpIfEqual},
    {41, Cmd::JumpIfGreater},
    {42, Cmd::JumpIfLess},
    {43, Cmd::JumpIfGreaterEqual},
    {44, Cmd::JumpIfLessEqual},
    {45, Cmd::DecayVar},
    {46, Cmd::AimAtEvent},
    {47, Cmd::AddRandomVar},
    {48, Cmd::SetPolar256},
    {49, Cmd::AddPolar256},
    {50, Cmd::FindNearestEvent},
    {51, Cmd::Move8Way},
    {52, Cmd::SetMapCell},
    {53, Cmd::HitTestCircle},
    {54, Cmd::SetAnimation},
    {55, Cmd::GetAngleTo256},
    {56, Cmd::SetPolar128},
    {57, Cmd::AddPolar128},
    {58, Cmd::GetAngleTo128},
    {59, Cmd::SetPolar64},
    {60, Cmd::AddPolar64},
    {61, Cmd::GetAngleTo64},
    {62, Cmd::SetPolar32},
    {63, Cmd::AddPolar32},
    {64, Cmd::GetAngleTo32},
    {65, Cmd::SetPolar16},
    {66, Cmd::AddPolar16},
    {67, Cmd::GetAngleTo16},
    {68, Cmd::GetDigit},
    {69, Cmd::ShiftRightVar},
    {70, Cmd::ShiftLeftVar},
    {71, Cmd::GetDistanceTo},
    {72, Cmd::JumpIfActive},
    {73, Cmd::OrVar},
    {74, Cmd::SetEventVar},
    {75, Cmd::BounceOffCircles},
    {76, Cmd::CollideTiles},
    {77, Cmd::SpawnEventAtOffset},
    {78, Cmd::PauseEvents},
    {79, Cmd::ResumeEvents},
    {80, Cmd::AnimateLoop},
    {81, Cmd::AnimateOnce},
    {82, Cmd::StopEventsInRange},
    {83, Cmd::AccelerateX},
    {84, Cmd::MoveToMouse},
    {85, Cmd::MovePolar},
    {86, Cmd::Move8WayFacing},
    {87, Cmd::SpawnEventBackward},
    {88, Cmd::SpawnEventAtOffsetBackward},
    {89, Cmd::CountActiveEvents},
    {90, Cmd::MoveAlongAngle256},
    {91, Cmd::PushOutOfEvents},
    {92, Cmd::SlopeFloor},
    {93, Cmd::PushEventsOut},
    {94, Cmd::StopSound},
    {95, Cmd::StopMusic},
    {96, Cmd::PlayCdTrack},
    {97, Cmd::StopCd},
    {98, Cmd::DivVar},
    {99, Cmd::RecordInput},
    {100, Cmd::ReplayInput},
    {101, Cmd::WriteRecordFile},
    {102, Cmd::ReadRecordFile},
    {103, Cmd::ClearRecord},
    {104, Cmd::SeedRandom},
    {105, Cmd::HitTestDepth},
    {106, Cmd::PlaceNextOnCircle},
    {107, Cmd::InputChanged},
    {108, Cmd::AnyInput},
    {109, Cmd::ClampVarMagnitude},
    {110, Cmd::GetMoveDir16},
    {111, Cmd::AddPolarVector},
    {112, Cmd::SetSizePercent},
    {113, Cmd::Thrust},
    {114, Cmd::MulAddVar},
    {115, Cmd::GetMoveDir32},
    {116, Cmd::FindNearestInLayer},
    {117, Cmd::KeepInsideCircles},
    {118, Cmd::EmitParticles},
    {119, Cmd::EmitParticlesDirected},
    {120, Cmd::FollowParent},
    {121, Cmd::GetParentVelocity},
    {122, Cmd::GetCombinedVelocity},
    {123, Cmd::SpawnEventRing},
    {124, Cmd::PlayMusic},
    {125, Cmd::TurnAndAccelerate},
    {126, Cmd::JumpIfInRange},
    {127, Cmd::CallIfInRange},
    {128, Cmd::GetMapCellAt},
    {129, Cmd::SetMapCellAt},
    {130, Cmd::TextWindow},
    {131, Cmd::SetTextFont},
    {132, Cmd::SetTextColor},
    {133, Cmd::SetTextExtras},
    {134, Cmd::SetPosition},
    {135, Cmd::SetVelocity},
    {136, Cmd::SetHitBox},
    {137, Cmd::SaveGame},
    {138, Cmd::LoadGame},
    {139, Cmd::PeekSave},
    {140, Cmd::TextWindowShadow},
    {141, Cmd::AbsVar},
    {142, Cmd::PresentNow},
    {143, Cmd::GetMoveDir8},
    {144, Cmd::SpawnUnlinkedEvent},
    {145, Cmd::FillScreen},
    {146, Cmd::Move4WayKeys},
    {147, Cmd::Move4WayPad1},
    {148, Cmd::Move4WayPad2},
    {149, Cmd::Move8WayKeys},
    {150, Cmd::Move8WayPad1},
    {151, Cmd::Move8WayPad2},
    {152, Cmd::AccelerateXKeys},
    {153, Cmd::AccelerateXPad1},
    {154, Cmd::AccelerateXPad2},
    {155, Cmd::SetAudioVolume},
    {156, Cmd::SetAudioPan},
    {157, Cmd::ToggleAudioPause},
    {158, Cmd::Move4WayPad},
    {159, Cmd::Move8WayPad},
    {160, Cmd::AccelerateXPad},
    {161, Cmd::GetPadDirection},
    {162, Cmd::JumpIfPadDirection},
    {163, Cmd::JumpIfPadButton},
    {164, Cmd::ScanKeys},
    {165, Cmd::JumpIfKeyDown},
    {166, Cmd::MapPadButton},
    {175, Cmd::HitTestRect},
    {176, Cmd::WriteSaveVar},
    {177, Cmd::ActivateInEventArea},
    {178, Cmd::StopOutsideEventArea},
    {179, Cmd::ApplyFrame},
    {180, Cmd::SpawnChildEvent},
    {181, Cmd::SpawnChildEventBackward},
    {182, Cmd::LoadEventFromSave},
    {183, Cmd::StoreEventInSave},
    {184, Cmd::SetArrayItem},
    {185, Cmd::SetArrayItemAt},
    {186, Cmd::GetArrayItem},
    {187, Cmd::GetDateTime},
    {188, Cmd::CollideParticlesBox},
    {189, Cmd::SetEmitterHoming},
    {190, Cmd::EmitParticlesFromBlock},
    {191, Cmd::CollideParticlesCircle},
    {192, Cmd::SoundWithParams},
    {193, Cmd::ModVar},
    {194, Cmd::GetSin256},
    {195, Cmd::GetCos256},
    {196, Cmd::ReplaceMapCells},
    {197, Cmd::SetSourceRect},
    {198, Cmd::WatchVar},
    {199, Cmd::SeekAudio},
    {200, Cmd::SetAudioRate},
    {201, Cmd::SetPerspectiveZoom},
    {202, Cmd::FollowParentRotated},
    {203, Cmd::CollideParticlesTrail},
    {204, Cmd::GetSin4096},
    {205, Cmd::GetCos4096},
    {206, Cmd::CallIfElse},
    {207, Cmd::SetPolar4096},
    {208, Cmd::AddPolar4096},
    {209, Cmd::GetAngleTo4096},
    {210, Cmd::HitTestZoomed},
    {211, Cmd::HitTestCircleZoomed},
    {212, Cmd::HitTestZoomedDepth},
    {213, Cmd::RandomBetween},
    {214, Cmd::SetColorKeyMode},
    {215, Cmd::SlopeCeiling},
    {216, Cmd::GetMapSize},
    {217, Cmd::AutoRepeat},
    {218, Cmd::SetDrawColor},
    {219, Cmd::DrawLine},
    {220, Cmd::DrawRect},
    {221, Cmd::FillRect},
    {222, Cmd::DrawEllipse},
    {223, Cmd::GetLineDistance},
    {224, Cmd::MoveAlongAngle4096},
    {225, Cmd::AnimateLoopBackward},
    {226, Cmd::AnimateOnceBackward},
    {227, Cmd::CollideTilesKeepVelocity},
    {228, Cmd::SlopeFloorEdge},
    {229, Cmd::SlopeCeilingEdge},
    {230, Cmd::WatchEventVar},
    {231, Cmd::FollowParentCentred},
    {232, Cmd::CopyParentState},
    {233, Cmd::JumpIfStopped},
    {234, Cmd::JumpIfInactive},
    {235, Cmd::WatchVarBits},
    {236, Cmd::ShowWithParentFrame},
    {237, Cmd::SetDrawTextChar},
    {238, Cmd::SwitchAnimation},
    {239, Cmd::LearnPadButton},
    {240, Cmd::SetEmitterAim},
    {241, Cmd::DrawAdditiveLine},
    {242, Cmd::SetRawButtonMap},
};

// The one list of opcodes whose command is still to come. A command that lands moves from here
// into kCommands; the command-table test checks that the two lists cover 1..242 exactly once.
constexpr int32_t kWaitingSlots[] = {
    167, 168, 169, 170, 171, 172, 173, 174,
};

}  // namespace

// The order of the steps matters. The fill comes first, so an opcode in neither list does nothing
// when run instead of calling through an empty entry. The waiting list is applied after the
// commands, so an opcode left in both lists ends as a no-op: a new row for 167 has no effect until
// 167 is taken out of kWaitingSlots. The sound check is last because the first loop has just put
// Cmd::Sound into slot 13. That check reads the ready flag at this moment only, so a later change
// of the flag does not alter the table unless it is built again.
void BuildCommandTable() {
  CommandTable.fill(Dispatch::NoOp);
  for (const Slot& s : kCommands) CommandTable[s.opcode] = s.command;
  for (int32_t op : kWaitingSlots) CommandTable[op] = Dispatch::NoOp;
  // Without a sound output at start-up, wave sounds are skipped for the whole run.
  if (elSound::soundState.ready == 0) CommandTable[13] = Dispatch::NoOp;
}

// A read-only view of the constant array, not a copy, so it stays valid for the whole run and can
// be asked for before the table is built. It holds the eight opcodes 167 to 174. Slot 13 is not
// among them even when the build has silenced it, so this list is not the same as the set of slots
// that hold Dispatch::NoOp.
std::span<const int32_t> WaitingSlots() { return kWaitingSlots; }

}  // namespace Script

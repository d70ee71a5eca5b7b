#include "app/run_state.h"

#include <array>
#include <cstddef>

namespace App {

namespace {

// Messages the engine posts to itself (close, destroy, quit, the window's first size, move and
// activation). A fixed ring, so posting never allocates.
constexpr size_t kQueueSize = 64;
std::array<platform::WindowMessage, kQueueSize> queue;
size_t queueHead = 0;
size_t queueCount = 0;

}  // namespace

void PostMessage(const platform::WindowMessage& message) {
  if (queueCount == kQueueSize) return;
  queue[(queueHead + queueCount) % kQueueSize] = message;
  ++queueCount;
}

void PostMessage(platform::WindowMessageKind kind, int32_t value) {
  platform::WindowMessage m;
  m.kind = kind;
  m.value = value;
  PostMessage(m);
}

bool TakePosted(platform::WindowMessage& m) {
  if (queueCount == 0) return false;
  m = queue[queueHead];
  queueHead = (queueHead + 1) % kQueueSize;
  --queueCount;
  return true;
}

void ClearPosted() { queueHead = queueCount = 0; }

void ResetRunState() {
  runState = RunState{};
  ClearPosted();
}

}  // namespace App

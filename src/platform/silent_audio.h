// A sound output without a device: everything is mixed to nowhere, but every buffer plays on in the
// clock's time, so play positions advance, sounds played once end and leave their notices, and a game
// with sounds runs as it would with them heard. For headless runs and machines without sound.
#pragma once

#include "platform/mixer.h"

namespace platform {

class SilentAudio final : public Mixer {
 public:
  // clock must outlive this object; time counts from open().
  explicit SilentAudio(Clock& clock) { keepTimeWith(&clock); }
};

}  // namespace platform

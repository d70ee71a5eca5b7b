// The sound layer's entries in the import tables below it: the sound start of the display set-up and
// the scene loader's wave-sound and Ogg-stream entries (Scene::loaders).
#pragma once

namespace elSound {

// Fills the sound start and the sound entries of the scene loader that are still empty.
void Connect();

}  // namespace elSound

// BMP pictures: the scene's sprite picture, decoded by the sprite loader into a surface of the back
// buffer's format (16 bits, then 32 bits in a second run), colour-keyed by the loader and drawn by
// two sprites.
#include "fuzz/support/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PlayWithPicture(fuzz::kSpritePicture, fuzz::AsBytes(data, size));
  return 0;
}

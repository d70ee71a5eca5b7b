// The drawing layer's entries of the scene loader's table (Scene::loaders): picture loads, sprite
// release, colour keys (and the top-left pixel that keys a texture), the clip rectangle and the
// presentation of a loading frame.
#pragma once

namespace elDraw {

// Fills the picture, sprite, colour-key, clip and presentation entries that are still empty; the
// entries work once the display is up. The other entries (textures, sounds, media, flats) belong to
// their layers.
void Connect();

}  // namespace elDraw

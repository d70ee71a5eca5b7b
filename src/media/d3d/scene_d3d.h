// The 3D device's entries in the tables of the layers below it: its start in the display set-up
// (elDraw::deviceStarts), its part of the surface restore (elDraw::restoreHooks) and the scene
// loader's textures, flats, texture key colours and viewport (Scene::loaders).
#pragma once

namespace el4D {

// Fills those entries where they are still empty; they work once the display is up.
void Connect();

// Every device value and every flat back to the start: no device, all flat slots free.
void ResetDevice();

}  // namespace el4D

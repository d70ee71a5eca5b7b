/*
 * Returns the shared per-frame render state to its defaults.
 */
#include "render/render_state.h"

namespace ObjDraw {

// Assigns in place, so the reference aliases stay valid; `device3D` is untouched.
void ResetRenderState() { renderState = RenderState{}; }

}  // namespace ObjDraw

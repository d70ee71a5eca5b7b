#include "core/globals.h"

namespace Engine {

void ResetGlobals() { g = Globals{}; }

}  // namespace Engine

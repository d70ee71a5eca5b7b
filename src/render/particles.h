// The particle system as the object pass and the start-up reach it: the emitter kind and the two
// particle tables, each in its own module. New code includes the module it uses.
#pragma once

#include "render/emitter.h"
#include "render/particle_draw.h"
#include "render/particle_motion.h"

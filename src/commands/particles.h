// Particle commands: fire an emitter from a script, aim or steer its particles, and test its
// particles against the running event's hit box, hit circle and the particles' own trails.
#pragma once

#include <cstdint>

namespace Cmd {

void EmitParticles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 118
void EmitParticlesDirected(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 119
void CollideParticlesBox(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);    // 188
void SetEmitterHoming(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 189
void EmitParticlesFromBlock(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4); // 190
void CollideParticlesCircle(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4); // 191
void CollideParticlesTrail(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 203
void SetEmitterAim(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 240

}  // namespace Cmd

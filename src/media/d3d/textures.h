// Textures of the 3D device: sprites of kind 3 (media/draw/sprites.h) in the device's texture format,
// their alpha made from a colour key or from a mask picture.
#pragma once

#include <cstdint>
#include <string_view>

namespace el4D {

// keyColor := the colour (each channel 0..1) in the chosen texture format, alpha bits clear. The
// channels are taken to 8 bits (to the nearest) and written as the picture copies write texels, so a
// key made from a picture's colour always matches that colour's texels.
void SetKeyColor(float r, float g, float b);

// Alpha of a texture sprite from keyColor: texels of the key colour (alpha bits aside) fully
// transparent, all others opaque. 1 done, 0 when the sprite has no surface or refuses the lock.
int32_t ColorKeyToAlpha(int32_t slot);

// Alpha of a texture sprite from a mask sprite of the same size: with 16-bit texels opaque where the
// mask pixel has any blue bit, transparent elsewhere; with 32-bit texels the mask's blue bits become
// the alpha bits. 1 done, 0 when either has no surface, refuses the lock, or the sizes differ.
int32_t AlphaFromObject(int32_t textureSlot, int32_t maskSlot);

// A texture sprite from a picture file: the sprite slot, 0 on failure (reported by the picture load).
// With alphaMode 1 the texture gets alpha: a 32-bit picture keeps its own (hasAlpha := 1); a mask
// picture named name + "a.png", when there is one, gives it (hasAlpha := 1); else the current key
// colour does (hasAlpha := 0; the scene load keys these again with the scene's key colour).
int32_t LoadTexture(std::string_view name, int32_t alphaMode, int32_t* hasAlpha);

}  // namespace el4D

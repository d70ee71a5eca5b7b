// Tables of the functions of a shared library that is opened by its soname when first needed rather
// than linked (SDL, FluidSynth, FFmpeg): from an X-macro list of the functions' names, a struct with a
// typed pointer for each, and the statements that fill it.
#pragma once

// In the struct: `LIST(TOVEK_FUNCTION_POINTER)` declares one pointer per function, null until bound.
#define TOVEK_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

// `LIST(TOVEK_FUNCTION_BIND)` fills them, with three names in scope: `table` (the struct), `lookup`
// (a callable from a function's name to its address or null) and `missing` (a const char*, set to the
// first name not found and otherwise left as it was).
#define TOVEK_FUNCTION_BIND(name)                                         \
  table.name = reinterpret_cast<decltype(&::name)>(lookup(#name));        \
  if (table.name == nullptr && missing == nullptr) missing = #name;

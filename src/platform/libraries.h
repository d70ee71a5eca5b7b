// Shared libraries, opened only by absolute path (never searched for, never from a game folder).
#pragma once

#include <string>

namespace platform {

class Libraries {
 public:
  virtual ~Libraries() = default;
  // nullptr when the path is not absolute or the library cannot be loaded.
  virtual void* open(const std::string& absolutePath) = 0;
  // nullptr when the library lacks the symbol.
  virtual void* symbol(void* library, const char* name) = 0;
  virtual void close(void* library) = 0;
};

}  // namespace platform

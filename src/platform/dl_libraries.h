// Shared libraries through the dynamic loader: the real form of platform::Libraries.
#pragma once

#include "platform/libraries.h"

namespace platform {

class DlLibraries final : public Libraries {
 public:
  void* open(const std::string& absolutePath) override;
  void* symbol(void* library, const char* name) override;
  void close(void* library) override;
};

}  // namespace platform

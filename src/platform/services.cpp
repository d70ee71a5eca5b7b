/*
 * Keeps the current set in a function-local static, built on first use.
 */
#include "platform/services.h"

namespace platform {

Services& services() {
  static Services current = realServices();
  return current;
}

Services setServices(const Services& s) {
  Services old = services();
  services() = s;
  return old;
}

}  // namespace platform

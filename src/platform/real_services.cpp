#include "platform/services.h"

namespace platform {

Services realServices() { return Services{}; }

}  // namespace platform

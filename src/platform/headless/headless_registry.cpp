// The headless registry: the same hive as the desktop's, without a file.
#include "platform/headless/headless_services.h"
#include "platform/posix/posix_registry.h"

namespace zorvik {

namespace platform::headless {

Registry* createMemoryRegistry() { return new HiveRegistry(); }

}  // namespace platform::headless

}  // namespace zorvik

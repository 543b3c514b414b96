// Thread-safe local time: the C runtimes name it differently.
#include "platform/local_time.h"

#include <time.h>

namespace zorvik {

namespace platform {

bool localTime(std::time_t when, std::tm& out) {
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &when) != 0) return false;
#else
    if (!localtime_r(&when, &local)) return false;
#endif
    out = local;
    return true;
}

}  // namespace platform

}  // namespace zorvik

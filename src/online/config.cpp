// The online settings in force for this run.
#include "online/config.h"

namespace zorvik::online {

OnlineConfig config;

}  // namespace zorvik::online

// Installs the generated resource table before main(), so that whatever links
// zorvik_resources finds its resources and nothing else has to.
#include "platform/resources.h"

namespace zorvik::platform {
namespace {

const bool installed = (installResourceTable(kResourceTable, kResourceCount), true);

}  // namespace
}  // namespace zorvik::platform

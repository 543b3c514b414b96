#pragma once
#include "platform/internet.h"

namespace zorvik {

namespace platform::web {

InternetLibrary* createFetchInternet();

}  // namespace platform::web

}  // namespace zorvik

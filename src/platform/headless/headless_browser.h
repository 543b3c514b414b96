#pragma once
// The headless browser: URLs are recorded instead of opened.
#include <string>
#include <vector>

#include "platform/shell.h"

namespace zorvik {

namespace platform::headless {

class HeadlessShell : public Shell {
public:
    bool openUrl(std::string_view url) override;
    std::vector<std::string> opened;  // every URL handed over, refused ones too
    bool browserWorks = true;         // false: behave as a desktop without a browser
    size_t reported = 0;              // how many of `opened` the runner has printed
};

}  // namespace platform::headless

}  // namespace zorvik

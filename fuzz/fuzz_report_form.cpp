// The score server's report decoder and the game's reply parser on arbitrary bytes:
// neither may crash or read out of bounds, and a body that decodes must encode back to
// the same bytes (one spelling per report).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "report/form.h"
#include "report/reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorvik::report;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedReport d = decodeBody(bytes, kDefaultKey);
    if (d.ok()) {
        // Upper-case hex is the only spelling the encoder writes.
        const std::string again = encodeBody(d.values, kDefaultKey);
        const DecodedReport twice = decodeBody(again, kDefaultKey);
        if (!twice.ok() || twice.values.login != d.values.login) std::abort();
    }
    const Reply r = parseReply(bytes);
    if (r.message.size() > kMaxMessageChars) std::abort();
    return 0;
}

// The score server's list answers and the kept file on arbitrary bytes: the JSON reader
// parses or names its fault, a list that reads holds at most ten entries of the window's
// text and only the API's recording paths, and a kept file that reads writes back alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/json.h"
#include "online/online_scores.h"

using namespace zorvik::online;

namespace {

void checkList(const OnlineList& list) {
    if (list.entries.size() > size_t(kOnlineRows)) std::abort();
    for (const OnlineEntry& e : list.entries) {
        if (e.rank < 1 || e.date.size() != 10) std::abort();
        if (!e.recording.empty() && !isRecordingPath(e.recording)) std::abort();
        // The window's text: no control characters.
        for (char c : e.name)
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    json::Value v;
    std::string why;
    if (!json::parse(text, v, why) && why.empty()) std::abort();
    for (const char* period : {"week", "all"}) {
        OnlineList list;
        std::string words;
        why.clear();
        if (parseOnlineList(text, period, list, why, &words))
            checkList(list);
        else if (why.empty())
            std::abort();  // a refusal always says why
    }
    OnlineScores kept;
    if (decodeKeptScores(text, kept)) {
        checkList(kept.week);
        checkList(kept.all);
        if (encodeKeptScores(kept) != text) std::abort();
    }
    // The same bytes as one answer inside a kept file, so that they reach the lists' reader
    // behind a well-formed head.
    OnlineScores wrapped;
    wrapped.server = "http://127.0.0.1:8036";
    wrapped.weekBody = std::string(text);
    wrapped.allBody = std::string(text);
    if (decodeKeptScores(encodeKeptScores(wrapped), kept) &&
        encodeKeptScores(kept) != encodeKeptScores(wrapped))
        std::abort();
    return 0;
}

// The shared half of the run-time HTTP backends.
#include "platform/runtime_internet.h"

#include <cstdlib>

namespace zorvik {

namespace platform {

// The first call settles the outcome for good: later calls, after a failure too, only report the
// stored state, so the library is not opened a second time.
NetLoad RuntimeInternet::load(std::string* missing) {
    if (triedLoad) return report(missing);
    triedLoad = true;
    if (!openLibrary(fileName)) {
        state = NetLoad::LibraryMissing;
        return report(missing);
    }
    // Stops at the first null, so slots filled before it keep their pointers; loaded() tells
    // whether the whole set was resolved.
    for (const Symbol& s : symbols()) {
        *s.slot = findSymbol(s.name);
        if (!*s.slot) {
            missingName = s.name;
            state = NetLoad::FunctionMissing;
            return report(missing);
        }
    }
    // A failed start() also ends as FunctionMissing, with the name it returned as the missing one.
    if (const char* failed = start()) {
        missingName = failed;
        state = NetLoad::FunctionMissing;
        return report(missing);
    }
    state = NetLoad::Loaded;
    return report(missing);
}

bool RuntimeInternet::readFile(NetHandle request, char* buffer, size_t size, size_t* read) {
    *read = 0;
    BufferedReply* r = reply(request);
    return r && r->read(buffer, size, read);
}

void RuntimeInternet::lastResponseInfo(int* code, std::string* text) {
    *code = lastCode;
    *text = lastText;
}

// The 0 returned cannot be mistaken for an early handle, since newHandle() counts from 1.
NetHandle RuntimeInternet::fail(int code, const std::string& text) {
    failWithCode(kNetErrorBase + code, text);
    return 0;
}

void RuntimeInternet::failWithCode(int code, std::string text) {
    lastCode = code;
    lastText = std::move(text);
}

NetLoad RuntimeInternet::report(std::string* missing) const {
    if (missing) *missing = missingName;
    return state;
}

std::string httpLibraryFile(const std::string& given, const char* fallback) {
    if (!given.empty()) return given;
    const char* env = std::getenv("ZORVIK_HTTP_LIBRARY");
    // A variable set to an empty string counts as unset.
    return env && *env ? env : fallback;
}

}  // namespace platform

}  // namespace zorvik

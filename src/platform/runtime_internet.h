#pragma once
// What every HTTP backend over a library loaded at run time shares: loading the library
// once and resolving its functions in order, handle numbers, the last failure, the busy
// hook, and reading a reply kept whole. The backend names the functions, opens the file and
// runs the exchanges.
#include <functional>
#include <string>
#include <vector>

#include "platform/internet.h"

namespace zorvik {

namespace platform {

class RuntimeInternet : public InternetLibrary {
public:
    NetLoad load(std::string* missing) final;
    std::string libraryName() const final { return fileName; }
    bool readFile(NetHandle request, char* buffer, size_t size, size_t* read) final;
    void lastResponseInfo(int* code, std::string* text) final;
    void setBusyHook(std::function<void()> hook) final { busy = std::move(hook); }

protected:
    struct Symbol {
        const char* name;
        void** slot;
    };

    explicit RuntimeInternet(std::string file) : fileName(std::move(file)) {}

    // Opens the library file; false when it cannot be loaded. Never closed: the library
    // stays for the run.
    virtual bool openLibrary(const std::string& file) = 0;
    // The named function of the open library, or null.
    virtual void* findSymbol(const char* name) = 0;
    // The functions to resolve, in order: the first one missing is the one reported.
    virtual std::vector<Symbol> symbols() = 0;
    // Called once every function is resolved; the name of the one that failed to start the
    // library, or null.
    virtual const char* start() { return nullptr; }
    // The kept reply of an open request; null for no such request.
    virtual BufferedReply* reply(NetHandle request) = 0;

    bool loaded() const { return state == NetLoad::Loaded; }
    NetHandle newHandle() { return next++; }
    // Records a failure of our own, numbered from kNetErrorBase; answers the null handle.
    NetHandle fail(int code, const std::string& text);
    // Records a failure with the library's own code and text.
    void failWithCode(int code, std::string text);
    void busyTick() const {
        if (busy) busy();
    }

private:
    NetLoad report(std::string* missing) const;

    std::string fileName;
    bool triedLoad = false;
    NetLoad state = NetLoad::LibraryMissing;
    std::string missingName;
    NetHandle next = 1;
    int lastCode = 0;
    std::string lastText;
    std::function<void()> busy;
};

// `given` when not empty, else $ZORVIK_HTTP_LIBRARY when set, else `fallback`.
std::string httpLibraryFile(const std::string& given, const char* fallback);

}  // namespace platform

}  // namespace zorvik

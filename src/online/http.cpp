// Loading the HTTP library and opening the connection to the score server.
#include "online/http.h"

#include "online/config.h"
#include "platform/platform.h"

namespace zorvik::online {

// Opens and closes the two handles of a score server exchange, the root first and the connection
// from it. Both are shared state that connect() overwrites without closing, so each successful
// connect() needs a disconnect() before the next.
platform::NetHandle rootHandle = 0;
platform::NetHandle connectionHandle = 0;

int reportError(ScoreReport& record) {
    int code = 0;
    std::string text;
    platform::internet().lastResponseInfo(&code, &text);
    record.status = code;
    copyField(record.message, 128, text);  // the first 127 characters
    return code;
}

bool connect(ScoreReport& record) {
    platform::InternetLibrary& net = platform::internet();
    std::string missing;
    switch (net.load(&missing)) {
        case platform::NetLoad::Loaded: break;
        case platform::NetLoad::LibraryMissing:
            // -1 marks a library that could not be loaded; later failures carry the library's own
            // code.
            record.status = -1;
            copyField(record.message, "Kunde inte hitta " + net.libraryName());
            return false;
        case platform::NetLoad::FunctionMissing:
            record.status = -1;
            copyField(record.message,
                      "Kunde inte hitta funktionen " + missing + " i " + net.libraryName());
            return false;
    }
    rootHandle = net.open(kAgentName);
    if (!rootHandle) {
        reportError(record);
        return false;
    }
    connectionHandle = net.connect(rootHandle, config.scoreServer);
    if (!connectionHandle) {
        // The failure is recorded first, then the root is closed and zeroed so that a later
        // disconnect() does not close it again.
        reportError(record);
        net.closeHandle(rootHandle);
        rootHandle = 0;
        return false;
    }
    return true;
}

// Closes in reverse order of opening. Zeroing both handles makes a repeated call do nothing.
void disconnect() {
    platform::InternetLibrary& net = platform::internet();
    if (connectionHandle) net.closeHandle(connectionHandle);
    if (rootHandle) net.closeHandle(rootHandle);
    connectionHandle = rootHandle = 0;
}

}  // namespace zorvik::online

// The machine hive kept in its REGEDIT4 file: loading, moving a damaged file aside, and
// atomic rewrites.
#include "platform/posix/registry_file.h"

#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zorvik {

namespace platform {

// Keeps the hive in memory as the working copy and the file as its saved form: the constructor
// loads once, queries read memory only, and a change is saved before it is reported as done.
// createKey hands out a handle, which queryValue and setValue turn back into a folded path and
// look up afresh. createKey and setValue copy the hive, alter it, save, and put the copy back when
// saving fails, so a failed save leaves memory as it was. With an empty path, save succeeds
// without writing and the hive lives in memory alone.
HiveRegistry::HiveRegistry(std::string filePath) : path(std::move(filePath)) {
    if (!path.empty()) loadFile();
}

// Every failure here leaves an empty hive; what differs is canWrite, which decides whether later
// changes may put a new file at this path.
void HiveRegistry::loadFile() {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;  // first run
        std::fprintf(stderr,
                     "zorvik: cannot read settings file %s (%s); running without stored values and "
                     "saving none\n",
                     path.c_str(), std::strerror(errno));
        canWrite = false;  // never replace a file that could not even be read
        return;
    }
    std::string text;
    char buf[65536];
    bool tooBig = false;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr,
                         "zorvik: cannot read settings file %s (%s); running without stored values "
                         "and saving none\n",
                         path.c_str(), std::strerror(errno));
            ::close(fd);
            canWrite = false;
            return;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
        // Checked after each chunk, so an oversized file costs at most one buffer beyond the
        // limit. `why` then keeps its preset text, because the parser is skipped.
        if (text.size() > kMaxHiveFileBytes) {
            tooBig = true;
            break;
        }
    }
    ::close(fd);
    std::string why = "file too large";
    if (!tooBig && parseHiveFile(text, data, &why)) return;
    data = Hive{};
    // Keep the damaged file for whoever wants to look at it, under a name not yet taken.
    const std::string target = moveAside(path);
    if (!target.empty()) {
        // canWrite stays true: the path is free again, and the next save can start a new file
        // there.
        badPath = target;
        std::fprintf(stderr,
                     "zorvik: settings file %s is damaged (%s); moved to %s, starting without "
                     "stored values\n",
                     path.c_str(), why.c_str(), target.c_str());
    } else {
        // The damaged file is still at the path, and a save would replace it.
        canWrite = false;
        std::fprintf(stderr,
                     "zorvik: settings file %s is damaged (%s) and cannot be moved aside (%s); "
                     "running without stored values and saving none\n",
                     path.c_str(), why.c_str(), std::strerror(errno));
    }
}

bool HiveRegistry::save() {
    if (path.empty()) return true;
    if (!canWrite) return false;
    return writeFileAtomically(path, formatHiveFile(data), beforeRename);
}

RegistryKey HiveRegistry::createKey(const std::string& keyPath, bool* created) {
    std::string p = normaliseKeyPath(keyPath);
    if (p.empty() || p.size() > 255 * 4 || !fitsOnALine(p)) return 0;
    bool isNew = false;
    // A key that is already present is opened without a save.
    if (!data.find(p)) {
        // add may create missing parents too, so undoing it takes the whole hive: in an empty one,
        // SOFTWARE\Maker\Game makes three keys.
        Hive before = data;
        data.add(p, &isNew);
        if (!save()) {
            data = std::move(before);
            return 0;
        }
    }
    if (created) *created = isNew;
    RegistryKey h = nextHandle++;
    // 0 means no key, so the counter steps over it when it wraps.
    if (nextHandle == 0) nextHandle = 1;
    // A path is kept rather than a pointer, since a rollback replaces the hive and everything in
    // it.
    open[h] = foldCase(p);
    return h;
}

bool HiveRegistry::queryValue(RegistryKey key, const std::string& name, RegistryType* type,
                              uint8_t* buffer, uint32_t* size) {
    auto it = open.find(key);
    if (it == open.end() || !size) return false;
    RegistryKeyData* k = data.find(it->second);
    RegistryValue* v = k ? k->find(name) : nullptr;
    if (!v) return false;
    uint32_t length = uint32_t(v->bytes.size());
    if (type) *type = v->type;
    if (buffer) {
        // The caller learns the length needed: a 6-byte value with *size 4 sets *size to 6 and
        // leaves the buffer untouched, though `type` is already filled in.
        if (length > *size) {
            *size = length;
            return false;
        }
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (length) std::memcpy(buffer, v->bytes.data(), length);
    }
    *size = length;
    return true;
}

bool HiveRegistry::setValue(RegistryKey key, const std::string& name, RegistryType type,
                            const uint8_t* bytes, uint32_t size) {
    auto it = open.find(key);
    // Null `bytes` is accepted only with size 0, which stores an empty value.
    if (it == open.end() || size > kMaxValueBytes || (size && !bytes) || name.size() > 16383 ||
        !fitsOnALine(name))
        return false;
    RegistryKeyData* k = data.find(it->second);
    if (!k) return false;
    // Must be copied before the value is touched. After a rollback, k and v no longer point into
    // the hive.
    Hive before = data;
    RegistryValue* v = k->find(name);
    if (!v) {
        k->values.push_back(RegistryValue{name, type, {}});
        v = &k->values.back();
    }
    v->type = type;
    v->bytes.assign(bytes, bytes + size);
    if (!save()) {
        data = std::move(before);
        return false;
    }
    return true;
}

void HiveRegistry::closeKey(RegistryKey key) { open.erase(key); }

std::string defaultHivePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative folder is passed over, and HOME is tried next.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/zorvik/machine.reg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/zorvik/machine.reg";
    return {};
}

Registry* createFileRegistry() {
    std::string p = defaultHivePath();
    if (p.empty())
        std::fprintf(
            stderr,
            "zorvik: no home or configuration folder; settings are kept for this run only\n");
    // The caller owns the registry. An empty path still gives a working one, held in memory.
    return new HiveRegistry(p);
}

}  // namespace platform

}  // namespace zorvik

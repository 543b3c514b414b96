// The machine hive kept in its REGEDIT4 file: loading, moving a damaged file aside, and
// atomic rewrites.
#include "platform/posix/posix_registry.h"

#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zorvik {

namespace platform {

// An empty path means no file at all: values then live in memory for this run.
HiveRegistry::HiveRegistry(std::string filePath) : path(std::move(filePath)) {
    if (!path.empty()) loadFile();
}

// Leaves the hive in one of three states: filled from the file, empty but writable (no file yet,
// or a damaged one moved aside), or empty with canWrite off, in which case commit() refuses later
// changes.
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
        // Checked after each block, so reading stops at most one buffer past the limit instead of
        // taking in a huge file.
        if (text.size() > kMaxHiveFileBytes) {
            tooBig = true;
            break;
        }
    }
    ::close(fd);
    // This text serves the oversized case, where the parser is not called; otherwise the parser
    // can put its own reason here.
    std::string why = "file too large";
    if (!tooBig && parseHiveFile(text, data, &why)) return;
    // Drops whatever a failed parse had already put in.
    data = Hive{};
    // Keep the damaged file for whoever wants to look at it, under a name not yet taken.
    const std::string target = moveAside(path);
    if (!target.empty()) {
        badPath = target;
        std::fprintf(stderr,
                     "zorvik: settings file %s is damaged (%s); moved to %s, starting without "
                     "stored values\n",
                     path.c_str(), why.c_str(), target.c_str());
    } else {
        // The damaged file is still at its path, and a save would replace it.
        canWrite = false;
        std::fprintf(stderr,
                     "zorvik: settings file %s is damaged (%s) and cannot be moved aside (%s); "
                     "running without stored values and saving none\n",
                     path.c_str(), why.c_str(), std::strerror(errno));
    }
}

namespace {

// Sets a value in `h`, making its key when another copy removed it.
void setIn(Hive& h, const std::string& keyPath, const std::string& name, RegistryType type,
           std::vector<uint8_t> bytes) {
    RegistryKeyData* k = h.find(keyPath);
    if (!k) k = &h.add(keyPath, nullptr);
    RegistryValue* v = k->find(name);
    if (!v) {
        // Growing the vector can move its elements, so `v` is taken after the push.
        k->values.push_back(RegistryValue{name, type, {}});
        v = &k->values.back();
    }
    v->type = type;
    v->bytes = std::move(bytes);
}

}  // namespace

void HiveRegistry::reportWriteFailure(const std::string& why) {
    // Once per cause: a full disk is said once, not after every game.
    if (why == lastReported) return;
    lastReported = why;
    std::fprintf(stderr, "zorvik: cannot write settings file %s (%s); the change is not saved\n",
                 path.c_str(), why.c_str());
}

bool HiveRegistry::writeFile(const Hive& hive) {
    std::string why;
    if (!writeFileAtomically(path, formatHiveFile(hive), beforeRename, &why)) {
        if (!why.empty()) reportWriteFailure(why);  // empty: abandoned before the rename
        return false;
    }
    // After a successful write the same cause counts as new and is reported again.
    lastReported.clear();
    return true;
}

// The one way changes reach the file. `change` is applied to a copy of the file's present
// contents, and `data` is replaced after the write has succeeded, so a failed save leaves memory
// as it was. With no path, `change` works on `data` directly. It may return false to give up
// without writing.
bool HiveRegistry::commit(const std::function<bool(Hive&)>& change) {
    if (path.empty()) return change(data);
    if (!canWrite) return false;  // reported when the file was loaded
    const size_t slash = path.rfind('/');
    // A path without a slash lies in the current folder, which needs no creating.
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (slash != std::string::npos && !makeDirs(dir)) {
        reportWriteFailure(std::string("cannot make the folder: ") + std::strerror(errno));
        return false;
    }
    // The folder's lock keeps two copies of the program from interleaving their
    // read-change-write; the file itself is replaced, so it cannot carry the lock.
    int lockFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd >= 0) {
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    // Holds the lock until commit() returns by whichever way, so the rename is still covered by
    // it.
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) ::close(fd);  // closing releases the lock
        }
    } unlock{lockFd};

    // Start from what the file holds now: another copy may have changed it since.
    Hive base = data;
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buf[65536];
        ssize_t n = 0;
        // Goes on after an interrupted read and ends at the end of the file. An oversized text
        // leaves the loop early and is refused below.
        while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) text.append(buf, size_t(n));
            if (text.size() > kMaxHiveFileBytes) break;
        }
        ::close(fd);
        Hive onDisk;
        std::string why;
        if (text.size() <= kMaxHiveFileBytes && parseHiveFile(text, onDisk, &why)) {
            base = std::move(onDisk);
        } else {
            // Someone else's file, damaged since we loaded it: not ours to replace.
            reportWriteFailure("it was damaged by another program: " + why);
            return false;
        }
    }
    if (!change(base)) return false;
    if (!writeFile(base)) return false;
    // Also brings in what other copies have saved. Pointers into the old `data` are invalid from
    // here on, which is why the callers copy a key's path before they commit.
    data = std::move(base);
    return true;
}

// Returns 0 on failure, which is never a valid handle. A key already in memory is opened without
// touching the file. `created` becomes true when this call added the key, and stays false if
// another copy had done so first.
RegistryKey HiveRegistry::createKey(const std::string& keyPath, bool* created) {
    std::string p = normaliseKeyPath(keyPath);
    // The length limit is 1020 bytes. The file is line-based, so a path that does not fit on a
    // line is refused before it gets there.
    if (p.empty() || p.size() > 255 * 4 || !fitsOnALine(p)) return 0;
    bool isNew = false;
    if (!data.find(p) && !commit([&](Hive& h) {
            if (!h.find(p)) h.add(p, &isNew);  // another copy may have made it meanwhile
            return true;
        }))
        return 0;
    if (created) *created = isNew;
    RegistryKey h = nextHandle++;
    // Skips 0 when the counter wraps.
    if (nextHandle == 0) nextHandle = 1;
    // Handles keep the folded path rather than a pointer, so they survive commit() replacing
    // `data`. If the key is gone by then, the lookup finds nothing and the call fails.
    open[h] = foldCase(p);
    return h;
}

// Answers from memory, so another copy's changes show up after this one's next successful commit.
// `size` is the buffer's capacity on entry and the value's length on return. For a 10-byte value
// and a capacity of 4, it returns false with `size` set to 10 and the buffer untouched. A null
// buffer asks for type and length alone.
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
        if (length > *size) {
            *size = length;
            return false;
        }
        if (length) std::memcpy(buffer, v->bytes.data(), length);
    }
    *size = length;
    return true;
}

// Null `bytes` is accepted for an empty value. An unknown handle, or a value or name that is too
// long, is refused before the file is touched.
bool HiveRegistry::setValue(RegistryKey key, const std::string& name, RegistryType type,
                            const uint8_t* bytes, uint32_t size) {
    auto it = open.find(key);
    if (it == open.end() || size > kMaxValueBytes || (size && !bytes) || name.size() > 16383 ||
        !fitsOnALine(name))
        return false;
    const RegistryKeyData* mine = data.find(it->second);
    if (!mine) return false;
    // A copy, because `mine` points into `data`, which commit() replaces. It is the path as the
    // key stores it, not the folded one, so a key that has to be made again keeps its spelling.
    const std::string keyPath = mine->path;
    return commit([&](Hive& h) {
        setIn(h, keyPath, name, type, std::vector<uint8_t>(bytes, bytes + size));
        return true;
    });
}

// The addition happens inside commit(), on the number the file holds under the lock, so two copies
// adding at once both count. The sum wraps at 32 bits.
bool HiveRegistry::addToDword(RegistryKey key, const std::string& name, uint32_t delta,
                              uint32_t* total) {
    auto it = open.find(key);
    if (it == open.end() || name.size() > 16383 || !fitsOnALine(name)) return false;
    const RegistryKeyData* mine = data.find(it->second);
    if (!mine) return false;
    const std::string keyPath = mine->path;
    uint32_t sum = 0;
    const bool ok = commit([&](Hive& h) {
        // Whatever bytes fit in four are the number, as a reader of the value takes them.
        uint8_t now[4] = {0, 0, 0, 0};
        RegistryKeyData* k = h.find(keyPath);
        const RegistryValue* v = k ? k->find(name) : nullptr;
        // A missing value, or one longer than four bytes, counts as 0.
        if (v && v->bytes.size() <= 4) std::memcpy(now, v->bytes.data(), v->bytes.size());
        // Low byte first: the bytes 05 01 are 261, and adding 1 gives 262, stored as 06 01 00 00.
        sum = (uint32_t(now[0]) | uint32_t(now[1]) << 8 | uint32_t(now[2]) << 16 |
               uint32_t(now[3]) << 24) +
              delta;
        setIn(h, keyPath, name, RegistryType::Dword,
              {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)});
        return true;
    });
    // `total` is left alone when nothing was saved.
    if (ok && total) *total = sum;
    return ok;
}

// Forgets the handle; the key and its values stay.
void HiveRegistry::closeKey(RegistryKey key) { open.erase(key); }

// Relative or empty folders are passed over, XDG_CONFIG_HOME first and then HOME. An empty result
// makes the registry memory-only.
std::string defaultHivePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/zorvik/machine.reg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/zorvik/machine.reg";
    return {};
}

// The caller owns the returned registry.
Registry* createFileRegistry() {
    std::string p = defaultHivePath();
    if (p.empty())
        std::fprintf(
            stderr,
            "zorvik: no home or configuration folder; settings are kept for this run only\n");
    return new HiveRegistry(p);
}

}  // namespace platform

}  // namespace zorvik

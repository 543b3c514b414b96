// The REGEDIT4 text form of the machine hive: parsing and formatting, no file access.
#include "platform/posix/registry_text.h"

#include <cstdio>
#include <cstring>

#include "base/little_endian.h"

namespace zorvik {

namespace platform {

namespace {

// Turns a hive into REGEDIT4 text and back, choosing for each value a form that reads back to the
// same bytes. parseHiveFile draws logical lines from LineReader, which joins wrapped hex lists,
// and passes each one to Hive::add as a key or through readQuoted and parseData as a value of the
// latest key. formatHiveFile goes the other way, with plainString picking the quoted form and
// writeHex taking the bytes that no other form holds. Lookups fold ASCII letters to lower case,
// while the spelling first seen is kept. Parsing is all or nothing: one bad line empties the hive.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = fold(c);
    return out;
}

// Folds while comparing, so no strings are built; the length check also keeps b[i] in range.
bool sameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One logical line at a time: CR LF or LF ends a line; a hex list may continue on the next
// line after a trailing backslash.
class LineReader {
public:
    explicit LineReader(std::string_view t) : text(t) {}
    bool next(std::string& line) {
        if (pos >= text.size()) return false;
        line.clear();
        for (;;) {
            size_t end = text.find('\n', pos);
            std::string_view raw =
                text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            // Counts physical lines, so an error in a wrapped list is reported at the last line it
            // took up.
            ++number;
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            // Tested after the CR is gone, since in a CR LF file the backslash stands before it.
            bool more = !raw.empty() && raw.back() == '\\' && isHexList(line, raw);
            if (more) raw.remove_suffix(1);
            if (!line.empty()) {
                // A continuation line: its leading blanks are indentation.
                size_t b = raw.find_first_not_of(" \t");
                raw = b == std::string_view::npos ? std::string_view{} : raw.substr(b);
            }
            line.append(raw);
            // A backslash at the very end has nothing to join. A text cut off after `hex:01,\`
            // yields `hex:01,`, which parseHexList refuses for its trailing comma.
            if (!more || pos >= text.size()) return true;
        }
    }
    int number = 0;

private:
    // Only a value line whose data is a hex list continues; a backslash ending a string or a
    // key name is part of it.
    static bool isHexList(const std::string& sofar, std::string_view raw) {
        // The first piece decides for the whole logical line, as later pieces are bare digits with
        // no name or '='.
        std::string_view whole = sofar.empty() ? raw : std::string_view(sofar);
        size_t eq = std::string_view::npos;
        if (!whole.empty() && whole[0] == '@') {
            eq = 1;
        } else if (!whole.empty() && whole[0] == '"') {
            for (size_t i = 1; i < whole.size(); ++i) {
                if (whole[i] == '\\') {
                    // Steps over the escaped character, so that \" does not end the name.
                    ++i;
                    continue;
                }
                if (whole[i] == '"') {
                    eq = i + 1;
                    break;
                }
            }
        }
        if (eq == std::string_view::npos || eq >= whole.size() || whole[eq] != '=') return false;
        std::string_view data = whole.substr(eq + 1);
        return data.substr(0, 4) == "hex:" || data.substr(0, 4) == "hex(";
    }
    std::string_view text;
    size_t pos = 0;
};

// A quoted text with \\ and \" escapes, starting at s[i] == '"'; i ends after the closing
// quote. False when it is not closed.
bool readQuoted(std::string_view s, size_t& i, std::string& out) {
    out.clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            if (i + 1 >= s.size()) return false;
            char n = s[++i];
            // Only the two escapes that writeQuoted makes are accepted.
            if (n != '\\' && n != '"') return false;
            out += n;
        } else if (c == '"') {
            // Moving past the quote lets the caller check what follows: '=' after a name, nothing
            // at all after data.
            ++i;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

void writeQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// Takes pairs of digits parted by single commas, without blanks. "01,ff" gives 1 and 255; "1" and
// "01," are refused; an empty list is valid and gives a value of no bytes.
bool parseHexList(std::string_view s, std::vector<uint8_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        if (i + 2 > s.size()) return false;
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(uint8_t(hi * 16 + lo));
        if (out.size() > kMaxValueBytes) return false;
        i += 2;
        if (i == s.size()) break;
        if (s[i] != ',') return false;
        ++i;
        if (i == s.size()) return false;  // a trailing comma
    }
    return true;
}

// The value's data after '=': "text", dword:xxxxxxxx, hex:.. or hex(t):..
bool parseData(std::string_view s, RegistryValue& v) {
    v.bytes.clear();
    if (!s.empty() && s[0] == '"') {
        size_t i = 0;
        std::string text;
        if (!readQuoted(s, i, text) || i != s.size()) return false;
        // The extra one is the zero byte added below, which the quoted form leaves out: "alice" is
        // stored as six bytes.
        if (text.size() + 1 > kMaxValueBytes) return false;
        v.type = RegistryType::String;
        v.bytes.assign(text.begin(), text.end());
        v.bytes.push_back(0);
        return true;
    }
    if (s.substr(0, 6) == "dword:") {
        std::string_view d = s.substr(6);
        // Exactly eight digits fill 32 bits, so `n` cannot overflow.
        if (d.size() != 8) return false;
        uint32_t n = 0;
        for (char c : d) {
            int h = hexDigit(c);
            if (h < 0) return false;
            n = n * 16 + uint32_t(h);
        }
        v.type = RegistryType::Dword;
        // Lowest byte first: dword:0001e240 is 123456 and is stored as 40 e2 01 00.
        for (int b = 0; b < 4; ++b) v.bytes.push_back(uint8_t(n >> (8 * b)));
        return true;
    }
    if (s.substr(0, 4) == "hex:") {
        v.type = RegistryType::Binary;
        return parseHexList(s.substr(4), v.bytes);
    }
    if (s.substr(0, 4) == "hex(") {
        size_t close = s.find(')');
        // The type's digits start at index 4, so a ')' at 5 to 12 allows one to eight of them,
        // which fit in 32 bits.
        if (close == std::string_view::npos || close == 4 || close > 12 || close + 1 >= s.size() ||
            s[close + 1] != ':')
            return false;
        uint32_t t = 0;
        for (size_t i = 4; i < close; ++i) {
            int h = hexDigit(s[i]);
            if (h < 0) return false;
            t = t * 16 + uint32_t(h);
        }
        // A type the enum has no name for is kept as its number, so it can be written back
        // unchanged.
        v.type = static_cast<RegistryType>(t);
        return parseHexList(s.substr(close + 2), v.bytes);
    }
    return false;
}

void writeHex(std::string& out, const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    // What already stands on the line counts toward the width. After `"a"=hex:` the column is 8
    // and each byte with its comma adds 3, so the line breaks after 23 bytes, at 77; a continued
    // line starts at 2 and takes 25.
    size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        column += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++column;
            if (column > 76) {  // regedit wraps long lists the same way
                // LineReader removes the backslash, the line end and these two blanks when it
                // joins the lines again.
                out += "\\\r\n  ";
                column = 2;
            }
        }
    }
}

// Text that "..." gives back exactly: one zero byte at the end and none before, and no line
// breaks (the file is read line by line).
bool plainString(const RegistryValue& v) {
    // An empty text still has its zero byte and passes; a String value with no bytes at all does
    // not, and goes out as hex(1):.
    if (v.type != RegistryType::String || v.bytes.empty() || v.bytes.back() != 0) return false;
    for (size_t i = 0; i + 1 < v.bytes.size(); ++i)
        if (v.bytes[i] == 0 || v.bytes[i] == '\r' || v.bytes[i] == '\n') return false;
    return true;
}

// A key path or value name that the file can hold: it is written on one line and the
// reader refuses a zero byte, so one such name would cost every stored value at the next start.
}  // namespace

bool fitsOnALine(std::string_view s) {
    // The length is given because the set begins with a zero byte; taken as a plain C string it
    // would be empty and match nothing.
    return s.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

std::string foldCase(std::string_view s) { return folded(s); }

// The pointer leads into `values`, so it holds only until that vector grows or the hive is
// replaced.
RegistryValue* RegistryKeyData::find(std::string_view name) {
    for (RegistryValue& v : values)
        if (sameFolded(v.name, name)) return &v;
    return nullptr;
}

RegistryKeyData* Hive::find(std::string_view p) {
    auto it = keys.find(folded(p));
    return it == keys.end() ? nullptr : &it->second;
}

RegistryKeyData& Hive::add(std::string_view p, bool* created) {
    std::string path(p);
    // Every key above it exists too, as it does in any registry.
    for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
        // For SOFTWARE\Maker\Game this adds SOFTWARE and then SOFTWARE\Maker; a parent that is
        // already there keeps its spelling and values.
        std::string f = folded(path.substr(0, cut));
        if (!keys.count(f)) keys[f].path = path.substr(0, cut);
    }
    std::string f = folded(path);
    // An existing key is left as it is. std::map does not move its entries, so the returned
    // reference outlives later additions, which parseHiveFile needs for its `key` pointer.
    auto [it, isNew] = keys.try_emplace(f);
    if (isNew) it->second.path = path;
    // Speaks of the full path only, and is false for a key made earlier as the parent of another.
    if (created) *created = isNew;
    return it->second;
}

std::string normaliseKeyPath(std::string_view p) {
    std::string out;
    size_t i = 0;
    while (i < p.size()) {
        size_t end = p.find('\\', i);
        if (end == std::string_view::npos) end = p.size();
        // An empty component, from a leading or doubled backslash, has `end` equal to `i` and is
        // dropped.
        if (end > i) {
            if (!out.empty()) out += '\\';
            out.append(p.substr(i, end - i));
        }
        i = end + 1;
    }
    return out;
}

bool parseHiveFile(std::string_view text, Hive& out, std::string* error) {
    out = Hive{};
    auto fail = [&](int line, const char* why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        out = Hive{};
        return false;
    };
    if (text.size() > kMaxHiveFileBytes) return fail(0, "file too large");
    if (text.find('\0') != std::string_view::npos) return fail(0, "zero byte in the text");
    LineReader reader(text);
    std::string line;
    bool header = false;
    RegistryKeyData* key = nullptr;
    while (reader.next(line)) {
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line[b] == ';') continue;
        // A view into `line`, valid only until the next line is read.
        std::string_view s(line);
        s.remove_prefix(b);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        if (!header) {
            // Must be the first line that is neither blank nor a comment, in exactly this case.
            if (s != "REGEDIT4") return fail(reader.number, "not a REGEDIT4 file");
            header = true;
            continue;
        }
        if (s[0] == '[') {
            if (s.back() != ']') return fail(reader.number, "key line without ']'");
            std::string_view full = s.substr(1, s.size() - 2);
            // Without a backslash the whole text is the root, and the path below comes out empty
            // and is refused.
            std::string_view root = full.substr(0, full.find('\\'));
            if (!sameFolded(root, kMachineRoot))
                return fail(reader.number, "key outside the machine root");
            // The rest starts with the backslash after the root, which normaliseKeyPath drops.
            std::string path = normaliseKeyPath(full.substr(root.size()));
            if (path.empty()) return fail(reader.number, "the machine root itself");
            // A key listed twice is continued: its later values join the earlier ones.
            key = &out.add(path, nullptr);
            continue;
        }
        if (!key) return fail(reader.number, "value before any key");
        RegistryValue v;
        size_t i = 0;
        if (s[0] == '@') {
            // The name stays empty, which is how the hive marks the value written as '@'.
            i = 1;
        } else if (s[0] == '"') {
            if (!readQuoted(s, i, v.name)) return fail(reader.number, "unclosed value name");
        } else {
            return fail(reader.number, "neither a key nor a value");
        }
        if (i >= s.size() || s[i] != '=') return fail(reader.number, "value without '='");
        if (!parseData(s.substr(i + 1), v)) return fail(reader.number, "unreadable value data");
        // Of two values whose names differ at most in case, the later data wins, in the place and
        // spelling of the first.
        if (RegistryValue* old = key->find(v.name)) {
            old->type = v.type;
            old->bytes = std::move(v.bytes);
        } else {
            key->values.push_back(std::move(v));
        }
    }
    // A text of blanks and comments alone ends here, while a header without keys is a valid empty
    // hive.
    if (!header) return fail(reader.number, "empty file");
    return true;
}

std::string formatHiveFile(const Hive& hive) {
    // CR LF throughout, as the format has always been written.
    std::string out = "REGEDIT4\r\n";
    // The map's order puts a parent before its children and does not depend on the order in which
    // keys were added.
    for (const auto& [folded, key] : hive.keys) {
        out += "\r\n[";
        out += kMachineRoot;
        out += '\\';
        out += key.path;
        out += "]\r\n";
        for (const RegistryValue& v : key.values) {
            if (v.name.empty())
                out += '@';
            else
                writeQuoted(out, v.name);
            out += '=';
            // The readable forms are tried first. A Dword that is not four bytes long falls
            // through to hex(4):, since dword: can hold no other length.
            if (plainString(v)) {
                // Leaves out the final zero byte, which parseData puts back.
                writeQuoted(out, std::string_view(reinterpret_cast<const char*>(v.bytes.data()),
                                                  v.bytes.size() - 1));
            } else if (v.type == RegistryType::Dword && v.bytes.size() == 4) {
                char buf[16];
                const uint32_t n = le::read32(v.bytes.data());
                std::snprintf(buf, sizeof buf, "dword:%08x", n);
                out += buf;
            } else {
                if (v.type == RegistryType::Binary) {
                    out += "hex:";
                } else {
                    char buf[24];
                    // Eight digits at most, so 15 characters with the closing zero fit the buffer.
                    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<uint32_t>(v.type));
                    out += buf;
                }
                writeHex(out, v.bytes);
            }
            out += "\r\n";
        }
    }
    return out;
}

}  // namespace platform

}  // namespace zorvik

// The JSON reader: recursive descent over the text, bounded in depth.
#include "online/json.h"

namespace zorvik::online::json {

// Turns JSON text into a tree of Value objects and answers lookups on it. parse() clears the
// result and runs a Parser, whose routines call each other by the next character and share one
// position that only moves forward, apart from one step back in string(). The first failure stores
// its message, and false then passes up through the callers. Numbers stay as text until integer()
// converts them. Members keep the order of the text, repeated names included, and find() returns
// the first match, or null if there is none or the value is not an object.
const Value* Value::find(std::string_view key) const {
    if (type != Type::Object) return nullptr;
    for (const auto& m : members)
        if (m.key == key) return &m.value;
    return nullptr;
}

// Succeeds only for a whole number within lo to hi, both inclusive; on failure `out` is left
// unchanged.
bool Value::integer(int64_t lo, int64_t hi, int64_t& out) const {
    if (type != Type::Number) return false;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i >= text.size()) return false;
    // Accumulated as a negative number, which reaches INT64_MIN without overflowing.
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;  // a fraction or an exponent
        const int d = c - '0';
        // Tests before multiplying whether v * 10 - d would pass INT64_MIN. Division rounds
        // towards zero, so the limit is exact: at v = -922337203685477580 a next digit of 8 is
        // accepted and 9 is refused.
        if (v < (INT64_MIN + d) / 10) return false;
        v = v * 10 - d;
    }
    if (!negative) {
        // 9223372036854775808 without a sign gets this far, but its positive form does not fit,
        // and negating it would overflow.
        if (v == INT64_MIN) return false;
        v = -v;
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

namespace {

// Each routine expects `pos` on the first character of its item and, on success, leaves it just
// past the last. An object serves for one text, since position and message are not reset.
class Parser {
public:
    explicit Parser(std::string_view t) : text(t) {}

    bool document(Value& out, std::string& why) {
        space();
        bool ok = value(out, 0);
        if (ok) {
            space();
            if (pos != text.size()) ok = fail("bytes after the value");
        }
        // The position is where reading stopped, which can be just past the offending character.
        if (!ok) why = problem + " at byte " + std::to_string(pos);
        return ok;
    }

private:
    // Returns false so that callers can report and leave in one statement.
    bool fail(const char* what) {
        if (problem.empty()) problem = what;
        return false;
    }
    bool atEnd() const { return pos >= text.size(); }
    // Gives '\0' at the end, so callers can compare without testing for the end first. No token
    // starts with that character, so a real zero byte is refused as well.
    char peek() const { return atEnd() ? '\0' : text[pos]; }

    void space() {
        while (!atEnd() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    bool literal(std::string_view word) {
        // Near the end substr gives a shorter piece, so a cut-off word such as "tru" simply fails
        // to match.
        if (text.substr(pos, word.size()) != word) return fail("not a JSON value");
        pos += word.size();
        return true;
    }

    // Does not skip leading spaces; callers do that first. Any character that starts no other kind
    // goes to number(), which refuses what is not a number.
    bool value(Value& out, int depth) {
        if (atEnd()) return fail("the text ends where a value should be");
        switch (peek()) {
            case '{': return object(out, depth);
            case '[': return array(out, depth);
            case '"': out.type = Value::Type::String; return string(out.text);
            case 't':
                out.type = Value::Type::Bool;
                out.boolean = true;
                return literal("true");
            case 'f':
                out.type = Value::Type::Bool;
                out.boolean = false;
                return literal("false");
            case 'n': out.type = Value::Type::Null; return literal("null");
            default: out.type = Value::Type::Number; return number(out.text);
        }
    }

    bool object(Value& out, int depth) {
        // The outermost value has depth 0, so at most kMaxDepth containers can be open at once.
        // This bounds the recursion, and with it the stack that nested input can use.
        if (depth >= kMaxDepth) return fail("nested too deeply");
        out.type = Value::Type::Object;
        ++pos;  // {
        space();
        if (peek() == '}') {
            ++pos;
            return true;
        }
        for (;;) {
            space();
            if (peek() != '"') return fail("a member's name must be a string");
            std::string key;
            if (!string(key)) return false;
            space();
            if (peek() != ':') return fail("a colon must follow a member's name");
            ++pos;
            space();
            // The member is added first and its value is parsed in place. The reference stays
            // valid because deeper levels add only to their own lists.
            out.members.push_back(Member{std::move(key), Value{}});
            if (!value(out.members.back().value, depth + 1)) return false;
            space();
            if (peek() == ',') {
                // The next round demands a quote, so a comma right before the closing brace is an
                // error.
                ++pos;
                continue;
            }
            if (peek() == '}') {
                ++pos;
                return true;
            }
            return fail("a comma or a closing brace must follow a member");
        }
    }

    bool array(Value& out, int depth) {
        if (depth >= kMaxDepth) return fail("nested too deeply");
        out.type = Value::Type::Array;
        ++pos;  // [
        space();
        if (peek() == ']') {
            ++pos;
            return true;
        }
        for (;;) {
            space();
            // Parsed in place, as for members. After a trailing comma value() meets the bracket
            // and fails.
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1)) return false;
            space();
            if (peek() == ',') {
                ++pos;
                continue;
            }
            if (peek() == ']') {
                ++pos;
                return true;
            }
            return fail("a comma or a closing bracket must follow an item");
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the form and copies the characters unchanged, so no precision is lost here. After a
    // leading 0 no further digit is taken: for "01" it returns "0", and the caller then fails on
    // the 1.
    bool number(std::string& out) {
        const size_t start = pos;
        if (peek() == '-') ++pos;
        if (peek() == '0') {
            ++pos;
        } else if (isDigit(peek())) {
            while (isDigit(peek())) ++pos;
        } else {
            return fail("not a JSON value");
        }
        if (peek() == '.') {
            ++pos;
            if (!isDigit(peek())) return fail("a digit must follow the decimal point");
            while (isDigit(peek())) ++pos;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos;
            if (peek() == '+' || peek() == '-') ++pos;
            if (!isDigit(peek())) return fail("a digit must follow the exponent");
            while (isDigit(peek())) ++pos;
        }
        out.assign(text.substr(start, pos - start));
        return true;
    }

    bool hex4(uint32_t& v) {
        // pos never exceeds the text's size, so the subtraction cannot wrap.
        if (text.size() - pos < 4) return fail("a \\u escape is cut off");
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[pos++];
            // Each digit moves the earlier ones up four bits: "00e9" gives 0xE9.
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= uint32_t(c - 'A' + 10);
            else
                return fail("a \\u escape needs four hex digits");
        }
        return true;
    }

    // Writes one to four bytes depending on the size of the code point: 0x20AC takes the
    // three-byte branch and becomes E2 82 AC.
    static void utf8(uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Appends to `out`, so callers pass an empty string. It also reads member names.
    bool string(std::string& out) {
        ++pos;  // "
        for (;;) {
            if (atEnd()) return fail("a string is not closed");
            const char c = text[pos++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // taken for control characters. They are copied as they stand.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd()) return fail("a string is not closed");
            switch (text[pos++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && text.substr(pos, 2) == "\\u") {
                        const size_t back = pos;
                        pos += 2;
                        uint32_t low = 0;
                        if (!hex4(low)) return false;
                        if (low >= 0xDC00 && low < 0xE000)
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        else
                            pos = back;  // a lone high half; the next escape stands alone
                    }
                    // Half of a pair without its other half is no character.
                    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
                    utf8(cp, out);
                    break;
                }
                default: return fail("an unknown escape in a string");
            }
        }
    }

    std::string_view text;
    size_t pos = 0;
    std::string problem;
};

}  // namespace

// The old contents of `out` are dropped first. On failure it may hold the part read so far, and
// `why` is written only then.
bool parse(std::string_view text, Value& out, std::string& why) {
    out = Value{};
    return Parser(text).document(out, why);
}

}  // namespace zorvik::online::json

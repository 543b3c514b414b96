#pragma once
// A small JSON reader for the score server's API replies: one text into a tree of values.
// It trusts nothing: the nesting is bounded, and any fault in the text is an error that
// names the byte where it was found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::online::json {

// Deeper nesting than this is refused: no reply of the API comes near it.
inline constexpr int kMaxDepth = 32;

struct Member;

struct Value {
    enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    // String: the decoded text, UTF-8 (escapes resolved); Number: the literal as written.
    std::string text;
    std::vector<Value> items;     // Array
    std::vector<Member> members;  // Object, in the text's order

    bool isNull() const { return type == Type::Null; }
    bool isString() const { return type == Type::String; }
    bool isObject() const { return type == Type::Object; }
    bool isArray() const { return type == Type::Array; }
    // The first member called `key`; null when there is none or this is no object.
    const Value* find(std::string_view key) const;
    // A number without fraction or exponent between `lo` and `hi` into `out`; false for
    // anything else (a string of digits included).
    bool integer(int64_t lo, int64_t hi, int64_t& out) const;
};

struct Member {
    std::string key;
    Value value;
};

// Parses exactly one JSON value, with only white space around it. False with a reason
// (naming the byte offset) when the text is not JSON.
bool parse(std::string_view text, Value& out, std::string& why);

}  // namespace zorvik::online::json

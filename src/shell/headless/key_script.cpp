// The text form of the headless runner's scripts.
#include "shell/headless/key_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>

#include "platform/controls.h"
#include "platform/keyboard.h"

namespace zorvik {

namespace {

// Blanks, tabs and carriage returns all separate words, so a script with CRLF line ends reads the
// same as one without. The words are views into the caller's text, not copies; parseKeyScript
// relies on that to find where a typed answer begins.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks leave start at the end of the line. Dropping that empty word is what
        // lets the parser read w[0][0] without a length test.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be decimal digits that fit 32 bits: a sign, "12x" and 4294967296 are all
// refused. After a refusal value may still have changed, since "12x" stores 12 before the end test
// fails.
bool number(std::string_view text, uint32_t& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Why `text` is no tick: empty when it is one.
std::string tickProblem(std::string_view text, uint32_t& value) {
    // Testing the digits apart from the value gives each mistake its own message: "-5" is not a
    // tick number, while 99999999999 is one that overflows in number() and is reported as beyond
    // the limit.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    std::string why;
    if (!digits) return why.append("\"").append(text).append("\" is not a tick number");
    if (!number(text, value) || value > KeyScript::kMaxTick)
        return why.append("tick ")
            .append(text)
            .append(" is beyond the limit of ")
            .append(std::to_string(KeyScript::kMaxTick))
            .append(" (24 hours of play)");
    if (value == 0) return "ticks start at 1";
    return {};
}

// "@10" or "@20..40"; empty when it is one, else why not.
std::string tickRange(std::string_view text, uint32_t& first, uint32_t& last) {
    // The caller has already seen the '@', so there is at least one character to remove.
    text.remove_prefix(1);  // the '@'
    const size_t dots = text.find("..");
    if (dots == std::string_view::npos) {
        std::string why = tickProblem(text, first);
        // A single tick is a range of one, and callers refuse ranges by comparing first with last.
        // "@5..5" therefore passes as a single tick too.
        last = first;
        return why;
    }
    std::string why = tickProblem(text.substr(0, dots), first);
    // Each check runs only while no problem is found, so the leftmost mistake is reported. "@20.."
    // fails here, on its empty second half.
    if (why.empty()) why = tickProblem(text.substr(dots + 2), last);
    if (why.empty() && last < first) why = "a range of ticks runs from the first to the last";
    return why;
}

// Reads the answer that starts at word at. Every form must use up the line, so "answer yes 5" is
// refused. The words yes, no and ok are short for press 6, press 7 and press 1.
bool answerFrom(const std::vector<std::string_view>& w, size_t at, KeyScript::Answer& a) {
    using Kind = KeyScript::Answer::Kind;
    if (at >= w.size()) return false;
    const std::string_view what = w[at];
    if (what == "yes")
        a = {Kind::Press, 6};
    else if (what == "no")
        a = {Kind::Press, 7};
    else if (what == "ok")
        a = {Kind::Press, 1};
    else if (what == "enter")
        a = {Kind::Enter, 0};
    else if (what == "escape")
        a = {Kind::Escape, 0};
    else if (what == "close")
        a = {Kind::Close, 0};
    else if (what == "press") {
        uint32_t id = 0;
        // The range is tested before the cast to 16 bits; otherwise 65537 would wrap to 1 and be
        // taken for ok.
        if (at + 1 >= w.size() || !number(w[at + 1], id) || id > 0xFFFF) return false;
        a = {Kind::Press, uint16_t(id)};
        return at + 2 == w.size();
    } else {
        return false;
    }
    return at + 1 == w.size();
}

}  // namespace

// Names match in lower case only. 0 serves as "unknown" because no key in the table has that code.
int keyByName(std::string_view name) {
    namespace vk = platform::vk;
    if (name == "space") return vk::Space;
    if (name == "return" || name == "enter") return vk::Return;
    if (name == "left") return vk::Left;
    if (name == "right") return vk::Right;
    if (name == "up") return vk::Up;
    if (name == "down") return vk::Down;
    if (name == "f1") return vk::F1;
    if (name == "p") return 'P';
    if (name == "pause") return vk::Pause;
    if (name.rfind("pad-", 0) == 0 || name.rfind("stick-", 0) == 0) {
        static const std::pair<std::string_view, platform::PadButton> kPad[] = {
            {"pad-a", platform::PadButton::A},
            {"pad-b", platform::PadButton::B},
            {"pad-x", platform::PadButton::X},
            {"pad-y", platform::PadButton::Y},
            {"pad-start", platform::PadButton::Start},
            {"pad-back", platform::PadButton::Back},
            {"pad-up", platform::PadButton::DpadUp},
            {"pad-down", platform::PadButton::DpadDown},
            {"pad-left", platform::PadButton::DpadLeft},
            {"pad-right", platform::PadButton::DpadRight},
            {"stick-up", platform::PadButton::StickUp},
            {"stick-down", platform::PadButton::StickDown},
            {"stick-left", platform::PadButton::StickLeft},
            {"stick-right", platform::PadButton::StickRight},
        };
        // Adding kPadKeyBase (256) puts buttons above the one-byte virtual keys, which is how
        // runKeyScript tells a pad press from a key press. A name such as "pad-z" matches nothing
        // and falls through to 0.
        for (const auto& [padName, button] : kPad)
            if (name == padName) return kPadKeyBase + int(button);
    }
    return 0;
}

// For a hold the release tick counts, so "@20..40 space" gives 40. The ticks instruction is not
// considered.
uint32_t KeyScript::lastNamedTick() const {
    uint32_t last = 0;
    for (const Hold& h : holds) last = std::max(last, h.last);
    for (const Event& e : events) last = std::max(last, e.tick);
    // The set is sorted, so its last element is the largest.
    if (!frames.empty()) last = std::max(last, *frames.rbegin());
    return last;
}

// Nothing in out is cleared first: holds, events, answers and frames are added to, while a later
// seed or ticks line replaces an earlier one.
bool parseKeyScript(std::string_view text, KeyScript& out, std::string& error) {
    size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the script.
        ++lineNumber;
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line may lack a newline. Without this test npos + 1 would wrap to 0 and the
        // loop would read the same text for ever.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const size_t hash = line.find('#');
        // The cut comes before any instruction is recognised, so a typed answer cannot contain
        // '#'.
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) continue;

        auto fail = [&](const char* why) {
            std::ostringstream s;
            s << "line " << lineNumber << ": " << why;
            error = s.str();
            return false;
        };

        if (w[0] == "seed") {
            if (w.size() != 2 || !number(w[1], out.seed)) return fail("seed takes one number");
            out.hasSeed = true;
        } else if (w[0] == "ticks") {
            if (w.size() != 2) return fail("ticks takes one number");
            if (!number(w[1], out.ticks)) return fail("ticks takes one number");
            // The limit itself is allowed, and so is 0, unlike in a named tick; hasTicks tells a
            // given 0 from no ticks line.
            if (out.ticks > KeyScript::kMaxTick) {
                std::string why = "ticks ";
                why.append(w[1])
                    .append(" is beyond the limit of ")
                    .append(std::to_string(KeyScript::kMaxTick))
                    .append(" (24 hours of play)");
                return fail(why.c_str());
            }
            out.hasTicks = true;
        } else if (w[0] == "frames") {
            for (size_t i = 1; i < w.size(); ++i) {
                uint32_t t = 0;
                std::string why = tickProblem(w[i], t);
                if (!why.empty()) return fail(why.insert(0, "frames: ").c_str());
                out.frames.insert(t);
            }
        } else if (w[0] == "answer" && w.size() >= 2 && w[1] == "type") {
            // The text is the rest of the line after the field, blanks inside kept.
            uint32_t id = 0;
            if (w.size() < 3 || !number(w[2], id) || id > 0xFFFF)
                return fail("answer type takes a field number and a text");
            std::string_view rest = line.substr(size_t(w[2].data() + w[2].size() - line.data()));
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            while (!rest.empty() &&
                   (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                rest.remove_suffix(1);
            out.answers.push_back({KeyScript::Answer::Kind::Type, uint16_t(id), std::string(rest)});
        } else if (w[0] == "answer") {
            KeyScript::Answer a;
            if (!answerFrom(w, 1, a)) return fail("unknown dialog answer");
            out.answers.push_back(a);
        } else if (w[0][0] == '@') {
            uint32_t first = 0, last = 0;
            const std::string why = tickRange(w[0], first, last);
            if (!why.empty()) return fail(why.c_str());
            if (w.size() < 2) return fail("nothing to do at this tick");
            using Kind = KeyScript::Event::Kind;
            if (w[1] == "menu" || w[1] == "button") {
                uint32_t value = 0;
                if (w.size() != 3 || !number(w[2], value) || value > 0xFFFF)
                    return fail("menu and button take one number");
                // An event happens once, at one tick, so a range would have no meaning for it.
                if (first != last) return fail("menu and button take a single tick");
                out.events.push_back({w[1] == "menu" ? Kind::Menu : Kind::Button, first, value});
            } else if (w[1] == "close") {
                if (w.size() != 2 || first != last) return fail("close takes a single tick");
                out.events.push_back({Kind::Close, first, 0});
            } else if (w[1] == "blur" || w[1] == "focus" || w[1] == "minimise" ||
                       w[1] == "restore") {
                if (w.size() != 2 || first != last)
                    return fail("blur, focus, minimise and restore take a single tick");
                const Kind kind = w[1] == "blur"       ? Kind::Blur
                                  : w[1] == "focus"    ? Kind::Focus
                                  : w[1] == "minimise" ? Kind::Minimise
                                                       : Kind::Restore;
                out.events.push_back({kind, first, 0});
            } else {
                // Whatever is not an event word is taken as a key, so a misspelt "clsoe" is
                // reported as an unknown key name. Each key gets its own hold over the same ticks:
                // "@12 right down" adds two, both from 12 to 12.
                for (size_t i = 1; i < w.size(); ++i) {
                    const int key = keyByName(w[i]);
                    if (key == 0) return fail("unknown key name");
                    out.holds.push_back({key, first, last});
                }
            }
        } else {
            return fail("unknown instruction");
        }
    }
    return true;
}

}  // namespace zorvik

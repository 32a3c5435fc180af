// Failures on demand, for tests.
#include "platform/faults.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/asciicase.h"
#include "platform/hostfs.h"

namespace dos::faults {

namespace detail {
bool armed = false;
ReplacedHook replaced;
}  // namespace detail

namespace {

struct ArmedRule {
    Rule rule;
    unsigned seen = 0;    // matching calls so far
    unsigned failed = 0;  // calls it failed
};

std::vector<ArmedRule>& rules() {
    static std::vector<ArmedRule> armed_rules;
    return armed_rules;
}

unsigned failed_calls = 0;

constexpr char kEnvironmentName[] = "KAVRIN_FAULT";

struct Named {
    std::string_view name;
    int value;
};

constexpr Named kOps[] = {
    {"open", int(Op::open)},     {"write", int(Op::write)}, {"fsync", int(Op::fsync)},
    {"rename", int(Op::rename)}, {"link", int(Op::link)},   {"read", int(Op::read)},
    {"remove", int(Op::remove)},
};

// The host errors the layer tells apart, by name; others are given by number.
constexpr Named kErrors[] = {
    {"EIO", EIO},           {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},       {"EACCES", EACCES},
    {"EPERM", EPERM},       {"EROFS", EROFS},   {"EXDEV", EXDEV},         {"EMLINK", EMLINK},
    {"ENOENT", ENOENT},     {"EEXIST", EEXIST}, {"EBUSY", EBUSY},         {"ENXIO", ENXIO},
    {"ENODEV", ENODEV},     {"EMFILE", EMFILE}, {"ENOMEDIUM", ENOMEDIUM}, {"KILL", kKillProcess},
    {"STOP", kStopProcess},
};

// A positive decimal number below 100000.
constexpr unsigned kNumberLimit = 100000;

bool number(std::string_view text, unsigned& out) {
    if (text.empty()) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + unsigned(c - '0');
        if (out >= kNumberLimit) return false;
    }
    return out > 0;
}

template <size_t N>
bool named(const Named (&table)[N], std::string_view text, int& out) {
    for (const Named& entry : table) {
        if (entry.name == text) {
            out = entry.value;
            return true;
        }
    }
    return false;
}

// The next field of `text` up to `separator` (all of it when there is none).
std::string_view take_field(std::string_view& text, char separator) {
    const size_t end = text.find(separator);
    std::string_view field = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return field;
}

bool parse_rule(std::string_view text, Rule& rule) {
    std::string_view what = take_field(text, ':');
    std::string_view nth = take_field(text, ':');
    std::string_view error = take_field(text, ':');
    std::string_view times = text;
    const size_t at = what.find('@');
    int op = 0;
    if (!named(kOps, what.substr(0, at), op)) return false;
    rule.op = Op(op);
    rule.name = at == std::string_view::npos ? std::string() : std::string(what.substr(at + 1));
    if (!number(nth, rule.nth)) return false;
    unsigned value = 0;
    if (!named(kErrors, error, rule.error)) {
        if (!number(error, value)) return false;
        rule.error = int(value);
    }
    rule.times = 1;
    return times.empty() || number(times, rule.times);
}

// Whether `name` is one component of `path`, ignoring the case of ASCII letters.
bool names_component(std::string_view path, std::string_view name) {
    if (name.empty()) return true;
    while (!path.empty()) {
        std::string_view component = take_field(path, '/');
        if (equal_ignore_case(component, name)) return true;
    }
    return false;
}

}  // namespace

namespace detail {

bool hit(Op op, std::string_view host_path) {
    // Every matching rule counts the call; the first one whose turn it is fails it.
    // A rule that follows another counts nothing before that one has failed a call.
    ArmedRule* failing = nullptr;
    const ArmedRule* before = nullptr;
    for (ArmedRule& armed_rule : rules()) {
        const Rule& rule = armed_rule.rule;
        const bool waits = rule.follows && (before == nullptr || before->failed == 0);
        before = &armed_rule;
        if (waits || rule.op != op || !names_component(host_path, rule.name)) continue;
        const unsigned call = ++armed_rule.seen;
        if (!failing && call >= rule.nth && call - rule.nth < rule.times) failing = &armed_rule;
    }
    if (!failing) return false;
    ++failing->failed;
    // A test of what a killed run leaves behind: the process ends here, before the
    // call, as if the power had gone.
    if (failing->rule.error == kKillProcess) std::raise(SIGKILL);
    // A test of two processes at once: this one waits here until it is continued, then
    // makes the call.
    if (failing->rule.error == kStopProcess) {
        std::raise(SIGSTOP);
        return false;
    }
    ++failed_calls;
    errno = failing->rule.error;
    return true;
}

}  // namespace detail

void on_replaced(ReplacedHook act) {
    detail::replaced = std::move(act);
}

void arm(const Rule& rule) {
    rules().push_back({rule, 0});
    detail::armed = true;
}

void disarm() {
    rules().clear();
    failed_calls = 0;
    detail::armed = false;
}

unsigned failures() {
    return failed_calls;
}

bool parse(std::string_view text, std::vector<Rule>& out) {
    out.clear();
    bool follows = false;
    for (;;) {
        const size_t end = text.find_first_of(",>");
        Rule rule;
        if (!parse_rule(text.substr(0, end), rule)) return false;
        rule.follows = follows;
        out.push_back(rule);
        if (end == std::string_view::npos) return true;
        follows = text[end] == '>';
        text.remove_prefix(end + 1);
    }
}

void arm_from_environment() {
    const char* text = std::getenv(kEnvironmentName);
    std::vector<Rule> parsed;
    if (!text || !parse(text, parsed)) return;
    for (const Rule& rule : parsed) arm(rule);
}

}  // namespace dos::faults

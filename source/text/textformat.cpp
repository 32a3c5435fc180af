// printf into a std::string.
#include "text/textformat.h"

#include <cstdarg>
#include <cstdio>

namespace kavrin {

namespace {

void vappend(std::string& out, const char* format, va_list args) {
    va_list copy;
    // vsnprintf consumes the list it is given, so the first pass works on a copy and `args` stays
    // whole for a second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A formatting error (negative) or an empty result appends nothing.
    if (n <= 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    size_t old = out.size();
    // The extra byte is room for the NUL that vsnprintf writes. For example, 300 characters take
    // 301 bytes, and the resize after the call cuts the NUL off.
    out.resize(old + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + old, static_cast<size_t>(n) + 1, format, args);
    out.resize(old + static_cast<size_t>(n));
}

}  // namespace

std::string format_text(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
    return out;
}

void append_format(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
}

}  // namespace kavrin

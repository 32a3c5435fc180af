// Compiled once per build with KAVRIN_CPU and KAVRIN_GERMAN.
#include "runtime/buildinfo.h"

#ifndef KAVRIN_CPU
#define KAVRIN_CPU 386
#endif
#ifndef KAVRIN_GERMAN
#define KAVRIN_GERMAN 0
#endif

#define KAVRIN_STR2(x) #x
#define KAVRIN_STR(x) KAVRIN_STR2(x)

namespace kavrin {

const char* build_cpu() {
    return KAVRIN_STR(KAVRIN_CPU);
}
bool german_build() {
    return KAVRIN_GERMAN != 0;
}

// __DATE__ is "Mmm dd yyyy" with a blank for a leading zero; the banners show "Oct 05".
const char* compile_date() {
    static char date[12] = __DATE__;
    if (date[4] == ' ') date[4] = '0';
    return date;
}
const char* compile_time() {
    return __TIME__;
}

}  // namespace kavrin

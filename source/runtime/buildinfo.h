// What differs between the four builds: the processor class the build is made for
// ("286" or "386" in banners, PID and created-by lines) and the language of its texts
// and defaults.
#pragma once

namespace kavrin {

constexpr const char* kProductName = "The Quessamire";
constexpr const char* kVersion = "V1.11-1";

const char* build_cpu();  // "286" or "386"
bool german_build();
const char* compile_date();  // "Oct 05 1993" form
const char* compile_time();  // "20:01:00" form

}  // namespace kavrin

// What every fuzz harness shares: a work directory of its own under /tmp (removed
// when the harness ends), a console that draws into memory only, a fixed clock, no
// board-program variables, and a fresh log for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"

namespace fuzz {

// Sets up the harness's surroundings once; returns the work directory (no trailing
// slash). Every file a harness writes lies below it.
const std::string& work_dir();

// Starts an input: `cfg` becomes the configuration the output service reports
// with, the log is a new empty file in the work directory at LOGLEVEL DEBUG, and the
// layer forgets the directories it has listed (the harness rewrites them).
void start_input(kavrin::Config& cfg);

// The log of the input in work is closed; the output service no longer points at
// `cfg`.
void end_input();

// Reads an input from its front: a byte (0 when the input is used up), and a run of
// bytes up to `max` long (all that is left when shorter).
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte();
    std::string_view bytes(size_t max);
    std::string_view rest() { return bytes(size); }
};

}  // namespace fuzz

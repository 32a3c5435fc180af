// The PC speaker: a bell on a terminal, silence otherwise.
#pragma once

namespace dos {

// Sounds `hz` for `ms` milliseconds: on a terminal a bell and the wait; without a
// terminal nothing, and no time passes.
void tone(int hz, int ms);
// Waits `ms` milliseconds (no time without a terminal when `only_on_terminal`).
void delay_ms(int ms, bool only_on_terminal = false);

}  // namespace dos

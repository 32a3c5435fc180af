// The PC speaker on Linux: a terminal bell and the tone's time; silence and no
// waiting without a terminal.
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/console_render.h"

namespace dos {

namespace {

bool on_terminal() {
    return con::active_renderer() == con::Renderer::terminal;
}

}  // namespace

void tone(int hz, int ms) {
    if (!on_terminal()) return;
    con::flush();
    if (hz > 0) con::render::write_all(1, "\a", 1);
    sleep_ms(ms);
}

void delay_ms(int ms, bool only_on_terminal) {
    if (only_on_terminal && !on_terminal()) return;
    con::flush();
    sleep_ms(ms);
}

}  // namespace dos

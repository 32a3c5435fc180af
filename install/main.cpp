// The entry of the installer.
#include <cstdlib>
#include <string>

#include "install/installer.h"
#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/dosmem.h"
#include "platform/faults.h"
#include "platform/process.h"
#include "runtime/cpu.h"

int main() {
    dos::ensure_standard_descriptors();
    dos::install_break_handlers();
    dos::faults::arm_from_environment();
    dos::arena_init();
    // A test aid: the processor class to act on (86, 186, 286 or 386).
    const std::string cpu = dos::get_env("KAVRIN_CPU");
    if (!cpu.empty()) kavrin::override_cpu_type(std::atoi(cpu.c_str()));
    con::init();
    return install::install_main();
}

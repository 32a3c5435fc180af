// The processor class shown at start-up and tested by the installer.
#pragma once

namespace kavrin {

// 86, 186, 286 or 386 (also every later processor).
int cpu_type();
// Makes cpu_type() answer `cpu_class` from now on (0 gives the measured class back),
// so that the paths of older processors can be tried.
void override_cpu_type(int cpu_class);
// The class's display text, e.g. "80386/486".
const char* cpu_name();

}  // namespace kavrin

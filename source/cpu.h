// The processor class shown at start-up and tested by the installer.
#pragma once

namespace kavrin {

// 86, 186, 286 or 386 (also every later processor).
int cpu_type();
// The class's display text, e.g. "80386/486".
const char* cpu_name();

}  // namespace kavrin

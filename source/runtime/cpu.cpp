// The processor class. The register tests of real mode cannot be made in a 64-bit
// process; every processor that runs this program can run either build, so the
// class is that of the 80386 and its successors.
#include "runtime/cpu.h"

namespace kavrin {

namespace {
int g_override = 0;
}

int cpu_type() {
    return g_override != 0 ? g_override : 386;
}

void override_cpu_type(int cpu_class) {
    g_override = cpu_class;
}

const char* cpu_name() {
    switch (cpu_type()) {
        case 86:
            return "8086";
        case 186:
            return "80186";
        case 286:
            return "80286";
        case 386:
            return "80386/486";
        default:
            return "unknown";
    }
}

}  // namespace kavrin

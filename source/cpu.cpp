// The processor class. The register tests of real mode cannot be made in a 64-bit
// process; every processor that runs this program can run either build, so the
// class is that of the 80386 and its successors.
#include "cpu.h"

namespace kavrin {

int cpu_type() {
    return 386;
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

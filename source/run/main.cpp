// The entry of the main program.
#include "run/run.h"

int main(int argc, char** argv) {
    kavrin::run_main(argc, argv);
}

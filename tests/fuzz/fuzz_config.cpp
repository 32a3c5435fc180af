// Fuzzes the configuration reader: the input is kavrin.cfg. It is read as a run reads
// it (every section, definition 1 of the numbered ones); a configuration read without
// errors is then checked as a run checks it, and each numbered definition is loaded
// in file order as the lists and messages load them. A run that the reader ends
// (RunEnd) is a rejected input; anything else thrown, and every sanitizer report, is
// a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/checkcfg.h"
#include "config/readcfg.h"
#include "fuzz_support.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace {

// Numbered definitions visited per section, as a bound on inputs that number many.
constexpr int kMaxDefinitions = 32;

void load_each_definition(kavrin::Config& cfg, const std::string& home, kavrin::Section kind) {
    kavrin::DefinitionCursor cursor;
    for (int visited = 0; visited < kMaxDefinitions; ++visited) {
        kavrin::Definition definition = kavrin::next_definition(cfg, home, kind, cursor);
        cfg = definition.cfg;
        if (definition.problems != 0) return;
        if (cursor.number == 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string home = fuzz::work_dir() + "/";
    kavrin::Config cfg;
    cfg.cfg_name = home + "kavrin.cfg";
    cfg.system_cfg.temp_path = home;
    testutil::write_file(cfg.cfg_name, std::string(reinterpret_cast<const char*>(data), size));
    fuzz::start_input(cfg);
    try {
        if (kavrin::readcfg(cfg, home) == 0) {
            kavrin::checkcfg(cfg, home);
            for (kavrin::Section kind : {kavrin::Section::netmail, kavrin::Section::echomail,
                                         kavrin::Section::squish, kavrin::Section::filelist}) {
                load_each_definition(cfg, home, kind);
            }
        }
    } catch (const kavrin::RunEnd&) {
        // The reader ended the run with a level and a text: a rejected configuration.
    }
    fuzz::end_input();
    return 0;
}

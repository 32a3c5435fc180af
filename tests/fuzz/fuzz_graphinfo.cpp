// Fuzzes the picture headers of GIF and PCX files: the input's first byte picks the
// file's extension (GIF or PCX, as a run only reads these), the rest is the file. Its
// header is read and turned into the text put in front of a description, as a run does
// it. Every sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "descr/graphinfo.h"
#include "fuzz_support.h"
#include "support/testutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const std::string path = fuzz::work_dir() + (input.byte() & 1 ? "/pic.pcx" : "/pic.gif");
    testutil::write_file(path, std::string(input.rest()));
    kavrin::GraphicsInfo info;
    if (kavrin::not_graphics_file(path)) return 0;
    const dos::Result<bool> found = kavrin::graphics_info(path, info);
    if (found && *found) (void)kavrin::graphics_info_text(info);
    return 0;
}

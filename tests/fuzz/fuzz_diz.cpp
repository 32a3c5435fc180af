// Fuzzes the description files inside archives, FILE_ID.DIZ and DESC.SDI: the input's
// first byte picks the file's name and the settings that shape its text (USEFILE_ID,
// KEEPDIZ, AUTOWRAP, STRIPHIASCII, DESCRIPT.ION kept), the second whether the area
// file's entry carries a download counter; the rest is the file's text. The area's
// archive, listed without a description, is "unpacked" by a command that copies it as
// that file, so the text is read, put into the area file and DESCRIPT.ION, and written
// back as the pass does it. A run that the program ends (RunEnd) is a rejected input;
// anything else thrown, and every sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_area.h"
#include "fuzz_support.h"

namespace {

// The first byte.
constexpr uint8_t kDescSdi = 0x01;   // the text is DESC.SDI, not FILE_ID.DIZ
constexpr uint8_t kAlways = 0x02;    // USEFILE_ID ALWAYS, not MISSING
constexpr uint8_t kKeepDiz = 0x04;   // KEEPDIZ YES
constexpr uint8_t kWrapMask = 0x18;  // AUTOWRAP NONE, FULL, SMART (and SMART)
constexpr int kWrapShift = 3;
constexpr uint8_t kStripMask = 0x60;  // STRIPHIASCII NO, YES, IBMTOASC (and NO)
constexpr int kStripShift = 5;
constexpr uint8_t kDescriptIon = 0x80;  // the area keeps a DESCRIPT.ION

const char* const kWrap[] = {"NONE", "FULL", "SMART", "SMART"};
const char* const kStrip[] = {"NO", "YES", "IBMTOASC", "NO"};

// The second byte.
constexpr uint8_t kCounter = 0x01;

// The archive's entry without a description, bare or with its counter only. One
// archive: each is unpacked by a child program, whose start costs more than the rest.
const char* const kAreaFile[] = {"FOO.ZIP\r\n", "FOO.ZIP      [3]\r\n"};
constexpr int64_t kFileTime = 730000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const uint8_t settings = input.byte();
    const bool counter = (input.byte() & kCounter) != 0;
    // The archive's bytes are the description file the command copies out of it.
    const std::vector<fuzz::DiskFile> disk = {{"FOO.ZIP", std::string(input.rest()), kFileTime}};
    const fuzz::AreaBoard board = fuzz::fresh_area_board(disk, kAreaFile[counter ? 1 : 0]);
    const std::string name = settings & kDescSdi ? "desc.sdi" : "file_id.diz";
    std::string maintenance = "UNPACKCOMMAND zip,cp %archive% %temppath%" + name +
                              "\nDESCRFILENAME file_id.diz,desc.sdi\nUSEFILE_ID ";
    maintenance += settings & kAlways ? "ALWAYS\n" : "MISSING\n";
    if (settings & kKeepDiz) maintenance += "KEEPDIZ YES\n";
    maintenance += std::string("AUTOWRAP ") + kWrap[(settings & kWrapMask) >> kWrapShift] + "\n";
    maintenance +=
        std::string("STRIPHIASCII ") + kStrip[(settings & kStripMask) >> kStripShift] + "\n";
    if (settings & kDescriptIon) maintenance += "USE4DOSDESCR YES\nUPDATE4DOSDESCR NEW\n";
    fuzz::read_area(board, fuzz::area_config(board, maintenance));
    return 0;
}

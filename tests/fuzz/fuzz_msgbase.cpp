// Fuzzes the message bases as they are read before a message is appended: the input's
// first byte picks the base (and whether the message needs two parts), the rest holds
// its files, each as a 16-bit little-endian length and that many bytes:
//   0 Squish: files.sqd, files.sqi, files.sqo (the origin file)
//   1 Hudson: msginfo.bbs, msgidx.bbs, msgtoidx.bbs, msghdr.bbs, msgtxt.bbs
//   2 *.MSG:  ORIGIN (the origin file), then names of files in the directory
// An announcement is then posted into the base as a run posts it; or, with the selector's
// bit 0x40, a posting is taken back from the base, its mark read from the rest of the
// input (parts, serial, the sizes of the kind, the bytes, the texts of the parts or
// none), as a posting record that no run wrote would give it. A run that the program
// ends (RunEnd) is a rejected input; anything else thrown, and every sanitizer report,
// is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/readcfg.h"
#include "fuzz_support.h"
#include "msgbase/messagebase.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace {

enum class Base { squish = 0, hudson = 1, msg_dir = 2 };
constexpr int kBases = 3;
constexpr uint8_t kTwoParts = 0x80;   // the message is longer than MSGMAXLEN
constexpr uint8_t kTakeBack = 0x40;   // a posting is taken back instead
constexpr unsigned kMaxLen = 1024;    // the smallest MSGMAXLEN
constexpr int kMaxNames = 64;         // files made in a *.MSG directory, at most
constexpr size_t kHostNameMax = 255;  // bytes of a name in a host directory

const char* const kSquishFiles[] = {"files.sqd", "files.sqi", "files.sqo"};
const char* const kHudsonFiles[] = {"msginfo.bbs", "msgidx.bbs", "msgtoidx.bbs", "msghdr.bbs",
                                    "msgtxt.bbs"};

// One file of the input: its length, then its bytes.
std::string_view next_file(fuzz::Input& input) {
    size_t length = input.byte();
    length |= size_t(input.byte()) << 8;
    return input.bytes(length);
}

// A name the host can hold in one directory: not too long, no separator, no zero byte,
// not "." or "..".
bool plain_name(std::string_view name) {
    return !name.empty() && name.size() <= kHostNameMax && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The announcement, a few lines; `long_text` makes it longer than one part holds.
std::string message_text(bool long_text) {
    std::string text = "FOO.ZIP     12345 05-04-93 Foo tool\r\nBAR.ZIP       678 05-04-93 Bar\r\n";
    if (long_text) {
        for (int line = 0; line < 30; ++line)
            text += "LINE" + std::to_string(line) + ".ZIP  1000 05-04-93 a file of the list\r\n";
    }
    return text;
}

kavrin::MsgCfg message(const std::string& area_path) {
    kavrin::MsgCfg msg;
    msg.from = "Kavrin";
    msg.to = "All";
    msg.subject = "New files";
    msg.orig_addr = {2, 240, 5, 0, ""};
    msg.dest_addr = {2, 241, 7, 0, ""};
    msg.board = 7;
    msg.area_path = area_path;
    return msg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input{data, size};
    const uint8_t selector = input.byte();
    const auto base = static_cast<Base>((selector & ~(kTwoParts | kTakeBack)) % kBases);

    const std::string dir = fuzz::work_dir() + "/base";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    testutil::make_dirs(dir + "/home");
    const std::string home = dir + "/home/";
    switch (base) {
        case Base::squish:
            for (const char* name : kSquishFiles)
                testutil::write_file(dir + "/" + name, std::string(next_file(input)));
            break;
        case Base::hudson:
            for (const char* name : kHudsonFiles)
                testutil::write_file(dir + "/" + name, std::string(next_file(input)));
            break;
        case Base::msg_dir:
            testutil::write_file(dir + "/netmail/ORIGIN", std::string(next_file(input)));
            for (int n = 0; n < kMaxNames && input.size > 0; ++n) {
                const std::string_view name = next_file(input);
                if (plain_name(name))
                    testutil::write_file(dir + "/netmail/" + std::string(name), "");
            }
            break;
    }

    kavrin::Config cfg;
    cfg.system_cfg.temp_path = home;
    cfg.announce_cfg.msg_max_len = kMaxLen;
    cfg.announce_cfg.echo_path = dir + "/";
    fuzz::start_input(cfg);
    kavrin::PostingInput in{home + "announce.txt", home, 0};
    testutil::write_file(in.text_path, message_text(selector & kTwoParts));
    kavrin::MsgCfg msg = message(base == Base::squish    ? dir + "/files"
                                 : base == Base::msg_dir ? dir + "/netmail"
                                                         : "");
    const kavrin::Section kind = base == Base::squish    ? kavrin::Section::squish
                                 : base == Base::msg_dir ? kavrin::Section::netmail
                                                         : kavrin::Section::echomail;
    const std::unique_ptr<kavrin::MessageBase> target =
        kavrin::message_base(kind, kind == kavrin::Section::echomail ? cfg.announce_cfg.echo_path
                                                                     : msg.area_path);
    try {
        if (selector & kTakeBack) {
            kavrin::PostingMark mark;
            mark.parts = input.byte() % 4 + 1;
            for (int i = 0; i < 4; ++i) mark.serial = mark.serial << 8 | input.byte();
            const size_t sizes = base == Base::hudson ? 4 : base == Base::squish ? 2 : 1;
            for (size_t i = 0; i < sizes; ++i) {
                int64_t size = 0;
                for (int b = 0; b < 3; ++b) size = size << 8 | input.byte();
                mark.sizes.push_back(size);
            }
            mark.bytes = std::string(next_file(input));
            // The texts of its parts, or none (a record of an earlier version).
            if (input.byte() & 1) {
                for (unsigned part = 0; part < mark.parts; ++part) {
                    kavrin::PartText text;
                    for (int b = 0; b < 2; ++b) text.length = text.length << 8 | input.byte();
                    for (int b = 0; b < 4; ++b) text.checksum = text.checksum << 8 | input.byte();
                    mark.texts.push_back(text);
                }
            }
            dos::set_aside(target->take_back(mark, msg.orig_addr), "a finding is a crash");
        } else {
            dos::set_aside(target->post(cfg, in, msg, false), "a finding is a crash");
        }
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected base.
    }
    fuzz::end_input();
    return 0;
}

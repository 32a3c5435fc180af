// Fuzzes the message bases as they are read before a message is appended: the input's
// first byte picks the base (and whether the message needs two parts), the rest holds
// its files, each as a 16-bit little-endian length and that many bytes:
//   0 Squish: files.sqd, files.sqi, files.sqo (the origin file)
//   1 Hudson: msginfo.bbs, msgidx.bbs, msgtoidx.bbs, msghdr.bbs, msgtxt.bbs
//   2 *.MSG:  ORIGIN (the origin file), then names of files in the directory
// An announcement is then posted into the base as a run posts it. A run that the
// program ends (RunEnd) is a rejected input; anything else thrown, and every sanitizer
// report, is a finding.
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
    const auto base = static_cast<Base>((selector & ~kTwoParts) % kBases);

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
    kavrin::RunState run;
    run.home_dir = home;
    run.work_dir = home;
    run.msg_text_name = home + "announce.txt";
    testutil::write_file(run.msg_text_name, message_text(selector & kTwoParts));
    try {
        switch (base) {
            case Base::squish: {
                kavrin::MsgCfg msg = message(dir + "/files");
                (void)kavrin::message_base(kavrin::Section::squish, msg.area_path)
                    ->post(cfg, run, msg, false);
                break;
            }
            case Base::hudson: {
                kavrin::MsgCfg msg = message("");
                (void)kavrin::message_base(kavrin::Section::echomail, cfg.announce_cfg.echo_path)
                    ->post(cfg, run, msg, false);
                break;
            }
            case Base::msg_dir: {
                kavrin::MsgCfg msg = message(dir + "/netmail");
                (void)kavrin::message_base(kavrin::Section::netmail, msg.area_path)
                    ->post(cfg, run, msg, false);
                break;
            }
        }
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected base.
    }
    fuzz::end_input();
    return 0;
}

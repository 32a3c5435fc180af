// Fuzzes the command line: the input is the arguments after the program's name, each
// ended by a zero byte. They go through the first pass, the configuration is read (the
// harness's own: a /C name from the input is not read, so that the harness never reads
// files outside its work directory), the second pass, and the numbered message
// definitions are chosen by the /MN, /ME and /MS switches and posted as a run posts
// them. A run that the program ends (RunEnd) is a rejected command line; anything
// else thrown, and every sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/cmdline.h"
#include "config/readcfg.h"
#include "fuzz_board.h"
#include "fuzz_support.h"
#include "run/sections.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace {

constexpr size_t kMaxArguments = 40;

// Three definitions of each message section, each base in the work directory ("@").
const char kConfig[] = R"([SYSTEM]
LOGLEVEL DEBUG
TEXTWINDOW NO
BBSTYPE SBBS
BBSADDRESS 2:240/5
[ANNOUNCE]
CREATEMESSAGE YES
MSGTYPE FIDO,ECHO,SQUISH
MSGMAXLEN 1
NETPATH @netmail
ECHOPATH @echo
[NETMAIL]
FROM Sysop
TO All
SUBJECT New files
MSGNO 2
TO Point two
MSGNO 3
NETPATH @netmail3
[ECHOMAIL]
FROM Sysop
BOARD 1
MSGNO 2
BOARD 2
MSGNO 3
BOARD 3
[SQUISH]
FROM Sysop
SQUISHPATH @squish1
MSGNO 2
SQUISHPATH @squish2
MSGNO 3
[FILELIST]
LISTNO 2
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments = {"kavrin"};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && arguments.size() <= kMaxArguments) {
        const size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int argc = int(arguments.size());

    const std::string dir = fuzz::work_dir() + "/run/";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    for (const char* base : {"netmail", "netmail3", "echo"}) testutil::make_dirs(dir + base);
    // The default header and footer files that the check of each definition wants.
    for (const char* name : {"msghead.txt", "msgfoot.txt", "listhead.txt", "listfoot.txt"})
        testutil::write_file(dir + name, "");
    kavrin::Config cfg;
    cfg.system_cfg.temp_path = dir;
    testutil::write_file(dir + "kavrin.cfg", fuzz::with_dir(kConfig, dir));
    fuzz::start_input(cfg);
    kavrin::RunState run;
    run.home_dir = dir;
    run.msg_text_name = dir + "announce.txt";
    testutil::write_file(run.msg_text_name, "FOO.ZIP     12345 05-04-93 Foo tool\r\n");
    try {
        if (kavrin::cmdline_first(cfg, run.all_lists, run.all_netmail, run.all_echomail,
                                  run.all_squish, argc,
                                  argv.data()) == kavrin::CmdlineResult::go_on) {
            cfg.cfg_name = dir + "kavrin.cfg";
            if (kavrin::readcfg(cfg, dir) != 0) std::abort();  // the harness's lines are valid
            kavrin::cmdline_second(cfg, run.list_number, argc, argv.data());
            const std::vector<kavrin::PlannedPosting> planned =
                kavrin::plan_postings(cfg, run, argc, argv.data());
            // A ledger without a record: the harness keeps no files of its own.
            kavrin::PostingLedger ledger;
            std::vector<kavrin::PostingTarget> targets;
            for (const kavrin::PlannedPosting& posting : planned)
                targets.push_back(kavrin::target_of(posting));
            const std::vector<size_t> postings = ledger.start(cfg, run, targets);
            for (size_t i = 0; i < planned.size(); ++i)
                kavrin::make_posting(planned[i], run, ledger, postings[i]);
        }
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected command line.
    }
    fuzz::end_input();
    return 0;
}

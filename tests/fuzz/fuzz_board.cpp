/*
 * Builds a board with netmail, echomail and Squish bases from a fixed configuration in which '@'
 * stands for the board directory, posts the same list into each base, and renders each posting's
 * mark as text lines. make_board comes first: it makes the home and hudson directories and the
 * header and footer files, and reads and checks the configuration into `cfg`. post_into_board then
 * posts with that `cfg` and collects one BoardPosting per kind. under_way_lines turns one of those
 * postings into lines in which the board directory is again written as '@'.
 */
#include "fuzz_board.h"

#include <cstdio>
#include <cstdlib>

#include "config/checkcfg.h"
#include "config/readcfg.h"
#include "filebase/runstate.h"
#include "support/testutil.h"
#include "text/textformat.h"

namespace fuzz {
namespace {

// Two definitions of netmail, one of echomail and Squish; each base in the board's
// directory ("@").
const char kConfig[] = R"([SYSTEM]
LOGLEVEL DEBUG
TEXTWINDOW NO
BBSTYPE SBBS
BBSADDRESS 2:240/5
[ANNOUNCE]
LISTFILE @home/kavrin.old
MSGTYPE FIDO,ECHO,SQUISH
MSGMAXLEN 1
ECHOPATH @hudson
[NETMAIL]
NETPATH @netmail
MSGNO 2
NETPATH @netmail2
[ECHOMAIL]
BOARD 3
[SQUISH]
SQUISHPATH @squ
)";

// Keeps the last mark given by posting_starts; each posting gets its own Watch, so each mark
// belongs to one base.
struct Watch : kavrin::PostingWatch {
    kavrin::PostingMark mark;
    void posting_starts(const kavrin::PostingMark& told) override { mark = told; }
};

// Netmail gives 'M', echomail 'H', and any other kind, Squish here, 'S'.
char kind_letter(kavrin::Section kind) {
    return kind == kavrin::Section::netmail ? 'M' : kind == kavrin::Section::echomail ? 'H' : 'S';
}

}  // namespace

// Replaces every '@' with `dir`: with dir "/w/", "@home/kavrin.old" becomes "/w/home/kavrin.old".
// `dir` therefore needs its trailing slash.
std::string with_dir(std::string_view text, const std::string& dir) {
    std::string out;
    for (char c : text) out += c == '@' ? dir : std::string(1, c);
    return out;
}

void make_board(const std::string& dir, kavrin::Config& cfg) {
    const std::string home = dir + "home/";
    testutil::make_dirs(home);
    testutil::make_dirs(dir + "hudson");
    // The default header and footer files that the check of each definition wants.
    for (const char* name : {"msghead.txt", "msgfoot.txt", "listhead.txt", "listfoot.txt"})
        testutil::write_file(home + name, "");
    testutil::write_file(home + "kavrin.cfg", with_dir(kConfig, dir));
    cfg.cfg_name = home + "kavrin.cfg";
    cfg.system_cfg.temp_path = home;
    // The harness's lines are valid.
    if (kavrin::readcfg(cfg, home) != 0) std::abort();
    // The check completes the names as a run has them. Its problems are no fault: the
    // board's bases may be gone (an input without them), and NETPATH is made by the
    // first posting.
    (void)kavrin::checkcfg(cfg, home);
}

std::vector<BoardPosting> post_into_board(const std::string& dir, const kavrin::Config& cfg) {
    const std::string home = dir + "home/";
    kavrin::PostingInput in{home + "announce.txt", home, 0};
    std::string text;
    for (int line = 0; line < 30; ++line)
        text += "FILE" + std::to_string(line) + ".ZIP  1000 05-04-93 a file of the list\r\n";
    testutil::write_file(in.text_path, text);
    std::vector<BoardPosting> postings;
    // Posts in the order netmail, echomail, Squish; a result other than posted aborts, naming the
    // base.
    for (kavrin::Section kind :
         {kavrin::Section::netmail, kavrin::Section::echomail, kavrin::Section::squish}) {
        const auto base = kavrin::definition_base(cfg, kind);
        Watch watch;
        if (base->post(cfg, in, *kavrin::message_definition(cfg, kind), false, &watch) !=
            kavrin::PostResult::posted) {
            std::fprintf(stderr, "fuzz: cannot post into %s\n", base->where().c_str());
            std::abort();
        }
        postings.push_back({kind, base->where(), watch.mark});
    }
    return postings;
}

std::string under_way_lines(const BoardPosting& posting, const std::string& dir, bool texts) {
    std::string base = posting.base;
    // Inverse of with_dir: with dir "/w/", base "/w/netmail" becomes "@netmail". A base outside
    // `dir` keeps its full path.
    if (base.rfind(dir, 0) == 0) base = "@" + base.substr(dir.size());
    const kavrin::PostingMark& mark = posting.mark;
    std::string lines = kavrin::format_text(
        "U 1 %c 1 %s\nM %u %lu %u", kind_letter(posting.kind), base.c_str(), mark.parts,
        static_cast<unsigned long>(mark.serial), unsigned(mark.sizes.size()));
    for (int64_t size : mark.sizes) lines += " " + std::to_string(size);
    std::string bytes;
    // Each byte becomes two hex digits; the cast through uint8_t makes byte 0xff print "ff" rather
    // than a sign-extended value.
    for (char c : mark.bytes) bytes += kavrin::format_text("%02x", unsigned(uint8_t(c)));
    lines += " " + (bytes.empty() ? "-" : bytes) + "\n";
    if (texts && !mark.texts.empty()) {
        lines += "S";
        for (const kavrin::PartText& text : mark.texts)
            lines += kavrin::format_text(" %lu:%08lx", static_cast<unsigned long>(text.length),
                                         static_cast<unsigned long>(text.checksum));
        lines += "\n";
    }
    return lines;
}

}  // namespace fuzz

// The board of the runs that are killed or fail part-way.
#include "support/announceboard.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "support/hudsonread.h"
#include "support/msgread.h"

namespace announceboard {

using testutil::contains;
using testutil::read_file;
using testutil::write_file;

const std::vector<std::string> kNewFiles = {"NEW1.ZIP", "NEW2.ZIP"};
const std::vector<std::string> kMoreNewFiles = {"NEW3.ZIP",  "NEW4.ZIP",  "NEW5.ZIP",  "NEW6.ZIP",
                                                "NEW7.ZIP",  "NEW8.ZIP",  "NEW9.ZIP",  "NEW10.ZIP",
                                                "NEW11.ZIP", "NEW12.ZIP", "NEW13.ZIP", "NEW14.ZIP",
                                                "NEW15.ZIP", "NEW16.ZIP", "NEW17.ZIP", "NEW18.ZIP"};

// Counts the posting as begun when its part is 1 and as completed when its part equals its number
// of parts; a message with no SPLIT line keeps 1/1 and counts as both. For example, SPLIT lines of
// 01/03, 02/03 and 03/03 add one begun (the first) and one completed (the last), and 02/03 adds to
// neither. If one message has several SPLIT lines, the last one decides.
void Postings::add(const std::string& text, const std::vector<std::string>& control) {
    texts.push_back(text);
    unsigned part = 1, parts = 1;
    for (const std::string& line : control) {
        // The MSGID value runs to the first CR or LF after it. With no line end, the length comes
        // out huge and substr stops at the end of the line.
        const size_t msgid = line.find("MSGID: ");
        if (msgid != std::string::npos)
            msgids.push_back(line.substr(msgid + 7, line.find_first_of("\r\n", msgid) - msgid - 7));
        // "... 02/03 +++++++++++": the numbers have two digits or more.
        const size_t split = line.find("SPLIT:");
        // Searching for " +++" from npos finds nothing, so a line without SPLIT: fails both tests
        // of the next line.
        const size_t end = line.find(" +++", split);
        if (split != std::string::npos && end != std::string::npos)
            std::sscanf(line.c_str() + line.rfind(' ', end - 1) + 1, "%u/%u", &part, &parts);
    }
    begun += part == 1 ? 1 : 0;
    completed += part == parts ? 1 : 0;
}

// Counts postings, not occurrences: a text that names the file twice still adds one.
unsigned Postings::naming(const std::string& file) const {
    unsigned n = 0;
    for (const std::string& text : texts) n += contains(text, file) ? 1 : 0;
    return n;
}

// NEW2.ZIP exists on disk but is missing from FILES.BBS, and kavrin.old already marks OLD.ZIP as
// announced. With long_messages, sixteen more files with descriptions of 25 " more text" words are
// added, along with eight header lines and MSGMAXLEN 1.
Board::Board(const std::string& types, bool long_messages) : long_messages(long_messages) {
    const std::string dir = root / "files/util";
    testutil::make_dirs(dir);
    testutil::make_dirs(root / "netmail");
    testutil::make_dirs(root / "hudson");
    std::string area = "OLD.ZIP Was here before\r\nNEW1.ZIP The first\r\n";
    std::vector<std::string> names = {"OLD.ZIP", "NEW1.ZIP", "NEW2.ZIP"};
    if (long_messages) {
        for (const std::string& name : kMoreNewFiles) {
            area += name + " A long description of " + name + ":";
            for (int word = 0; word < 25; ++word) area += " more text";
            area += "\r\n";
            names.push_back(name);
        }
    }
    // Every file is given 1000 bytes, whether or not FILES.BBS lists it.
    for (const std::string& name : names) write_file(dir + "/" + name, std::string(1000, 'x'));
    write_file(dir + "/FILES.BBS", area);
    write_file(root / "board/flsearch.ctl", dir + " 10 Utilities\r\n");
    write_file(home + "/kavrin.old", "OLD      ZIP  1\r\n");
    std::string head = "NEW FILES\r\n";
    for (int line = 0; line < (long_messages ? 8 : 0); ++line)
        head += "A header line that fills the first part of the message, line " +
                std::to_string(line) + "\r\n";
    write_file(home + "/msghead.txt", head);
    write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
    // types goes in verbatim after MSGTYPE. The three bases are kept apart: netmail under
    // root/netmail, Hudson under root/hudson (board 3) and Squish under root/squ.
    write_file(home + "/kavrin.cfg", "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH " + root / "board" +
                                         "\nTEXTWINDOW NO\nBBSADDRESS 2:240/5\n"
                                         "[MAINTENANCE]\nUPDATEAREAFILE YES\nADDNEWFILES YES\n"
                                         "IGNOREFILE files.bbs,filesbbs.bak\n"
                                         "[ANNOUNCE]\nMINFILES 1\nANNOUNCEMISSING YES\nMSGTYPE " +
                                         types + (long_messages ? "\nMSGMAXLEN 1" : "") +
                                         "\nECHOPATH " + root / "hudson" + "\n[NETMAIL]\nNETPATH " +
                                         root / "netmail" + "\n[ECHOMAIL]\nBOARD 3\n" +
                                         "[SQUISH]\nSQUISHPATH " + root / "squ" + "\n");
}

// The indexes 0, 1 and 2 match kBaseWords. A Hudson message has no control lines of its own, so
// its text is passed as the only control line, and MSGID and SPLIT are searched for there.
std::vector<Postings> Board::bases() const {
    std::vector<Postings> found(3);
    for (const msgread::Message& m : msgread::read_msg_dir(root / "netmail").messages)
        found[0].add(m.text, m.control);
    for (const testutil::HudsonMessage& m : testutil::read_hudson_base(root / "hudson").messages)
        found[1].add(m.text, {m.text});
    for (const msgread::Message& m : msgread::read_squish(root / "squ").messages)
        found[2].add(m.text, m.control);
    return found;
}

std::string Board::problems() const {
    std::string found;
    const msgread::Area net = msgread::read_msg_dir(root / "netmail");
    for (const std::string& p : net.problems) found += "netmail: " + p + "; ";
    if (testutil::file_exists(root / "squ.sqd")) {
        const msgread::Area squish = msgread::read_squish(root / "squ");
        for (const std::string& p : squish.problems) found += "squish: " + p + "; ";
    }
    const testutil::HudsonBase hudson = testutil::read_hudson_base(root / "hudson");
    // A Hudson problem counts only when the base holds messages, live or deleted; an empty or
    // absent base is not a problem.
    if (!hudson.problem.empty() && !(hudson.messages.empty() && hudson.deleted.empty()))
        found += "hudson: " + hudson.problem;
    // The base record counts the live messages; its highest number is the last header's,
    // live or deleted.
    unsigned board3 = 0;
    for (const testutil::HudsonMessage& m : hudson.messages) board3 += m.board == 3 ? 1 : 0;
    // active[2] is compared with the live messages on board 3, the BOARD set in the config.
    if (hudson.highest != hudson.last_number || hudson.total != hudson.messages.size() ||
        hudson.active[2] != board3)
        found += "hudson: msginfo.bbs counts " + std::to_string(hudson.total) + " of " +
                 std::to_string(hudson.messages.size()) + " messages, highest " +
                 std::to_string(hudson.highest) + " for " + std::to_string(hudson.last_number) +
                 "; ";
    return found;
}

// The line goes right after the first header of the section, so it comes before that section's
// existing lines. A missing section is appended at the end with the line as its only entry.
void Board::option(const std::string& section, const std::string& line) const {
    std::string cfg = read_file(home + "/kavrin.cfg");
    const std::string head = "[" + section + "]\n";
    const size_t at = cfg.find(head);
    if (at == std::string::npos)
        cfg += head + line + "\n";
    else
        cfg.insert(at + head.size(), line + "\n");
    write_file(home + "/kavrin.cfg", cfg);
}

// These are the files a run is expected to announce: NEW1 and NEW2, plus the sixteen extra ones
// when long_messages is set.
std::vector<std::string> Board::files() const {
    std::vector<std::string> all = kNewFiles;
    if (long_messages) all.insert(all.end(), kMoreNewFiles.begin(), kMoreNewFiles.end());
    return all;
}

namespace {

// The MSGTYPE words of the bases, in the order of Board::bases().
const char* const kBaseWords[] = {"FIDO", "ECHO", "SQUISH"};

}  // namespace

// A word outside kBaseWords throws instead of returning an index that bases() does not hold.
size_t base_index(const std::string& type) {
    for (size_t k = 0; k < std::size(kBaseWords); ++k) {
        if (type == kBaseWords[k]) return k;
    }
    throw std::invalid_argument("no base of MSGTYPE " + type);
}

// The base name is padded (or cut) to nine characters, then the extension follows. For example,
// "NEW1.ZIP" gives "NEW1" plus five blanks, then "ZIP R 1".
std::string announced_line(const std::string& file) {
    std::string name = file.substr(0, file.find('.'));
    name.resize(9, ' ');
    return name + file.substr(file.find('.') + 1) + " R 1";
}

// This takes a snapshot of everything a run may write: message files keyed by "netmail/" or
// "hudson/", root files starting "squ.", and home entries starting "kavrin." except the log and
// the config. A directory is recorded as the word "directory" rather than its contents.
std::map<std::string, std::string> announcement_files(const Board& board) {
    std::map<std::string, std::string> files;
    for (const char* dir : {"netmail", "hudson"}) {
        for (const std::string& name : testutil::names_in(board.root / dir))
            files[std::string(dir) + "/" + name] = read_file(board.root / dir + "/" + name);
    }
    for (const std::string& name : testutil::names_in(board.root.path())) {
        if (name.rfind("squ.", 0) == 0) files[name] = read_file(board.root / name);
    }
    for (const std::string& name : testutil::names_in(board.home)) {
        if (name.rfind("kavrin.", 0) == 0 && name != "kavrin.log" && name != "kavrin.cfg")
            files["home/" + name] = std::filesystem::is_directory(board.home + "/" + name)
                                        ? "directory"
                                        : read_file(board.home + "/" + name);
    }
    return files;
}

// An empty result means the run has settled. Each file must be named exactly once in every base
// whose word appears in types and never in the others, no posting may be cut off, and each file
// must have its announced line in kavrin.old.
std::string settled_problems(const Board& board, const std::string& types) {
    std::string found = board.problems();
    const std::vector<Postings> bases = board.bases();
    for (const std::string word : kBaseWords) {
        const Postings& base = bases[base_index(word)];
        const unsigned wanted = contains(types, word) ? 1 : 0;
        if (base.cut_off()) found += word + ": a posting cut off; ";
        for (const std::string& file : board.files()) {
            const unsigned n = base.naming(file);
            if (n != wanted) found += word + ": " + file + " " + std::to_string(n) + " times; ";
        }
    }
    const std::string list = read_file(board.home + "/kavrin.old");
    for (const std::string& file : board.files()) {
        if (!contains(list, announced_line(file))) found += file + " not marked announced; ";
    }
    return found;
}

}  // namespace announceboard

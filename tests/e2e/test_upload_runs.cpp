// Whole runs that announce uploads whose descriptions carry carriage returns, lines
// made to look like control lines (SEEN-BY, AREA, tear and origin lines) and terminal
// commands: from an uploaded archive's FILE_ID.DIZ, the area file, DESCRIPT.ION and the
// comment list. Every output is read back: the *.MSG, Hudson and Squish bases, the
// lists, the text message, the area file, DESCRIPT.ION, the log, the notify log and the
// screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hudsonread.h"
#include "support/msgread.h"
#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::dos_text;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

constexpr int64_t kFileTime = 733968000;  // 1993-04-05, the day of the runs

// The uploaders' texts, with terminal commands of every kind: window titles and the
// clipboard (ESC ]), the screen erased, the cursor moved, the terminal asked for a
// report or switched to another screen (ESC [), DCS, SOS, PM and APC strings, an ESC
// alone and a command cut off at the end. "\x01" "A" is written apart: "\x01A" would be
// one byte.
const std::string kDiz =
    "Nice \x1b]52;c;cm0gLXJmIH4=\x07\x1b[1;31mRed\x1b[0m tool\x1b[2J\x1b[H\r\rSEEN-BY: 1/1 2/2\r"
    " * Origin: Forged (9:9/9)\x1bP$qm\x1b\\\rAREA:FORGED\r--- Forged\r\n";
const std::string kAreaLine =
    "CR.ZIP Tool\x1b[6n\rSEEN-BY: 3/3\r\x01"
    "AREA:LINE\x1b]0;title\x07 ok\x08\x08\x1b[?1049h\x1b_Gf=100;QUJD\x1b\\\x1b]2;open";
const std::string kDescriptIon =
    "desc.zip From 4DOS\x1b^pm\x1b\\\r * Origin: Forged (8:8/8)\x1b]2;x\x1b\\ "
    "done\x1bXsos\x1b\\\r\n";
const std::string kCommentList = "cmt.zip From the list\x1b\rAREA:LISTED\x1b]0;t\x07\x1b[1;3\r\n";
// A picture whose header's version field is a terminal command, shown in front of its
// description with the picture's size.
const std::string kPicture =
    "GIF\x1b[J" + std::string("\x80\x02\xe0\x01\xf7", 5) + std::string(59, '\0');

// Whether an ESC at `at` begins a colour sequence: ESC [, digits and ";", then m.
bool colour_at(const std::string& text, size_t at) {
    if (text.compare(at, 2, "\x1b[") != 0) return false;
    const size_t end = text.find_first_not_of("0123456789;", at + 2);
    return end != std::string::npos && text[end] == 'm';
}

// Who reads a text: a terminal (the log) acts on every control byte but the line ends;
// a message reader on a DOS board shows them as pictures, but acts on an ESC.
enum class Reader { terminal, message };

// The bytes of `text` its reader would act on, but the ESC of a colour sequence, each
// with its place; empty when there is none.
std::string acted_on(const std::string& text, Reader reader) {
    std::string found;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n') continue;
        if (c == '\x1b' ? colour_at(text, at) : reader == Reader::message) continue;
        found += "byte " + std::to_string(int(c)) + " at " + std::to_string(at) + "; ";
    }
    return found;
}

// What an uploader may not put into an output: a line (ended by CR or LF) that begins
// as a control line, and the terminal commands. Empty when there is none.
std::string forged_in(const std::string& text) {
    std::string found;
    for (size_t at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at + 1)) {
        if (!colour_at(text, at)) {
            found += "ESC " + text.substr(at + 1, 1) + "; ";
            break;
        }
    }
    if (contains(text, "\x07")) found += "BEL; ";
    if (contains(text, "\x08")) found += "BS; ";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        for (const char* forged :
             {"SEEN-BY: 1/1", "SEEN-BY: 3/3", "AREA:", " * Origin: Forged", "--- Forged",
              "\x01"
              "AREA"}) {
            if (line.rfind(forged, 0) == 0) found += "line \"" + line + "\"; ";
        }
        start = end + 1;
    }
    return found;
}

struct Board : testutil::ProgramHome {
    Board() {
        testutil::make_dirs(dir);
        for (const char* name : {"msghead.txt", "msgfoot.txt", "listhead.txt", "listfoot.txt"})
            write_file(home + "/" + name, "\r\n");
    }

    void upload(const std::string& name, const std::string& contents = "x") {
        write_file(dir + "/" + name, contents);
        testutil::set_mtime(dir + "/" + name, kFileTime);
    }
    // An archive in the area made by zip, holding `diz` as FILE_ID.DIZ.
    void upload_archive(const std::string& name, const std::string& diz) {
        const std::string src = root / "src";
        testutil::make_dirs(src);
        write_file(src + "/FILE_ID.DIZ", diz);
        const std::string zip = testutil::find_on_path("zip");
        ASSERT_FALSE(zip.empty()) << "zip is needed";
        RunResult made =
            testutil::run_program({zip, "-q", dir + "/" + name, "FILE_ID.DIZ"}, {}, src);
        ASSERT_EQ(made.exit_code, 0) << made.output;
        testutil::set_mtime(dir + "/" + name, kFileTime);
    }
    RunResult go() {
        write_file(dir + "/FILES.BBS", lines);
        write_file(root / "board/flsearch.ctl", dir + " 10 Utilities\r\n");
        write_file(home + "/kavrin.cfg",
                   "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH " + root / "board" +
                       "\nTEXTWINDOW NO\nLOGLEVEL DEBUG\nSYSOPNAME Joe Sysop\n"
                       "BBSNAME Joe's Place\nBBSADDRESS 2:240/5\n" +
                       notify + "\n[MAINTENANCE]\n" + maintenance +
                       "UPDATEAREAFILE YES\nUSEFILE_ID MISSING\n"
                       "DESCRFILENAME file_id.diz\n"
                       "UNPACKCOMMAND zip,unzip -C -j -o -qq %archive% -d %temppath%\n"
                       "USE4DOSDESCR YES\nUPDATE4DOSDESCR ALL\nADDGRAPHINFO YES\n"
                       "[ANNOUNCE]\nMINFILES 1\nMSGMAXLINES 0\nMSGTYPE FIDO,ECHO,SQUISH,TEXT\n"
                       "ECHOPATH " +
                       root / "hudson" +
                       "\n"
                       "[NETMAIL]\nNETPATH " +
                       root / "netmail" +
                       "\nTO Jim\n"
                       "DESTADDR 1:234/56\n"
                       "[ECHOMAIL]\nBOARD 1\n"
                       "[SQUISH]\nSQUISHPATH " +
                       root / "squish/files" +
                       "\n"
                       "[FILELIST]\nCREATEFILELIST YES\nLISTMAXLINES 0\nALLFILESLIST all.txt\n"
                       "NEWFILESLIST new.txt\n");
        return run(
            KAVRIN_EXE, {},
            {"TMPDIR", "ASAN_OPTIONS=exitcode=99", "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
    }

    std::string dir = root / "files/util";
    std::string lines = "OLD.ZIP Was here before\r\n";
    std::string notify = "NOTIFYMSGTYPE TEXT\nNOTIFYMSGAREA " + home + "/notify.txt";
    std::string maintenance;  // lines of [MAINTENANCE] before the test's own
};

// An upload's description never carries a line break or a terminal command into what
// the run writes: the forged control lines stay text inside a description line of
// every message, list and log, the terminal commands are gone, and the colour of a
// description stays. The text message shows a byte 1 as the message bases do.
TEST(UploadRuns, ForgedLinesAndTerminalCommandsReachNoOutput) {
    Board b;
    for (const char* dir : {"netmail", "hudson", "squish"}) testutil::make_dirs(b.root / dir);
    b.upload("OLD.ZIP");
    RunResult r = b.go();
    ASSERT_EQ(r.exit_code, 1) << r.output;

    b.upload_archive("EVIL.ZIP", kDiz);
    b.upload("CR.ZIP");
    b.upload("DESC.ZIP");
    b.upload("CMT.ZIP");
    b.upload("PIC.GIF", kPicture);
    b.lines += kAreaLine + "\r\nEVIL.ZIP\r\nDESC.ZIP\r\nCMT.ZIP\r\nPIC.GIF A picture\r\n";
    write_file(b.dir + "/descript.ion", kDescriptIon);
    write_file(b.home + "/comment.lst", kCommentList);
    r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;

    std::vector<std::pair<std::string, std::string>> outputs;
    const msgread::Area net = msgread::read_msg_dir(b.root / "netmail");
    ASSERT_TRUE(net.problems.empty()) << ::testing::PrintToString(net.problems);
    const msgread::Area squish = msgread::read_squish(b.root / "squish/files");
    ASSERT_TRUE(squish.problems.empty()) << ::testing::PrintToString(squish.problems);
    for (const msgread::Area* area : {&net, &squish}) {
        ASSERT_EQ(area->messages.size(), 1u);
        const msgread::Message& m = area->messages[0];
        outputs.emplace_back("message", m.text);
        for (const std::string& control : m.control) outputs.emplace_back("control line", control);
    }
    const testutil::HudsonBase hudson = testutil::read_hudson_base(b.root / "hudson");
    ASSERT_EQ(hudson.problem, "");
    ASSERT_EQ(hudson.messages.size(), 1u);
    outputs.emplace_back("Hudson message", hudson.messages[0].text);
    for (const char* name : {"all.txt", "new.txt", "message.txt", "kavrin.log", "notify.txt"})
        outputs.emplace_back(name, read_file(b.home + "/" + name));
    outputs.emplace_back("FILES.BBS", read_file(b.dir + "/FILES.BBS"));
    outputs.emplace_back("descript.ion appended",
                         read_file(b.dir + "/descript.ion").substr(kDescriptIon.size()));
    outputs.emplace_back("screen", r.output);

    for (const auto& [what, text] : outputs) {
        SCOPED_TRACE(what);
        EXPECT_EQ(forged_in(text), "") << text;
    }
    // Each message and list carries the four descriptions, the forged lines as text
    // and the colour.
    for (const std::string& text :
         {net.messages[0].text, squish.messages[0].text, hudson.messages[0].text,
          read_file(b.home + "/all.txt"), read_file(b.home + "/message.txt")}) {
        for (const char* part :
             {"Nice", "FORGED", "Forged", "Tool", "LINE", "From 4DOS", "done", "From the list",
              "LISTED", "\x1b[1;31mRed\x1b[0m tool", "GIF , (640*480*256) A picture"}) {
            EXPECT_TRUE(contains(text, part)) << part << " in " << text;
        }
    }
    // A byte 1 shows as the stand-in in the text message, as in the bases.
    const std::string text_message = read_file(b.home + "/message.txt");
    EXPECT_EQ(text_message.find('\x01'), std::string::npos) << text_message;
    EXPECT_TRUE(contains(text_message, "@AREA:LINE")) << text_message;
}

// Bytes of names and descriptions that a terminal acts on. Three uploads passed over
// for their names: one erases the screen, sets the window's title and rings; one holds
// a CR and a line feed, each followed by what would pass for a control line; one erases
// the screen and is listed in the area file as well, where a name with an ESC makes no
// file line (it stays a comment). Descriptions switch the terminal's character set
// (SO, SI) and hold ENQ, VT and FF. A report shows every control byte of a name in
// caret form, on the screen, in the log and in the notify message alike. The log shows
// so each control byte of a description too, but its line ends, and keeps colour. The
// notify message in its Squish base and every announcement carry no ESC but colour and
// keep the descriptions' other control bytes, as the area file keeps them all: on a DOS
// board they are pictures.
TEST(UploadRuns, NamesAndControlBytesCommandNoTerminal) {
    Board b;
    b.notify = "NOTIFYMSGTYPE SQUISH\nNOTIFYMSGAREA " + b.root / "squish/notify";
    b.maintenance = "ADDNEWFILES YES\nIGNOREFILE files.bbs, *.bak\n";
    for (const char* dir : {"netmail", "hudson", "squish"}) testutil::make_dirs(b.root / dir);
    b.upload("OLD.ZIP");
    RunResult r = b.go();
    ASSERT_EQ(r.exit_code, 1) << r.output;

    const std::string listed = "\x1b[2J.ZIP";
    const std::string pictures = "\016SO\017SI\005ENQ\013VT\014FF";
    b.upload("\x1b[2J\x1b]0;title\x07.ZIP");
    b.upload("up\r * Origin: Forged\nAREA:NAMED.ZIP");
    b.upload(listed);
    b.upload("PICT.ZIP");
    b.upload("DESC.ZIP");
    b.lines += listed + " Listed\r\nPICT.ZIP Area " + pictures + "\r\nDESC.ZIP\r\n";
    write_file(b.dir + "/descript.ion", "desc.zip 4DOS " + pictures + "\r\n");
    r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;

    const std::string log = read_file(b.home + "/kavrin.log");
    const msgread::Area notify = msgread::read_squish(b.root / "squish/notify");
    ASSERT_TRUE(notify.problems.empty()) << ::testing::PrintToString(notify.problems);
    ASSERT_EQ(notify.messages.size(), 2u);  // the first run's and this run's
    const std::string& notified = notify.messages[1].text;
    const std::string names[] = {
        "/^[[2J^[]0;title^G.ZIP\" in area no 1 passed over",
        "/up^M * Origin: Forged^JAREA:NAMED.ZIP\" in area no 1 passed over",
        "/^[[2J.ZIP\" in area no 1 passed over",
    };
    for (const auto& [what, text] : {std::pair<const char*, std::string>{"log", log},
                                     {"screen", r.output},
                                     {"notify", notified}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(forged_in(text), "") << text;
        for (const std::string& name : names)
            EXPECT_TRUE(testutil::holds_report(text, name)) << name << " in " << text;
    }
    EXPECT_EQ(acted_on(log, Reader::terminal), "") << log;
    EXPECT_TRUE(testutil::holds_report(log, "added to \"desc.zip\": 4DOS ^NSO^OSI^EENQ^KVT^LFF"))
        << log;
    EXPECT_TRUE(contains(notified, "added to \"desc.zip\": 4DOS " + pictures)) << notified;

    const msgread::Area net = msgread::read_msg_dir(b.root / "netmail");
    ASSERT_EQ(net.messages.size(), 1u);
    const msgread::Area squish = msgread::read_squish(b.root / "squish/files");
    ASSERT_EQ(squish.messages.size(), 1u);
    const testutil::HudsonBase hudson = testutil::read_hudson_base(b.root / "hudson");
    ASSERT_EQ(hudson.messages.size(), 1u);
    const std::string announced_parts[] = {"Area " + pictures, "4DOS " + pictures};
    const std::pair<const char*, std::string> messages[] = {
        {"notify", notified},
        {"netmail", net.messages[0].text},
        {"Squish", squish.messages[0].text},
        {"Hudson", hudson.messages[0].text},
        {"text message", read_file(b.home + "/message.txt")},
    };
    for (const auto& [what, text] : messages) {
        SCOPED_TRACE(what);
        EXPECT_EQ(acted_on(text, Reader::message), "") << text;
        if (text == notified) continue;
        for (const std::string& part : announced_parts)
            EXPECT_TRUE(contains(text, part)) << ::testing::PrintToString(part) << " in " << text;
    }
    const std::string kept_parts[] = {listed + " ", "Area " + pictures, "4DOS " + pictures};
    const std::string area_file = read_file(b.dir + "/FILES.BBS");
    for (const std::string& part : kept_parts)
        EXPECT_TRUE(contains(area_file, part)) << ::testing::PrintToString(part) << area_file;
}

}  // namespace

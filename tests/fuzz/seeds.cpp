// Writes the seed inputs of the fuzz harnesses: the example configurations and
// boards, records and lines of every board type built from their layouts, message
// bases written by the program's own writers and archives built from the ARJ layout.
// Each harness's seeds go into a directory of its own below the one named on the
// command line.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_board.h"
#include "fuzz_support.h"
#include "install/arj_fixture.h"
#include "msgbase/hudson.h"
#include "msgbase/msgarea.h"
#include "support/boardbuild.h"
#include "support/testutil.h"

namespace {

using namespace boardbuild;

class Seeds {
  public:
    Seeds(const std::string& out, const std::string& harness) : dir_(out + "/" + harness) {
        testutil::make_dirs(dir_);
    }
    void add(const std::string& bytes) {
        testutil::write_file(dir_ + "/seed" + std::to_string(count_++), bytes);
    }
    // An example file of the repository.
    void add_example(const std::string& relative, const std::string& prefix = "") {
        const std::string path = std::string(KAVRIN_SOURCE_DIR) + "/examples/" + relative;
        if (!testutil::file_exists(path)) {
            std::fprintf(stderr, "fuzz_seeds: %s is missing\n", path.c_str());
            std::exit(1);
        }
        add(prefix + testutil::read_file(path));
    }

  private:
    std::string dir_;
    int count_ = 0;
};

std::string selector(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A file of a message-base input: its 16-bit little-endian length, then its bytes.
std::string sized(const std::string& bytes) {
    return selector({uint8_t(bytes.size() & 0xFF), uint8_t(bytes.size() >> 8)}) + bytes;
}

void config_seeds(const std::string& out) {
    Seeds seeds(out, "config");
    seeds.add_example("kavrin.cfg");
    seeds.add_example("demo/home/pb.cfg");
    seeds.add_example("demo/home/qbbs.cfg");
    seeds.add(
        "[SYSTEM]\nBBSTYPE PB\n[MAINTENANCE]\nLONGDESCRMARK |\n[NETMAIL]\nFROM Base\nMSGNO 2\n"
        "SUBJECT Two\nMSGNO 3\nTO Three\n[ECHOMAIL]\nMSGNO 2\n[SQUISH]\nMSGNO 4\n[FILELIST]\n"
        "LISTNO 2\nLISTNAME d:\\lists\\two.txt\n");
    seeds.add("[SYSTEM]\r\nTEMPDRIVE \r\nBOARD abc\r\n[REPACK]\r\nREPACKEXTENSION\r\n");
}

void arealist_seeds(const std::string& out) {
    Seeds seeds(out, "arealist");
    // Type byte (list type - 1), settings byte (area files' type - 1, flags), list.
    seeds.add(selector({0, 0}) + sbbs("Utilities", "D:\\Files\\Util", 10, 7, "*") +
              sbbs("CD-ROM", "E:\\Games", 20, 0, "D:\\Lists\\CD1.BBS") + sbbs("", "", 0, 0, ""));
    seeds.add(selector({1, 0x0B}) +
              "d:\\files\\util 10 Utilities\r\n\r\n"
              "d:\\cd\\games 20 CD_Games d:\\lists\\cd1.bbs\r\n");
    seeds.add_example("demo/qbbs/flsearch.ctl", selector({1, 1}));
    seeds.add(selector({2, 2}) + pb("Utilities", "", "D:\\Files\\Util", 10, 0) +
              pb("CD-ROM", "D:\\Lists\\CD1.BBS", "E:\\Games", 20, 1));
    seeds.add_example("demo/pb/filecfg.pro", selector({2, 0x14}));
    seeds.add(selector({3, 0x0B}) + ra("Utilities", "D:\\Files\\Util", 10) + ra("", "", 0) +
              ra("Games", "D:\\Files\\Games\\", 20));
    seeds.add(selector({4, 0x0C}) + rbbs_header() + rbbs("Utilities", 10, "D:\\Files\\Util") +
              rbbs("CD-ROM", 20, "E:\\Games;L1") + rbbs("Games", 5, "d:\\cd;GAMES"));
    seeds.add(selector({5, 5}) + wme("Utilities", "D:\\Files\\Util", 10) +
              wme("Games", "D:\\Files\\Games", 20));
    // WC3.x: the data path's length byte and text come before the list.
    const std::string data_path = "D:\\WC\\DATA\\";
    std::string field = char(data_path.size()) + data_path;
    field.resize(81, '\0');
    seeds.add(selector({6, 6}) + field + wc3("Utilities", "D:\\Files\\Util") +
              wc3("Games", "D:\\Files\\Games"));
}

void areafile_seeds(const std::string& out) {
    Seeds seeds(out, "areafile");
    const std::string text =
        "=== Utilities ===\r\n"
        "FOO.ZIP      [5] Foo tool, the finest tool for doing all the things a sysop "
        "wants done\r\n"
        "+ with examples\r\n"
        "                               and more text\r\n"
        "  Two blanks: a comment\r\n"
        "BAR.ZIP\r\n"
        "-NOTE.TXT a dash begins a comment\r\n"
        "..\\EVIL.ZIP a name that climbs\r\n"
        "Doom.Zip     | continued with a mark\r\n"
        " | second line\r\n"
        "GONE.ZIP     Gone\r\n"
        "\r\n";
    // BBSTYPE byte (type - 1), three settings bytes, the area file.
    for (uint8_t type = 0; type < 5; ++type) seeds.add(selector({type, 0, 0, 0}) + text);
    seeds.add(selector({0, 0x58, 0x08, 0}) + text);  // SMART wrap, STRIP counters, header
    seeds.add(selector({0, 0x13, 0, 0}) + text);     // mark "-", FULL wrap
    // ProBoard, the list apart from its files, AMERICAN dates.
    seeds.add(selector({2, 0, 0x40, 0x80}) +
              "DOOM.ZIP         4096 24/12/93 Doom\r\n"
              "Y2K.ZIP 100 01/01/00 Millennium\r\n"
              "QUAKE.ZIP 0 ?\?/?\?/?? Quake\r\n"
              "                             a ProBoard continuation\r\n");
    seeds.add(selector({0, 0, 0, 0}) + "A1.ZIP first \x1A arrow\r\nB1.ZIP second\r\n\x1A\x1A");
    seeds.add_example("demo/qbbs/files/UTIL/FILES.BBS", selector({1, 0, 0, 0}));
    seeds.add_example("demo/pb/cdrom/lists/disk1.bbs", selector({2, 0, 0, 0x80}));
    seeds.add(selector({5, 0, 0, 0}) + wme_file("FOO.ZIP", "Foo tool, the finest tool") +
              wme_file("", "continued in a record of its own") + wme_file("BAR.ZIP", "") +
              wme_file("", ""));
    // ADDNEWFILES, and a line of a file on disk appended while the area file is
    // replaced: the area file and the appended line are the input's two halves.
    seeds.add(selector({0, 0, 0x80, 0x40}) + "BAR.ZIP  Listed by the board\r\n" +
              "FOO.ZIP  the uploader's text\r\n");
    seeds.add(selector({5, 0, 0x80, 0x40}) + wme_file("BAR.ZIP", "Bar") +
              wme_file("FOO.ZIP", "Uploaded"));
    seeds.add(selector({6, 0, 0, 0}) + allfiles(1, "FOO.ZIP", 5, "Foo tool", "Joe") +
              allfiles(2, "OTHER.ZIP", 0, "Another area") +
              allfiles(1, "OLD.ZIP", 0, "Deleted", "", 1) + allfiles(1, "BAR.ZIP", 0, ""));
}

void oldfiles_seeds(const std::string& out) {
    Seeds seeds(out, "oldfiles");
    const std::string list =
        "FOO.ZIP AR 3\r\nBAR      ZIP AR 3\r\nBAZ      ZIP  3\r\nQUX      ZIP W 9\r\n"
        "ONLY     KEY\r\n\r\n  low      arj a 1  \r\nLONGFILENAME.TXT R 65535\r\n";
    // The store (memory, memory of 3, none, DISKSORT) and STRICT.
    for (uint8_t store = 0; store < 4; ++store) seeds.add(selector({store}) + list);
    seeds.add(selector({0x04}) + list);
    seeds.add(selector({0x05}) + list + std::string(300, 'L') + " A 1\r\n");
}

void descript_seeds(const std::string& out) {
    Seeds seeds(out, "descript");
    const std::string list =
        "foo.zip Foo from DESCRIPT.ION\r\n"
        "PIC.GIF A picture\r\n"
        "\"new.zip\" A quoted name\r\n"
        "gone.zip Gone\r\n"
        "*.arj Every ARJ\r\n"
        "bare\r\n";
    // UPDATE4DOSDESCR NO, NEW and ALL; REMOVE4DOSDESCR, ADDNEWFILES, REMOVEMISSING.
    for (uint8_t settings : {0x00, 0x02, 0x04, 0x3C}) seeds.add(selector({settings}) + list);
    // The comment list.
    seeds.add(selector({0x11}) +
              "foo.zip Foo from the comment list ; and a comment\r\n"
              "new*.* New files\r\n; only a comment\r\n");
}

void rules_seeds(const std::string& out) {
    Seeds seeds(out, "rules");
    // killall, trashall, nokill, notrash; with the counterpart list and the limits.
    seeds.add(selector({0x00}) + "OLD*.ZIP, DAYS 30\r\n*.ARJ, DLDS 5 ; seldom fetched\r\n");
    seeds.add(selector({0x05}) + "*.ZIP, DLDS 2, MAXCOUNT 1\r\nNEW.ZIP, DAYS 1\r\n");
    seeds.add(selector({0x0A}) + "KEEP.ARJ\r\nOLD1.ZIP\r\n");
    seeds.add(selector({0x13}) + "NEW.ZIP\r\n\r\n;comment\r\n");
    seeds.add(selector({0x2C}) + "*.*, MAXCOUNT 2\r\n");
}

void template_seeds(const std::string& out) {
    Seeds seeds(out, "template");
    // Header, area template, footer, information file; file list, message, area file.
    seeds.add_example("demo/home/listhead.txt", selector({0x30}));
    seeds.add_example("demo/home/msgarea.txt", selector({0x35}));
    seeds.add_example("demo/home/msgarea.txt", selector({0x29}));
    seeds.add_example("demo/home/listfoot.txt", selector({0x72}));
    seeds.add(selector({0x01}) +
              "HEADSTART\r\n~# ~A ~B ~D ~F ~S ~% ~$ ~+\r\nHEADEND\r\n~!\r\n"
              "after the files ~N ~R ~r\r\n");
    seeds.add(selector({0xB3}) + "INFOHEADER\r\nArea ~#: ~A\r\n~~ and ~\r\n");
}

void diz_seeds(const std::string& out) {
    Seeds seeds(out, "diz");
    const std::string text =
        "\xDA\xC4 Foo tool v1.0 \xC4\xBF\r\n"
        "The finest tool for doing all the things a sysop wants done\r\n"
        "\r\n"
        "      - registered -\r\n";
    // FILE_ID.DIZ or DESC.SDI; ALWAYS, KEEPDIZ, AUTOWRAP, STRIPHIASCII, DESCRIPT.ION;
    // the entry's counter.
    for (uint8_t settings : {0x00, 0x01, 0x12, 0x36, 0x4C, 0x83})
        seeds.add(selector({settings, uint8_t(settings & 1)}) + text);
    seeds.add(selector({0x10, 0}) + "[12] With a counter\r\n" + std::string(1100, 'x'));
}

// A GIF header: the version, the screen's width and height and its flags.
std::string gif_header(const char* version, uint16_t width, uint16_t height, uint8_t flags) {
    testutil::Bytes b(70);
    b.text(0, "GIF").text(3, version).u16(6, width).u16(8, height).u8(10, flags);
    return b.str();
}

// A PCX header: the version, the window and the palette type.
std::string pcx_header(uint8_t version, uint16_t xmax, uint16_t ymax, uint16_t palette) {
    testutil::Bytes b(70);
    b.u8(0, 10).u8(1, version).u16(8, xmax).u16(10, ymax).u16(68, palette);
    return b.str();
}

void graphinfo_seeds(const std::string& out) {
    Seeds seeds(out, "graphinfo");
    seeds.add(selector({0}) + gif_header("89a", 640, 480, 0x87));
    seeds.add(selector({0}) + gif_header("87a", 320, 200, 0x03) + std::string(100, '\0'));
    seeds.add(selector({1}) + pcx_header(5, 799, 599, 0));
    seeds.add(selector({1}) + pcx_header(2, 319, 199, 1));
}

void lastrun_seeds(const std::string& out) {
    Seeds seeds(out, "lastrun");
    // A file, a directory, a dangling link; the stamp; a file's contents.
    const std::string stamp = selector({0xF5, 0x00, 0xC0, 0x2B, 0, 0, 0, 0});  // 1993
    seeds.add(selector({0}) + stamp + "\"The Quessamire\" V1.11-1");
    seeds.add(selector({1}) + stamp);
    seeds.add(selector({2}) + stamp);
    seeds.add(selector({0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The files of a message base written into `dir`, in the harness's order.
std::string base_files(const std::string& dir, const std::vector<const char*>& names) {
    std::string files;
    for (const char* name : names) {
        const std::string path = dir + "/" + name;
        files += sized(testutil::file_exists(path) ? testutil::read_file(path) : "");
    }
    return files;
}

void msgbase_seeds(const std::string& out) {
    Seeds seeds(out, "msgbase");
    const std::string dir = fuzz::work_dir() + "/seeds";
    testutil::make_dirs(dir);
    kavrin::Config cfg;
    fuzz::start_input(cfg);

    // Squish: an area of two messages written by the message-base kit, and its origin.
    kavrin::msgbase::KitError error = kavrin::msgbase::KitError::none;
    std::unique_ptr<kavrin::msgbase::Area> area =
        kavrin::msgbase::Area::open(dir + "/files", kavrin::msgbase::AreaType::squish, error)
            .take();
    if (!area) {
        std::fprintf(stderr, "fuzz_seeds: cannot make a Squish area\n");
        std::exit(1);
    }
    kavrin::msgbase::MessageHeader header;
    header.from = "Kavrin";
    header.to = "All";
    header.subject = "New files";
    header.orig = {2, 240, 5, 0};
    header.dest = header.orig;
    // Two messages of one posting as the program writes them: its MSGIDs follow one
    // another, so that a take-back of serial 12345678 finds both.
    for (const auto& [control, text] :
         {std::pair{"\x01MSGID: 2:240/5.0 12345678", "FOO.ZIP Foo tool\r"},
          std::pair{"\x01MSGID: 2:240/5.0 12345679", "BAR.ZIP Bar\r"}})
        (void)area->write_message(header, control, text);
    (void)area->close();
    area.reset();
    testutil::write_file(dir + "/files.sqo", "The Fuzzed Board\r\n");
    const std::string squish = base_files(dir, {"files.sqd", "files.sqi", "files.sqo"});
    seeds.add(selector({0}) + squish);
    seeds.add(selector({0x80}) + squish);
    seeds.add(selector({0}) + sized("") + sized("") + sized(""));
    // The take-back of that posting: 2 parts, serial 12345678, from the data's header on.
    const std::string squish_mark = std::string("\x02\x12\x34\x56\x78\0\x01\0\0\0\0", 11) + sized("");
    seeds.add(selector({0x40}) + squish + squish_mark);

    // Hudson: an empty base, and one holding a message written by the program.
    const std::vector<const char*> hudson = {"msginfo.bbs", "msgidx.bbs", "msgtoidx.bbs",
                                             "msghdr.bbs", "msgtxt.bbs"};
    seeds.add(selector({1}) + sized(std::string(kavrin::kHudsonInfoSize, '\0')) + sized("") +
              sized("") + sized("") + sized(""));
    kavrin::MsgCfg msg;
    msg.from = "Kavrin";
    msg.to = "All";
    msg.subject = "New files";
    msg.board = 7;
    if (kavrin::write_hudson_part(msg, dir + "/", {"\x01MSGID: x\n", "FOO.ZIP Foo\n", "--- k\r"},
                                  false) != kavrin::PostResult::posted) {
        std::fprintf(stderr, "fuzz_seeds: cannot make a Hudson base\n");
        std::exit(1);
    }
    seeds.add(selector({1}) + base_files(dir, hudson));
    // A base whose second message is one of a posting's, and the take-back of it.
    if (kavrin::write_hudson_part(msg, dir + "/",
                                  {"\x01MSGID: 2:240/5.0 12345678\n", "BAR.ZIP Bar\n", "--- k\r"},
                                  false) != kavrin::PostResult::posted) {
        std::fprintf(stderr, "fuzz_seeds: cannot make a Hudson base\n");
        std::exit(1);
    }
    seeds.add(selector({0x41}) + base_files(dir, hudson) +
              std::string("\x01\x12\x34\x56\x78\0\0\xBB\0\0\x03\0\0\x24\0\x01\0", 17) +
              sized(""));

    seeds.add(selector({0x81}) + base_files(dir, hudson));

    // *.MSG: the origin file, then the names in the directory.
    seeds.add(selector({2}) + sized("The Fuzzed Board\r\n") + sized("1.msg") + sized("2.MSG") +
              sized("lastread") + sized("0009.Msg"));
    seeds.add(selector({0x82}) + sized("") + sized("65535.msg") + sized("x.msg"));
    fuzz::end_input();
}

void postrecord_seeds(const std::string& out) {
    Seeds seeds(out, "postrecord");
    const std::string dir = fuzz::work_dir() + "/seeds-postrecord/";
    kavrin::Config cfg;
    fuzz::start_input(cfg);
    fuzz::make_board(dir, cfg);
    const std::vector<fuzz::BoardPosting> postings = fuzz::post_into_board(dir, cfg);
    fuzz::end_input();
    // The record of a run that posted into netmail and Hudson and owes Squish, and of
    // runs killed while each base's posting was under way (the harness's bases hold the
    // very messages these postings wrote).
    const std::string run = "K FOO     ZIP \nP BAR     ZIP \nT 1\nD 1 M 1 @netmail\n";
    seeds.add(selector({0}) + run + "D 1 H 1 @hudson\\\nO 1 S 1 @squ\n");
    for (const fuzz::BoardPosting& posting : postings)
        seeds.add(selector({0}) + run + fuzz::under_way_lines(posting, dir));
    // The same with the bases gone, and with areas left unread.
    seeds.add(selector({1}) + fuzz::under_way_lines(postings[1], dir));
    seeds.add(selector({2}) + run + fuzz::under_way_lines(postings[2], dir));
    // A posting under way as an earlier version recorded it: without the texts of its
    // parts.
    seeds.add(selector({0}) + run + fuzz::under_way_lines(postings[0], dir, false));
    // Owed postings of earlier runs, and a record of an earlier version.
    seeds.add(selector({0}) + "O 2 S 1 @squ\nO 2 M 2 @netmail2\nO 3 H 1 @hudson\\\n");
    seeds.add(selector({2}) + "K OLD     ZIP \nP NEW     ZIP \nC -\nB H 187 @hudson\\\nN 3\n");
}

void cmdline_seeds(const std::string& out) {
    Seeds seeds(out, "cmdline");
    const auto line = [](std::initializer_list<const char*> arguments) {
        std::string bytes;
        for (const char* argument : arguments) bytes += std::string(argument) + '\0';
        return bytes;
    };
    seeds.add(line({"-MN2", "-ME3", "/ms2", "-L2", "-A1", "-D2", "-S"}));
    seeds.add(line({"/MNA", "/MEA", "/MSA", "/LA", "/U0", "/M0"}));
    seeds.add(line({"-Ckavrin.cfg", "-OPB", "-mn-1", "-ms65539", "/d0", "/a0"}));
    seeds.add(line({"/?"}));
    seeds.add(line({"-x"}));
}

// An ARJ archive of stored files.
std::string arj_archive(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string archive = arjtest::main_header();
    for (const auto& [name, data] : files) archive += arjtest::stored_entry(name, data);
    return archive + arjtest::end_marker();
}

void installdat_seeds(const std::string& out) {
    Seeds seeds(out, "installdat");
    const std::string english =
        arj_archive({{"kavrin.cfg", "[SYSTEM]\r\n"}, {"readme", "Read me"}});
    const std::string german = arj_archive({{"kavrin.cfg", "[SYSTEM]\r\n"}, {"liesmich", "Lies"}});
    const std::string dat = arj_archive({{"kvr386-e", "386e"},
                                         {"kvr386-d", "386d"},
                                         {"kvr286-e", "286e"},
                                         {"kvr286-d", "286d"},
                                         {"supfiles/english.arj", english},
                                         {"supfiles/deutsch.arj", german}});
    // Mode, processor class, language, an earlier installation.
    for (uint8_t settings : {0x00, 0x05, 0x0A, 0x11, 0x1E}) seeds.add(selector({settings}) + dat);
    seeds.add(selector({0}) + arj_archive({{"kvr386-e", "386e"}}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <directory>\n");
        return 2;
    }
    using SeedWriter = void (*)(const std::string&);
    for (SeedWriter write :
         {config_seeds, arealist_seeds, areafile_seeds, oldfiles_seeds, descript_seeds, rules_seeds,
          template_seeds, diz_seeds, graphinfo_seeds, lastrun_seeds, msgbase_seeds, cmdline_seeds,
          postrecord_seeds, installdat_seeds}) {
        write(argv[1]);
    }
    return 0;
}

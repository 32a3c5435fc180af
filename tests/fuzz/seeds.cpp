// Writes the seed inputs of the fuzz harnesses: the example configurations and
// boards, and records and lines of every board type built from their layouts. Each
// harness's seeds go into a directory of its own below the one named on the command
// line.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
    seeds.add(selector({6, 0, 0, 0}) + allfiles(1, "FOO.ZIP", 5, "Foo tool", "Joe") +
              allfiles(2, "OTHER.ZIP", 0, "Another area") +
              allfiles(1, "OLD.ZIP", 0, "Deleted", "", 1) + allfiles(1, "BAR.ZIP", 0, ""));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <directory>\n");
        return 2;
    }
    config_seeds(argv[1]);
    arealist_seeds(argv[1]);
    areafile_seeds(argv[1]);
    return 0;
}

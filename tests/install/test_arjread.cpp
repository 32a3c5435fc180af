// The ARJ reader on archives made by Debian's arj and on hand-built, damaged and
// hostile ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "arj_fixture.h"
#include "install/arjread.h"

using arjtest::crc32;
using arjtest::end_marker;
using arjtest::Header;
using arjtest::main_header;
using arjtest::RecordingView;
using arjtest::stored_entry;
using install::Language;
using testutil::read_file;
using testutil::write_file;

namespace {

// Data with what the compressors make matches of: text, runs far longer than a match,
// a random block repeated further back than a dictionary holds, and noise.
std::string mixed_data(size_t size, unsigned seed) {
    // The generator is seeded, so one seed gives the same bytes on every call. The archive and the
    // expected file contents therefore both come from `mixed_data` with the same seed.
    std::mt19937 rng(seed);
    std::string out;
    // One random block is made once and appended whole each time case 2 comes up. Its later copies
    // repeat bytes at least 9000 back.
    std::string block(9000, '\0');
    for (char& c : block) c = char(rng());
    while (out.size() < size) {
        // Each round appends one whole piece of the kind `rng() % 4` picks, so `out` usually grows
        // past `size` before the loop ends.
        switch (rng() % 4) {
            case 0:
                for (int i = 0; i < 40; ++i) out += "the file base keeps descriptions; ";
                break;
            case 1:
                // A run of one random byte, 1000 to 3999 bytes long.
                out.append(1000 + rng() % 3000, char(rng()));
                break;
            case 2:
                out += block;
                break;
            default:
                for (int i = 0; i < 2000; ++i) out += char(rng());
        }
    }
    // Cuts the last piece so the result is exactly `size` bytes. For a size of 0 the loop never
    // runs and the result is empty.
    out.resize(size);
    return out;
}

// A fixed time stamp on the even second a DOS time can hold.
constexpr time_t kStamp = 1000000000;  // 2001-09-09 01:46:40 UTC

// Sets both the access and the modification time to `stamp` without following a link, so the time
// arj stores is known to the second.
void set_mtime(const std::string& path, time_t stamp = kStamp) {
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One file for `make_arj`: written under dir/src, stamped with `stamp`, and made 0444 when
// `read_only` is set.
struct SourceFile {
    std::string name;  // as given to arj, "/" separated
    std::string data;
    bool read_only = false;
    time_t stamp = kStamp;
};

// Each test gets a fresh temporary directory with src for arj's input and out as the unpacking
// target. SetUp fails the test at once when arj is not on the PATH.
class ArjReadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(testutil::find_on_path("arj").empty()) << "Debian's arj is needed";
        testutil::make_dirs(dir / "src");
        testutil::make_dirs(dir / "out");
    }

    // Makes dir/src/<files> and archives them with arj and `switches` into dir/<name>.
    std::string make_arj(const std::string& name, const std::vector<std::string>& switches,
                         const std::vector<SourceFile>& files) {
        // The switches go before the archive path and the file names after it. Adding with "a" to
        // an existing archive puts more entries into it, which the UNIX host test uses.
        std::vector<std::string> argv = {testutil::find_on_path("arj"), "a", "-y"};
        argv.insert(argv.end(), switches.begin(), switches.end());
        argv.push_back(dir / name);
        for (const SourceFile& f : files) {
            const std::string path = dir / ("src/" + f.name);
            write_file(path, f.data);
            set_mtime(path, f.stamp);
            // The mode is changed only after the file is written and stamped, so the test's own
            // writes happen while the file is still writable.
            if (f.read_only) chmod(path.c_str(), 0444);
            argv.push_back(f.name);
        }
        // arj runs inside dir/src, so the names it stores are relative, such as
        // "sub/deeper/inner.bin".
        const testutil::RunResult run = testutil::run_program(argv, {}, dir / "src");
        // A failing arj is recorded, but its path is still returned; the unpack that follows then
        // shows what went wrong.
        EXPECT_EQ(run.exit_code, 0) << run.output;
        return dir / name;
    }

    // Returns unpack_archive's count. In the tests below it is 0 when every entry came out
    // cleanly, and one more for each entry that was skipped, refused or failed its CRC.
    int unpack(const std::string& archive, Language language = Language::english) {
        return install::unpack_archive(archive, dir / "out", language, view);
    }

    // A fatal end comes as UnpackFatal with exit code 3, and its text is returned. When nothing is
    // thrown, the test fails and an empty string comes back.
    std::string unpack_fatal(const std::string& archive) {
        try {
            (void)unpack(archive);
        } catch (const install::UnpackFatal& e) {
            EXPECT_EQ(e.exit_code(), 3);
            return e.what();
        }
        ADD_FAILURE() << "no fatal end for " << archive;
        return {};
    }

    // Every hand-built archive goes to the same dir/test.arj, so a second call replaces the first.
    std::string write_archive(const std::string& bytes) {
        const std::string path = dir / "test.arj";
        write_file(path, bytes);
        return path;
    }

    testutil::TempDir dir;
    RecordingView view;
};

// lstat reports a link itself rather than its target. When the call fails, the zeroed struct is
// returned after the failure is recorded.
struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Every method from 0 to 4 packs the same six files, which include a 150000-byte file, an empty
// one, a nested path and a read-only one. Each archive is unpacked into a fresh directory and
// compared byte for byte.
TEST_F(ArjReadTest, DosArchivesOfEveryMethodExtractByteForByte) {
    const std::vector<SourceFile> files = {
        {"big.dat", mixed_data(150000, 1)},      {"sub/deeper/inner.bin", mixed_data(30000, 2)},
        {"exact.dat", mixed_data(26624, 3)},     {"empty.dat", ""},
        {"zeros.dat", std::string(70000, '\0')}, {"readonly.txt", "kept read-only\r\n", true},
    };
    // `method + 2` points past "-m", so the archives are named m0.arj to m4.arj.
    for (const char* method : {"-m0", "-m1", "-m2", "-m3", "-m4"}) {
        SCOPED_TRACE(method);
        const std::string archive =
            make_arj(std::string("m") + (method + 2) + ".arj", {"-2d", method}, files);
        // A new target for each method, since files already present would be skipped and counted.
        testutil::TempDir out;
        RecordingView seen;
        EXPECT_EQ(install::unpack_archive(archive, out.path(), Language::english, seen), 0)
            << seen.shown();
        for (const SourceFile& f : files) {
            SCOPED_TRACE(f.name);
            const std::string path = out / f.name;
            EXPECT_EQ(read_file(path), f.data);
            const struct stat st = stat_of(path);
            // The stamp is an even second, so the DOS time arj stores under -2d gives it back
            // exactly.
            EXPECT_EQ(st.st_mtime, kStamp);
            // A file ends with no write bits exactly when its source was read-only.
            EXPECT_EQ((st.st_mode & 0222) == 0, f.read_only);
            // Debian's arj sets the archive's path flag: the name shows as DOS has it.
            std::string shown_name = f.name;
            std::replace(shown_name.begin(), shown_name.end(), '/', '\\');
            EXPECT_NE(seen.shown().find("Inhailing \"" + shown_name), std::string::npos);
        }
        EXPECT_EQ(seen.shown().find("CRC error"), std::string::npos);
        chmod((out / "readonly.txt").c_str(), 0644);
    }
}

TEST_F(ArjReadTest, TextEntriesKeepTheirBytes) {
    const std::string text = "line one\r\nline two\nline three\r\n";
    const std::string archive = make_arj("text.arj", {"-2d", "-t1", "-m1"}, {{"notes.txt", text}});
    EXPECT_EQ(unpack(archive), 0) << view.shown();
    EXPECT_EQ(read_file(dir / "out/notes.txt"), text);
}

// Two runs add to one archive without the DOS switch: a text entry whose source is read-only, then
// a binary entry. Names land upper-cased on disk and are shown lower-cased. The read-only source
// still yields a writable file.
TEST_F(ArjReadTest, UnixHostEntriesAreUpperCasedWithoutAttributes) {
    const std::string text = "plain text\r\nsecond line\n";
    const std::string binary = "\x80\xff\x01\x02";
    make_arj("unix.arj", {"-t1"}, {{"sub/Greet.txt", text, true}});
    const std::string archive = make_arj("unix.arj", {"-t0"}, {{"Raw.bin", binary}});

    EXPECT_EQ(unpack(archive), 0) << view.shown();
    EXPECT_EQ(read_file(dir / "out/SUB/GREET.TXT"), text);
    EXPECT_EQ(read_file(dir / "out/RAW.BIN"), binary);
    // Owner write permission is present although the source file was 0444.
    EXPECT_NE(stat_of(dir / "out/SUB/GREET.TXT").st_mode & 0200, 0u);
    const std::string shown = view.shown();
    // Only the binary entry's line carries "Binary file!".
    EXPECT_NE(shown.find("Inhailing \"sub\\greet.txt\"  CRC OK\n\r"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Inhailing \"raw.bin\"  Binary file!  CRC OK\n\r"), std::string::npos)
        << shown;
}

// arj on a UNIX host (Debian's, without its DOS switch) stores times as seconds since
// 1970: the files get theirs to the second, odd ones too, which a DOS time cannot
// hold, and the archive shows the moment it was made.
TEST_F(ArjReadTest, UnixHostTimesAreSecondsSince1970) {
    // `before` and `after` bracket the arj run. The creation time can lie on any second in
    // between, so each second is formatted in local time and looked for.
    const time_t before = time(nullptr);
    const std::string archive =
        make_arj("unix.arj", {"-m1"},
                 {{"a.txt", "alpha", false, kStamp + 1}, {"sub/b.bin", mixed_data(5000, 5)}});
    const time_t after = time(nullptr);

    EXPECT_EQ(unpack(archive), 0) << view.shown();
    // An odd second survives, which a DOS time could not hold.
    EXPECT_EQ(stat_of(dir / "out/A.TXT").st_mtime, kStamp + 1);
    EXPECT_EQ(stat_of(dir / "out/SUB/B.BIN").st_mtime, kStamp);
    bool created = false;
    for (time_t t = before; t <= after; ++t) {
        char line[64];
        std::strftime(line, sizeof line, "Archive created: %d-%m-%Y %H:%M:%S\n\r",
                      std::localtime(&t));
        created = created || view.shown().find(line) != std::string::npos;
    }
    EXPECT_TRUE(created) << view.shown();
}

// A hand-built text entry from host 2. Its CRC is taken over the original bytes, and bit 7 is
// cleared only after the check: 0xFC & 0x7F = 0x7C '|', 0xDF gives '_', 0x81 gives 0x01, 0xE1
// gives 'a'. The name's 0xE9 becomes 0x69 'i', hence HIGH.TXT.
TEST_F(ArjReadTest, ForeignTextEntriesLoseBit7AfterTheirCrc) {
    const std::string text =
        "gr\xfc\xdf"
        "e\r\n\x81\xe1 done\n";
    Header h;
    h.host = 2;
    h.file_type = 1;
    h.name = "sub/h\xe9gh.txt";
    EXPECT_EQ(unpack(write_archive(main_header() + stored_entry(h.name, text, h) + end_marker())),
              0)
        << view.shown();
    EXPECT_EQ(read_file(dir / "out/SUB/HIGH.TXT"),
              "gr|_e\r\n\x01"
              "a done\n");
}

// The second entry has the same name as the first, so it is skipped, counted once and leaves
// "alpha" in place. The same archive is then unpacked into another directory with German texts.
TEST_F(ArjReadTest, MessagesOfAWholeArchiveInBothLanguages) {
    const std::string bytes = main_header() + stored_entry("a.txt", "alpha") +
                              stored_entry("a.txt", "again") + end_marker();
    const std::string archive = write_archive(bytes);
    EXPECT_EQ(unpack(archive), 1);
    EXPECT_EQ(view.shown(), "Processing installation archive: \"" + archive +
                                "\"\n\rArchive created: 12-03-1993 11:16:00\n\r"
                                "Inhailing \"a.txt\"  CRC OK\n\r"
                                "\"a.txt\" already exists, Skipped \"a.txt\"\n\r");
    EXPECT_EQ(read_file(dir / "out/a.txt"), "alpha");

    RecordingView german;
    testutil::TempDir out;
    EXPECT_EQ(install::unpack_archive(archive, out.path(), Language::german, german), 1);
    EXPECT_EQ(german.shown(), "Bearbeite Installationsarchiv: \"" + archive +
                                  "\"\n\rArchivierungsdatum: 12.03.1993 11:16:00\n\r"
                                  "Beatme \"a.txt\"  CRC OK\n\r"
                                  "\"a.txt\" existiert schon, \x9A"
                                  "bergehe \"a.txt\"\n\r");
}

// A path flag, the entry's own or the archive's (Debian's arj sets it in the main
// header), says that "/" stands for the DOS backslash: the name is shown with
// backslashes in every line. A name without either flag is shown as stored.
TEST_F(ArjReadTest, ThePathFlagGivesBackslashesInEveryLine) {
    // Debian's arj with -2d sets the archive's path flag, so its slash-separated name is shown
    // with a backslash while the file still lands in a subdirectory.
    const std::string made =
        make_arj("kavrin.dat", {"-2d"}, {{"supfiles/english.arj", "english"}});
    EXPECT_EQ(unpack(made), 0);
    EXPECT_NE(view.shown().find("Inhailing \"supfiles\\english.arj\"  CRC OK\n\r"),
              std::string::npos)
        << view.shown();
    EXPECT_EQ(read_file(dir / "out/supfiles/english.arj"), "english");

    RecordingView seen;
    testutil::TempDir out;
    Header flagged;
    // 0x10 in an entry's flags is that entry's own path flag. The hand-built main header has none,
    // so the unflagged plain/deutsch.arj is shown with its slash.
    flagged.flags = 0x10;
    const std::string built = write_archive(
        main_header() + stored_entry("supfiles/english.arj", "english", flagged) +
        stored_entry("supfiles/english.arj", "again", flagged) +
        stored_entry("plain/deutsch.arj", "deutsch") + end_marker());
    // One is counted: the flagged duplicate.
    EXPECT_EQ(install::unpack_archive(built, out.path(), Language::english, seen), 1);
    const std::string shown = seen.shown();
    EXPECT_NE(shown.find("Inhailing \"supfiles\\english.arj\"  CRC OK\n\r"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Skipped \"supfiles\\english.arj\"\n\r"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Inhailing \"plain/deutsch.arj\"  CRC OK\n\r"), std::string::npos)
        << shown;
    EXPECT_EQ(read_file(out / "supfiles/english.arj"), "english");
    EXPECT_EQ(read_file(out / "plain/deutsch.arj"), "deutsch");
}

// A volume of a multi-volume archive holds pieces of files: the first volume is
// refused as a whole before anything is written.
TEST_F(ArjReadTest, AVolumeOfAMultiVolumeArchiveIsRefused) {
    // -v50K splits the 120000 bytes of data across volumes. The check below makes sure a second
    // volume, set.a01, was really made.
    const std::string archive = make_arj(
        "set.arj", {"-m0", "-v50K"},
        {{"supfiles/english.arj", "english"}, {"big.dat", mixed_data(120000, 4)}});
    ASSERT_TRUE(testutil::file_exists(dir / "set.a01"));
    EXPECT_EQ(unpack_fatal(archive),
              "\"" + archive + "\" is part of a multi-volume archive!");
    // The refusal comes before any entry, so the target stays empty and no CRC line appears.
    EXPECT_EQ(testutil::names_in(dir / "out"), std::vector<std::string>{});
    EXPECT_EQ(view.shown().find("CRC OK"), std::string::npos) << view.shown();
}

// The header carries the CRC of "good" while the data is "evil". The file is still written with
// the wrong bytes, counted once, and the next entry is read.
TEST_F(ArjReadTest, AFileWhoseCrcDiffersStaysAndIsCounted) {
    Header h;
    h.name = "bad.txt";
    h.compressed_size = h.original_size = 4;
    h.crc = crc32("good");
    EXPECT_EQ(unpack(write_archive(main_header() + h.bytes() + "evil" +
                                   stored_entry("ok.txt", "fine") + end_marker())),
              1);
    EXPECT_EQ(read_file(dir / "out/bad.txt"), "evil");
    EXPECT_EQ(read_file(dir / "out/ok.txt"), "fine");
    EXPECT_NE(view.shown().find("Inhailing \"bad.txt\"  CRC error!\n\r"), std::string::npos);
}

TEST_F(ArjReadTest, RefusedEntriesAreSkippedAndCountedAndTheNextIsRead) {
    struct Case {
        const char* what;
        Header header;
        const char* message;
    };
    // Builds a default Header and lets the case's lambda change one field. A generic lambda
    // accepts each case's own lambda type.
    auto with = [](auto change) {
        Header h;
        change(h);
        return h;
    };
    const std::vector<Case> cases = {
        {"minimum version 4", with([](Header& h) { h.extract_version = 4; }),
         "Version not supported: 4, "},
        {"garbled", with([](Header& h) { h.flags = 0x01; }), "File is password encrypted, "},
        {"method 4 of version 1", with([](Header& h) {
             h.method = 4;
             h.archiver_version = 1;
         }),
         "Method not supported: 4, "},
        {"method 5", with([](Header& h) { h.method = 5; }), "Method not supported: 5, "},
        {"file type 3", with([](Header& h) { h.file_type = 3; }), "File type not supported: 3, "},
        {"continued in the next volume", with([](Header& h) { h.flags = 0x04; }),
         "File is split across volumes, "},
        {"continued from the last volume", with([](Header& h) { h.flags = 0x08; }),
         "File is split across volumes, "},
        {"parent", with([](Header& h) { h.name = "../evil.txt"; }), ""},
        {"parent inside", with([](Header& h) { h.name = "sub\\..\\..\\evil.txt"; }), ""},
        {"absolute", with([](Header& h) { h.name = "/tmp/evil.txt"; }), ""},
        {"absolute backslash", with([](Header& h) { h.name = "\\evil.txt"; }), ""},
        {"drive", with([](Header& h) { h.name = "c:evil.txt"; }), ""},
        {"empty component", with([](Header& h) { h.name = "sub//evil.txt"; }), ""},
        {"trailing separator", with([](Header& h) { h.name = "sub/"; }), ""},
        {"empty", with([](Header& h) { h.name = ""; }), ""},
        {"control byte", with([](Header& h) { h.name = "ev\x01il.txt"; }), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir out;
        testutil::make_dirs(out / "target");
        RecordingView seen;
        const std::string data = "refused data";
        // Sizes and CRC are made to fit the data, so only the field under test is wrong.
        Header h = c.header;
        h.compressed_size = h.original_size = uint32_t(data.size());
        h.crc = crc32(data);
        const std::string archive_path = out / "t.arj";
        write_file(archive_path, main_header() + h.bytes() + data +
                                     stored_entry("next.txt", "next") + end_marker());
        EXPECT_EQ(install::unpack_archive(archive_path, out / "target", Language::english, seen),
                  1);
        // The expected Skipped line shows the name lower-cased, as the shown texts do.
        std::string lower = h.name;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(seen.shown().find(std::string(c.message) + "Skipped \"" + lower + "\"\n\r"),
                  std::string::npos)
            << seen.shown();
        EXPECT_EQ(read_file(out / "target/next.txt"), "next");
        // Only t.arj and target are in `out`, so a name such as "../evil.txt" wrote nothing next
        // to the target. The target itself holds only next.txt.
        EXPECT_EQ(testutil::names_in(out.path()), (std::vector<std::string>{"t.arj", "target"}));
        EXPECT_EQ(testutil::names_in(out / "target"), std::vector<std::string>{"next.txt"});
    }
}

// out/sub is a link to a directory outside the target, and out/dangling.txt is a link to a file
// that does not exist. Both entries are refused, so 2 is returned and `outside` stays empty.
TEST_F(ArjReadTest, LinksInTheTargetAreNeverWrittenThrough) {
    testutil::make_dirs(dir / "outside");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "out/sub").c_str()), 0);
    ASSERT_EQ(symlink((dir / "outside/file.txt").c_str(), (dir / "out/dangling.txt").c_str()), 0);
    const std::string archive =
        write_archive(main_header() + stored_entry("sub/inner.txt", "in") +
                      stored_entry("dangling.txt", "through") + end_marker());
    EXPECT_EQ(unpack(archive), 2);
    EXPECT_TRUE(testutil::names_in(dir / "outside").empty());
    const std::string shown = view.shown();
    EXPECT_NE(shown.find("Unable to create directory! Error no 5: Permission denied\rSkipped "
                         "\"sub/inner.txt\"\n\r"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\"dangling.txt\" already exists, Skipped \"dangling.txt\"\n\r"),
              std::string::npos)
        << shown;
}

// Two decoys come first. The first announces 0x0A29 = 2601 bytes, above 2600. The second announces
// 30 bytes followed by 40 'y's whose CRC cannot match. The real main header must still be found
// after them.
TEST_F(ArjReadTest, FirstHeaderIsSearchedForWithinItsWindow) {
    const std::string archive_body = main_header() + stored_entry("a.txt", "found") + end_marker();
    // A false pair with a size above 2600 and one with a wrong CRC come first.
    const std::string false_pairs = std::string("\x60\xEA\x29\x0A", 4) + "xx" +
                                    std::string("\x60\xEA\x1E\x00", 4) + std::string(40, 'y');
    struct Case {
        size_t junk;
        bool found;
    };
    // With 24999 - decoys bytes of junk, the main header starts at offset 24999 and is found. One
    // byte more puts it at 25000 and ends the run as no installation archive.
    for (const Case c : {Case{3000, true}, Case{24999 - false_pairs.size(), true},
                         Case{25000 - false_pairs.size(), false}}) {
        SCOPED_TRACE(c.junk);
        testutil::TempDir out;
        RecordingView seen;
        const std::string path = out / "t.arj";
        write_file(path, std::string(c.junk, 'j') + false_pairs + archive_body);
        if (c.found) {
            EXPECT_EQ(install::unpack_archive(path, out.path(), Language::english, seen), 0);
            EXPECT_EQ(read_file(out / "a.txt"), "found");
        } else {
            try {
                (void)install::unpack_archive(path, out.path(), Language::english, seen);
                ADD_FAILURE() << "found a header beyond the window";
            } catch (const install::UnpackFatal& e) {
                EXPECT_EQ(std::string(e.what()),
                          "\"" + path + "\" is not a \"The Quessamire\" installation archive!");
            }
        }
    }
}

TEST_F(ArjReadTest, AnArchiveWithoutEntriesUnpacksNothing) {
    // A main header followed directly by the end marker returns 0 and creates nothing.
    EXPECT_EQ(unpack(write_archive(main_header() + end_marker())), 0);
    EXPECT_TRUE(testutil::names_in(dir / "out").empty());
}

// Each damaged header ends the run with UnpackFatal rather than skipping one entry.
TEST_F(ArjReadTest, DamagedHeadersEndTheUnpacking) {
    const std::string entry = stored_entry("a.txt", "data");
    auto entry_with = [](auto change) {
        Header h;
        h.name = "b.txt";
        change(h);
        return h.bytes();
    };
    std::string flipped_header = entry;
    // Byte 10 is the basic header's byte 6, the file type, behind the 2-byte id and the 2-byte
    // size. Flipping it leaves the stored header CRC stale.
    flipped_header[10] ^= 0x04;
    std::string wrong_id = entry;
    // The second id byte no longer matches 0x60 0xEA.
    wrong_id[1] = '\xEB';
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"flipped header bit", main_header() + flipped_header + end_marker(), "Header CRC error!"},
        {"wrong id", main_header() + wrong_id + end_marker(), "Bad header"},
        {"basic header below 30",
         main_header() + entry_with([](Header& h) { h.size_override = 29; }) + end_marker(),
         "Bad header"},
        {"basic header above 2600",
         main_header() + entry_with([](Header& h) { h.size_override = 2601; }) + end_marker(),
         "Bad header"},
        {"first header size below 30",
         main_header() + entry_with([](Header& h) { h.first_size_field = 20; }) + end_marker(),
         "Bad header"},
        {"first header size beyond the header",
         main_header() + entry_with([](Header& h) { h.first_size_field = 200; }) + end_marker(),
         "Bad header"},
        {"name without zero", main_header() + entry_with([](Header& h) {
                                  // With no zero after the name or the comment, the name runs to
                                  // the end of the header.
                                  h.name_zero = false;
                                  h.comment_zero = false;
                              }) + end_marker(),
         "Bad header"},
        {"comment without zero", main_header() + entry_with([](Header& h) {
                                     h.comment = "remark";
                                     h.comment_zero = false;
                                 }) + end_marker(),
         "Bad header"},
        {"name of 512 bytes", main_header() + entry_with([](Header& h) {
                                  // A 512-byte name with its zero is refused even though the
                                  // header is otherwise well formed.
                                  h.name = std::string(512, 'n');
                              }) + end_marker(),
         "Bad header"},
        {"truncated data", main_header() + entry.substr(0, entry.size() - 2),
         "Can't read file or unexpected end of file"},
        {"no end marker", main_header() + entry, "Can't read file or unexpected end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir out;
        const std::string path = out / "t.arj";
        write_file(path, c.bytes);
        RecordingView seen;
        try {
            (void)install::unpack_archive(path, out / "target", Language::english, seen);
            ADD_FAILURE() << "no fatal end";
        } catch (const install::UnpackFatal& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST_F(ArjReadTest, FlippedDataBitsAreReportedAsCrcErrorsAndTheFileStays) {
    const std::string data = mixed_data(60000, 7);
    // The exact bytes Debian's arj wrote for method 1, read so they can be damaged.
    const std::string clean = read_file(make_arj("m1.arj", {"-2d", "-m1"}, {{"f.dat", data}}));
    // Flip bits in the compressed data only (behind both headers); every flip either
    // decodes to other bytes or is refused as a bad code, never more.
    const size_t data_at = clean.find("f.dat") + 13;
    for (size_t offset : {size_t(3), size_t(500), size_t(12000)}) {
        SCOPED_TRACE(offset);
        std::string damaged = clean;
        damaged[data_at + offset] ^= 0x10;
        testutil::TempDir out;
        const std::string path = out / "t.arj";
        write_file(path, damaged);
        RecordingView seen;
        // A flip may decode to other bytes, giving a CRC error and a full-length file, or it may
        // form an invalid code, which ends the run.
        try {
            EXPECT_EQ(install::unpack_archive(path, out.path(), Language::english, seen), 1)
                << seen.shown();
            EXPECT_NE(seen.shown().find("CRC error!\n\r"), std::string::npos);
            EXPECT_EQ(read_file(out / "f.dat").size(), data.size());
        } catch (const install::UnpackFatal& e) {
            EXPECT_EQ(std::string(e.what()), "Bad Huffman code");
        }
    }
}

// The padding before the main header places the data at offset 4196. The copy chunks then end on
// archive offsets 8192 and 12288: 3996 + 4096 + 1908 = 10000.
TEST_F(ArjReadTest, StoredEntriesAreCopiedInChunksOnArchiveBoundaries) {
    // The entry's data starts at offset 4196 of the archive: chunks of 3996, 4096, 1908.
    const std::string data = mixed_data(10000, 9);
    std::string head = main_header();
    Header h;
    h.name = "stored.dat";
    h.compressed_size = h.original_size = uint32_t(data.size());
    h.crc = crc32(data);
    const size_t entry_header = h.bytes().size();
    // The padding is junk that the header search skips. Its length subtracts both headers from
    // 4196.
    const std::string padding(4196 - head.size() - entry_header, 'p');
    const std::string archive = write_archive(padding + head + h.bytes() + data + end_marker());
    EXPECT_EQ(unpack(archive), 0);
    EXPECT_EQ(read_file(dir / "out/stored.dat"), data);
    EXPECT_EQ(view.spinner_steps(), 4);
}

// The default Header's stamp, shown day-month-year with dashes in English and with dots in German.
TEST(ArjDateTime, DosDateAndTimeInBothLanguages) {
    EXPECT_EQ(install::format_dos_datetime(0x1A6C5A00, Language::english), "12-03-1993 11:16:00");
    EXPECT_EQ(install::format_dos_datetime(0x1A6C5A00, Language::german), "12.03.1993 11:16:00");
}

}  // namespace

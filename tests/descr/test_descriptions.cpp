// Descriptions: the counter at their head, the bound of the description buffer, the
// rewrites of DESCRIPT.ION (removing and renaming lines), and files that are links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "descr/descriptions.h"
#include "platform/faults.h"
#include "support/area_fixture.h"

namespace kavrin {
namespace {

class Descriptions : public AreaFixture {
  protected:
    void SetUp() override {
        AreaFixture::SetUp();
        maint().missing_descr = "No description available";
    }
    FileEntry entry(const char* name) {
        FileEntry e;
        std::snprintf(e.name, sizeof e.name, "%s", name);
        return e;
    }
    std::string descript_ion() { return testutil::read_file(board / "files/descript.ion"); }
    // DESCRIPT.ION open for the area as the reading of an area opens it.
    void open_descript_ion(const std::string& contents) {
        testutil::write_file(board / "files/descript.ion", contents);
        streams.descript_ion = dos::DosFile::open(area().download_dir + "descript.ion", "rt+",
                                                  dos::ShareMode::deny_none)
                                   .take();
        ASSERT_TRUE(streams.descript_ion);
        streams.descript_open = true;
    }
    AreaStreams streams;
};

TEST_F(Descriptions, TheCounterIsSetApartFromTheText) {
    struct Case {
        std::string before, after;
        bool found;
    };
    const Case cases[] = {
        {"[5]Tool", "[5] Tool", true},
        {"  [5]     Tool  ", "[5] Tool", true},
        {"[5]", "[5] No description available", false},
        {"[5 Tool", "[5 Tool", true},
        {"", "No description available", false},
        {"Tool [5]", "Tool [5]", true},
    };
    for (const Case& c : cases) {
        FileEntry e = entry("FOO.ZIP");
        std::string text = c.before;
        EXPECT_EQ(finish_description(pass(), streams, e, text, kCounterIgnore), c.found)
            << c.before;
        EXPECT_EQ(text, c.after) << c.before;
    }
    EXPECT_EQ(area().counters.downloads, 5 + 5 + 5);  // counters at the head only
}

// The buffer is bounded by its end: a blank put behind the counter of a full
// description, a counter written wider, or a picture's info in front of one, never
// makes it longer. What it cuts off is reported, once for each file, when the area
// file is written.
TEST_F(Descriptions, ADescriptionNeverPassesTheBuffer) {
    DescriptionCuts& cuts = run.description_cuts;
    FileEntry e = entry("FOO.ZIP");
    std::string text = "[5]" + std::string(kDescriptionLen - 3, 'x');
    finish_description(pass(), streams, e, text, kCounterIgnore);
    EXPECT_EQ(text.size(), kDescriptionLen);
    EXPECT_EQ(text.substr(0, 5), "[5] x");
    EXPECT_EQ(cuts.count(), 0u);
    EXPECT_FALSE(logged("Description too long for the area file"));
    cuts.area_file_written(area());
    EXPECT_EQ(cuts.count(), 1u);
    EXPECT_TRUE(logged("File \"foo.zip\" in area no 7: Description too long for the area file"));

    // FIT writes the counter in COUNTERLEN digits.
    FileEntry wide = entry("WIDE.ZIP");
    std::string fits = "[5] " + std::string(kDescriptionLen - 5, 'x');
    finish_description(pass(), streams, wide, fits, kCounterFit);
    EXPECT_EQ(fits, "[05] " + std::string(kDescriptionLen - 5, 'x'));
    cuts.area_file_written(area());
    EXPECT_EQ(cuts.count(), 1u);
    std::string over = "[5] " + std::string(kDescriptionLen - 4, 'x');
    finish_description(pass(), streams, wide, over, kCounterFit);
    EXPECT_EQ(over, fits);
    cuts.area_file_written(area());
    EXPECT_EQ(cuts.count(), 2u);

    maint().add_graph_info = 1;
    std::string gif = "GIF89a";
    gif += std::string("\x80\x02\xe0\x01\x07", 5) + std::string(59, '\0');
    testutil::write_file(board / "files/PIC.GIF", gif);
    FileEntry pic = entry("PIC.GIF");
    std::string long_text(kDescriptionLen, 'y');
    finish_description(pass(), streams, pic, long_text, kCounterIgnore);
    EXPECT_EQ(long_text.size(), kDescriptionLen);
    EXPECT_EQ(long_text.substr(0, 24), "GIF 89a, (640*480*256) y");
    cuts.area_file_written(area());
    EXPECT_EQ(cuts.count(), 3u);
    EXPECT_TRUE(logged("File \"pic.gif\" in area no 7: Description too long for the area file"));
}

// A picture gone since its area was read is no failure: its description stays as it
// is. One that is there but cannot be opened or read gives no info: reported with its
// error and counted for the run's end, while its area goes on.
TEST_F(Descriptions, APictureThatCannotBeOpenedGivesNoInfo) {
    maint().add_graph_info = 1;
    FileEntry pic = entry("PIC.GIF");
    std::string text = "A picture";
    finish_description(pass(), streams, pic, text, kCounterIgnore);
    EXPECT_EQ(text, "A picture");
    EXPECT_FALSE(pass().area_unreadable);

    std::string gif = "GIF89a";
    gif += std::string("\x80\x02\xe0\x01\x07", 5) + std::string(59, '\0');
    testutil::write_file(board / "files/PIC.GIF", gif);
    for (const dos::faults::Op op : {dos::faults::Op::open, dos::faults::Op::read}) {
        dos::faults::arm({op, "pic.gif", 1, 1, EIO});
        finish_description(pass(), streams, pic, text, kCounterIgnore);
        dos::faults::disarm();
        EXPECT_EQ(text, "A picture");
    }
    EXPECT_FALSE(pass().area_unreadable);
    EXPECT_EQ(run.sources_unread, 2u);
    EXPECT_TRUE(logged("PIC.GIF\"! Error no 19: Input/output error.")) << capture.logged();
}

// The lines of the other files keep their text whole, however long: only a line the
// rewrite makes itself takes the 120-character form.
TEST_F(Descriptions, RemovingAndRenamingRewriteDescriptIon) {
    const std::string long_text(242, 'l');
    const std::string longer_text(400, 'm');
    open_descript_ion("foo.zip Foo\r\nbar.zip bar text\r\nFoo.Zip again\r\nlong.zip " + long_text +
                      "\r\nlonger.zip " + longer_text + "\r\nbare\r\n");
    const std::string before = descript_ion();
    // no line: the file stays as it is
    EXPECT_TRUE(descript_ion_remove(pass(), streams, "NONE.ZIP"));
    EXPECT_EQ(descript_ion(), before);

    EXPECT_TRUE(descript_ion_remove(pass(), streams, "FOO.ZIP"));
    const std::string kept = "LONG.ZIP " + long_text + "\r\nLONGER.ZIP " + longer_text + "\r\n";
    EXPECT_EQ(descript_ion(), "BAR.ZIP bar text\r\n" + kept + "BARE \r\n");
    EXPECT_FALSE(logged("Line too long"));
    // The stream is open again on the new file.
    ASSERT_TRUE(streams.descript_ion);
    std::string line;
    bool truncated = false;
    EXPECT_TRUE(streams.descript_ion->seek(0));
    ASSERT_TRUE(streams.descript_ion->read_line(line, 255, truncated));
    EXPECT_EQ(line, "BAR.ZIP bar text");
    streams.descript_ion.reset();

    rename_descript_entry(pass(), "BAR.ZIP", "BAR.ARJ", "[2] ignored");
    rename_descript_entry(pass(), "NEW.ZIP", "NEW.ARJ", "[2] Taken " + long_text);
    rename_descript_entry(pass(), "NONE.ZIP", "NONE.ARJ", maint().missing_descr);
    rename_descript_entry(pass(), "LONG.ZIP", "LONG.ARJ", "ignored");
    EXPECT_EQ(descript_ion(), "BAR.ARJ bar text\r\nLONG.ARJ " + long_text + "\r\nLONGER.ZIP " +
                                  longer_text + "\r\nBARE \r\nNEW.ARJ Taken " +
                                  long_text.substr(0, 110) + "\r\n");
    // Only the work files of the rewrites were made, and none is left.
    EXPECT_EQ(testutil::names_in(board / "files"), (std::vector<std::string>{"descript.ion"}));
}

// A program that takes no lock appends a line to DESCRIPT.ION, which it opened before,
// while a removal or a renaming replaces it: the line is kept in the new one.
TEST_F(Descriptions, ALineAppendedWhileDescriptIonIsRewrittenIsKept) {
    const std::string host_path = board / "files/descript.ion";
    int other = -1;
    std::string line;
    dos::faults::on_replaced([&](const std::string& replaced) {
        if (replaced != host_path) return;
        EXPECT_EQ(write(other, line.data(), line.size()), ssize_t(line.size()));
    });
    open_descript_ion("foo.zip Foo\r\nbar.zip Bar\r\n");
    other = open(host_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    line = "one.zip Uploaded meanwhile\r\n";
    EXPECT_TRUE(descript_ion_remove(pass(), streams, "FOO.ZIP"));
    close(other);
    EXPECT_EQ(descript_ion(), "BAR.ZIP Bar\r\none.zip Uploaded meanwhile\r\n");
    streams.descript_ion.reset();

    other = open(host_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    line = "two.zip Uploaded meanwhile\r\n";
    rename_descript_entry(pass(), "BAR.ZIP", "BAR.ARJ", "ignored");
    close(other);
    dos::faults::on_replaced({});
    EXPECT_EQ(descript_ion(),
              "BAR.ARJ Bar\r\nONE.ZIP Uploaded meanwhile\r\ntwo.zip Uploaded meanwhile\r\n");
    EXPECT_EQ(testutil::names_in(board / "files"), (std::vector<std::string>{"descript.ion"}));
}

// DESCRIPT.ION whose reading fails after its first block is never rewritten from the
// lines read before: it keeps every byte, and the area uses it no more.
TEST_F(Descriptions, ADescriptIonThatCannotBeReadStaysAsItWas) {
    std::string contents = "foo.zip Foo\r\n";
    for (int n = 0; n < 2000; ++n) contents += "f" + std::to_string(n) + ".zip A file\r\n";
    open_descript_ion(contents);
    dos::faults::arm({dos::faults::Op::read, "descript.ion", 2, 1, EIO});
    const dos::Status removed = descript_ion_remove(pass(), streams, "FOO.ZIP");
    dos::faults::disarm();
    EXPECT_TRUE(removed.is(dos::error_from_errno(EIO))) << removed.number();
    EXPECT_EQ(descript_ion(), contents);
    EXPECT_FALSE(streams.descript_open);
    EXPECT_FALSE(streams.descript_ion);
    // Nothing more is looked up in it or appended to it.
    FileEntry e = entry("FOO.ZIP");
    std::string text;
    EXPECT_FALSE(find_description(pass(), streams, e, text, kDescriptionLen));
    descript_ion_append(pass(), streams, entry("NEW.ZIP"), "New");
    EXPECT_EQ(descript_ion(), contents);
    EXPECT_EQ(testutil::names_in(board / "files"), (std::vector<std::string>{"descript.ion"}));
}

// DESCRIPT.ION that is a link is never rewritten through it: the run ends, the file it
// points at stays as it was.
TEST_F(Descriptions, ALinkedDescriptIonIsNotRewritten) {
    testutil::write_file(board / "elsewhere.txt", "foo.zip Foo\r\n");
    ASSERT_EQ(symlink((board / "elsewhere.txt").c_str(), (board / "files/descript.ion").c_str()),
              0);
    const RunEnd end = run_end([&] { rename_descript_entry(pass(), "FOO.ZIP", "FOO.ARJ", "x"); });
    EXPECT_EQ(end.level, ExitLevel::error);
    EXPECT_EQ(testutil::read_file(board / "elsewhere.txt"), "foo.zip Foo\r\n");
    EXPECT_TRUE(testutil::is_symlink(board / "files/descript.ion"));
}

// A command whose values do not fit is not run: the file is reported and goes on
// without a description from its archive.
TEST_F(Descriptions, ACommandThatDoesNotFitIsNotRun) {
    maint().use_file_id = 1;
    maint().descr_file_name = "file_id.diz";
    pass().run.work_dir = root;
    const std::string marker = board / "ran";
    cfg().unpack_cmd.push_back({"zip", "touch " + marker + " %archive% " + std::string(240, 'x')});
    testutil::write_file(board / "files/FOO.ZIP", "PK");
    FileEntry e = entry("FOO.ZIP");
    std::string text;
    EXPECT_FALSE(find_description(pass(), streams, e, text, kDescriptionLen));
    EXPECT_EQ(text, "No description available");
    EXPECT_FALSE(testutil::file_exists(marker));
    EXPECT_TRUE(logged("Command for \"foo.zip\" does not fit - not executed.")) << capture.logged();
}

}  // namespace
}  // namespace kavrin

// How reports name a path: a DOS path gets the host path that was tried beside it, or
// the variable that would map its drive; host paths and bare names stay as they are.
#include <gtest/gtest.h>

#include <string>

#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace kavrin {
namespace {

class PathNote : public ::testing::Test {
  protected:
    PathNote() { dos::forget_directory_cache(); }
    ~PathNote() override { dos::forget_directory_cache(); }

    testutil::TempDir root;
    testutil::ScopedEnv drive_d{"KAVRIN_DRIVE_D", root.path().c_str()};
    testutil::ScopedEnv drive_q{"KAVRIN_DRIVE_Q", nullptr};
};

TEST_F(PathNote, NotesByTheKindOfPath) {
    testutil::write_file(root / "Files/Util/FILES.BBS", "");
    struct Case {
        std::string path;
        std::string note;
    } const cases[] = {
        // Found ignoring case and named as on disk; a name not there as the program
        // spells it; a directory keeps its separator.
        {"d:\\files\\util\\files.bbs", " (" + root / "Files/Util/FILES.BBS" + ")"},
        {"d:\\files\\new\\files.bbs", " (" + root / "Files/new/files.bbs" + ")"},
        {"d:\\files\\util\\", " (" + root / "Files/Util/" + ")"},
        {"q:\\temp\\", " (KAVRIN_DRIVE_Q is not set)"},
        // A host path and a bare name are shown as they are.
        {root / "Files", ""},
        {root.path() + "\\files.bbs", ""},
        {"files.bbs", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(host_path_note(c.path), c.note) << c.path;
}

TEST_F(PathNote, TheNoteStandsBehindThePathTheReportNames) {
    const std::string note = " (" + root / "area.txt" + ")";
    struct Case {
        std::string text;
        std::string expected;
    } const cases[] = {
        {"Can't open \"d:\\area.txt\"! Error no 2: No such file or directory.",
         "Can't open \"d:\\area.txt\"" + note + "! Error no 2: No such file or directory."},
        {"d:\\area.txt: Token", "d:\\area.txt" + note + ": Token"},
        {"Elsewhere.", "Elsewhere." + note},
    };
    for (const Case& c : cases) EXPECT_EQ(with_host_path(c.text, "d:\\area.txt"), c.expected);
}

// Every file error names the host path beside a DOS path, a link left alone as well.
TEST_F(PathNote, FileErrorTextsNameTheHostPath) {
    EXPECT_EQ(file_error_text(TXT(cant_open), "d:\\x.bbs", dos::DosError::path_not_found),
              "Can't open \"d:\\x.bbs\" (" + root / "x.bbs" + ")! Error no 3: Path not found.");
    EXPECT_EQ(file_error_text(TXT(cant_create), "q:\\squish\\news", dos::DosError::invalid_drive),
              "Can't create \"q:\\squish\\news\" (KAVRIN_DRIVE_Q is not set)! Error no 15: No such "
              "device.");
    EXPECT_EQ(file_error_text(TXT(cant_open), "d:\\x.bbs", dos::kLinkRefused),
              "\"d:\\x.bbs\" (" + root / "x.bbs" + ") is a link, left alone.");
}

}  // namespace
}  // namespace kavrin

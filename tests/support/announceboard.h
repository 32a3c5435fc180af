// A board that announces into a *.MSG directory, a Hudson base and a Squish area, for
// the runs that are killed or fail part-way and the runs after them: its uploads, the
// postings each base holds, what the readers of the bases find wrong, and the files
// that hold its announcements and what it owes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/program_home.h"

namespace announceboard {

// The uploads of a board whose messages fit one part, and the further ones of a board
// whose messages take several.
extern const std::vector<std::string> kNewFiles;
extern const std::vector<std::string> kMoreNewFiles;

// The messages of one base and how many postings they make: a message of several parts
// has a SPLIT line with its part and the number of parts ("02/03"). A posting cut off
// between its parts (its run killed) has its first part in the base but not its last.
struct Postings {
    std::vector<std::string> texts;
    std::vector<std::string> msgids;  // each message's MSGID ("2:240/5.0 0000abcd")
    unsigned begun = 0;
    unsigned completed = 0;

    void add(const std::string& text, const std::vector<std::string>& control);
    bool cut_off() const { return begun > completed; }
    unsigned naming(const std::string& file) const;
};

// A QuickBBS board of one area, recorded by an earlier run, with two uploads: one
// listed in the area file, one only on disk. A board of long messages has a long
// message header, sixteen more uploads with long descriptions and the smallest
// MSGMAXLEN, so that each message is posted in three parts.
struct Board : testutil::ProgramHome {
    explicit Board(const std::string& types, bool long_messages = false);

#ifdef KAVRIN_EXE  // in the end-to-end tests, which know the program
    // A run of the program with the fault rules `faults` (none: "") and the arguments
    // `args`.
    testutil::RunResult go(const std::string& faults,
                           const std::vector<std::string>& args = {}) const {
        return run(KAVRIN_EXE, args,
                   {"TMPDIR", "KAVRIN_NOW=733968000", "KAVRIN_FAULT=" + faults,
                    "ASAN_OPTIONS=exitcode=99", "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
    }
#endif

    // The postings found in the three bases: *.MSG directory, Hudson, Squish.
    std::vector<Postings> bases() const;

    // What the readers of the bases find wrong in them: torn or left-over files, a
    // Squish area that does not hold together, a Hudson base whose files or base record
    // do not fit its messages. Empty when every base is whole.
    std::string problems() const;

    // Adds the line `line` to the section `section` ("ANNOUNCE") of kavrin.cfg.
    void option(const std::string& section, const std::string& line) const;

    // The uploads the board announces.
    std::vector<std::string> files() const;
    bool long_messages;
};

// Where the base of a MSGTYPE word ("FIDO", "ECHO", "SQUISH") stands in Board::bases().
size_t base_index(const std::string& type);

// The old files list's line of an announced file of area 1.
std::string announced_line(const std::string& file);

// The files that hold the board's announcements and what is owed: the three bases, the
// old files list, the posting record and the texts saved beside it.
std::map<std::string, std::string> announcement_files(const Board& board);

// What a board's bases and old files list say once the runs after a failure are done:
// empty when every base the board posts into (`types`, the MSGTYPE words) holds each
// upload's announcement exactly once, in whole messages, no base is torn, refused or
// miscounted, and the old files list marks every upload announced.
std::string settled_problems(const Board& board, const std::string& types);

}  // namespace announceboard

// The board of the posting record's harness and its seeds: a home directory with a
// configuration naming three message bases (a *.MSG directory, a Hudson base and a
// Squish area) in one directory, and a message of several parts posted into each of
// them as a run posts it, under the harnesses' fixed clock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "filebase/postingmark.h"
#include "msgbase/messagebase.h"

namespace fuzz {

// `text` with each "@" replaced by `dir`.
std::string with_dir(std::string_view text, const std::string& dir);

// Makes the board's home below `dir` (ending in "/") and reads its configuration as a
// run does (read and checked).
void make_board(const std::string& dir, kavrin::Config& cfg);

// One posting into each base of the board `dir` whose configuration `cfg` holds,
// netmail, echomail, Squish in this order; where each base stood before it.
struct BoardPosting {
    kavrin::Section kind;
    std::string base;  // MessageBase::where()
    kavrin::PostingMark mark;
};
std::vector<BoardPosting> post_into_board(const std::string& dir, const kavrin::Config& cfg);

// The record's line of a posting under way and its mark, with `dir` written as "@":
// with the texts of its parts, or (`texts` false) as an earlier version wrote it.
std::string under_way_lines(const BoardPosting& posting, const std::string& dir, bool texts = true);

}  // namespace fuzz

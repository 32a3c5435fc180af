// Killing and trashing: the files of the area in work tested against KILLFILE,
// TRASHFILE, REMOVEMISSING and the rule files (ALL and NO lists with their DAYS, DLDS
// and MAXCOUNT items); a trashed file moves to TRASHPATH with a record in its
// "files.bbs", a killed one is deleted, and either way its entry leaves the table.
#pragma once

#include <string>
#include <string_view>

#include "filebase/areaentries.h"
#include "filebase/pass.h"

namespace kavrin {

enum class RuleAction { trash = 0, kill = 1 };

// One line of a rule file: its pattern and the limits it names (0 when it names none).
struct RuleLine {
    std::string pattern;  // upper case, as long as the line gives it
    unsigned days = 0;    // 16-bit
    unsigned dlds = 0;    // 16-bit
    int maxcount = 0;     // signed 16-bit
};

// Reads one line of a rule file: false for a line that holds no rule (a comment or
// an empty line).
bool parse_rule_line(std::string_view text, RuleLine& rule);

// Whether any rule can kill, trash or drop a file: a rule file, or a limit or
// REMOVEMISSING of KILLFILE and TRASHFILE.
bool killtrash_configured(const Config& cfg);

// Applies every rule to the entries of the area in work, as read by getactdir with
// its streams still open. A missing file's line is dropped (REMOVEMISSING) only where
// the area file is rewritten, and reported by report_missing_dropped.
void killtrash_dldatetime(AreaPass& pass, AreaStreams& streams);

// Reports the lines of missing files the area's kill/trash pass dropped, once the area
// file was `written` without them; after a write that did not happen nothing is
// reported, and a later run drops them again.
void report_missing_dropped(AreaPass& pass, bool written);

// Moves entry `index` of the file table to TRASHPATH (under a free numbered name
// where the trash holds one of its name already), records it in the trash
// directory's "files.bbs", reports it with `reason` and removes the entry. With
// `streams` null the area was read already: its DESCRIPT.ION is opened again to drop
// the file's line. False, the entry kept, when several files match its name ignoring
// case (warned); a move that fails is reported and ends the run (level 2) with the
// file in its area, unrecorded.
[[nodiscard]] bool trash_file(AreaPass& pass, AreaStreams* streams, int index,
                              const std::string& reason);

}  // namespace kavrin

// Descriptions of an area's files: the download counter at their head normalised, a
// missing description taken from DESCRIPT.ION, the comment list, the description file
// inside the archive or a picture's header (else MISSINGDESCR), and DESCRIPT.ION kept
// in step: lines appended, removed and renamed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "filebase/areaentries.h"
#include "filebase/pass.h"

namespace kavrin {

// The longest description a description buffer holds (1024 bytes with its zero).
constexpr size_t kDescriptionLen = 1023;

// Normalises the counter at the head of `description` (at most kDescriptionLen
// characters), completes the text behind it (find_description), brings the counter
// into the form of the area file (`counter_mode`) and adds its count to the area's
// downloads. False when the MISSINGDESCR text was put in.
bool finish_description(AreaPass& pass, AreaStreams& streams, FileEntry& entry,
                        std::string& description, int counter_mode);

// Fills `text` (the description behind the counter, at most `room` characters) from
// the first source that gives one, with graphics info when asked. False when the
// MISSINGDESCR text was put in.
bool find_description(AreaPass& pass, AreaStreams& streams, FileEntry& entry, std::string& text,
                      size_t room);

// Appends the file's line to the area's DESCRIPT.ION unless it has a line for the
// name. A failed write ends the run (level 2).
void descript_ion_append(AreaPass& pass, AreaStreams& streams, const FileEntry& entry,
                         std::string_view description);

// Rewrites the open DESCRIPT.ION without the lines of `name`; the file is replaced
// only when a line went, and not when another program changed it since it was read
// (reported); lines appended to it while it is replaced are kept. Fails when the file
// could not be read to its end: it then stays as it is and is not used any more for
// the area.
[[nodiscard]] dos::Status descript_ion_remove(AreaPass& pass, AreaStreams& streams,
                                              std::string_view name);

// Rewrites the area's DESCRIPT.ION with the first line of `old_name` under
// `new_name` (later lines of the old name dropped); without such a line, a line of
// the new name with `description` when that is a real one. One that another program
// changed since it was read is left as it is (reported); lines appended to it while it
// is replaced are kept. A DESCRIPT.ION that cannot be opened or read ends the run
// (level 2).
void rename_descript_entry(AreaPass& pass, std::string_view old_name, std::string_view new_name,
                           std::string_view description);

}  // namespace kavrin

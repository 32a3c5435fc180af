// The numbered definitions made after the main pass: the further file lists of
// [FILELIST], each in a list-only pass, and the numbered message definitions, all of
// them or those the command line names; and the text message (MSGTYPE TEXT).
#pragma once

#include <string>
#include <string_view>

#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/runstate.h"

namespace kavrin {

// Makes the definitions of section `kind` (Section::netmail ... Section::filelist) that
// this run wants. `cfg` is the configuration in use: each definition read takes its
// place (take_definition). `base` was made already (the main pass's list); with `all`
// set every definition is made in file order, else those the switches `prefix`<n> name.
void run_sections(Config& cfg, RunState& run, Section kind, unsigned base, int all,
                  std::string_view prefix, int argc, char** argv);

// The definition read becomes the configuration in use, whether or not it may be
// used: the next definition is read over it, and the exit routine's notify message
// takes the message settings read last. Returns the definition's problems.
int take_definition(Config& cfg, Definition&& definition);

// Makes the definition of `kind` that is loaded. A message that was not posted is
// counted for the run's end; the run goes on.
void run_section(const Config& cfg, RunState& run, Section kind, unsigned number);

// Counts one posting of the run (a message or the text message) as posted or failed,
// and records it (postrecord.h).
void note_posting(const Config& cfg, RunState& run, bool posted);

// Moves the announcement text to MSGNAME: 0, or 1 when the move failed (reported).
int create_text_message(const Config& cfg, const RunState& run);

// A text file that goes out as a message (the text message, the notify message as a
// text file) is taken in as it is, by a mail program too: a byte 1 in it (from a
// description, a template or a header file) would start a control line there. It shows
// the stand-in that the message bases show in its place. False after a reported
// failure to read or rewrite the file.
bool replace_control_bytes(const std::string& path);

}  // namespace kavrin

// The numbered definitions made after the main pass: the further file lists of
// [FILELIST], each in a list-only pass, and the numbered message definitions, all of
// them or those the command line names; the text message (MSGTYPE TEXT); and the
// postings earlier runs still owe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "announce/postrecord.h"
#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/runstate.h"
#include "msgbase/messagebase.h"

namespace kavrin {

// Makes the further file lists of [FILELIST] that this run wants. `cfg` is the
// configuration in use: each definition read takes its place (take_definition).
// `base` was made already (the main pass's list); with `all` set every definition is
// made in file order, else those the switches `prefix`<n> name.
void run_sections(Config& cfg, RunState& run, Section kind, unsigned base, int all,
                  std::string_view prefix, int argc, char** argv);

// One posting the run plans before it posts anything: a message definition as it was
// read (or, Section::announce, the text message), and its number.
struct PlannedPosting {
    Config cfg;
    Section kind = Section::unknown;
    unsigned shown = 0;   // the number the log shows
    unsigned number = 0;  // the definition's number, 1 for the first
};

// The postings of the announcement: the message definitions of each type in MSGTYPE
// (all of them, or those the switches MN, ME and MS name), then the text message. Each
// definition read takes the place of `cfg` in turn, as when it is posted at once.
std::vector<PlannedPosting> plan_postings(Config& cfg, RunState& run, int argc, char** argv);

// Where a planned posting goes, for the posting ledger.
PostingTarget target_of(const PlannedPosting& planned);

// Makes a planned posting from the run's announcement text, which the ledger knows as
// `posting`: a message into its base, or the text message (with the text messages
// earlier runs owe). A message that was not posted is counted for the run's end; the
// run goes on.
void make_posting(const PlannedPosting& planned, RunState& run, PostingLedger& ledger,
                  size_t posting);

// Makes the postings earlier runs owe, each with its saved text and the definition of
// its number as the configuration holds it now (read over `cfg`, which stays as it
// is). An owed posting whose kind MSGTYPE no longer names, whose definition is gone,
// or which posts into another base now, is dropped (reported in the log and the
// notify log, and counted as a message not posted); one whose definition has problems,
// or whose base waits for a take-back, waits for a later run. The text messages owed
// go with this run's text message when one is planned (`text_message_planned`), else
// in one of their own.
void make_owed_postings(const Config& cfg, RunState& run, PostingLedger& ledger,
                        bool text_message_planned);

// The definition read becomes the configuration in use, whether or not it may be
// used: the next definition is read over it, and the exit routine's notify message
// takes the message settings read last. Returns the definition's problems.
int take_definition(Config& cfg, Definition&& definition);

// Posts `msg` from the text `text` into `base` as MessageBase::post does (with `watch`
// and `notify`), moving the run's MSGID serials on past the posting's; unless a posting
// cut off there waits to be taken back (`waits` tells): then it is reported and not
// made (`failed`).
PostResult post_unless_waiting(MessageBase& base, const Config& cfg, const MsgCfg& msg,
                               const std::string& text, RunState& run, const PostingWatch* waits,
                               PostingWatch* watch, bool notify);

}  // namespace kavrin

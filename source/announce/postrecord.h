// The posting record: which files the run's messages carried, kept on disk beside the
// old files list from before the first posting until the list that marks the files
// announced has been written. A run that ends in between (killed, or failing to write
// the list) leaves it behind; the next run reads it before it decides what is new, so
// that no file is posted twice and none is forgotten.
#pragma once

#include <cstddef>
#include <string>

#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/runstate.h"
#include "msgbase/messagebase.h"

namespace kavrin {

// The record's path: LISTFILE with the extension ".pst".
std::string posting_record_path(const Config& cfg);

// Reads the record an earlier run left. The files its messages carried count as
// announced in this run; a posting that was under way when that run ended counted as
// made when its message base holds all of its messages more than before it (a text
// message: when the announcement text had been moved). A message cut off between its
// parts counts as not made: its files go out again whole, some of them twice.
void read_posting_record(const Config& cfg);

// Whether an earlier run's message carried the file of `key` (its FileKey), compared
// on its first `key_length` characters as the old files table compares keys.
bool carried_before(const char* key, size_t key_length);

// Around the postings of this run. Only a run that marks what it announced (UPDATELIST)
// keeps a record: start_postings takes the keys of the names announced in this run
// (kept in the run's work directory);
// begin_posting records where the base stands before one posting, posting_parts how
// many messages (parts) it writes, before the first is written; end_posting whether
// it was made. The first posting made settles that the files were carried.
// A posting goes into a message base, or is the text message, which stands by whether
// the announcement text at `text_path` still waits to be moved.
void start_postings(const Config& cfg, const RunState& run);
void begin_posting(const Config& cfg, const MessageBase& base);
void begin_text_posting(const Config& cfg, const std::string& text_path);
void posting_parts(const Config& cfg, unsigned parts);
void end_posting(const Config& cfg, bool posted);

// The old files list has been written: the record goes. When areas were left unread
// (`areas_unread`), the keys an earlier run carried that no read area's file took
// stay on record for the run that reads them.
void drop_posting_record(const Config& cfg, bool areas_unread);

}  // namespace kavrin

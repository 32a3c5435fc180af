// A message before it is posted: the message text wrapped in its header and footer
// files ("%smsg%05u.tmp"), split into the texts of its parts, and the log lines that
// name its addressee, sender and subject.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/dosfile.h"

namespace kavrin {

// The text buffer of one part: the part's text, the trailing control lines (under
// 256 bytes) and the terminating zero must fit.
constexpr size_t kBodySize = 17024;
constexpr size_t kTrailerRoom = 256;
constexpr size_t kPartTextRoom = kBodySize - kTrailerRoom - 1;
// The lines of the message are read in pieces of at most this many characters.
constexpr size_t kLinePiece = 4095;
// The byte 1 starts a control line; in message text it is shown as this byte instead,
// so that no text (an uploaded description, a header file) can forge one.
constexpr char kControlByteStandIn = '@';
// Shows every byte 1 of `text` as the stand-in: a text file that goes out as a message
// (the text message, the notify message as a file) is taken in as it is, by a mail
// program too, where a byte 1 would start a control line.
void show_control_bytes(std::string& text);

// Builds the message at `path` from the message text `text_name` between the
// definition's PRIVHEADER/PRIVFOOTER files (else MSGHEADER/MSGFOOTER) and returns it
// open for reading; none (reported) when a text cannot be opened or read. A message
// that cannot be created or written ends the run (level 2).
std::unique_ptr<dos::DosFile> assemble_message(const std::string& path,
                                               const std::string& text_name, const MsgCfg& msg,
                                               const Config& cfg);

// What a part's budget weighs: the characters a part's text holds (each line trimmed,
// converted and ended by CR, as *.MSG and Squish parts are counted), or each line as it
// was read, with its line feed and before anything is trimmed or converted (as Hudson
// parts are counted: a conversion that widens the text makes no more parts).
enum class PartMeasure { written, as_read };

// Splits the assembled message into the texts of its parts, each line trimmed at its
// end, its byte 1 replaced, converted by `conversion` and ended by CR. A part is
// complete once its lines weigh, by `measure`, more than `max_len` - 300; the line
// that crosses stays in it. No part holds more
// than `room` characters (the text buffer of the *.MSG and Squish writers; the Hudson
// base has no such buffer): a line that does not fit begins the next part, and only a
// line longer than `room` is cut. A part is counted only when text follows; an empty
// message is one empty part. The error of a read that failed: no part of a message
// read in part is posted.
dos::Result<std::vector<std::string>> split_parts(dos::DosFile& file, int conversion,
                                                  unsigned max_len,
                                                  PartMeasure measure = PartMeasure::written,
                                                  size_t room = kPartTextRoom);

// What became of a message posted into a message base: every part written and on the
// disk; given up (reported) with none of it left in the base; or given up with parts
// left that could not be taken back (reported): the posting is still under way, for a
// later take-back from its mark.
enum class PostResult { posted, failed, cut_off };

// Logs "To", "From" and "Subject" of a message definition (output level 1).
void log_msg_header(const MsgCfg& msg);

}  // namespace kavrin

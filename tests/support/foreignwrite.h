// Another program writing into the message bases between two runs, as a tosser or a
// second node's copy does: one message appended to a *.MSG directory, a Hudson base or
// a Squish area, written from the formats' public layouts alone. Its MSGID carries an
// address of its own.
#pragma once

#include <cstdint>
#include <string>

namespace foreignwrite {

// The text every foreign message carries, to find it again.
constexpr const char* kMark = "A FOREIGN MESSAGE";

// Writes the next N.msg of the host directory `dir`, its MSGID's serial `serial`.
void add_msg_file(const std::string& dir, uint32_t serial = 0xabcd);
// Appends a message of board 3 carrying `text` to the Hudson base in the host
// directory `dir` (made when it holds no message yet); false (nothing written) when its
// files do not fit together, as a tool that wants the fix utility run first leaves it.
bool add_hudson_message(const std::string& dir, const std::string& text = kMark);
// A pack of the Hudson base: its first `n` messages (deleted by the board) taken out of
// the header and index files, the numbers of the others kept; msginfo.bbs counts them.
void pack_hudson_front(const std::string& dir, size_t n);
// An editor saving message `position` (from 0) of the Hudson base again: its new text
// `text` at the end of msgtxt.bbs, its header pointed there.
void edit_hudson_message(const std::string& dir, size_t position, const std::string& text);
// Appends a message to the Squish area at host path `base` (.sqd and .sqi), linked on
// from the frame the base header names last; false when there is no area.
bool add_squish_message(const std::string& base);
// Makes the empty Squish area `base` ("squ" its name), with `trailing` bytes behind the
// end its base header gives, as a writer whose cut failed leaves them.
void new_squish_area(const std::string& base, size_t trailing = 0);

}  // namespace foreignwrite

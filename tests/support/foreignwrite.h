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
// Appends a message of board 3 to the Hudson base in the host directory `dir`; false
// (nothing written) when its files do not fit together, as a tool that wants the fix
// utility run first leaves it.
bool add_hudson_message(const std::string& dir);
// Appends a message to the Squish area at host path `base` (.sqd and .sqi), linked on
// from the frame the base header names last; false when there is no area.
bool add_squish_message(const std::string& base);

}  // namespace foreignwrite

// A reader of the Hudson message base for the tests, written from the record layouts
// alone: the base record, every header with its text blocks, index and addressee
// entries. Whatever does not fit together (numbers that do not rise from live message
// to live message, a text block two headers point at) is named in `problem`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

struct HudsonMessage {
    // msghdr.bbs
    uint16_t number = 0, prev_reply = 0, next_reply = 0, times_read = 0;
    uint16_t first_block = 0, block_count = 0;
    uint16_t dest_net = 0, dest_node = 0, orig_net = 0, orig_node = 0;
    uint8_t dest_zone = 0, orig_zone = 0;
    uint16_t cost = 0;
    uint8_t attributes = 0, net_attributes = 0, board = 0;
    std::string time, date, to, from, subject;
    // msgtxt.bbs: the blocks' characters, in order
    std::string text;
    // msgidx.bbs and msgtoidx.bbs entries at the same position
    uint16_t index_number = 0;
    uint8_t index_board = 0;
    std::string to_index;
};

struct HudsonBase {
    uint16_t lowest = 0, highest = 0, total = 0;
    std::array<uint16_t, 200> active{};
    size_t info_size = 0;
    size_t blocks = 0;  // whole blocks in msgtxt.bbs
    std::vector<HudsonMessage> messages;  // the live ones
    // Messages the index gives as deleted (number 65535), each with the deleted
    // attribute and the addressee "* Deleted *".
    std::vector<HudsonMessage> deleted;
    uint16_t last_number = 0;  // of the last header, live or deleted
    std::string problem;  // empty when every file and every message could be read
};

// Reads the base in a host directory.
HudsonBase read_hudson_base(const std::string& dir);

}  // namespace testutil

// A reader of the two message-base formats kavrin writes, made from their public
// layouts alone: the *.MSG files of a directory and the frames, links, base header and
// index of a Squish area. Whatever does not hold together is listed in `problems`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace msgread {

struct Address {
    uint16_t zone = 0, net = 0, node = 0, point = 0;
    bool operator==(const Address&) const = default;
};

struct Message {
    uint32_t number = 0;  // *.MSG file number, or position in the Squish area from 1
    uint32_t attr = 0;
    std::string from, to, subject, date_text;
    Address orig, dest;
    uint16_t written_date = 0, written_time = 0, arrived_date = 0, arrived_time = 0;
    uint32_t umsgid = 0;               // Squish only
    std::vector<std::string> control;  // control lines without the byte 1
    std::string text;                  // up to its terminating zero
};

struct Area {
    std::vector<Message> messages;
    std::vector<std::string> problems;
    // Squish base header fields.
    uint32_t count = 0, highest = 0, next_umsgid = 0;
    uint32_t end = 0;      // the end offset the header gives
    size_t file_size = 0;  // of the .sqd (a failed write may leave bytes after the end)
    // The frames of the free chain: the room of deleted messages.
    std::vector<uint32_t> free_frames;
    std::string base_name;
};

// Reads every N.msg of a host directory in number order.
Area read_msg_dir(const std::string& host_dir);
// Reads the Squish area at host path `base` (.sqd and .sqi).
Area read_squish(const std::string& base);

// The addressee hash of the index, as the format defines it.
uint32_t index_hash(const std::string& to);

// The value of the control line beginning "NAME: " or "NAME " ("" when missing).
std::string control_value(const Message& m, const std::string& name);

}  // namespace msgread

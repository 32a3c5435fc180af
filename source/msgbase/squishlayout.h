// The record layouts of a Squish area, shared by its writer and its take-back: the
// base header, the frame header, the message header (XMSG) and the index entry, each
// field at its offset, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin::msgbase {

// The record layouts in full: fields the writer leaves as they are keep their place
// in the table.
namespace sqbase {
[[maybe_unused]] constexpr size_t kLength = 0, kNumMsgs = 4, kHighMsg = 8, kSkipMsg = 12,
                                  kHighWater = 16, kUid = 20, kBaseName = 24, kBaseNameSize = 80,
                                  kBeginFrame = 104, kLastFrame = 108, kFreeFrame = 112,
                                  kLastFreeFrame = 116, kEndFrame = 120, kMaxMsgs = 124,
                                  kKeepDays = 128, kFrameHeaderSize = 130, kSize = 256;
}  // namespace sqbase
namespace sqframe {
constexpr uint32_t kId = 0xAFAE4453u;
constexpr size_t kIdOff = 0, kNext = 4, kPrev = 8, kFrameLength = 12, kMsgLength = 16,
                 kControlLength = 20, kType = 24, kSize = 28;
// Frame types: a message, and a frame on the free chain (a deleted message's room).
constexpr uint16_t kTypeNormal = 0, kTypeFree = 1;
}  // namespace sqframe
namespace xmsg {
[[maybe_unused]] constexpr size_t kAttr = 0, kFrom = 4, kTo = 40, kSubject = 76, kOrig = 148,
                                  kDest = 156, kWritten = 164, kArrived = 168, kUtcOffset = 172,
                                  kReplyTo = 174, kReplies = 178, kUmsgid = 214, kDateText = 218,
                                  kSize = 238;
}  // namespace xmsg
namespace sqindex {
constexpr size_t kOffset = 0, kUmsgid = 4, kHash = 8, kSize = 12;
}  // namespace sqindex

// Whether the base header `base` is of these layouts: its own length and the size of
// the frame headers it gives are theirs.
bool base_header_known(const std::string& base);
// The index entry of the message in the frame at `frame`: its UMSGID and the hash of
// its addressee `to` as the message header holds it (cut to its field).
std::string index_entry(uint32_t frame, uint32_t umsgid, std::string_view to);

}  // namespace kavrin::msgbase

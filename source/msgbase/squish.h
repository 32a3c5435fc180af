// A Squish area: the base header and the message frames in `path`.sqd, an index entry
// per message in `path`.sqi, held write-locked while a message is added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgbase/msgarea.h"

namespace dos {
class DosFile;
}

namespace kavrin::msgbase {

// The XMSG attribute bit that marks the UMSGID field as set.
constexpr uint32_t kAttrUmsgid = 0x00020000;

// The hash of an addressee in the Squish index.
uint32_t squish_hash(std::string_view to);

// The number of messages the base header of the area `path` counts (0 when it cannot
// be read): a message counts once the header that counts it is written.
uint32_t squish_message_count(const std::string& path);

class SquishArea : public Area {
  public:
    // The area `path`.sqd/.sqi, made when it is missing; see Area::open.
    static OpenedArea open(std::string_view path, KitError& error,
                                      std::string* refused_link);
    ~SquishArea() override;
    [[nodiscard]] dos::Status write_message(const MessageHeader& header, std::string_view control,
                                            std::string_view text) override;
    dos::Status close() override;

  private:
    SquishArea() = default;
    std::string path_;                     // the base name, without extension
    std::unique_ptr<dos::DosFile> data_;   // .sqd, held locked
    std::unique_ptr<dos::DosFile> index_;  // .sqi
};

}  // namespace kavrin::msgbase

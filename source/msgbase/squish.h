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

class SquishArea : public Area {
  public:
    // The area `path`.sqd/.sqi, made when it is missing; see Area::open.
    static OpenedArea open(std::string_view path, KitError& error, std::string* refused_link);
    // The area as it is, to take a posting back; see Area::open_existing.
    static OpenedArea open_existing(std::string_view path);
    ~SquishArea() override;
    [[nodiscard]] dos::Status write_message(const MessageHeader& header, std::string_view control,
                                            std::string_view text) override;
    dos::Status mark(PostingMark& mark) override;
    dos::Status last_control(std::string& control) override;
    dos::Result<TakenBack> take_back(const PostingMark& mark, const PostingId& id) override;
    dos::Status close() override;

  private:
    SquishArea() = default;
    std::string path_;                     // the base name, without extension
    std::unique_ptr<dos::DosFile> data_;   // .sqd, held locked
    std::unique_ptr<dos::DosFile> index_;  // .sqi
};

}  // namespace kavrin::msgbase

// A *.MSG directory: one FTS-0001 stored message per file "N.MSG", each message under
// the next free number, and the numbers of the messages a directory holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgbase/msgarea.h"
#include "platform/dirlock.h"

namespace kavrin::msgbase {

// The number of a *.MSG file's name ("N.MSG" in any case, N of at most ten digits and
// below 0xFFFFFFFF); false for any other name.
bool msg_file_number(std::string_view name, uint32_t& number);

class MsgDirArea : public Area {
  public:
    // The directory `path` (trailing separators ignored), made when it is missing
    // (KitError::cannot_create when it cannot be).
    static OpenedArea open(std::string_view path, KitError& error);
    // The directory `path` as it is (not made); see Area::open_existing.
    static OpenedArea open_existing(std::string_view path);
    [[nodiscard]] dos::Status write_message(const MessageHeader& header, std::string_view control,
                                            std::string_view text) override;
    dos::Status mark(PostingMark& mark) override;
    dos::Status last_control(std::string& control) override;
    dos::Result<TakenBack> take_back(const PostingMark& mark, const PostingId& id) override;
    dos::Status close() override {
        lock_.reset();
        return {};
    }

  private:
    // Holds the directory for this copy of the program; a lock conflict while another
    // copy holds it. A directory that cannot be locked at all is written without.
    dos::Status hold();

    std::string path_;  // the directory
    std::unique_ptr<dos::DirectoryLock> lock_;
};

}  // namespace kavrin::msgbase

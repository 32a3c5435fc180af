// A *.MSG directory: one FTS-0001 stored message per file "N.MSG", each message under
// the next free number, and the numbers of the messages a directory holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgbase/msgarea.h"

namespace kavrin::msgbase {

// The number of a *.MSG file's name ("N.MSG" in any case, N of at most ten digits and
// below 0xFFFFFFFF); false for any other name.
bool msg_file_number(std::string_view name, uint32_t& number);

// The highest number of a message the directory holds for its readers: a file
// claimed but never written (its writer ended in between) is no message. 0 when there
// is none or the directory cannot be read.
uint64_t highest_written_msg_number(const std::string& dir);

class MsgDirArea : public Area {
  public:
    // The directory `path` (trailing separators ignored), made when it is missing
    // (KitError::cannot_create when it cannot be).
    static OpenedArea open(std::string_view path, KitError& error);
    [[nodiscard]] dos::Status write_message(const MessageHeader& header, std::string_view control,
                                            std::string_view text) override;
    dos::Status close() override { return {}; }

  private:
    std::string path_;  // the directory
};

}  // namespace kavrin::msgbase

// The message-base kit: writes messages into *.MSG directories (one FTS-0001 stored
// message per file) and Squish areas (.sqd frames and .sqi index) as other FidoNet
// software reads them, with the numbering, links and locks those formats ask for.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace dos {
class DosFile;
}

namespace dos::msgbase {

// Field sizes of the message header, with the terminating zero.
constexpr size_t kFromSize = 36;
constexpr size_t kToSize = 36;
constexpr size_t kSubjectSize = 72;
constexpr size_t kDateTextSize = 20;

// The XMSG attribute bit that marks the UMSGID field as set.
constexpr uint32_t kAttrUmsgid = 0x00020000;

struct Address {
    uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// A DOS date and time stamp of local time.
struct DosStamp {
    uint16_t date = 0;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
    uint16_t time = 0;  // bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours
};
// The stamp of a broken-down local time (years before 1980 give 1980).
DosStamp dos_stamp(const std::tm& tm);
// The FTS-0001 date text "DD Mon YY  HH:MM:SS".
std::string fts_date_text(const std::tm& tm);

// The number of a *.MSG file's name ("N.MSG" in any case, N of at most ten digits and
// below 0xFFFFFFFF); false for any other name.
bool msg_file_number(std::string_view name, uint32_t& number);

// What the caller gives for each message; texts longer than their fields are cut.
struct MessageHeader {
    uint32_t attr = 0;  // the ATTRIB bits
    std::string from, to, subject;
    Address orig, dest;
    std::tm written{};  // local time; dates both written and arrived
};

enum class AreaType { msg_dir = 1, squish = 2 };

// Why an area could not be opened.
enum class KitError {
    none = 0,
    other = 1,    // doserrno tells
    damaged = 2,  // a Squish area whose files do not hold together
    no_memory = 3,
    cannot_create = 5,  // missing and cannot be made (doserrno tells)
    link = 6,           // a file of the area is a symbolic link: left alone
};

// The hash of an addressee in the Squish index.
uint32_t squish_hash(std::string_view to);

class Area {
  public:
    // Opens an area, creating it when it is missing: a *.MSG directory (trailing
    // separators ignored), or the Squish area `path`.sqd/.sqi. A Squish area stays
    // write-locked from here to close(), so that another writer waits and every
    // message is added whole; while another holds it, the open fails with doserrno 5
    // and DosFile::last_open_was_lock_conflict(). A Squish area that does not hold
    // together is never written into: KitError::damaged. A file of the area that is a
    // symbolic link is never opened through it: KitError::link, with doserrno 5 and
    // link_refused(), and the link's path in `refused_link` when one is given.
    static std::unique_ptr<Area> open(std::string_view path, AreaType type, KitError& error,
                                      std::string* refused_link = nullptr);
    ~Area();
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    // Adds one message. `control` is the program's control information: lines that
    // each begin with the byte 1, separated by nothing or by CR or LF; `text` is the
    // message text with CR line ends (no terminating zero). False with doserrno when
    // a write failed; the area then holds no part of this message.
    [[nodiscard]] bool write_message(const MessageHeader& header, std::string_view control,
                                     std::string_view text);
    // Releases the area; false when a pending write failed.
    bool close();

    // The number the last written message got (*.MSG file number or Squish message
    // number).
    uint32_t last_number() const { return last_number_; }

  private:
    Area() = default;
    bool write_msg_file(const MessageHeader& header, std::string_view control,
                        std::string_view text);
    bool write_squish(const MessageHeader& header, std::string_view control, std::string_view text);

    AreaType type_ = AreaType::msg_dir;
    std::string path_;                // the directory, or the Squish base name
    std::unique_ptr<DosFile> data_;   // Squish .sqd, held locked
    std::unique_ptr<DosFile> index_;  // Squish .sqi
    uint32_t last_number_ = 0;
};

}  // namespace dos::msgbase

// A message base held open for one posting or one take-back, as the one posting flow
// writes it: the same steps for a *.MSG directory, a Squish area and the Hudson base,
// each done or failed with the report of its failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/postingmark.h"
#include "msgbase/kludges.h"
#include "msgbase/msgrecord.h"
#include "platform/doserr.h"

namespace kavrin {

// How a step on a message base went: done, or failed with its report (the file and the
// host's error, or why the base refuses), ready for the log. The step does not report
// it: whoever acts on the failure does, once.
class [[nodiscard]] BaseStatus {
  public:
    BaseStatus() = default;
    static BaseStatus failed(std::string report) {
        BaseStatus status;
        status.report_ = report.empty() ? std::string("?") : std::move(report);
        return status;
    }
    // A step on the file `path` that failed: the file error format `format` filled with
    // the path and the host's error.
    static BaseStatus of_file(const char* format, std::string_view path,
                              const dos::Status& failure);
    bool ok() const { return report_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& report() const { return report_; }

  private:
    std::string report_;
};

// The failure of a take-back that had to leave the posting's messages `numbers` ("?"
// when it cannot tell them) in the base at `where`.
BaseStatus left_in_base(const std::vector<uint32_t>& numbers, std::string_view where);

// One part of a message as the posting flow hands it to a base: its header, the control
// lines before its text (each beginning with the byte 1, ended by LF, CR or nothing),
// its text (CR line ends, converted as the definition asks) and the lines after the
// text (tear, Origin and SEEN-BY; empty for netmail).
struct MessagePart {
    msgbase::MessageHeader header;
    std::string control;
    std::string_view text;
    std::string_view trailer;
};

class OpenBase {
  public:
    virtual ~OpenBase() = default;
    OpenBase() = default;
    OpenBase(const OpenBase&) = delete;
    OpenBase& operator=(const OpenBase&) = delete;

    // Where the base stands before a posting's first message, into `mark`: the sizes of
    // its files (a *.MSG directory: its highest number) and the bytes of a record the
    // posting rewrites.
    virtual BaseStatus mark(PostingMark& mark) = 0;
    // The control lines of the base's last message, into `control` (in the Hudson base
    // and a *.MSG file, the start of its text, where they stand); empty when the base
    // holds no message.
    virtual BaseStatus last_control(std::string& control) = 0;
    // Adds a part as the next message of the base, onto the disk. A part that fails
    // leaves nothing of itself that the base counts.
    virtual BaseStatus write_part(const MessagePart& part) = 0;
    // Takes out every message of the posting `id` that began at `mark`, wherever it
    // stands (another program's messages may follow it), the way the base's own tools
    // delete a message; the counts the base keeps are made again from what it holds.
    // Nothing else is changed. Done when the base holds none of them any more; a step
    // that fails leaves the base in a state from which the take-back can be made
    // again. The report of a failure names the base and the messages left in it.
    virtual BaseStatus take_back(const PostingMark& mark, const PostingId& id) = 0;
    // Releases the base: the failure of a pending write.
    virtual BaseStatus close() = 0;
};

// A base opened, or the report of why it could not be.
struct OpenedBase {
    std::unique_ptr<OpenBase> base;
    BaseStatus status;
};

}  // namespace kavrin

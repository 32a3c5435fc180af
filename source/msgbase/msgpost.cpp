// A *.MSG directory or a Squish area as the posting flow posts into it.
#include "msgbase/msgpost.h"

#include "files/lockwait.h"
#include "msgbase/msgarea.h"
#include "platform/dosfile.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

namespace kit = msgbase;

// The Origin text when neither the definition nor an origin file gives one.
constexpr const char* kDefaultOrigin = "^KD <Esc> <F2> ^Z ^C (damnit!) q e quit exit !Q system";
// The first line of an origin file is read up to this many characters.
constexpr size_t kOriginFileLine = 127;

// The report of an area the kit could not open or create.
std::string area_error_text(kit::KitError error, const std::string& path, const std::string& link,
                            const dos::Status& failure) {
    switch (error) {
        case kit::KitError::link:
            return path_text(TXT(is_link), link);
        case kit::KitError::damaged:
            return path_text(TXT(squish_defective), path);
        case kit::KitError::no_memory:
            return format_text(TXT(out_of_memory), path.c_str());
        case kit::KitError::cannot_create:
            return file_error_text(TXT(cant_create), path, failure);
        case kit::KitError::unreadable:
            return file_error_text(TXT(cant_read), path, failure);
        default:
            return file_error_text(TXT(cant_open), path, failure);
    }
}

// An area of the kit, open for a posting or a take-back: each failure of the kit
// becomes its report, naming the area as the definition gives it.
class KitOpenBase final : public OpenBase {
  public:
    KitOpenBase(std::unique_ptr<kit::Area> area, std::string where)
        : area_(std::move(area)), where_(std::move(where)) {}

    BaseStatus mark(PostingMark& mark) override {
        return failed_with(TXT(cant_read), area_->mark(mark));
    }
    BaseStatus last_control(std::string& control) override {
        return failed_with(TXT(cant_read), area_->last_control(control));
    }
    BaseStatus write_part(const MessagePart& part) override {
        std::string body(part.text);
        body += part.trailer;
        return failed_with(TXT(cant_write), area_->write_message(part.header, part.control, body));
    }
    BaseStatus take_back(const PostingMark& mark, const PostingId& id) override {
        const dos::Result<kit::TakenBack> taken = area_->take_back(mark, id);
        if (!taken) return failed_with(TXT(cant_write), taken.status());
        if (!taken->complete) return left_in_base(taken->left, where_);
        return {};
    }
    BaseStatus close() override { return failed_with(TXT(cant_write), area_->close()); }

  private:
    BaseStatus failed_with(const char* format, const dos::Status& status) const {
        if (status) return {};
        return BaseStatus::of_file(format, where_, status);
    }

    std::unique_ptr<kit::Area> area_;
    std::string where_;
};

std::string without_trailing_backslashes(std::string_view path) {
    std::string stripped(path);
    strip_trailing_backslashes(stripped);
    return stripped;
}

class KitBase final : public MessageBase {
  public:
    KitBase(Section kind, std::string_view where)
        : MessageBase(kind, without_trailing_backslashes(where)) {}

  protected:
    // A *.MSG directory's highest number; a Squish area's data and index sizes.
    size_t mark_sizes() const override { return kind() == Section::squish ? 2 : 1; }
    PartStyle style() const override {
        PartStyle how;
        how.trailer = kind() == Section::squish;
        how.dest_is_origin = kind() == Section::squish;
        return how;
    }

    // The Origin text from the area's origin file when the definition gives none: its
    // first line, cut and trimmed; without one, the default. A link is not read (it
    // could show any file of the host in a posted message), nor is a file that cannot
    // be read posted without its Origin: both refuse the posting.
    BaseStatus prepare(MsgCfg& msg) const override {
        if (!msg.origin.empty()) return {};
        const bool squish = kind() == Section::squish;
        const std::string dos_name = area_path() + (squish ? ".SQO" : "\\ORIGIN.");
        logfprintf(LogLevel::detail, "%s", path_text(TXT(read_origin_from), dos_name).c_str());
        // A DOS name with an empty extension is the bare name on the host.
        const std::string name = squish ? dos_name : area_path() + "\\ORIGIN";
        auto file =
            dos::DosFile::open(name, "rt", dos::ShareMode::deny_write, dos::LinkRule::refuse);
        if (!file) {
            if (file.link_refused()) return BaseStatus::failed(path_text(TXT(is_link), name));
            msg.origin = std::string(kDefaultOrigin).substr(0, kOriginLen);
            return {};
        }
        std::string line;
        bool truncated = false;
        const dos::LineRead got = file->read_line(line, kOriginFileLine, truncated);
        dos::set_aside(file->close(), "only read");
        if (got.failed()) return BaseStatus::of_file(TXT(cant_read), name, got.failure());
        if (line.size() > kOriginLen) line.resize(kOriginLen);
        trim(line);
        msg.origin = line;
        return {};
    }

    OpenedBase open(const MsgCfg* msg) const override {
        // Another node posting into the same area holds it; its message goes in whole
        // first.
        kit::KitError error = kit::KitError::none;
        std::string link;
        auto area = retry_while_locked(where(), [&] {
            return msg ? kit::Area::open(area_path(), type(), error, &link)
                       : kit::Area::open_existing(area_path(), type());
        });
        if (!area) {
            return {nullptr, BaseStatus::failed(
                                 msg ? area_error_text(error, where(), link, area.status())
                                     : file_error_text(TXT(cant_open), where(), area.status()))};
        }
        return {std::make_unique<KitOpenBase>(std::move(area).take(), where()), {}};
    }

    void show_start(const MsgCfg& msg, unsigned parts) const override {
        log_msg_header(msg);
        open_counter_line("%s", with_host_path(format_text(TXT(writing_message_parts),
                                                           shown_path(where()).c_str(), parts),
                                               where())
                                    .c_str());
    }
    void show_part(unsigned part, unsigned parts) const override {
        logprintf(LogLevel::screen, TXT(writing_message_part), part, parts);
    }

  private:
    kit::AreaType type() const {
        return kind() == Section::squish ? kit::AreaType::squish : kit::AreaType::msg_dir;
    }
    // The path the kit is given: a Squish area's files are its last name with DOS
    // extensions joined on.
    std::string area_path() const {
        return kind() == Section::squish ? with_dos_last_name(where()) : where();
    }
};

}  // namespace

std::unique_ptr<MessageBase> kit_base(Section kind, std::string_view where) {
    return std::make_unique<KitBase>(kind, where);
}

}  // namespace kavrin

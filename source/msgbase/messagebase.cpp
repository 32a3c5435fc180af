// The three message bases behind the one interface.
#include "msgbase/messagebase.h"

#include "files/lockwait.h"
#include "msgbase/hudson.h"
#include "msgbase/msgarea.h"
#include "msgbase/msgpost.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

class HudsonBase final : public MessageBase {
  public:
    explicit HudsonBase(std::string_view echo_path)
        : MessageBase(Section::echomail, std::string(echo_path)) {}
    PostResult post(const Config& cfg, RunState& run, const MsgCfg& msg, bool notify,
                    PostingWatch* watch) override {
        return post_hudson(cfg, run, where(), msg, notify, watch);
    }
    bool mark_fits(const PostingMark& mark) const override {
        return hudson_mark_fits(where(), mark);
    }
    TakeBack take_back(const PostingMark& mark) override {
        return take_back_hudson(where(), mark, false);
    }
};

std::string without_trailing_backslashes(std::string_view path) {
    std::string stripped(path);
    strip_trailing_backslashes(stripped);
    return stripped;
}

// A *.MSG directory or a Squish area, posted into through the message-base kit.
class KitBase final : public MessageBase {
  public:
    KitBase(Section kind, std::string_view where)
        : MessageBase(kind, without_trailing_backslashes(where)) {}
    PostResult post(const Config& cfg, RunState& run, const MsgCfg& msg, bool notify,
                    PostingWatch* watch) override {
        return post_fidosquish(cfg, run, kind(), where(), msg, notify, watch);
    }
    bool mark_fits(const PostingMark& mark) const override {
        return msgbase::Area::mark_fits(area_path(), type(), mark);
    }
    TakeBack take_back(const PostingMark& mark) override {
        // Another node posting into the area holds it; its message goes in whole first.
        auto area = retry_while_locked(
            where(), [&] { return msgbase::Area::open_existing(area_path(), type()); });
        if (!area) {
            report_posting_failure(file_error_text(TXT(cant_open), where(), area.status()), false);
            return TakeBack::failed;
        }
        const dos::Result<TakeBack> taken = area->take_back(mark);
        const dos::Status closed = area->close();
        if (!taken || !closed) {
            report_posting_failure(
                file_error_text(TXT(cant_write), where(), taken ? closed : taken.status()), false);
            return TakeBack::failed;
        }
        return *taken;
    }

  private:
    msgbase::AreaType type() const {
        return kind() == Section::squish ? msgbase::AreaType::squish : msgbase::AreaType::msg_dir;
    }
    // The path the kit is given: a Squish area's files are its last name with DOS
    // extensions joined on.
    std::string area_path() const {
        return kind() == Section::squish ? with_dos_last_name(where()) : where();
    }
};

}  // namespace

std::unique_ptr<MessageBase> message_base(Section kind, std::string_view where) {
    switch (kind) {
        case Section::echomail:
            return std::make_unique<HudsonBase>(where);
        case Section::netmail:
        case Section::squish:
            return std::make_unique<KitBase>(kind, where);
        default:
            return nullptr;
    }
}

const MsgCfg* message_definition(const Config& cfg, Section kind) {
    switch (kind) {
        case Section::netmail:
            return &cfg.netmail_cfg;
        case Section::echomail:
            return &cfg.echomail_cfg;
        case Section::squish:
            return &cfg.squish_cfg;
        default:
            return nullptr;
    }
}

std::unique_ptr<MessageBase> definition_base(const Config& cfg, Section kind) {
    const MsgCfg* msg = message_definition(cfg, kind);
    if (msg == nullptr) return nullptr;
    return message_base(kind,
                        kind == Section::echomail ? cfg.announce_cfg.echo_path : msg->area_path);
}

void report_posting_failure(std::string_view text, bool notify) {
    if (notify) {
        logtext(LogLevel::main, text);
    } else {
        log_and_notify(text);
    }
}

void report_take_back(TakeBack result, std::string_view base, bool notify) {
    if (result != TakeBack::left_alone) return;
    report_posting_failure(format_text(TXT(take_back_refused), shown_path(base).c_str()), notify);
}

}  // namespace kavrin

// The three message bases behind the one interface.
#include "msgbase/messagebase.h"

#include "msgbase/hudson.h"
#include "msgbase/msgdir.h"
#include "msgbase/msgpost.h"
#include "msgbase/squish.h"
#include "platform/dosfs.h"
#include "text/dospath.h"

namespace kavrin {
namespace {

// The Hudson base stands at the bytes of its message headers: msghdr.bbs grows by one
// header with each message, written after the message's text.
class HudsonBase final : public MessageBase {
  public:
    explicit HudsonBase(std::string_view echo_path)
        : MessageBase(Section::echomail, std::string(echo_path)) {}
    PostResult post(const Config& cfg, RunState& run, const MsgCfg& msg, bool notify) override {
        return post_hudson(cfg, run, where(), msg, notify);
    }
    uint64_t position() const override {
        dos::FileStatus status;
        return dos::file_status(hudson_path(where(), HudsonFile::header), status) ? status.size : 0;
    }
    uint64_t message_step() const override { return kHudsonHeaderSize; }
};

std::string without_trailing_backslashes(std::string_view path) {
    std::string stripped(path);
    strip_trailing_backslashes(stripped);
    return stripped;
}

// A *.MSG directory or a Squish area, posted into through the message-base kit.
class KitBase : public MessageBase {
  public:
    PostResult post(const Config& cfg, RunState& run, const MsgCfg& msg, bool notify) override {
        return post_fidosquish(cfg, run, kind(), where(), msg, notify);
    }

  protected:
    KitBase(Section kind, std::string_view where)
        : MessageBase(kind, without_trailing_backslashes(where)) {}
};

// A *.MSG directory stands at the highest number of a written message.
class MsgDirBase final : public KitBase {
  public:
    explicit MsgDirBase(std::string_view dir) : KitBase(Section::netmail, dir) {}
    uint64_t position() const override { return msgbase::highest_written_msg_number(where()); }
};

// A Squish area stands at the count of its base header, written after the message.
class SquishBase final : public KitBase {
  public:
    explicit SquishBase(std::string_view area) : KitBase(Section::squish, area) {}
    uint64_t position() const override { return msgbase::squish_message_count(where()); }
};

}  // namespace

std::unique_ptr<MessageBase> message_base(Section kind, std::string_view where) {
    switch (kind) {
        case Section::echomail:
            return std::make_unique<HudsonBase>(where);
        case Section::netmail:
            return std::make_unique<MsgDirBase>(where);
        case Section::squish:
            return std::make_unique<SquishBase>(where);
        default:
            return nullptr;
    }
}

}  // namespace kavrin

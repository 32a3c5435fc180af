// One interface over the message bases a run posts into: a *.MSG directory (netmail),
// the Hudson base in the echomail path, and a Squish area. Each posts a message
// definition and tells where it stands, so that a posting cut off by the end of a run
// can be judged by the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/runstate.h"
#include "msgbase/msgtext.h"

namespace kavrin {

class MessageBase {
  public:
    virtual ~MessageBase() = default;
    MessageBase(const MessageBase&) = delete;
    MessageBase& operator=(const MessageBase&) = delete;

    // Posts `msg` (its text read from run.msg_text_name) into the base: the message
    // assembled and split into parts, each part a message of the base. `posted` when
    // every part was written and is on the disk, `failed` when the message was given
    // up after the parts already written. Failures are reported at output level 0 and
    // noted for the notify message, except while the notify message itself (`notify`)
    // is posted. The number of parts goes to run.posting_parts before the first part
    // is written.
    [[nodiscard]] virtual PostResult post(const Config& cfg, RunState& run, const MsgCfg& msg,
                                          bool notify) = 0;

    // Where the base stands: a number that goes up by message_step() with every
    // message the base holds for its readers, and not before (0 when the base cannot
    // be read).
    virtual uint64_t position() const = 0;
    virtual uint64_t message_step() const { return 1; }

    Section kind() const { return kind_; }
    // The base's place as posted into: the *.MSG directory or the Squish area without
    // trailing backslashes, the echomail path as given.
    const std::string& where() const { return where_; }

  protected:
    MessageBase(Section kind, std::string where) : kind_(kind), where_(std::move(where)) {}

  private:
    Section kind_;
    std::string where_;
};

// The base of `kind` at `where`: Section::netmail a *.MSG directory, Section::echomail
// the Hudson base in the echomail path `where` (with its trailing backslash),
// Section::squish a Squish area. Null for any other kind. Nothing is opened here.
std::unique_ptr<MessageBase> message_base(Section kind, std::string_view where);

}  // namespace kavrin

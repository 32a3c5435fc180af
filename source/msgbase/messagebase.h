// One interface over the message bases a run posts into: a *.MSG directory (netmail),
// the Hudson base in the echomail path, and a Squish area. Each posts a message
// definition, telling where it stood before the first message, and takes back a
// posting that the end of a run cut off, so that the posting can be made whole again.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/postingmark.h"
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
    // up: the parts already written are taken back. Failures are reported at output
    // level 0 and noted for the notify message, except while the notify message itself
    // (`notify`) is posted. `watch` (when given) is told where the base stood before
    // the first part is written.
    [[nodiscard]] virtual PostResult post(const Config& cfg, RunState& run, const MsgCfg& msg,
                                          bool notify, PostingWatch* watch = nullptr) = 0;

    // Whether `mark` can be where this base stood before a posting: the sizes it holds
    // lie within the base's files as they are now.
    virtual bool mark_fits(const PostingMark& mark) const = 0;
    // Takes back the messages of a posting that began at `mark` and was cut off by the
    // end of a run, through the same locks as a posting: only messages that carry the
    // posting's own numbers and MSGID serials go. A base holding past the mark what the
    // posting did not write is left alone; a file that fails is reported.
    [[nodiscard]] virtual TakeBack take_back(const PostingMark& mark) = 0;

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

// The message definition of `kind` in `cfg`, and the base it posts into (the
// definition's NETPATH or SQUISHPATH, ECHOPATH for echomail). Null for any other kind.
const MsgCfg* message_definition(const Config& cfg, Section kind);
std::unique_ptr<MessageBase> definition_base(const Config& cfg, Section kind);

// Reports a take-back that left a base alone, naming the base: on the screen and in
// the log, and in the notify log unless it is the notify message's.
void report_take_back(TakeBack result, std::string_view base, bool notify);
// A failure of a posting or a take-back: on the screen and in the log, and in the
// notify log unless it is the notify message's (`notify`).
void report_posting_failure(std::string_view text, bool notify);

}  // namespace kavrin

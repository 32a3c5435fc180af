// One interface over the message bases a run posts into: a *.MSG directory (netmail),
// the Hudson base in the echomail path, and a Squish area. One posting flow serves the
// three: the message assembled and split into parts, the base's mark told to the
// posting's watch, each part written, and a posting given up taken back; a posting cut
// off by the end of a run is taken back by the same step of each base.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/postingmark.h"
#include "msgbase/msgtext.h"
#include "msgbase/openbase.h"

namespace kavrin {

// What a posting is made from: the message text, the work directory the message is
// assembled in, and the MSGID serials the run has given out, which the posting moves
// on past its own.
struct PostingInput {
    std::string text_path;
    std::string work_dir;     // with its trailing backslash
    uint32_t msgid_next = 0;  // above every serial given out before
};

// How the parts of a message look in a kind of base.
struct PartStyle {
    bool numbered_subjects = true;  // "[2 of 3] " before the subject of a part
    bool trailer = true;            // tear, Origin and SEEN-BY lines after each part
    bool extra_flags = true;        // the FLAGS line of the definition's DIR and IMM
    bool dest_is_origin = false;    // addressed to the origin address (echomail areas)
    bool attach_first_only = true;  // the file-attached bit on the first part only
    size_t room = kPartTextRoom;    // characters a part's text holds at most
    // What MSGMAXLEN's budget weighs: the part's text as written, or its lines as read.
    PartMeasure measure = PartMeasure::written;
};

class MessageBase {
  public:
    virtual ~MessageBase() = default;
    MessageBase(const MessageBase&) = delete;
    MessageBase& operator=(const MessageBase&) = delete;

    // Posts `msg` from `in` into the base: the message assembled and split into parts,
    // each part a message of the base. `watch` (when given) is told where the base
    // stood before the first part is written. `posted` when every part is on the disk;
    // `failed` when the message was given up and the base holds none of it; `cut_off`
    // when it was given up and its parts could not be taken back: they are for a later
    // take-back from the same mark. Failures are reported at output level 0 and noted
    // for the notify message, except while the notify message itself (`notify`) is
    // posted.
    [[nodiscard]] PostResult post(const Config& cfg, PostingInput& in, const MsgCfg& msg,
                                  bool notify, PostingWatch* watch = nullptr);

    // Whether `mark` is one a posting into this kind of base gives: its parts, a text
    // for each part (or none, from an older version), and a size for each file the kind
    // weighs (a *.MSG directory: its highest number). A
    // take-back finds the posting's messages by their MSGIDs wherever they stand, so
    // sizes beyond the files (a base packed since) are no reason to refuse one.
    bool mark_fits(const PostingMark& mark) const;
    // Takes back the messages of a posting that began at `mark` and was cut off, known
    // by their MSGID (the address `orig` and the mark's serials) and by the texts of its
    // parts (when the mark has them), through the same locks
    // as a posting: see OpenBase::take_back. Not reported here: the failure's report
    // comes back.
    [[nodiscard]] BaseStatus take_back(const PostingMark& mark, const fido_addr& orig);

    Section kind() const { return kind_; }
    // The base's place as posted into: the *.MSG directory or the Squish area without
    // trailing backslashes, the echomail path as given.
    const std::string& where() const { return where_; }

  protected:
    MessageBase(Section kind, std::string where) : kind_(kind), where_(std::move(where)) {}

    virtual PartStyle style() const = 0;
    // The sizes a mark of this kind holds.
    virtual size_t mark_sizes() const = 0;
    // Completes the posting's copy of its definition before the base is opened (the
    // Origin text of an origin file), or refuses the definition.
    virtual BaseStatus prepare(MsgCfg& msg) const = 0;
    // The base opened for a posting of `msg` (made when it is missing), or opened as it
    // is for a take-back (`msg` null), held against other writers until it is closed.
    virtual OpenedBase open(const MsgCfg* msg) const = 0;
    // What the log shows before anything else of the posting, and as the parts are
    // written.
    virtual void show_posting(const MsgCfg& /*msg*/) const {}
    virtual void show_start(const MsgCfg& msg, unsigned parts) const = 0;
    virtual void show_part(unsigned part, unsigned parts) const = 0;

  private:
    PostResult write_parts(OpenBase& base, std::vector<std::string> parts, PostingInput& in,
                           const MsgCfg& msg, bool notify, PostingWatch* watch) const;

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

// A failure of a posting or a take-back: on the screen and in the log, and in the
// notify log unless it is the notify message's (`notify`).
void report_posting_failure(std::string_view text, bool notify);

}  // namespace kavrin

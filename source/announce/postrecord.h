// The posting ledger: which bases a run's announcement was posted into and which ones
// still owe it, kept on disk as the posting record beside the old files list. A file
// counts as announced in a base only once a message posted there carried it: the
// announcement text is saved beside the record, and a base that did not get it (its
// posting failed, or the run ended first) gets it from the next run, in a message of
// its own, and no other base gets it again. A posting that the end of a run cut off is
// taken back before it is made again, so that every base holds each announcement once,
// as whole messages.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/postingmark.h"
#include "filebase/runstate.h"
#include "msgbase/msgtext.h"

namespace kavrin {

// One posting of an announcement: a message definition of a kind and the base it posts
// into, or the text message (Section::announce, number 0, MSGNAME).
struct PostingTarget {
    Section kind = Section::unknown;
    unsigned number = 0;  // the definition's number, 1 for the first
    std::string base;     // MessageBase::where()
};

// The record's path: LISTFILE with the extension ".pst". The announcement texts still
// owed lie beside it with the numbers 001 to 999 as their extension.
std::string posting_record_path(const Config& cfg);

class PostingLedger final : public PostingWatch {
  public:
    PostingLedger();
    ~PostingLedger() override;
    PostingLedger(const PostingLedger&) = delete;
    PostingLedger& operator=(const PostingLedger&) = delete;

    // At the start of the run: reads the record an earlier run left. The files an
    // earlier run's message carried count as announced; the bases that run did not post
    // into owe its announcement (unless no posting of it was made at all: then its files
    // are new again). A posting that was under way when that run ended is taken back
    // and owed again; the record must name for it the base that the message definition
    // of that number posts into, and sizes within the base's files; a line of the text
    // message must name MSGNAME. False when the record cannot be read or is refused
    // (reported): then nothing was changed, and the run makes no messages and leaves the
    // record and the old files list as they are. A take-back that fails is reported and
    // counted as a posting not made; the posting stays under way, and nothing is posted
    // into its base before the take-back of a later run. An owed posting whose text is
    // gone is dropped, reported and counted. Saved texts beside the record that nothing
    // owes (a removal that failed left them) are removed. A record or saved text that
    // cannot be removed, now or later in the run, is reported and counted in
    // `run.run_files_left`.
    [[nodiscard]] bool read(const Config& cfg, RunState& run);

    // Whether an earlier run's message carried the file of `key` (its FileKey),
    // compared on its first `key_length` characters as the old files table compares.
    bool carried_before(const char* key, size_t key_length);

    // The postings into message bases earlier runs still owe, oldest first, as handles
    // for the calls below; and the text messages they owe.
    std::vector<size_t> owed() const;
    std::vector<size_t> owed_text_messages() const;
    // Whether earlier runs owe a posting or a text message.
    bool owes() const;
    const PostingTarget& target(size_t posting) const;
    // The saved announcement text an owed posting posts.
    std::string text_of(size_t posting) const;
    // An owed posting that can no longer be made (its definition gone or posting into
    // another base) is given up.
    void drop(size_t posting);

    // Whether a posting cut off in the base `where` of `kind` waits to be taken back.
    bool awaits_take_back(Section kind, std::string_view where) const override;
    // Whether the record is kept (LISTFILE names the old files list).
    bool on_record() const override;

    // Before this run's first posting: the names it announced (under UPDATELIST) and a
    // copy of its announcement text go on record with its postings `own`, all owed until
    // made. The handles of `own`, in order.
    std::vector<size_t> start(const Config& cfg, const RunState& run,
                              const std::vector<PostingTarget>& own);

    // A posting begins; its base tells where it stood (posting_starts) before the first
    // message is written; it ends: made, given up, or cut off with parts left in its
    // base (it stays under way with its mark, for a later take-back). A text message
    // made carries the text messages earlier runs owed. Each step is on record before
    // the next.
    void begin(size_t posting);
    void posting_starts(const PostingMark& mark) override;
    void end(size_t posting, PostResult result);

    // The text of the text message `posting` (this run's own; or, for none of this run,
    // the first one earlier runs owe whose text can be read, which it says as
    // `posting`), to be moved to `msg_name`: the saved texts of the text messages earlier
    // runs owe and then `own_text` (this run's announcement text; empty for none), one
    // after another, each byte 1 shown as the stand-in. The posting goes on record as
    // under way with the length and checksum of its text (a run that ends after the move
    // leaves MSGNAME holding it), the owed ones as carried by it: made with it, or owed
    // again. An owed text that is gone or a link is dropped, one that fails to read stays
    // owed (both reported, and counted in `not_carried`). Nothing is put on record, and
    // nothing is to be moved, when the text holds neither an owed text nor `own_text`
    // (`carried` 0). The failure of reading `own_text`.
    struct TextMessage {
        std::string bytes;
        unsigned carried = 0;      // the texts it holds, its own among them
        unsigned not_carried = 0;  // owed texts it could not take
        size_t posting = 0;        // the posting under way with it (when carried)
    };
    dos::Result<TextMessage> text_message(size_t posting, const std::string& own_text,
                                          const std::string& msg_name);

    // Whether this run's announcement was carried: one of its postings was made, or
    // none failed.
    bool carried() const;

    // The old files list has been written: this run's names leave the record, and so do
    // its postings unless one of them was made (then the others stay owed). A posting
    // cut off in its base stays, for the take-back. When areas were left unread
    // (`areas_unread`), the keys an earlier run carried that no read area's file took
    // stay on record for the run that reads them. A record with nothing left goes, with
    // every saved text nothing owes.
    void finish(bool areas_unread);

    struct State;

  private:
    // The postings earlier runs owe into message bases, or (Section::announce) the text
    // messages they owe.
    std::vector<size_t> owed_where(Section kind) const;

    std::unique_ptr<State> state_;
};

}  // namespace kavrin

// Taking a posting's messages out of a Squish area.
//
// The area is made again from what it holds rather than patched from what the posting
// remembers: the frames past the mark are read one after another, those whose MSGID
// is the posting's are the ones to go, the message chain is walked from its first
// frame, and the links, the index and the base header are written as the chain
// without them gives them. The base header is written last of these, so that a step
// that ends the take-back early leaves a header that still fits its files; whatever
// step it ended in, the next take-back from the same mark finds the same frames and
// finishes. Frames the posting wrote at the end of the data are cut off with it; one
// that another program's message follows goes onto the free chain, as a deleted
// message's room does.
#include "msgbase/squishtakeback.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "msgbase/msgrecord.h"
#include "msgbase/rewrites.h"
#include "msgbase/squishlayout.h"
#include "platform/dosfile.h"

namespace kavrin::msgbase {
namespace {

using dos::DosFile;
using dos::Status;

// A frame as its header gives it, and whether it is the posting's.
struct Frame {
    uint32_t at = 0;
    uint32_t next = 0, prev = 0;
    uint32_t length = 0;   // the bytes after the frame header
    uint32_t control = 0;  // the bytes of the control information
    bool own = false;
};

// The frame header at `at`; false when none is there (the bytes are not a frame's,
// or they lie past the end of the data).
dos::Result<bool> read_frame(DosFile& data, int64_t size, int64_t at, Frame& frame) {
    if (at < int64_t(sqbase::kSize) || at + int64_t(sqframe::kSize) > size) return false;
    std::string header(sqframe::kSize, '\0');
    if (const Status read = data.read_at(at, header.data(), header.size()); !read) return read;
    if (get_u32(header, sqframe::kIdOff) != sqframe::kId) return false;
    frame.at = uint32_t(at);
    frame.next = get_u32(header, sqframe::kNext);
    frame.prev = get_u32(header, sqframe::kPrev);
    frame.length = get_u32(header, sqframe::kFrameLength);
    frame.control = get_u32(header, sqframe::kControlLength);
    return true;
}

// Whether the message of `frame` is one of the posting's: its control information,
// read as far as the data holds it, carries one of the posting's MSGIDs, its text the
// text of the part that MSGID names, and its UMSGID is one the area gave out from the
// posting on (`first_umsgid`: a pack keeps UMSGIDs, and an older message of this board
// that happens to carry the same MSGID has a lower one).
dos::Result<bool> posting_frame(DosFile& data, int64_t size, const Frame& frame,
                                const PostingId& id, uint32_t first_umsgid) {
    const int64_t body = int64_t(frame.at) + int64_t(sqframe::kSize);
    const int64_t held = std::min<int64_t>(frame.length, size - body);
    const int64_t length = std::min(held, int64_t(xmsg::kSize) + int64_t(frame.control));
    if (length <= int64_t(xmsg::kSize)) return false;
    std::string message(size_t(length), '\0');
    if (const Status read = data.read_at(body, message.data(), message.size()); !read) return read;
    if (get_u32(message, xmsg::kUmsgid) < first_umsgid) return false;
    const std::optional<unsigned> part = id.part_of(std::string_view(message).substr(xmsg::kSize));
    if (!part) return false;
    // The text behind the control information; a frame the end of the data cuts short
    // was being written when its writer ended.
    std::string text(size_t(held - length), '\0');
    if (!text.empty()) {
        if (const Status read = data.read_at(body + length, text.data(), text.size()); !read)
            return read;
    }
    return id.holds(*part, text, held < int64_t(frame.length));
}

// The links of the frames of `chain` made to run from the first to the last: each
// frame's next and previous frame written where they differ from `frames`.
Status link_chain(DosFile& data, Rewrites& writes, const std::vector<Frame>& chain) {
    for (size_t i = 0; i < chain.size(); ++i) {
        const uint32_t prev = i == 0 ? 0 : chain[i - 1].at;
        const uint32_t next = i + 1 == chain.size() ? 0 : chain[i + 1].at;
        if (chain[i].next == next && chain[i].prev == prev) continue;
        RecordBytes links(sqframe::kPrev + 4 - sqframe::kNext);
        links.u32(0, next);
        links.u32(sqframe::kPrev - sqframe::kNext, prev);
        if (const Status linked =
                writes.put(data, int64_t(chain[i].at) + int64_t(sqframe::kNext), links.bytes());
            !linked)
            return linked;
    }
    return {};
}

// The frames the scan read, by where they are.
using KnownFrames = std::unordered_map<uint32_t, Frame>;

// The chain that begins at `first`, frame by frame onto `chain`: each frame as the scan
// found it (`known`), or read where the scan did not reach. A link past the data or to
// no frame ends it where it comes from one of the posting's frames (a write cut off
// before it was taken back); anywhere else, and in a loop (`seen` holds the frames
// walked before), the chain does not hold together: false.
dos::Result<bool> walk_chain(DosFile& data, int64_t size, uint32_t first, const KnownFrames& known,
                             const std::unordered_set<uint32_t>& own, std::vector<Frame>& chain,
                             std::unordered_set<uint32_t>& seen) {
    for (uint32_t at = first; at != 0;) {
        if (!seen.insert(at).second) return false;
        Frame frame;
        if (const auto found = known.find(at); found != known.end()) {
            frame = found->second;
        } else {
            const dos::Result<bool> read = read_frame(data, size, at, frame);
            if (!read) return read.status();
            if (!*read) return !chain.empty() && chain.back().own;
        }
        frame.own = own.count(at) != 0;
        chain.push_back(frame);
        at = frame.next;
    }
    return true;
}

// The index entry of a frame the index does not list: its UMSGID and the hash of its
// addressee, read from its message header.
dos::Result<std::string> index_entry_of(DosFile& data, const Frame& frame) {
    std::string message(xmsg::kSize, '\0');
    if (const Status read = data.read_at(int64_t(frame.at) + int64_t(sqframe::kSize),
                                         message.data(), message.size());
        !read)
        return read;
    std::string to = message.substr(xmsg::kTo, kToSize);
    to.resize(std::min(to.find('\0'), kToSize - 1));
    return index_entry(frame.at, get_u32(message, xmsg::kUmsgid), to);
}

}  // namespace

dos::Result<TakenBack> take_back_squish(DosFile& data, DosFile& index, const PostingMark& mark,
                                        const PostingId& id) {
    const int64_t size = data.size();
    const int64_t index_size = index.size();
    if (size < 0) return data.failure();
    if (index_size < 0) return index.failure();
    TakenBack result;
    std::string base(sqbase::kSize, '\0');
    if (size < int64_t(sqbase::kSize)) return result;  // no message there at all
    if (const Status read = data.read_at(0, base.data(), base.size()); !read) return read;

    // The frames of the area, in the order of the file, from the first after the base
    // header: the posting's are known by their MSGIDs wherever they stand (a pack between
    // two runs moves them). The scan ends at bytes that are no frame, or with a frame cut
    // short by the end of the data.
    std::vector<Frame> scanned;
    std::unordered_set<uint32_t> own;
    // The UMSGID the area was to give next when the posting began.
    const uint32_t first_umsgid =
        mark.bytes.size() == sqbase::kSize ? get_u32(mark.bytes, sqbase::kUid) : 0;
    // Reads the frames from `from` on; where it ended.
    auto scan = [&](int64_t from) -> dos::Result<int64_t> {
        int64_t at = from;
        while (at < size) {
            Frame frame;
            const dos::Result<bool> found = read_frame(data, size, at, frame);
            if (!found) return found.status();
            if (!*found) break;
            const dos::Result<bool> mine = posting_frame(data, size, frame, id, first_umsgid);
            if (!mine) return mine.status();
            frame.own = *mine;
            if (frame.own) own.insert(frame.at);
            scanned.push_back(frame);
            at = std::min(size, at + int64_t(sqframe::kSize) + int64_t(frame.length));
        }
        return at;
    };
    dos::Result<int64_t> scanned_to = scan(int64_t(sqbase::kSize));
    if (!scanned_to) return scanned_to.status();
    // Bytes that are no frame stop the scan: the posting's frames past them are found
    // from where its mark says the data ended.
    const int64_t from_mark = mark.sizes.empty() ? 0 : mark.sizes[0];
    if (*scanned_to < size && from_mark > *scanned_to && from_mark < size) {
        scanned_to = scan(from_mark);
        if (!scanned_to) return scanned_to.status();
    }
    const int64_t at = *scanned_to;
    if (own.empty()) return result;

    // The message chain, and the numbers the posting's messages have in it.
    if (!base_header_known(base)) {
        result.complete = false;
        return result;
    }
    KnownFrames known;
    for (const Frame& frame : scanned) known.emplace(frame.at, frame);
    std::vector<Frame> chain;
    std::unordered_set<uint32_t> seen;
    dos::Result<bool> walked =
        walk_chain(data, size, get_u32(base, sqbase::kBeginFrame), known, own, chain, seen);
    if (!walked) return walked.status();
    // A take-back that ended after it linked the chain past the posting's last frames,
    // and another writer that linked its message onto the frame the header still named
    // last: what follows the posting's frames is walked on from them, after the chain.
    for (const Frame& frame : scanned) {
        if (!*walked) break;
        if (!frame.own || frame.next == 0 || seen.count(frame.next) != 0 ||
            own.count(frame.next) != 0)
            continue;
        walked = walk_chain(data, size, frame.next, known, own, chain, seen);
        if (!walked) return walked.status();
    }
    std::vector<Frame> kept;
    std::unordered_set<uint32_t> kept_at;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].own) {
            result.left.push_back(uint32_t(i + 1));
        } else {
            kept.push_back(chain[i]);
            kept_at.insert(chain[i].at);
        }
    }

    // The index as it stands.
    std::string old_index(size_t(index_size - index_size % int64_t(sqindex::kSize)), '\0');
    if (!old_index.empty()) {
        if (const Status read = index.read_at(0, old_index.data(), old_index.size()); !read)
            return read;
    }
    // Every message the header counts by its index that is not the posting's must be in
    // the chain: a chain that lost one would lose it for good once the header is made
    // from the chain.
    bool whole = *walked;
    const size_t counted =
        std::min<size_t>(get_u32(base, sqbase::kNumMsgs), old_index.size() / sqindex::kSize);
    for (size_t e = 0; e < counted && whole; ++e) {
        const uint32_t frame_at = get_u32(old_index, e * sqindex::kSize + sqindex::kOffset);
        whole = own.count(frame_at) != 0 || kept_at.count(frame_at) != 0;
    }
    if (!whole) {
        result.complete = false;
        return result;
    }

    // The index of the kept messages, each entry as the index holds it.
    std::unordered_map<uint32_t, std::string> entries;
    for (size_t e = 0; e + sqindex::kSize <= old_index.size(); e += sqindex::kSize)
        entries.emplace(get_u32(old_index, e + sqindex::kOffset),
                        old_index.substr(e, sqindex::kSize));
    std::string new_index;
    for (const Frame& frame : kept) {
        if (const auto found = entries.find(frame.at); found != entries.end()) {
            new_index += found->second;
            continue;
        }
        dos::Result<std::string> entry = index_entry_of(data, frame);
        if (!entry) return entry.status();
        new_index += *entry;
    }

    // The posting's frames at the end of the data go with it; the others go onto the
    // free chain.
    size_t tail = scanned.size();
    while (tail > 0 && scanned[tail - 1].own) --tail;
    const bool to_end = at >= size;
    const int64_t cut = to_end && tail < scanned.size() ? int64_t(scanned[tail].at) : -1;
    uint32_t end = get_u32(base, sqbase::kEndFrame);
    if (cut >= 0 && cut < int64_t(end)) end = uint32_t(cut);

    // The free chain as it stands, but for frames the cut takes away; the posting's
    // frames another message follows are added to it (a frame already on it from an
    // earlier take-back stays where it is). A free chain that does not hold together
    // is left as it is.
    std::vector<Frame> free_found;
    std::unordered_set<uint32_t> on_free;
    const dos::Result<bool> free_whole =
        walk_chain(data, size, get_u32(base, sqbase::kFreeFrame), known, {}, free_found, on_free);
    if (!free_whole) return free_whole.status();
    std::vector<Frame> free_chain;
    for (const Frame& frame : free_found) {
        if (cut < 0 || int64_t(frame.at) < cut) free_chain.push_back(frame);
    }
    std::vector<Frame> added;
    for (const Frame& frame : scanned) {
        if (frame.own && (cut < 0 || int64_t(frame.at) < cut) && on_free.count(frame.at) == 0)
            added.push_back(frame);
    }
    const bool free_changes =
        *free_whole && (!added.empty() || free_chain.size() != free_found.size());

    Rewrites writes;
    Status step = link_chain(data, writes, kept);
    if (step && !new_index.empty()) step = writes.put(index, 0, new_index);
    if (step) step = index.sync();
    if (step) step = data.sync();
    RecordBytes header(base);
    header.u32(sqbase::kNumMsgs, uint32_t(kept.size()));
    header.u32(sqbase::kHighMsg, uint32_t(kept.size()));
    header.u32(sqbase::kBeginFrame, kept.empty() ? 0 : kept.front().at);
    header.u32(sqbase::kLastFrame, kept.empty() ? 0 : kept.back().at);
    header.u32(sqbase::kEndFrame, end);
    if (step) step = writes.put(data, 0, header.bytes());
    if (step) step = data.sync();
    if (!step) {
        writes.undo();
        return step;
    }
    writes.keep();

    // The header counts only the kept messages now: the ends of the files go.
    if (cut >= 0 && cut < size) step = data.truncate(cut);
    if (step && index_size > int64_t(new_index.size()))
        step = index.truncate(int64_t(new_index.size()));
    if (step) step = index.sync();
    if (step) step = data.sync();
    if (!step) return step;
    if (!free_changes) return TakenBack{};

    // The frames no message chain holds any more become free frames, linked on from
    // the free chain; its ends go into the header.
    const size_t first_added = free_chain.size();
    free_chain.insert(free_chain.end(), added.begin(), added.end());
    RecordBytes type(2);
    type.u16(0, sqframe::kTypeFree);
    for (size_t i = first_added; i < free_chain.size() && step; ++i)
        step = writes.put(data, int64_t(free_chain[i].at) + int64_t(sqframe::kType), type.bytes());
    if (step) step = link_chain(data, writes, free_chain);
    if (step) step = data.sync();
    header.u32(sqbase::kFreeFrame, free_chain.empty() ? 0 : free_chain.front().at);
    header.u32(sqbase::kLastFreeFrame, free_chain.empty() ? 0 : free_chain.back().at);
    if (step) step = writes.put(data, 0, header.bytes());
    if (step) step = data.sync();
    if (!step) {
        writes.undo();
        return step;
    }
    return TakenBack{};
}

}  // namespace kavrin::msgbase

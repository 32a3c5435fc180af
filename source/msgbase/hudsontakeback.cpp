// Taking a posting's messages out of the Hudson base.
//
// The posting's messages are found by what they carry, not by where the posting
// remembers them: every header of the base whose text begins with one of the
// posting's MSGIDs and holds the text of the part that MSGID names. Those that another
// message follows are marked deleted in place (each file keeps its size, so the base
// fits together at every step); those at the end of the base are cut off, the index
// files first and msghdr.bbs last, so that the headers a cut leaves behind can still
// be told apart by their texts. The text blocks that no header refers to any more go
// with the end of msgtxt.bbs. msginfo.bbs is made again from the index, never taken
// from the posting record. A step that fails leaves what the steps before it did:
// whatever step a take-back ends in, the next one finds what is left and finishes.
#include "msgbase/hudsontakeback.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/byteview.h"
#include "msgbase/hudsonlayout.h"

namespace kavrin {
namespace {

using namespace hudson;

// A header of the base, and whether its message is the posting's.
struct Header {
    int64_t position = 0;  // in msghdr.bbs, from 0
    std::string bytes;
    bool own = false;
    uint16_t number() const { return view().u16(hdr::kNumber); }
    int64_t text_end() const {
        return int64_t(view().u16(hdr::kFirstBlock)) + view().u16(hdr::kBlockCount);
    }
    ByteView view() const { return ByteView(bytes); }
};

// The base record the index gives: the live entries counted per board, the lowest of
// their numbers, and as the highest number the higher of theirs and the last header's
// (a deleted message keeps its number: the next one must not take it again). A base
// without a live message keeps its lowest number.
BaseRecord counted_record(const std::string& index, uint16_t last_number, uint16_t lowest) {
    BaseRecord record;
    record.highest = last_number;
    bool live = false;
    for (size_t at = 0; at + kHudsonIndexSize <= index.size(); at += kHudsonIndexSize) {
        const ByteView entry(std::string_view(index).substr(at, kHudsonIndexSize));
        const uint16_t number = entry.u16(idx::kNumber);
        if (number == idx::kDeleted) continue;
        const unsigned board = entry.u8(idx::kBoard);
        record.lowest = live ? std::min(record.lowest, number) : number;
        live = true;
        record.highest = std::max(record.highest, number);
        ++record.total;
        if (board >= 1 && board <= kHudsonBoards) ++record.active[board - 1];
    }
    if (!live) record.lowest = lowest;
    return record;
}

// The numbers of the posting's messages among `headers`.
std::vector<uint32_t> own_numbers(const std::vector<Header>& headers) {
    std::vector<uint32_t> numbers;
    for (const Header& h : headers) {
        if (h.own) numbers.push_back(h.number());
    }
    return numbers;
}

}  // namespace

BaseStatus take_back_hudson(HudsonFiles& files, std::string_view echo_path, const PostingMark& mark,
                            const PostingId& id) {
    // A step that fails leaves those before it: each leaves the base in a state this
    // take-back finds and finishes, where putting them back could leave one it does not
    // (a header whose text is gone, index entries past the last header).
    HudsonWrites back(files, echo_path, OnFailure::leave);
    BaseSizes sizes;
    if (BaseStatus measured = measure(files, echo_path, sizes); !measured) return measured;
    const int64_t headers = sizes.messages();
    const int64_t indexed = sizes.of(HudsonFile::index) / int64_t(kHudsonIndexSize);
    const int64_t blocks = sizes.blocks();

    // Every header, each with the first block of its text: the posting's messages are
    // known by their MSGIDs wherever they stand (a pack between two runs moves them),
    // numbered past the highest number of the base record the posting began from (a
    // pack keeps the numbers, and an older message of this board that happens to carry
    // the same MSGID has a lower one). A header past the mark whose text lies past the
    // end of msgtxt.bbs is the posting's too: no program writes a header before its
    // text, and the blocks it points at would be the next message's.
    const uint16_t first_number =
        mark.bytes.size() >= kHudsonInfoSize ? read_base_record(mark.bytes).highest : 0;
    const int64_t marked_headers =
        marked_size(mark, HudsonFile::header) / int64_t(kHudsonHeaderSize);
    BaseStatus failure;
    std::vector<Header> past;
    std::string all, head, text;
    if (!back.read(HudsonFile::header, 0, size_t(headers) * kHudsonHeaderSize, all, failure))
        return failure;
    for (int64_t position = 0; position < headers; ++position) {
        Header h;
        h.position = position;
        h.bytes = all.substr(size_t(position) * kHudsonHeaderSize, kHudsonHeaderSize);
        // Its MSGID in the first block; the text of the part it names in all of them.
        const int64_t first = h.view().u16(hdr::kFirstBlock);
        if (h.number() > first_number) {
            if (first >= blocks) {
                h.own = position >= marked_headers;
            } else {
                if (!back.read_text(first, 1, blocks, head, failure)) return failure;
                if (const std::optional<unsigned> part = id.part_of(head)) {
                    const int64_t count = h.view().u16(hdr::kBlockCount);
                    if (!back.read_text(first, count, blocks, text, failure)) return failure;
                    h.own = id.holds(*part, text, first + count > blocks);
                }
            }
        }
        past.push_back(std::move(h));
    }
    // The messages at the end that are all the posting's: they are cut off.
    int64_t keep = headers;
    while (keep > 0 && past[size_t(keep - 1)].own) --keep;
    const bool any_own =
        std::any_of(past.begin(), past.end(), [](const Header& h) { return h.own; });

    // Each header that stays keeps its index and addressee entries; what the three
    // message files hold past their last whole header was added after the mark (the
    // entries of a header that a failed step took), and goes with the posting's. Anything
    // else is no state a posting or a take-back leaves: with none of the posting's
    // messages in it, the base is the sysop's to mend.
    auto tail_is_posting = [&](HudsonFile which, size_t record) {
        const int64_t size = sizes.of(which);
        const int64_t whole = headers * int64_t(record);
        return size >= keep * int64_t(record) &&
               (size <= whole || whole >= marked_size(mark, which));
    };
    if (!tail_is_posting(HudsonFile::header, kHudsonHeaderSize) ||
        !tail_is_posting(HudsonFile::index, kHudsonIndexSize) ||
        !tail_is_posting(HudsonFile::to_index, kHudsonToIndexSize))
        return any_own ? left_in_base(own_numbers(past), echo_path) : BaseStatus{};

    // The index as it stands, changed below as the file is: msginfo.bbs is counted from it.
    std::string index;
    if (!back.read(HudsonFile::index, 0, size_t(indexed) * kHudsonIndexSize, index, failure))
        return failure;
    // The posting's messages another one follows are deleted where they stand.
    std::string to_index(kHudsonToIndexSize, '\0');
    put_pascal(to_index, toidx::kName, toidx::kNameRoom, toidx::kDeleted);
    for (const Header& h : past) {
        if (!h.own || h.position >= keep) continue;
        const size_t at = size_t(h.position) * kHudsonIndexSize;
        put_u16(index, at + idx::kNumber, idx::kDeleted);
        std::string header = h.bytes;
        put_u8(header, hdr::kAttributes, h.view().u8(hdr::kAttributes) | hdr::kAttrDeleted);
        if (!back.put(HudsonFile::index, int64_t(at), index.substr(at, kHudsonIndexSize),
                      failure) ||
            !back.put(HudsonFile::to_index, h.position * int64_t(kHudsonToIndexSize), to_index,
                      failure) ||
            !back.put(HudsonFile::header, h.position * int64_t(kHudsonHeaderSize), header,
                      failure))
            return failure;
    }
    // Those at the end are cut off with whatever lies past them: the index files first,
    // msghdr.bbs last, so that the headers a cut leaves behind can still be told apart by
    // their texts.
    if (!back.cut(HudsonFile::index, keep * int64_t(kHudsonIndexSize), failure) ||
        !back.cut(HudsonFile::to_index, keep * int64_t(kHudsonToIndexSize), failure) ||
        !back.cut(HudsonFile::header, keep * int64_t(kHudsonHeaderSize), failure))
        return failure;
    index.resize(size_t(std::min(indexed, keep)) * kHudsonIndexSize);

    // The text blocks past those of every header that stays belong to no message (a
    // message saved again by an editor may have its text at the end).
    int64_t text_end = 0;
    for (int64_t position = 0; position < keep; ++position)
        text_end = std::max(text_end, past[size_t(position)].text_end());
    if (text_end * int64_t(kHudsonBlockSize) < sizes.of(HudsonFile::text) &&
        !back.cut(HudsonFile::text, text_end * int64_t(kHudsonBlockSize), failure))
        return failure;

    // msginfo.bbs from the index as it now stands, where it counts otherwise.
    std::string info;
    const int64_t info_size = sizes.of(HudsonFile::info);
    if (!back.read(HudsonFile::info, 0,
                   size_t(std::min<int64_t>(info_size, int64_t(kHudsonInfoSize))), info, failure))
        return failure;
    const BaseRecord now = info.size() == kHudsonInfoSize ? read_base_record(info) : BaseRecord{};
    const BaseRecord counted =
        counted_record(index, keep > 0 ? past[size_t(keep - 1)].number() : 0, now.lowest);
    const std::string counted_bytes = base_record_bytes(counted);
    // Without a message of the posting, the record is made again only where it counts
    // messages the base does not hold (a take-back that ended before it): a record that
    // counts as the base holds is left as the base's tools keep it.
    bool recount = any_own || now.total > counted.total || now.highest > counted.highest;
    for (size_t board = 0; board < kHudsonBoards; ++board)
        recount = recount || now.active[board] > counted.active[board];
    if (recount && counted_bytes != info) {
        if (!back.put(HudsonFile::info, 0, counted_bytes, failure) ||
            (info_size > int64_t(kHudsonInfoSize) &&
             !back.cut(HudsonFile::info, int64_t(kHudsonInfoSize), failure)))
            return failure;
    }
    for (HudsonFile which : {HudsonFile::index, HudsonFile::to_index, HudsonFile::header,
                             HudsonFile::text, HudsonFile::info}) {
        if (!back.sync(which, failure)) return failure;
    }
    return {};
}

}  // namespace kavrin

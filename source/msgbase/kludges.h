// The control lines of a posted message: MSGID with its serial, PID, SPLIT and FLAGS
// before the text, and the tear, Origin and SEEN-BY lines after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/postingmark.h"
#include "model/types.h"

namespace kavrin {

// The serial of the date and time given in hundredths of a second since 1970 (local
// time): the day term times 144000 plus the time of day in hundredths.
uint32_t msgid_serial(int64_t hundredths);

// The first serial of a message: the serial of now, but always above every serial
// this run gave out before (`next_unused`) and above those the posting of the base's
// last message took when that message is this address's (`base_next`, serial_after),
// so that two messages within one hundredth never share a MSGID, nor do the messages
// of two copies of the program posting with one address into one base.
uint32_t first_message_serial(uint32_t next_unused, int64_t hundredths, uint32_t base_next = 0);

// The numbers of the SPLIT line: 0 to 32767, seeded with the low 16 bits of a serial.
class SplitRandom {
  public:
    void seed(uint32_t serial) { state_ = serial & 0xFFFF; }
    unsigned next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) & 0x7FFF;
    }

  private:
    uint32_t state_ = 1;
};

// The lines before the text of part `part` of `parts`: MSGID (with `serial`) and PID,
// each ended by LF; SPLIT, ended by CR, when there are several parts (dated `now`,
// seconds since 1970); FLAGS for the DIR (1) and IMM (2) bits of `extra_flags`. Every
// line begins with the byte 1. `serial` goes up by one.
std::string make_kludges(unsigned part, unsigned parts, unsigned extra_flags, const fido_addr& orig,
                         uint32_t& serial, SplitRandom& random, int64_t now);

// The address of a MSGID line as make_kludges writes it for `orig`: all four numbers,
// and the domain behind an at sign when there is one.
std::string msgid_address(const fido_addr& orig);

// The address and the serial of the first MSGID control line (the byte 1, "MSGID: ") in
// `text` (the serial its last word: eight lower-case hex digits, as make_kludges writes
// it); false when there is none.
bool find_msgid(std::string_view text, std::string& address, uint32_t& serial);

// The first serial above those the posting of a message took, when the control lines
// in `control` (the first MSGID line there) carry a MSGID of `address`: its serial plus
// one, and plus the parts its SPLIT line says follow it (a posting cut off after this
// part took their serials too). 0 for a message of another address, or without them.
uint32_t serial_after(std::string_view control, std::string_view address);

// A message's text behind the control lines at its start (each begins with the byte 1
// and ends with CR or LF; a message text never begins with the byte 1).
std::string_view text_behind_control(std::string_view text);

// What makes a message one of a posting's own: a MSGID with this board's address and a
// serial of one of the posting's parts (the first serial and each next one), and the
// text of that part behind its control lines. Another copy of the program posting with
// this address may give its messages the same MSGIDs; their texts tell them apart.
struct PostingId {
    std::string address;  // msgid_address of the definition's origin address
    uint32_t first_serial = 0;
    unsigned parts = 0;
    std::vector<PartText> texts;  // each part's; none: the posting is known by MSGID alone
    // The part (from 0) whose MSGID the control lines in `control` (the first MSGID line
    // there) carry; none when they carry none of the posting's.
    std::optional<unsigned> part_of(std::string_view control) const;
    // Whether the text of a message, `text` (from its control lines on, when it has them
    // before its text), holds part `part`'s text behind them. A message cut short while
    // it was written (`cut_short`: its file or frame ends before the message does) is
    // no message of anyone's and holds nothing to compare: its MSGID says whose it is.
    bool holds(unsigned part, std::string_view text, bool cut_short = false) const;
    // Both at once, for a message whose whole text `text` is at hand.
    bool marks(std::string_view text) const;
};

// The lines after the text: the tear line and, unless the Origin text begins with CR,
// the Origin and SEEN-BY lines.
std::string make_trailer(std::string_view origin, const fido_addr& orig);

}  // namespace kavrin

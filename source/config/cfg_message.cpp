// The message sections [NETMAIL], [ECHOMAIL] and [SQUISH]: one message definition
// each, with the defaults every header applies and the keywords each section knows.
#include "config/cfg_table.h"
#include "config/readcfg.h"
#include "runtime/buildinfo.h"
#include "runtime/messages.h"
#include "text/fidoaddr.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

// The default Origin line is the first 49 characters of this text.
constexpr const char* kDefaultOrigin = "^KD <Esc> <F2> ^Z ^C (damnit!) q e quit exit !Q system";

struct Attribute {
    const char* word;
    unsigned bit;
    bool flag;  // a FLAGS bit (extra_flags) rather than an attribute bit
};
const Attribute kAttributes[] = {
    {"PVT", 0x0001, false}, {"CRA", 0x0002, false}, {"FIL", 0x0010, false}, {"K/S", 0x0080, false},
    {"LOC", 0x0100, false}, {"HLD", 0x0200, false}, {"FRQ", 0x0800, false}, {"RRQ", 0x1000, false},
    {"ARQ", 0x4000, false}, {"URQ", 0x8000, false}, {"DIR", 1, true},       {"IMM", 2, true},
};

// ATTRIB replaces the attributes of the defaults and of earlier lines.
std::string set_attributes(MsgCfg& msg, std::string value) {
    msg.attr = 0;
    msg.extra_flags = 0;
    return add_listed_words(
        std::move(value), "ATTRIB", kAttributes, std::size(kAttributes),
        [&msg](const Attribute& found) { (found.flag ? msg.extra_flags : msg.attr) |= found.bit; });
}

// A value that is no address is refused and leaves the address as it was.
KeywordRow address_row(const char* keyword, fido_addr& address) {
    return special_row(keyword, [keyword, &address](std::string& v) {
        if (!is_address_text(v)) return format_text(TXT(cfg_bad_format), keyword);
        parse_address(v, address);
        return std::string();
    });
}

// BOARD: a value that does not begin with a number changes nothing and is no error
// (the check after reading asks for a board where echomail is written). A board
// outside 1 to 200 is reported but kept; the Hudson writer refuses it.
KeywordRow board_row(unsigned& board) {
    KeywordRow number = unsigned_row("BOARD", board, 1, 200, 0);
    number.keep_bad_value = true;
    return special_row("BOARD", [number](std::string& v) {
        long read = 0;
        if (!scan_number(v, read)) return std::string();
        return apply_row(number, v);
    });
}

}  // namespace

void init_message_header(MsgCfg& msg, const SystemCfg& system) {
    msg.from = system.sysop_name.empty() ? std::string(kProductName) : system.sysop_name;
    msg.subject = format_text(TXT(cfg_default_subject), system.bbs_name.c_str());
    if (msg.subject.size() > kSubjectLen) msg.subject.resize(kSubjectLen);
    msg.orig_addr = system.bbs_address;
    msg.dest_addr = system.bbs_address;
    msg.origin = std::string(kDefaultOrigin).substr(0, kOriginLen);
    msg.board = 0;
    msg.extra_flags = 0;
}

std::vector<KeywordRow> message_rows(MsgCfg& msg, Section section) {
    const bool netmail = section == Section::netmail;
    const bool echomail = section == Section::echomail;
    const bool squish = section == Section::squish;
    std::vector<KeywordRow> rows = {
        text_row("FROM", msg.from, kCfgNameLen),
        text_row("TO", msg.to, kCfgNameLen),
        text_row("SUBJECT", msg.subject, kSubjectLen),
        address_row("ORIGADDR", msg.orig_addr),
        text_row("PRIVHEADER", msg.priv_header, kCfgListLen, CaseRule::path),
        text_row("PRIVFOOTER", msg.priv_footer, kCfgListLen, CaseRule::path),
        choice_row("CONVERSION", msg.conversion, "NONE", "STRIP", "IBMTOASC"),
    };
    if (netmail) {
        rows.push_back(address_row("DESTADDR", msg.dest_addr));
        rows.push_back(
            special_row("ATTRIB", [&msg](std::string& v) { return set_attributes(msg, v); }));
        rows.push_back(text_row("NETPATH", msg.area_path, kCfgDirLen, CaseRule::path));
    }
    if (echomail) rows.push_back(board_row(msg.board));
    if (echomail || squish) rows.push_back(text_row("ORIGIN", msg.origin, kOriginLen));
    if (squish) rows.push_back(text_row("SQUISHPATH", msg.area_path, kPathLen, CaseRule::path));
    return rows;
}

}  // namespace kavrin

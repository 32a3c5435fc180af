// The [ANNOUNCE] section: whether and how new files are announced, the old files
// list, the message size and text file, and the announcement's file lines.
#include <cstdint>

#include "config/cfg_table.h"
#include "runtime/messages.h"
#include "text/decimal.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

// The default of 12 kilobytes, kept in bytes (12 * 1024 = 12288). It is used both as the section
// default and as the value MSGMAXLEN falls back to when its number is out of range.
constexpr unsigned kDefaultMsgMaxLen = 12 * 1024;

// MINFILES: an unsigned decimal number; 0 counts as 1.
std::string set_min_files(AnnounceCfg& announce, const std::string& value) {
    uint32_t number = 0;
    // When scan_decimal returns 0, MINFILES leaves the field as it was and reports no error.
    if (scan_decimal(value, number) == 0) return {};
    // Only the low 16 bits are kept. For example, 65541 is stored as 5, and 65536 is stored as 0,
    // which the next line turns into 1.
    announce.min_files = static_cast<uint16_t>(number);
    if (announce.min_files == 0) announce.min_files = 1;
    return {};
}

// MSGMAXLEN: kilobytes 1 to 32, stored in bytes. A value that is no number leaves
// the field in bytes, which the range test then reports.
std::string set_msg_max_len(AnnounceCfg& announce, const std::string& value) {
    long read = 0;
    // If the value cannot be read as a number, msg_max_len keeps its bytes (12288 after the
    // section default). The next line then reads that as kilobytes, so the range test fails.
    if (scan_number(value, read)) announce.msg_max_len = static_cast<uint16_t>(read);
    const int16_t kilobytes = static_cast<int16_t>(announce.msg_max_len);
    // Worked through: "40" fails this test, the field goes back to 12288 and the report names 40;
    // "16" passes and is stored as 16384.
    if (kilobytes < 1 || kilobytes > 32) {
        announce.msg_max_len = kDefaultMsgMaxLen;
        return out_of_range_text(kilobytes, "MSGMAXLEN");
    }
    announce.msg_max_len = static_cast<unsigned>(kilobytes) * 1024;
    return {};
}

}  // namespace

// Only these fields get a value here, together with the layout fields set by init_layout. Fields
// such as the ANNOUNCEALWAYS and ANNOUNCENEVER lists keep what they held.
void init_announce_section(AnnounceCfg& announce) {
    announce.update_list = 1;
    announce.create_message = 1;
    announce.max_level = 32000;
    announce.min_files = 5;
    announce.list_file = "kavrin.old";
    announce.msg_max_len = kDefaultMsgMaxLen;
    announce.msg_name = "message.txt";
    init_layout(announce.output, kKindMessage, "msghead.txt", "msgarea.txt", "msgfoot.txt");
}

// Each row points into cfg.announce_cfg, and the MINFILES and MSGMAXLEN lambdas capture it by
// reference. The table is therefore only usable while cfg lives.
std::vector<KeywordRow> announce_rows(Config& cfg) {
    AnnounceCfg& a = cfg.announce_cfg;
    std::vector<KeywordRow> rows = {
        yes_no_row("UPDATELIST", a.update_list),
        yes_no_row("CREATEMESSAGE", a.create_message),
        unsigned_row("MAXLEVEL", a.max_level, 1, 65535, 32000),
        text_row("ANNOUNCEALWAYS", a.announce_always, kCfgListLen, CaseRule::lower),
        text_row("ANNOUNCENEVER", a.announce_never, kCfgListLen, CaseRule::lower),
        yes_no_row("ANNOUNCEMISSING", a.announce_missing),
        special_row("MINFILES", [&a](std::string& v) { return set_min_files(a, v); }),
        text_row("LISTFILE", a.list_file, kPathLen, CaseRule::path),
        choice_row("SCANMODE", a.scan_mode, "NORMAL", "STRICT"),
        message_types_row("MSGTYPE", a.msg_type),
        special_row("MSGMAXLEN", [&a](std::string& v) { return set_msg_max_len(a, v); }),
        text_row("SKIPANNOUNCE", a.skip_announce, kCfgListLen, CaseRule::upper),
        text_row("MSGNAME", a.msg_name, kPathLen, CaseRule::path),
        text_row("NETPATH", a.net_path, kCfgDirLen, CaseRule::path),
        directory_row("ECHOPATH", a.echo_path, kCfgDirLen),
    };
    // The announcement's layout.
    append_layout_rows(rows,
                       {.header = "MSGHEADER",
                        .footer = "MSGFOOTER",
                        .order = "MSGORDER",
                        .dl_counter = "MSGDLCOUNTER",
                        .max_lines = "MSGMAXLINES",
                        .line_len = "MSGLINELEN",
                        .eol_mark = "MSGEOLMARK",
                        .file_case = "MSGFILECASE",
                        .file_format = "MSGFILEFORMAT",
                        .line_format = "MSGLINEFORMAT"},
                       a.output);
    // The fixed keywords come first in the table, followed by the ten layout keywords with the MSG
    // prefix.
    return rows;
}

}  // namespace kavrin

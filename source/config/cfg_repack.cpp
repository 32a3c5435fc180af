// The [REPACK] section: the archiver's command and extension, the areas left out,
// the comment file written into each archive, and the meaning of the archiver's
// exit levels (the `repack_msgs` table).
#include <cstdint>
#include <cstdlib>

#include "config/cfg_table.h"
#include "config/readcfg.h"
#include "runtime/messages.h"
#include "text/decimal.h"
#include "text/dospath.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

// The extension becomes part of the repacked file's 8.3 name: 1 to 3 file-name
// characters. An empty value is stored as it is; the check after reading reports it
// when a repack command needs it.
std::string set_extension(RepackCfg& repack, std::string value) {
    to_upper_ascii(value);
    if (!value.empty() && !is_name_extension(value)) {
        return not_valid_text(value, "REPACKEXTENSION");
    }
    repack.extension = value;
    return {};
}

// ERRORLEVEL opens an entry (a 256th line is passed over, so the lines after it
// change the 255th entry). The range is checked on the number as read, before it is
// kept in 8 bits; -k stands for the exit level 256 - k.
std::string add_error_level(Config& cfg, const std::string& value) {
    if (cfg.repack_msgs.size() >= kMaxRepackMessages) return {};
    if (cfg.repack_msgs.empty()) cfg.repack_msgs.reserve(kMaxRepackMessages);
    cfg.repack_msgs.emplace_back();
    const int32_t level = to_long(value);
    if (std::llabs(static_cast<long long>(level)) > 255) {
        return out_of_range_text(level, "ERRORLEVEL");
    }
    cfg.repack_msgs.back().errorlevel = static_cast<uint8_t>(level);
    return {};
}

// ERRORMESSAGE and TRASHFILE fill the entry opened last; before any ERRORLEVEL there
// is none, and the line is not a valid command of the section.
std::string set_error_message(Config& cfg, const std::string& value) {
    if (cfg.repack_msgs.empty()) return kUnknownKeyword;
    cfg.repack_msgs.back().message = value.substr(0, kRepackMessageLen);
    return {};
}

std::string set_error_trash(Config& cfg, const std::string& value) {
    if (cfg.repack_msgs.empty()) return kUnknownKeyword;
    return cfg_yesno(cfg.repack_msgs.back().trash, "TRASHFILE", value);
}

}  // namespace

void init_repack_section(RepackCfg& repack) {
    repack.command.clear();
    repack.skip_repack.clear();
    repack.format.max_lines = 1;
    repack.format.line_len = 78;
    repack.format.line_format = 0;
    repack.format.justified = 0;
}

std::vector<KeywordRow> repack_rows(Config& cfg) {
    RepackCfg& r = cfg.repack_cfg;
    descr_format& f = r.format;
    return {
        text_row("REPACKCOMMAND", r.command, kCfgListLen),
        special_row("REPACKEXTENSION", [&r](std::string& v) { return set_extension(r, v); }),
        text_row("ARCHIVEHEADER", r.archive_header, kPathLen, CaseRule::path),
        text_block_row("HEADERINFO", r.header_info, kHeaderInfoLen - 1),
        text_row("SKIPREPACK", r.skip_repack, kCfgListLen, CaseRule::upper),
        // The comment file's layout.
        choice_row("REPACKDLCOUNTER", f.dl_counter, "IGNORE", "STRIP", "FIT"),
        number_row("REPACKMAXLINES", f.max_lines, 0, 32767, 1),
        number_row("REPACKLINELEN", f.line_len, 38, 160, 78),
        text_row("REPACKEOLMARK", f.eol_mark, kEolMarkLen),
        choice_row("REPACKFILECASE", f.file_case, "IGNORE", "CAPITALIZE", "LOWERCASE"),
        choice_row("REPACKFILEFORMAT", f.file_format, "DEFAULT", "DOS"),
        yes_no_row("DESCRJUSTIFIED", f.justified),
        // The archiver's exit levels.
        special_row("ERRORLEVEL", [&cfg](std::string& v) { return add_error_level(cfg, v); }),
        special_row("ERRORMESSAGE", [&cfg](std::string& v) { return set_error_message(cfg, v); }),
        special_row("TRASHFILE", [&cfg](std::string& v) { return set_error_trash(cfg, v); }),
    };
}

}  // namespace kavrin

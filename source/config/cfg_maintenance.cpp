// The [MAINTENANCE] section: area files, new files and their descriptions, unpack
// commands, download counters, killing and trashing, and the area file's layout.
#include <cstdint>

#include "config/cfg_table.h"
#include "runtime/messages.h"
#include "text/decimal.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

// UNPACKCOMMAND ext,command: a line without a comma, or beyond the table's 255
// entries, is passed over without a word.
std::string add_unpack_command(Config& cfg, const std::string& value) {
    // Once kMaxUnpackCommands entries are stored, each further line is accepted without effect.
    if (cfg.unpack_cmd.size() >= kMaxUnpackCommands) return {};
    size_t comma = value.find(',');
    if (comma == std::string::npos) return {};
    // The full capacity is reserved on the first entry, so later push_back calls do not
    // reallocate.
    if (cfg.unpack_cmd.empty()) cfg.unpack_cmd.reserve(kMaxUnpackCommands);
    unpack_cmd_entry entry;
    // The extension is taken up to the first comma, lower-cased and cut. Example: "ZIP,pkunzip -o"
    // gives the extension "zip" and the command "pkunzip -o". Commas after the first one stay in
    // the command.
    entry.extension = lower_copy(value.substr(0, comma)).substr(0, kUnpackExtensionLen);
    entry.command = value.substr(comma + 1);
    trim(entry.command);
    // The command is trimmed before it is cut to kUnpackCommandLen, so leading blanks do not use
    // up its length.
    if (entry.command.size() > kUnpackCommandLen) entry.command.resize(kUnpackCommandLen);
    cfg.unpack_cmd.push_back(std::move(entry));
    return {};
}

// KILLFILE and TRASHFILE: DAYS n, DLDS n and (KILLFILE only) REMOVEMISSING. Fields a
// line does not name keep their values.
std::string set_kill_trash(MaintCfg& maint, const char* keyword, std::string value, int& days,
                           int& dlds, bool kill) {
    // The value is upper-cased so "days 30" matches. Digits are unaffected.
    to_upper_ascii(value);
    for (const std::string& item : split_list(value)) {
        int* field = nullptr;
        // The word may appear anywhere in the item, but the number is always read from the sixth
        // character on. For "DAYS 30" the number is "30", and for "DLDS 5" it is "5".
        if (item.find("DAYS ") != std::string::npos) {
            field = &days;
        } else if (item.find("DLDS ") != std::string::npos) {
            field = &dlds;
        } else if (kill && item.find("REMOVEMISSING") != std::string::npos) {
            maint.remove_missing = 1;
            continue;
        } else {
            // Processing stops at the first item that matches no word, so the items before it in
            // the same line have already been applied.
            return not_valid_text(item, keyword);
        }
        std::string_view number = item;
        // An item of five characters or fewer leaves an empty text for to_long.
        number = number.size() > 5 ? number.substr(5) : std::string_view();
        *field = static_cast<uint16_t>(to_long(number));
    }
    return {};
}

// SPACE gives a blank and NONE gives 0, in any case. Any other non-empty value gives its first
// character: "*" gives '*', and "SPACED" gives 'S'. An empty value changes nothing, and there is
// never an error.
std::string set_long_descr_mark(MaintCfg& maint, const std::string& value) {
    if (equal_ignore_case(value, "SPACE")) {
        maint.long_descr_mark = ' ';
    } else if (equal_ignore_case(value, "NONE")) {
        maint.long_descr_mark = 0;
    } else if (!value.empty()) {
        maint.long_descr_mark = value[0];
    }
    return {};
}

}  // namespace

// Only these fields get a value here. The other MaintCfg fields keep what they held.
void init_maintenance_section(MaintCfg& maint) {
    maint.backup_area_file = 1;
    maint.missing_descr = "No description available";
    maint.long_descr_mark = ' ';
    maint.auto_wrap = 2;
    maint.blanks_as_comment = 1;
    maint.left_bracket = '[';
    maint.right_bracket = ']';
    maint.counter_len = 2;
    // The area file's layout does not use init_layout. Only the kind, the template, the line count
    // and justification are set here.
    maint.output.kind = kKindAreaFile;
    maint.output.area_template = "filearea.txt";
    // The default line count is 0, although a FILEMAXLINES value outside 0 to 32767 resets the
    // field to 1.
    maint.output.format.max_lines = 0;
    maint.output.format.justified = 0;
}

// Most rows write into cfg.maint_cfg. UNPACKCOMMAND captures the whole cfg because its entries go
// into cfg.unpack_cmd.
std::vector<KeywordRow> maintenance_rows(Config& cfg) {
    MaintCfg& m = cfg.maint_cfg;
    descr_format& f = m.output.format;
    return {
        yes_no_row("UPDATEAREAFILE", m.update_area_file),
        yes_no_row("BACKUPAREAFILE", m.backup_area_file),
        yes_no_row("AUTOCREATEAREAFILE", m.autocreate_area_file),
        board_type_row("EXTRAAREAFILETYPE", m.extra_area_file_type),
        yes_no_row("EXTRAFILESPECNAME", m.extra_filespec_name),
        directory_row("EXTRALISTPATH", m.extra_list_path, kCfgDirLen),
        text_row("SKIPUPDATE", m.skip_update, kCfgListLen, CaseRule::upper),
        yes_no_row("USE4DOSDESCR", m.use_4dos_descr),
        choice_row("UPDATE4DOSDESCR", m.update_4dos_descr, "NO", "NEW", "ALL"),
        yes_no_row("REMOVE4DOSDESCR", m.remove_4dos_descr),
        yes_no_row("ADDNEWFILES", m.add_new_files),
        yes_no_row("ADDFROMCDROM", m.add_from_cdrom),
        yes_no_row("ADDGRAPHINFO", m.add_graph_info),
        text_row("IGNOREFILE", m.ignore_file, kCfgShortListLen, CaseRule::lower),
        text_row("MISSINGDESCR", m.missing_descr, kCfgShortListLen),
        choice_row("USEFILE_ID", m.use_file_id, "NO", "MISSING", "ALWAYS"),
        special_row("UNPACKCOMMAND", [&cfg](std::string& v) { return add_unpack_command(cfg, v); }),
        text_row("DESCRFILENAME", m.descr_file_name, kPathLen, CaseRule::lower),
        yes_no_row("KEEPDIZ", m.keep_diz),
        choice_row("STRIPHIASCII", m.strip_hi_ascii, "NO", "YES", "IBMTOASC"),
        special_row("LONGDESCRMARK", [&m](std::string& v) { return set_long_descr_mark(m, v); }),
        choice_row("AUTOWRAP", m.auto_wrap, "NONE", "FULL", "SMART"),
        yes_no_row("REMOVEEMPTYLINES", m.remove_empty_lines),
        yes_no_row("BLANKSASCOMMENT", m.blanks_as_comment),
        character_row("LEFTBRACKET", m.left_bracket),
        character_row("RIGHTBRACKET", m.right_bracket),
        number_row("COUNTERLEN", m.counter_len, 1, 5, 2),
        special_row("KILLFILE",
                    [&m](std::string& v) {
                        // KILLFILE and TRASHFILE share one parser. Each passes its own days and
                        // downloads fields, and only KILLFILE passes true, which allows
                        // REMOVEMISSING.
                        return set_kill_trash(m, "KILLFILE", v, m.kill_days, m.kill_dlds, true);
                    }),
        special_row("TRASHFILE",
                    [&m](std::string& v) {
                        return set_kill_trash(m, "TRASHFILE", v, m.trash_days, m.trash_dlds, false);
                    }),
        directory_row("TRASHPATH", m.trash_path, kCfgDirLen),
        text_row("SKIPKILLTRASH", m.skip_kill_trash, kCfgListLen, CaseRule::upper),
        // The area file's layout.
        text_row("AREAHEADER", m.output.area_template, kPathLen, CaseRule::path),
        order_row("FILEORDER", m.output),
        choice_row("FILEDLCOUNTER", f.dl_counter, "IGNORE", "STRIP", "FIT"),
        number_row("FILEMAXLINES", f.max_lines, 0, 32767, 1),
        text_row("FILEEOLMARK", f.eol_mark, kEolMarkLen),
        choice_row("FILECASE", f.file_case, "IGNORE", "CAPITALIZE", "LOWERCASE"),
    };
}

}  // namespace kavrin

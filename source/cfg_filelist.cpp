// The [FILELIST] section: one file-list definition: the lists and the info file,
// the areas they take in, their file lines and the file-request texts.
#include "cfg_table.h"
#include "readcfg.h"

namespace kavrin {
namespace {

// Maps each LISTLINEFORMAT word to its bit; the LISTLINEFORMAT row takes this table with its
// length from std::size, so a new word needs only a new entry here.
const WordBit kLineFormat[] = {{"SIZE", kShowSize}, {"DATE", kShowDate}, {"TIME", kShowTime}};

}  // namespace

// The sort order, the counter mode, the end-of-line mark, the name case and form
// and the line format are not reset: a numbered definition inherits them.
void init_filelist_section(ListCfg& list) {
    // Each value set here matches the default its row below gives, for example MAXDAYS 10,
    // MAXLEVEL 32000, LISTMAXLINES 1 and LISTLINELEN 78.
    list.create_file_list = 1;
    list.max_days = 10;
    list.max_level = 32000;
    // The default list names are already in lower case, as the CaseRule::lower of their rows would
    // make a configured name.
    list.all_files_list = "allfiles.txt";
    list.new_files_list = "newfiles.txt";
    list.info_file.clear();
    list.append_info = 0;
    list.info_header.clear();
    list.area_info.clear();
    list.info_footer.clear();
    // The long request texts appear in full in the lists; the short forms that follow are limited
    // to kShortRequestTextLen by their rows.
    list.missing_file = "<offline>";
    list.req_ok_msg = "anyone can request";
    list.no_req_msg = "no requests";
    list.pwd_only_msg = "requests with password only";
    list.short_req_ok_msg = "anyone";
    list.short_no_req_msg = "none";
    list.short_pwd_only_msg = "password";
    list.no_file_req.clear();
    list.pwd_file_req.clear();
    list.skip_list.clear();
    // Marks the output as a file list, so it is told apart from the other output definitions that
    // share output_def.
    list.output.kind = kKindList;
    list.output.header_files = "listhead.txt";
    list.output.area_template = "listarea.txt";
    list.output.footer_files = "listfoot.txt";
    // Of the line format, only these three fields are reset; the other format fields carry over
    // from the previous definition.
    list.output.format.max_lines = 1;
    list.output.format.line_len = 78;
    list.output.format.justified = 0;
}

// Each row is built over a field of `list`, so applying a row writes the value into this
// definition; `f` shortens the many line-format fields.
std::vector<KeywordRow> filelist_rows(ListCfg& list) {
    ListCfg& l = list;
    descr_format& f = l.output.format;
    // Only SKIPLIST is upper-cased; NOFILEREQ and PWDFILEREQ keep the case they are written in.
    // LISTLINELEN accepts 38 to 160.
    return {
        yes_no_row("CREATEFILELIST", l.create_file_list),
        unsigned_row("MAXDAYS", l.max_days, 1, 65535, 10),
        unsigned_row("MAXLEVEL", l.max_level, 1, 65535, 32000),
        text_row("ALLFILESLIST", l.all_files_list, kPathLen, CaseRule::lower),
        text_row("NEWFILESLIST", l.new_files_list, kPathLen, CaseRule::lower),
        text_row("INFOFILE", l.info_file, kPathLen, CaseRule::lower),
        yes_no_row("APPENDINFO", l.append_info),
        text_block_row("INFOHEADER", l.info_header, kInfoBlockLen - 1),
        text_block_row("AREAINFO", l.area_info, kInfoBlockLen - 1),
        text_block_row("INFOFOOTER", l.info_footer, kInfoBlockLen - 1),
        // The lists' layout.
        text_row("LISTHEADER", l.output.header_files, kCfgListLen, CaseRule::lower),
        text_row("AREAHEADER", l.output.area_template, kPathLen, CaseRule::lower),
        text_row("LISTFOOTER", l.output.footer_files, kCfgListLen, CaseRule::lower),
        order_row("LISTORDER", l.output),
        choice_row("LISTDLCOUNTER", f.dl_counter, "IGNORE", "STRIP"),
        number_row("LISTMAXLINES", f.max_lines, 0, 32767, 1),
        number_row("LISTLINELEN", f.line_len, 38, 160, 78),
        text_row("LISTEOLMARK", f.eol_mark, kEolMarkLen),
        choice_row("LISTFILECASE", f.file_case, "IGNORE", "CAPITALIZE", "LOWERCASE"),
        choice_row("LISTFILEFORMAT", f.file_format, "DEFAULT", "DOS"),
        word_bits_row("LISTLINEFORMAT", f.line_format, kLineFormat, std::size(kLineFormat), false),
        yes_no_row("DESCRJUSTIFIED", f.justified),
        // File requests.
        text_row("MISSINGFILE", l.missing_file, kMissingFileLen),
        text_row("REQOKMSG", l.req_ok_msg, kRequestTextLen),
        text_row("NOREQMSG", l.no_req_msg, kRequestTextLen),
        text_row("PWDONLYMSG", l.pwd_only_msg, kRequestTextLen),
        text_row("SHORTREQOKMSG", l.short_req_ok_msg, kShortRequestTextLen),
        text_row("SHORTNOREQMSG", l.short_no_req_msg, kShortRequestTextLen),
        text_row("SHORTPWDONLYMSG", l.short_pwd_only_msg, kShortRequestTextLen),
        text_row("NOFILEREQ", l.no_file_req, kCfgShortListLen),
        text_row("PWDFILEREQ", l.pwd_file_req, kCfgShortListLen),
        text_row("SKIPLIST", l.skip_list, kCfgListLen, CaseRule::upper),
    };
}

// Builds the row table afresh on each call, then lets apply_keyword find the keyword's row and
// store the value, and returns apply_keyword's result unchanged.
std::string cfg_filelist(ListCfg& list, const std::string& keyword, const std::string& value) {
    return apply_keyword(filelist_rows(list), keyword, value);
}

}  // namespace kavrin

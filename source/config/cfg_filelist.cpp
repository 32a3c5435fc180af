// The [FILELIST] section: one file-list definition: the lists and the info file,
// the areas they take in, their file lines and the file-request texts.
#include "config/cfg_table.h"
#include "config/readcfg.h"

namespace kavrin {

// The sort order, the counter mode, the end-of-line mark, the name case and form
// and the line format are not reset: a numbered definition inherits them.
void init_filelist_section(ListCfg& list) {
    list.create_file_list = 1;
    list.max_days = 10;
    list.max_level = 32000;
    list.all_files_list = "allfiles.txt";
    list.new_files_list = "newfiles.txt";
    // The info file and the three info blocks are cleared, so one definition's texts do not pass
    // to the next. The layout fields named above are not cleared and do pass on.
    list.info_file.clear();
    list.append_info = 0;
    list.info_header.clear();
    list.area_info.clear();
    list.info_footer.clear();
    // The default texts are assigned as they stand. The cut lengths in the table (kMissingFileLen,
    // kRequestTextLen, kShortRequestTextLen) apply only to values read from keyword lines.
    list.missing_file = "<offline>";
    list.req_ok_msg = "anyone can request";
    list.no_req_msg = "no requests";
    list.pwd_only_msg = "requests with password only";
    list.short_req_ok_msg = "anyone";
    list.short_no_req_msg = "none";
    list.short_pwd_only_msg = "password";
    // The request lists and SKIPLIST are emptied, so a definition only excludes the files and
    // areas its own lines name.
    list.no_file_req.clear();
    list.pwd_file_req.clear();
    list.skip_list.clear();
    // init_layout resets the kind, the three template files and the line count, width and
    // justification. It leaves the order and the other layout fields alone, which is how a
    // numbered definition inherits them.
    init_layout(list.output, kKindList, "listhead.txt", "listarea.txt", "listfoot.txt");
}

// The function takes the ListCfg itself rather than the Config. The caller decides which file-list
// definition the rows write into, and each row holds a pointer into that record.
std::vector<KeywordRow> filelist_rows(ListCfg& list) {
    ListCfg& l = list;
    std::vector<KeywordRow> rows = {
        yes_no_row("CREATEFILELIST", l.create_file_list),
        unsigned_row("MAXDAYS", l.max_days, 1, 65535, 10),
        unsigned_row("MAXLEVEL", l.max_level, 1, 65535, 32000),
        text_row("ALLFILESLIST", l.all_files_list, kPathLen, CaseRule::path),
        text_row("NEWFILESLIST", l.new_files_list, kPathLen, CaseRule::path),
        text_row("INFOFILE", l.info_file, kPathLen, CaseRule::path),
        yes_no_row("APPENDINFO", l.append_info),
        text_block_row("INFOHEADER", l.info_header, kInfoBlockLen - 1),
        text_block_row("AREAINFO", l.area_info, kInfoBlockLen - 1),
        text_block_row("INFOFOOTER", l.info_footer, kInfoBlockLen - 1),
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
    // The lists' layout.
    append_layout_rows(rows,
                       {.header = "LISTHEADER",
                        .footer = "LISTFOOTER",
                        .order = "LISTORDER",
                        .dl_counter = "LISTDLCOUNTER",
                        .max_lines = "LISTMAXLINES",
                        .line_len = "LISTLINELEN",
                        .eol_mark = "LISTEOLMARK",
                        .file_case = "LISTFILECASE",
                        .file_format = "LISTFILEFORMAT",
                        .line_format = "LISTLINEFORMAT"},
                       l.output);
    // The ten layout keywords with the LIST prefix follow the fixed rows.
    return rows;
}

}  // namespace kavrin

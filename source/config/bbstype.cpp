// Board types: one table of their keywords, variables, area-file forms, layouts and
// capabilities; the completion of the types from the environment; the board profile.
#include "config/bbstype.h"

#include "platform/dosfs.h"
#include "text/dospath.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

// One row per board type: everything the program treats differently by type. A row
// names what sets its type apart; the rest is the FILES.BBS default.
struct BoardRow {
    BoardType type = BoardType::none;
    const char* keyword = "";           // BBSTYPE, AREALISTTYPE, EXTRAAREAFILETYPE and switch O
    const char* environment = nullptr;  // the variable its board program sets to its directory
    AreaFileForm form = AreaFileForm::text;
    AreaFileNaming naming = AreaFileNaming::download_dir;
    // The text form's layout.
    int line_len = 57;
    int indent = 34;
    const char* header_prefix = " \b";
    char continuation = ' ';
    // Capabilities (see BoardProfile).
    bool counter_always_fit = false;  // the counter is written by FIT whatever the format says
    bool counter_four_wide = false;
    bool file_lines_only = false;
    bool mark_in_first_column = false;
    bool size_date_in_separate_list = false;
};

using Form = AreaFileForm;
using Naming = AreaFileNaming;

// The board types in the order of their codes (1 to 7); the variables are looked at
// in this order.
constexpr BoardRow kBoards[] = {
    {.type = BoardType::superbbs, .keyword = "SBBS", .environment = "SBBS"},
    {.type = BoardType::quickbbs, .keyword = "QBBS", .environment = "QBBS"},
    {.type = BoardType::proboard,
     .keyword = "PB",
     .environment = "PB",
     .line_len = 63,
     .indent = 29,
     .header_prefix = "\b",
     .continuation = '+',
     .mark_in_first_column = true,
     .size_date_in_separate_list = true},
    {.type = BoardType::remote_access,
     .keyword = "RA",
     .environment = "RA",
     .naming = Naming::numbered_list,
     .line_len = 59,
     .indent = 31},
    {.type = BoardType::robobbs,
     .keyword = "RBBS",
     .naming = Naming::numbered_list,
     .continuation = 0,
     .counter_always_fit = true,
     .counter_four_wide = true,
     .file_lines_only = true},
    {.type = BoardType::wme,
     .keyword = "WME",
     .form = Form::wme_records,
     .naming = Naming::numbered_records,
     .line_len = 43,
     .indent = 0,
     .continuation = '\r'},
    {.type = BoardType::wc3,
     .keyword = "WC3X",
     .form = Form::wc3_database,
     .naming = Naming::as_listed,
     .indent = 0,
     .continuation = '\r'},
};

// No board type (or a code none of the rows has): the text form in the default
// layout, named as the list names it, with no capability.
constexpr BoardRow kNoBoard = {.naming = Naming::as_listed};

const BoardRow& row_of(BoardType type) {
    for (const BoardRow& row : kBoards) {
        if (row.type == type) return row;
    }
    return kNoBoard;
}

constexpr char kHeaderMarker = 8;      // a backspace begins every header line
constexpr int kUnwrappedLineLen = 78;  // the line width under AUTOWRAP NONE

// The first board whose variable is set (an empty value counts), or none.
BoardType board_from_environment() {
    for (const BoardRow& row : kBoards) {
        if (row.environment != nullptr && dos::has_env(row.environment)) return row.type;
    }
    return BoardType::none;
}

// AREALISTPATH from the variable of a board type. An empty value leaves it empty
// rather than making it the root directory. An over-long value is kept whole, so
// that the check after reading reports it rather than using a cut path.
void path_from_environment(SystemCfg& system, BoardType board) {
    const char* variable = row_of(board).environment;
    if (variable == nullptr || !dos::has_env(variable)) return;
    std::string path = dos::get_env(variable);
    if (!path.empty()) add_backslash(path);
    system.arealist_path = path;
}

// The board's own area file under `cfg`, with a width the configuration forces.
AreaFileKind board_area_file(const Config& cfg) {
    const MaintCfg& maint = cfg.maint_cfg;
    AreaFileKind kind = area_file_kind(maint, cfg.system_cfg.bbs_type, maint.output.format);
    if (maint.output.format.line_len != 0)
        kind.layout.format.line_len = maint.output.format.line_len;
    return kind;
}

}  // namespace

BoardType bbstype_of(std::string& text) {
    to_upper_ascii(text);
    for (const BoardRow& row : kBoards) {
        if (text == row.keyword) return row.type;
    }
    return BoardType::none;
}

const char* board_keyword(BoardType type) {
    for (const BoardRow& row : kBoards) {
        if (row.type == type) return row.keyword;
    }
    return "";
}

void resolve_bbstype(SystemCfg& system) {
    if (system.arealist_type == BoardType::none) system.arealist_type = system.bbs_type;
    if (system.arealist_type == BoardType::none) {
        system.arealist_type = board_from_environment();
        if (system.arealist_type != BoardType::none && system.arealist_path.empty()) {
            path_from_environment(system, system.arealist_type);
        }
        system.bbs_type = system.arealist_type;
    } else if (system.arealist_path.empty()) {
        path_from_environment(system, system.arealist_type);
    }
    if (system.bbs_type == BoardType::none) {
        system.bbs_type = board_from_environment();
        if (system.bbs_type == BoardType::none) system.bbs_type = BoardType::superbbs;
    }
    if (system.arealist_type == BoardType::none) system.arealist_type = BoardType::superbbs;
}

AreaFileKind area_file_kind(const MaintCfg& maint, BoardType type, const descr_format& format) {
    const BoardRow& row = row_of(type);
    AreaFileKind kind;
    kind.type = type;
    kind.form = row.form;
    kind.naming = row.naming;
    AreaFileLayout& layout = kind.layout;
    layout.format = format;
    layout.format.line_len = maint.auto_wrap == 0 ? kUnwrappedLineLen : row.line_len;
    layout.format.indent = row.indent;
    if (row.counter_always_fit) layout.format.dl_counter = kCounterFit;
    layout.header_marker = kHeaderMarker;
    layout.header_prefix = row.header_prefix;
    layout.continuation = row.continuation;
    layout.long_descr_mark = row.form == Form::text ? maint.long_descr_mark : '\r';
    return kind;
}

AreaFileNaming area_file_naming(BoardType type) {
    return row_of(type).naming;
}

BoardProfile board_profile(const Config& cfg) {
    const MaintCfg& maint = cfg.maint_cfg;
    const BoardRow& row = row_of(cfg.system_cfg.bbs_type);
    BoardProfile profile;
    profile.area_file = board_area_file(cfg);
    profile.extra_area_file =
        area_file_kind(maint, maint.extra_area_file_type, profile.area_file.layout.format);
    profile.counter_four_wide = row.counter_four_wide;
    profile.file_lines_only = row.file_lines_only;
    profile.mark_in_first_column = row.mark_in_first_column;
    profile.size_date_in_separate_list = row.size_date_in_separate_list;
    return profile;
}

}  // namespace kavrin

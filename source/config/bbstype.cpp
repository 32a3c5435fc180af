// Board types: keywords, completion from the environment, area-file layouts.
#include "config/bbstype.h"

#include "platform/dosfs.h"
#include "text/dospath.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

const char* const kKeywords[] = {"SBBS", "QBBS", "PB", "RA", "RBBS", "WME", "WC3X"};

// The variables the board programs set to their directories, for types 1 to 4.
const char* const kEnvironment[] = {"SBBS", "QBBS", "PB", "RA"};

// The first of SBBS, QBBS, PB and RA that is set (an empty value counts), or none.
BoardType board_from_environment() {
    for (int type = 1; type <= 4; ++type) {
        if (dos::has_env(kEnvironment[type - 1])) return static_cast<BoardType>(type);
    }
    return BoardType::none;
}

// AREALISTPATH from the variable of a board type. An empty value leaves it empty
// rather than making it the root directory. An over-long value is kept whole, so
// that the check after reading reports it rather than using a cut path.
void path_from_environment(SystemCfg& system, BoardType board) {
    const int type = board_number(board);
    if (type < 1 || type > 4 || !dos::has_env(kEnvironment[type - 1])) return;
    std::string path = dos::get_env(kEnvironment[type - 1]);
    if (!path.empty()) add_backslash(path);
    system.arealist_path = path;
}

// A row of the layout table.
struct LayoutRow {
    int line_len;
    int indent;
    const char* prefix;
    char continuation;
};

constexpr char kHeaderMarker = 8;      // a backspace begins every header line
constexpr int kUnwrappedLineLen = 78;  // the line width under AUTOWRAP NONE

LayoutRow layout_of(BoardType type) {
    switch (type) {
        case BoardType::proboard:
            return {63, 29, "\b", '+'};
        case BoardType::remote_access:
            return {59, 31, " \b", ' '};
        case BoardType::robobbs:
            return {57, 34, " \b", 0};
        case BoardType::wme:
            return {43, 0, " \b", '\r'};
        case BoardType::wc3:
            return {57, 0, " \b", '\r'};
        default:  // SuperBBS, QuickBBS and anything else
            return {57, 34, " \b", ' '};
    }
}

}  // namespace

BoardType bbstype_of(std::string& text) {
    to_upper_ascii(text);
    for (int i = 0; i < 7; ++i) {
        if (text == kKeywords[i]) return static_cast<BoardType>(i + 1);
    }
    return BoardType::none;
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

AreaFileLayout area_file_layout(const MaintCfg& maint, BoardType bbs_type,
                                const descr_format& format) {
    const LayoutRow row = layout_of(bbs_type);
    AreaFileLayout layout;
    layout.format = format;
    layout.format.line_len = maint.auto_wrap == 0 ? kUnwrappedLineLen : row.line_len;
    layout.format.indent = row.indent;
    if (bbs_type == BoardType::robobbs) layout.format.dl_counter = kCounterFit;
    layout.header_marker = kHeaderMarker;
    layout.header_prefix = row.prefix;
    layout.continuation = row.continuation;
    const bool binary = bbs_type == BoardType::wme || bbs_type == BoardType::wc3;
    layout.long_descr_mark = binary ? '\r' : maint.long_descr_mark;
    return layout;
}

AreaFileLayout board_area_file_layout(const Config& cfg) {
    const MaintCfg& maint = cfg.maint_cfg;
    AreaFileLayout layout = area_file_layout(maint, cfg.system_cfg.bbs_type, maint.output.format);
    if (maint.output.format.line_len != 0) layout.format.line_len = maint.output.format.line_len;
    return layout;
}

AreaFileLayout extra_area_file_layout(const Config& cfg) {
    const MaintCfg& maint = cfg.maint_cfg;
    return area_file_layout(maint, maint.extra_area_file_type, board_area_file_layout(cfg).format);
}

}  // namespace kavrin

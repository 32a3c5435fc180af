// Board types: keywords, completion from the environment, area-file layouts.
#include "bbstype.h"

#include "dospath.h"
#include "platform/dosfs.h"
#include "textcase.h"

namespace kavrin {
namespace {

const char* const kKeywords[] = {"SBBS", "QBBS", "PB", "RA", "RBBS", "WME", "WC3X"};

// The variables the board programs set to their directories, for types 1 to 4.
const char* const kEnvironment[] = {"SBBS", "QBBS", "PB", "RA"};

// The first of SBBS, QBBS, PB and RA that is set (an empty value counts), or 0.
int board_from_environment() {
    for (int type = 1; type <= 4; ++type) {
        if (dos::has_env(kEnvironment[type - 1])) return type;
    }
    return 0;
}

// AREALISTPATH from the variable of a board type. An empty value leaves it empty
// rather than making it the root directory. An over-long value is kept whole, so
// that the check after reading reports it rather than using a cut path.
void path_from_environment(SystemCfg& system, int type) {
    if (type < 1 || type > 4 || !dos::has_env(kEnvironment[type - 1])) return;
    std::string path = dos::get_env(kEnvironment[type - 1]);
    if (!path.empty()) add_backslash(path);
    system.arealist_path = path;
}

struct AreaFileLayout {
    int line_len;
    int indent;
    const char* prefix;
    char continuation;
};

constexpr char kHeaderMarker = 8;  // a backspace begins every header line

AreaFileLayout layout_of(int type) {
    switch (type) {
        case kBoardProBoard:
            return {63, 29, "\b", '+'};
        case kBoardRemoteAccess:
            return {59, 31, " \b", ' '};
        case kBoardRoboBBS:
            return {57, 34, " \b", 0};
        case kBoardWME:
            return {43, 0, " \b", '\r'};
        case kBoardWC3:
            return {57, 0, " \b", '\r'};
        default:  // SuperBBS, QuickBBS and anything else
            return {57, 34, " \b", ' '};
    }
}

}  // namespace

int bbstype_of(std::string& text) {
    to_upper_ascii(text);
    for (int i = 0; i < 7; ++i) {
        if (text == kKeywords[i]) return i + 1;
    }
    return 0;
}

void resolve_bbstype(SystemCfg& system, MaintCfg& maint) {
    if (system.arealist_type == 0) system.arealist_type = system.bbs_type;
    if (system.arealist_type == 0) {
        system.arealist_type = board_from_environment();
        if (system.arealist_type != 0 && system.arealist_path.empty()) {
            path_from_environment(system, system.arealist_type);
        }
        system.bbs_type = system.arealist_type;
    } else if (system.arealist_path.empty()) {
        path_from_environment(system, system.arealist_type);
    }
    if (system.bbs_type == 0) {
        system.bbs_type = board_from_environment();
        if (system.bbs_type == 0) system.bbs_type = kBoardSuperBBS;
    }
    if (system.arealist_type == 0) system.arealist_type = kBoardSuperBBS;
    maint.text_long_descr_mark.reset();  // the configured mark is taken afresh
    set_area_file_format(maint, system.bbs_type);
}

void set_area_file_format(MaintCfg& maint, int bbs_type) {
    const AreaFileLayout layout = layout_of(bbs_type);
    maint.output.format.line_len = layout.line_len;
    maint.output.format.indent = layout.indent;
    maint.header_marker = kHeaderMarker;
    maint.header_prefix = layout.prefix;
    maint.continuation_char = layout.continuation;
    if (bbs_type == kBoardRoboBBS) maint.output.format.dl_counter = kCounterFit;
    if (bbs_type == kBoardWME || bbs_type == kBoardWC3) {
        // The binary forms continue a description in a record of its own; the
        // configured mark is kept for the text forms written besides.
        if (!maint.text_long_descr_mark) maint.text_long_descr_mark = maint.long_descr_mark;
        maint.long_descr_mark = '\r';
    } else if (maint.text_long_descr_mark) {
        maint.long_descr_mark = *maint.text_long_descr_mark;
    }
    if (maint.auto_wrap == 0) maint.output.format.line_len = 78;
}

}  // namespace kavrin

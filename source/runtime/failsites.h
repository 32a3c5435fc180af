// The places where a run ends on an internal failure (no memory for a table, a table
// that is full), one named row each. A report names the place as "In module %s at line
// %d:" with the module and line of its row: users and the logs they send know the
// places by these names, so a row's text never changes when the code moves.
#pragma once

namespace kavrin {

enum class FailSite {
    allocall_file,
    allocall_filedescr,
    allocall_makebuff,
    allocall_linebuff,
    calcmem_first,
    calcmem_second,
    alloc_newfiles,
    oldfiles_alloc,
    oldfiles_full,
    seekfile_newfiles,
    get_newfiles,
    search_lstfile,
    getactdir_rallye,
    open_arealist_rallye,
    process_base_rallye,
    process_base_info_window,
};

struct FailPlace {
    const char* module;
    int line;
};

// The module and line a report names for a site.
FailPlace fail_place(FailSite site);

}  // namespace kavrin

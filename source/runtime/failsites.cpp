// The table of internal-failure places.
#include "runtime/failsites.h"

#include <array>
#include <cstddef>

namespace kavrin {

namespace {

// Pairs a site with the module and line that a report prints for it.
struct SiteRow {
    FailSite site;
    FailPlace place;
};

// clang-format off
constexpr std::array kSites = {
    SiteRow{FailSite::allocall_file,            {"source\\memory", 344}},
    SiteRow{FailSite::allocall_filedescr,       {"source\\memory", 350}},
    SiteRow{FailSite::allocall_makebuff,        {"source\\memory", 356}},
    SiteRow{FailSite::allocall_linebuff,        {"source\\memory", 362}},
    SiteRow{FailSite::calcmem_first,            {"source\\memory", 381}},
    SiteRow{FailSite::calcmem_second,           {"source\\memory", 410}},
    SiteRow{FailSite::alloc_newfiles,           {"source\\oldfiles", 118}},
    SiteRow{FailSite::oldfiles_alloc,           {"source\\oldfiles", 260}},
    SiteRow{FailSite::oldfiles_full,            {"source\\oldfiles", 290}},
    SiteRow{FailSite::seekfile_newfiles,        {"source\\announce", 412}},
    SiteRow{FailSite::get_newfiles,             {"source\\announce", 372}},
    SiteRow{FailSite::search_lstfile,           {"source\\killtrash", 115}},
    SiteRow{FailSite::getactdir_rallye,         {"source\\getfiles", 1741}},
    SiteRow{FailSite::open_arealist_rallye,     {"source\\arealist", 157}},
    SiteRow{FailSite::process_base_rallye,      {"source\\arealist", 527}},
    SiteRow{FailSite::process_base_info_window, {"source\\arealist", 364}},
};
// clang-format on

// Every site has its row, in the order of the enumeration.
constexpr bool rows_in_order() {
    // Row i must hold the site whose enumerator value is i, because fail_place indexes the array
    // by that value instead of searching it.
    for (size_t i = 0; i < kSites.size(); ++i)
        if (static_cast<size_t>(kSites[i].site) != i) return false;
    return true;
}
// Together with the size check against the last enumerator, this stops the build when a row is out
// of order or a site has no row. For example, without the calcmem_first row, kSites[4] would hold
// calcmem_second (value 5), and the check would fail.
static_assert(rows_in_order() &&
              kSites.size() == static_cast<size_t>(FailSite::process_base_info_window) + 1);

}  // namespace

// A direct array lookup: the static_assert above keeps every FailSite value a valid index.
FailPlace fail_place(FailSite site) {
    return kSites[static_cast<size_t>(site)].place;
}

}  // namespace kavrin

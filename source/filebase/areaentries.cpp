// The entries of the area in work: descriptions stored in the pool, the file on disk
// each stands for, the table's room.
#include "filebase/areaentries.h"

#include <cstring>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {

namespace {

// Logs the area's number, then ends the run as fatal with the out-of-memory text; it never
// returns, so callers need no code after it.
[[noreturn]] void table_full(const AreaPass& pass) {
    logprintf(LogLevel::main, TXT(area_no_dots), pass.area.number);
    end_run(ExitLevel::fatal, format_text(TXT(out_of_memory), TXT(reading_areafile)));
}

}  // namespace

JudgedFile judged_file(AreaPass& pass, std::string_view name) {
    AreaDirectory& directory = pass.directory;
    // The directory is listed once per pass and reused for every later lookup in the same area.
    if (!directory.listed()) directory.list(pass.area.download_dir);
    JudgedFile judged;
    const dos::DirEntry* found = directory.find(name, &judged.matches);
    // With no match on disk the path still comes back, with the entry's name lowercased.
    judged.path = pass.area.download_dir + (found != nullptr ? found->name : lowname(name));
    return judged;
}

std::string file_to_change(AreaPass& pass, std::string_view name) {
    JudgedFile judged = judged_file(pass, name);
    // Zero or one match yields the path; an empty string is the caller's sign to touch nothing.
    if (judged.matches <= 1) return std::move(judged.path);
    const std::string& dir = pass.area.download_dir;
    log_and_notify(with_host_path(
        format_text(TXT(several_names_left), shown_path(dir).c_str(), lowname(name).c_str()), dir));
    return {};
}

void check_table_room(AreaPass& pass, int index) {
    if (index < 0 || index >= kMaxFiles) table_full(pass);
}

void area_read_failed(AreaPass& pass, std::string_view path, const dos::Status& failure) {
    logtext(LogLevel::main, file_error_text(TXT(cant_read), path, failure));
    pass.area_unreadable = true;
}

void store_description(AreaPass& pass, int index, std::string_view text) {
    FileTable& table = pass.table();
    check_table_room(pass, index);
    // The pool holds C strings: a text ends at its first zero byte.
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    FileEntry& entry = table.file[index];
    // Entry 0 starts the pool at 0; any later entry starts where storing the previous one left its
    // offset, so entries must be stored in index order.
    const uint32_t start = index == 0 ? 0 : entry.descr;
    // Widened to 64 bits so the sum cannot wrap; the +1 is the closing zero byte.
    if (uint64_t{start} + text.size() + 1 > kPoolSize) table_full(pass);
    if (!text.empty()) std::memcpy(table.pool + start, text.data(), text.size());
    table.pool[start + text.size()] = '\0';
    entry.descr = static_cast<uint16_t>(start);
    const uint32_t next = start + static_cast<uint32_t>(text.size()) + 1;
    table.pool_used = next;
    // Storing "abc" at offset 0 sets pool_used and the next entry's start to 4; the last slot has
    // no successor to set.
    if (index + 1 < kMaxFiles) table.file[index + 1].descr = static_cast<uint16_t>(next);
}

}  // namespace kavrin

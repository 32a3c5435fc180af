// The configured marks searched for in descriptions.
#include "text/descrmark.h"

#include "text/textcase.h"
#include "text/textedit.h"

namespace kavrin {

namespace {

// Every file's description is searched for the one configured text: its search is
// prepared once, and again only when asked for another text.
const CaselessSearch& search_for(std::string_view missing_descr) {
    static CaselessSearch search;
    if (search.pattern() != missing_descr) search = CaselessSearch(missing_descr);
    return search;
}

}  // namespace

bool has_description(std::string_view description, std::string_view missing_descr) {
    if (missing_descr.empty()) return true;
    if (description.empty()) return false;
    if (description.size() < missing_descr.size()) return true;
    return search_for(missing_descr).find(description) == std::string_view::npos;
}

void cut_at_mark(std::string& line, std::string_view mark, size_t buffer_size, size_t from) {
    if (mark.empty()) return;
    if (mark[0] != '~') {
        if (from < line.size()) {
            size_t at = stristr(std::string_view(line).substr(from), mark);
            if (at != std::string_view::npos) line.resize(from + at);
        }
        rtrim(line);
        return;
    }
    // A "~" mark asks for a line break before its text; the line feed needs a place,
    // so the line is first shortened to leave room for it in the caller's buffer.
    if (buffer_size >= 2 && line.size() > buffer_size - 2) line.resize(buffer_size - 2);
    std::string_view text = mark.substr(1);
    if (text.empty() || from >= line.size()) return;
    size_t at = stristr(std::string_view(line).substr(from), text);
    if (at == std::string_view::npos) return;
    at += from;
    if (at > 0) line.insert(at, 1, '\n');
}

}  // namespace kavrin

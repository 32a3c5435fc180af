// The configured marks searched for in descriptions: the text that marks a missing
// description and the end-of-line mark that cuts or breaks a file line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrin {

// Whether a description counts as a real one, given the MISSINGDESCR text.
bool has_description(std::string_view description, std::string_view missing_descr);

// Applies an end-of-line mark to a line (see the file-line formatter); `buffer_size`
// is the caller's buffer (1024), so a "~" mark first shortens the line to 1022.
// `from` is where the search for the mark starts (the description column).
void cut_at_mark(std::string& line, std::string_view mark, size_t buffer_size, size_t from = 0);

}  // namespace kavrin

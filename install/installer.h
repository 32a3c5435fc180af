// The installer's dialogue from the start screen to the completion message: language,
// processor build, information screen, target drive and path, the target directory,
// an earlier installation, the progress window; and its fatal end.
#pragma once

#include <string>
#include <string_view>

namespace install {

// Runs the whole installation in an initialised console: 0 when it was completed,
// else the exit code of the end it took (shown as the fatal end shows it).
int install_main();

// Expands a text entry for the start screen: a TAB becomes eight blanks, a line feed
// a carriage return and a line feed; at most 256 characters are produced.
std::string expand_tabs(std::string_view text);

}  // namespace install

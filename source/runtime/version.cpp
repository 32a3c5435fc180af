/*
 * Shows the program's description line on the screen only, in text colour 15.
 */
#include "runtime/version.h"

#include "platform/console.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace kavrin {

void print_version_line() {
    con::textcolor(15);
    logprintf(LogLevel::screen, "%s", TXT(version_line));
}

}  // namespace kavrin

/*
 * Sets text colour 15, then writes the version line from the message texts at screen log level.
 */
#include "version.h"

#include "messages.h"
#include "output.h"
#include "platform/console.h"

namespace kavrin {

void print_version_line() {
    con::textcolor(15);
    logprintf(LogLevel::screen, "%s", TXT(version_line));
}

}  // namespace kavrin

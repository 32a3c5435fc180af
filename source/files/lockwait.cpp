// Files another node may hold locked.
#include "files/lockwait.h"

#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"

namespace kavrin {

dos::OpenedFile open_shared(std::string_view path, const char* mode, dos::ShareMode share,
                            dos::LinkRule links) {
    return retry_while_locked(path, [&] { return dos::DosFile::open(path, mode, share, links); });
}

// Strips the trailing backslashes so the lock is taken on the directory's own name. A home of only
// backslashes strips to nothing and is kept as given, as the root.
std::unique_ptr<dos::DirectoryLock> lock_home_dir(const std::string& home_dir) {
    std::string dir = home_dir;
    strip_trailing_backslashes(dir);
    if (dir.empty()) dir = home_dir;  // the root
    std::unique_ptr<dos::DirectoryLock> lock;
    // -1 makes the first wait_locked call log the lock and show the Esc prompt once.
    int counter = -1;
    dos::Status failure;
    for (;;) {
        // Taken hands the lock to the caller. Unavailable gives null, so the run goes on without a
        // lock. Held waits one prompt step and tries again.
        switch (dos::DirectoryLock::try_take(dir, lock, failure)) {
            case dos::DirectoryLock::Result::taken:
                return lock;
            case dos::DirectoryLock::Result::unavailable:
                return nullptr;
            case dos::DirectoryLock::Result::held:
                break;
        }
        // A 0 from wait_locked means Esc was pressed: the run ends with the open error of the last
        // try.
        if (wait_locked(dir, counter) != 1)
            end_run_file(ExitLevel::error, TXT(cant_open), dir, failure);
    }
}

int wait_locked(std::string_view path, int& counter) {
    dos::check_break();
    if (counter == -1) {
        logtext(LogLevel::main, path_text(TXT(locked_retrying), shown_lowname(path)));
        logprintf(LogLevel::screen, "%s", TXT(please_wait_esc));
    }
    // The counter cycles 0 to 39. On 0, 10, 20 and 30 the step shows the next spinner mark (index
    // counter / 10, so 0 to 3), backs the cursor over it and sounds two tones instead of sleeping.
    // Every other step sleeps 200 ms.
    counter = (counter + 1) % 40;
    if (counter % 10 == 0) {
        static const char kMarks[] = {'\\', '|', '/', '-'};
        char mark[3] = {kMarks[counter / 10], '\b', '\0'};
        logprintf(LogLevel::screen, "%s", mark);
        dos::tone(4000, 100);
        dos::tone(5000, 100);
    } else {
        dos::delay_ms(200);
    }
    // A pending key is read either way, so only Esc (27) gives up, after blanking the prompt line.
    // Any other key is consumed and the wait goes on.
    if (con::kbhit()) {
        if (con::getch() == 27) {
            logprintf(LogLevel::screen, "\r\t\t\t\t\t\t\t\t\t");
            return 0;
        }
    }
    return 1;
}

}  // namespace kavrin

/*
 * Points the output service's log stream at test.log in a temporary directory and reads that file
 * back. The constructor resets the service's settings, lost lines and waiting notices, then opens
 * the log for appending with no sharing lock. The destructor detaches the stream and resets the
 * same state, so the next capture starts from defaults. logged() flushes and rereads the whole
 * file; wait_for_logged() polls the file on disk.
 */
#include "capture.h"

#include <sstream>
#include <stdexcept>

#include "platform/console.h"
#include "platform/dosfile.h"
#include "runtime/output.h"

namespace testutil {

OutputCapture::OutputCapture() {
    con::init(con::Renderer::grid_only);
    kavrin::OutputSettings& set = settings();
    set = kavrin::OutputSettings();
    set.log_level = kavrin::LogLevel::debug;
    set.time_format = "%H:%M:%S ";
    kavrin::output().lost = kavrin::LostLines();
    kavrin::output().notify_waiting.clear();
    dos::OpenedFile log = dos::DosFile::open(dir_ / "test.log", "at", dos::ShareMode::deny_none);
    if (!log) throw std::runtime_error("cannot open the captured log");
    // The service holds only the raw pointer, which stays valid while log_ owns the file; the
    // destructor clears it before log_ is destroyed.
    log_ = std::move(log).take();
    kavrin::output().log_stream = log_.get();
}

OutputCapture::~OutputCapture() {
    kavrin::output().log_stream = nullptr;
    kavrin::output().settings = kavrin::OutputSettings();
    kavrin::output().lost = kavrin::LostLines();
    kavrin::output().notify_waiting.clear();
}

kavrin::OutputSettings& OutputCapture::settings() {
    return kavrin::output().settings;
}

std::string OutputCapture::logged() {
    // A flush that fails shows as lines missing from what is read back.
    static_cast<void>(log_->flush());
    std::string raw = read_file(dir_ / "test.log");
    std::istringstream in(raw);
    std::string line, out;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "HH:MM:SS " stamps; continuation lines (indented by 9) join their line again.
        if (line.size() >= 9 && line[2] == ':' && line[5] == ':') {
            out += line.substr(9) + "\n";
        } else if (line.compare(0, 9, "         ") == 0 && !out.empty()) {
            // A continuation line turns the previous line's newline into a space, so "a" followed
            // by nine spaces and "b" reads back as "a b".
            out.back() = ' ';
            out += line.substr(9) + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

bool OutputCapture::wait_for_logged(const std::string& text, size_t times) const {
    const std::string wanted = squeezed(text);
    const std::string path = dir_ / "test.log";
    return wait_for(kPatience,
                    [&] { return count_of(squeezed(read_file(path)), wanted) >= times; });
}

}  // namespace testutil

#include "fuzz_support.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "config/output_settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/hostfs.h"
#include "runtime/output.h"

namespace fuzz {
namespace {

constexpr int64_t kNow = 734011509;  // 1993-04-05 12:05:09 UTC

std::unique_ptr<dos::DosFile>& log_file() {
    static std::unique_ptr<dos::DosFile> log;
    return log;
}

constexpr const char* kWorkDirPrefix = "kavrin-fuzz-";

// Removes the work directories that harnesses which are no longer running left in
// `parent` (a harness that finds a fault ends without removing its own).
void remove_dead_work_dirs(const std::string& parent) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kWorkDirPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kWorkDirPrefix), nullptr, 10);
        if (pid <= 0 || (kill(pid_t(pid), 0) != 0 && errno == ESRCH)) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

// The work directory: in /dev/shm where there is one (the program's fsync costs
// nothing there), else in /tmp; removed with everything in it when the harness ends.
// Its name is in lower case, as the program keeps the paths it reads.
class WorkDir {
  public:
    WorkDir() {
        for (const char* parent : {"/dev/shm", "/tmp"}) {
            remove_dead_work_dirs(parent);
            for (int n = 0; n < 100; ++n) {
                const std::string path = std::string(parent) + "/" + kWorkDirPrefix +
                                         std::to_string(getpid()) + "-" + std::to_string(n);
                if (mkdir(path.c_str(), 0700) == 0) {
                    path_ = path;
                    return;
                }
            }
        }
        std::fprintf(stderr, "kavrin fuzz: cannot make a work directory\n");
        std::abort();
    }
    ~WorkDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::string& set_up() {
    static WorkDir dir;
    for (const char* name : {"SBBS", "QBBS", "PB", "RA", "KAVRIN", "TEMP", "TMP"}) unsetenv(name);
    setenv("TZ", "UTC", 1);
    con::init(con::Renderer::grid_only);
    dos::set_now_for_test(kNow);
    dos::arena_init(2'500'000);
    return dir.path();
}

}  // namespace

const std::string& work_dir() {
    static const std::string& dir = set_up();
    return dir;
}

void start_input(kavrin::Config& cfg) {
    dos::hostfs::forget_directory("/");
    cfg.system_cfg.log_level = kavrin::log_level_number(kavrin::LogLevel::debug);
    if (cfg.system_cfg.time_format.empty()) cfg.system_cfg.time_format = "%H:%M:%S ";
    log_file() =
        dos::DosFile::open(work_dir() + "/fuzz.log", "wt", dos::ShareMode::deny_none).take();
    kavrin::apply_output_settings(cfg, std::string());
    kavrin::output().log_stream = log_file().get();
}

void end_input() {
    kavrin::output().log_stream = nullptr;
    kavrin::output().settings = {};
    log_file().reset();
}

uint8_t Input::byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
}

std::string_view Input::bytes(size_t max) {
    const size_t n = max < size ? max : size;
    std::string_view taken(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return taken;
}

}  // namespace fuzz

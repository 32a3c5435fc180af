// The tight floor of a pass over a board: the least I/O a program must do to check
// every area and, in an update, rewrite its area file durably. For each area
// directory of the area list (the first word of each line of flsearch.ctl):
//   - list the directory once and stat every entry relative to the open directory;
//   - read the area file whole;
//   - update: write it to a temporary file beside it, fsync, optionally keep the old
//     one as a backup by a hard link, rename over it and fsync the directory.
// Not part of the CMake build: board_bench.sh compiles it with -O2.
//   floor_bench read|update|update-backup AREA-LIST [AREA-FILE-NAME]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

enum class Mode { read, update, update_backup };

[[noreturn]] void die(const char* what, const std::string& subject) {
    std::fprintf(stderr, "floor_bench: %s %s: %s\n", what, subject.c_str(), std::strerror(errno));
    std::exit(2);
}

// Lists the directory and stats each entry relative to it; returns the entries seen.
size_t stat_entries(int dir_fd, const std::string& dir) {
    int list_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) die("cannot list", dir);
    DIR* d = fdopendir(list_fd);
    if (!d) die("cannot list", dir);
    size_t seen = 0;
    struct stat st;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2])))
            continue;
        if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++seen;
    }
    closedir(d);
    return seen;
}

std::string read_whole(int dir_fd, const char* name, const std::string& dir) {
    int fd = openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) die("cannot open the area file in", dir);
    struct stat st;
    if (fstat(fd, &st) != 0) die("cannot stat the area file in", dir);
    std::string data(size_t(st.st_size), '\0');
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = read(fd, data.data() + done, data.size() - done);
        if (n <= 0) die("cannot read the area file in", dir);
        done += size_t(n);
    }
    close(fd);
    return data;
}

void replace_durably(int dir_fd, const char* name, const std::string& data, bool backup,
                     const std::string& dir) {
    const char* temp = "floor.tmp";
    int fd = openat(dir_fd, temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die("cannot create a temporary file in", dir);
    for (size_t done = 0; done < data.size();) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) die("cannot write in", dir);
        done += size_t(n);
    }
    if (fsync(fd) != 0) die("cannot fsync in", dir);
    close(fd);
    if (backup) {
        // The backup as a link under a temporary name, then renamed into place.
        const char* link_temp = "floor.lnk";
        unlinkat(dir_fd, link_temp, 0);
        if (linkat(dir_fd, name, dir_fd, link_temp, 0) != 0) die("cannot link in", dir);
        if (renameat(dir_fd, link_temp, dir_fd, "floor.bak") != 0) die("cannot rename in", dir);
    }
    if (renameat(dir_fd, temp, dir_fd, name) != 0) die("cannot rename in", dir);
    if (fsync(dir_fd) != 0) die("cannot fsync", dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: floor_bench read|update|update-backup AREA-LIST [NAME]\n");
        return 2;
    }
    const std::string how = argv[1];
    const Mode mode = how == "read"     ? Mode::read
                      : how == "update" ? Mode::update
                                        : Mode::update_backup;
    const char* area_file = argc > 3 ? argv[3] : "files.bbs";
    std::ifstream list(argv[2]);
    std::string line;
    size_t areas = 0;
    size_t entries = 0;
    while (std::getline(list, line)) {
        const std::string dir = line.substr(0, line.find(' '));
        if (dir.empty()) continue;
        int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir_fd < 0) die("cannot open", dir);
        entries += stat_entries(dir_fd, dir);
        const std::string data = read_whole(dir_fd, area_file, dir);
        if (mode != Mode::read)
            replace_durably(dir_fd, area_file, data, mode == Mode::update_backup, dir);
        close(dir_fd);
        ++areas;
    }
    std::printf("%zu areas, %zu entries\n", areas, entries);
    return 0;
}

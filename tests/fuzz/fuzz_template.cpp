// Fuzzes the templates and the files copied into an output: the input's first byte
// picks which file the rest is (a header file, the area template, a footer file or the
// information file appended to a file list) and the output's kind (file list, message,
// area file) and line format; the output is opened with its header files, given two
// sections of an area from its template and closed with its footer files, as a run
// writes it. A run that the program ends (RunEnd) is a rejected input; anything else
// thrown, and every sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "filebase/template.h"
#include "fuzz_support.h"
#include "runtime/runend.h"
#include "support/testutil.h"

namespace {

// The first byte.
constexpr uint8_t kFileMask = 0x03;  // header, area template, footer, information file
constexpr uint8_t kKindMask = 0x0C;  // file list, message, area file (and file list)
constexpr int kKindShift = 2;
constexpr uint8_t kFormatMask = 0x70;  // kShowSize, kShowDate, kShowTime
constexpr int kFormatShift = 4;
constexpr uint8_t kJustified = 0x80;

enum FuzzedFile { header = 0, area_template = 1, footer = 2, info = 3 };
const int kKinds[] = {kavrin::kKindList, kavrin::kKindMessage, kavrin::kKindAreaFile,
                      kavrin::kKindList};
const char* const kNames[] = {"header.txt", "area.tpl", "footer.txt", "info.txt"};
// What the files hold when the input is another one.
const char* const kTexts[] = {"Files of the board\r\n",
                              "=== ~# ~A ===\r\n~F files, ~S bytes\r\n~!\r\n--- end of ~A\r\n",
                              "That's all\r\n", "INFOHEADER\r\nAREA ~#\r\n"};

constexpr int32_t kToday = 8495;  // 1993-04-05, the day of the harnesses' clock
constexpr int32_t kSecondsPerDay = 86400;

// The area's files: two files, a comment, a missing file, one with a long description.
struct AreaFiles {
    std::vector<kavrin::FileEntry> files = std::vector<kavrin::FileEntry>(kavrin::kMaxFiles);
    std::vector<char> pool = std::vector<char>(kavrin::kPoolSize);
    kavrin::FileTable table;
    kavrin::FileIndex index{};

    AreaFiles() {
        table.file = files.data();
        table.pool = pool.data();
        add("FOO.ZIP", 12345, kToday, "[3] Foo tool");
        add("", kavrin::kMissingMarker, 0, "A comment line", kavrin::kCommentFlags);
        add("BAR.ZIP", 100, kToday - 40, "Bar\nsecond line of bar");
        add("GONE.ZIP", kavrin::kMissingMarker, 0, "Gone");
        add("LONG.ARJ", 7, kToday - 1, std::string(300, 'w').c_str());
    }
    void add(const char* name, uint32_t size, int32_t day, const char* descr, uint16_t flags = 0) {
        kavrin::FileEntry& e = files[size_t(table.count++)];
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.size = size;
        e.mtime = int64_t(day) * kSecondsPerDay;
        e.flags = flags;
        e.tm.mday = 5;
        e.tm.mon = 3;
        e.tm.year = 93;
        e.tm.wday = 1;
        e.descr = uint16_t(table.pool_used);
        const std::string text = descr;
        std::copy(text.begin(), text.end(), pool.begin() + table.pool_used);
        table.pool_used += uint32_t(text.size() + 1);
    }
    void fill_index() {
        index.fill(nullptr);
        for (int k = 0; k < table.count; ++k) index[size_t(k)] = &files[size_t(k)];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AreaFiles area_files;
    fuzz::Input input{data, size};
    const uint8_t selector = input.byte();
    const int fuzzed = selector & kFileMask;
    const int kind = kKinds[(selector & kKindMask) >> kKindShift];

    const std::string dir = fuzz::work_dir() + "/output";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    testutil::make_dirs(dir);
    for (int file = header; file <= info; ++file) {
        testutil::write_file(dir + "/" + kNames[file],
                             file == fuzzed ? std::string(input.rest()) : kTexts[file]);
    }

    kavrin::Config cfg;
    cfg.system_cfg.date_format = "d-m-y";
    cfg.system_cfg.date_width = 9;
    cfg.system_cfg.bbs_type = kavrin::BoardType::superbbs;
    cfg.list_cfg.max_days = 7;
    cfg.list_cfg.missing_file = "<missing>";
    cfg.list_cfg.append_info = 1;
    cfg.list_cfg.info_file = dir + "/" + kNames[info];
    cfg.list_cfg.info_header = "Information\n";
    cfg.list_cfg.area_info = "~# ~A\n";
    kavrin::output_def def;
    def.kind = kind;
    def.header_files = dir + "/" + kNames[header];
    def.area_template = dir + "/" + kNames[area_template];
    def.footer_files = dir + "/" + kNames[footer];
    def.format.line_format = (selector & kFormatMask) >> kFormatShift;
    def.format.line_len = 79;
    def.format.justified = (selector & kJustified) != 0;
    kavrin::AreaEntry area;
    area.number = 7;
    area.name = "Utilities";
    fuzz::start_input(cfg);

    const std::string out_path = dir + "/out.txt";
    kavrin::TemplateBuffers buffers;
    std::unique_ptr<dos::ReplaceFile> out;
    try {
        kavrin::AreaFileLayout layout;
        layout.format = def.format;
        const kavrin::BoardProfile board = kavrin::board_profile(cfg);
        const kavrin::LineForm form = kind == kavrin::kKindAreaFile
                                          ? kavrin::area_file_form(cfg, board, layout, area)
                                          : kavrin::line_form(cfg, board, kind, def.format, layout);
        out = kavrin::open_output(out_path, def, "");
        for (int section = 0; section < 2 && out; ++section) {
            area_files.fill_index();
            kavrin::AreaSection area_section{cfg,    area,   area_files.table, area_files.index,
                                             kToday, buffers};
            kavrin::write_area_section(out->file(), out_path, def, form, area_section);
        }
        kavrin::close_output(out, out_path, def, "", cfg);
    } catch (const kavrin::RunEnd&) {
        // The program ended the run with a level and a text: a rejected file.
    }
    out.reset();
    fuzz::end_input();
    return 0;
}

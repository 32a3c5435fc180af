// The configuration reader: the line syntax, the section headers, the error log,
// the full read and the re-read of one numbered definition.
#include "config/readcfg.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "config/bbstype.h"
#include "config/cfg_table.h"
#include "config/checkcfg.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/decimal.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr size_t kKeywordLen = 20;
constexpr size_t kValueLen = 255;
constexpr int kMarkedLineLen = 78;  // area-file lines under a continuation mark

struct SectionName {
    const char* header;
    Section code;
};
const SectionName kSections[] = {
    {"[SYSTEM]", Section::system},   {"[MAINTENANCE]", Section::maintenance},
    {"[REPACK]", Section::repack},   {"[ANNOUNCE]", Section::announce},
    {"[NETMAIL]", Section::netmail}, {"[ECHOMAIL]", Section::echomail},
    {"[SQUISH]", Section::squish},   {"[FILELIST]", Section::filelist},
};

bool is_header(const std::string& keyword) {
    return keyword.size() >= 2 && keyword.front() == '[' && keyword.back() == ']';
}

const char* number_keyword(Section section) {
    return section == Section::filelist ? "LISTNO" : "MSGNO";
}

void apply_defaults(Config& cfg, Section section) {
    switch (section) {
        case Section::system:
            init_system_section(cfg.system_cfg);
            break;
        case Section::maintenance:
            init_maintenance_section(cfg.maint_cfg);
            break;
        case Section::repack:
            init_repack_section(cfg.repack_cfg);
            break;
        case Section::announce:
            init_announce_section(cfg.announce_cfg);
            break;
        case Section::netmail:
            init_message_header(cfg.netmail_cfg, cfg.system_cfg);
            cfg.netmail_cfg.attr = 0x0101;  // PVT, LOC
            break;
        case Section::echomail:
            init_message_header(cfg.echomail_cfg, cfg.system_cfg);
            cfg.echomail_cfg.to = "ALL";
            cfg.echomail_cfg.attr = 0x0060;  // Hudson: outgoing echomail, local
            break;
        case Section::squish:
            init_message_header(cfg.squish_cfg, cfg.system_cfg);
            cfg.squish_cfg.to = "ALL";
            cfg.squish_cfg.attr = 0x0100;  // LOC
            break;
        case Section::filelist:
            init_filelist_section(cfg.list_cfg);
            break;
        case Section::unknown:
        case Section::skip:
        case Section::none:
            break;
    }
}

// "cfgerror.log" in the home directory: opened to append, with a header line that
// says when; a file that cannot be opened or written ends the run.
class ErrorLog {
  public:
    explicit ErrorLog(const std::string& home_dir) : path_(home_dir + kErrorLogName) {}

    void open() {
        if (path_.size() > kPathLen) {
            end_run(ExitLevel::error,
                    format_text(TXT(path_too_long), path_.c_str(), static_cast<int>(kPathLen)));
        }
        auto file =
            dos::DosFile::open(path_, "at", dos::ShareMode::deny_all, dos::LinkRule::refuse);
        if (!file) end_run_file(ExitLevel::error, TXT(cant_open), path_, file.status());
        file_ = std::move(file).take();
        const std::tm now = dos::local_time(dos::now());
        append(format_text(TXT(cfg_errlog_header), now.tm_mday, now.tm_mon + 1, now.tm_year + 1900,
                           now.tm_hour, now.tm_min, now.tm_sec),
               false);
    }

    void append(const std::string& text, bool line_end) {
        std::string entry = text;
        if (line_end) entry += '\n';
        if (const dos::Status written = file_->write_text(entry); !written)
            end_run_file(ExitLevel::error, TXT(cant_write), path_, written);
    }

    // Closes the log; one that holds no error is removed again.
    void close(bool errors) {
        if (const dos::Status closed = file_->close(); !closed)
            end_run_file(ExitLevel::error, TXT(cant_write), path_, closed);
        file_.reset();
        if (errors) return;
        if (const dos::Status removed = dos::remove_file(path_); !removed)
            logtext(LogLevel::main, file_error_text(TXT(unable_remove), kErrorLogName, removed));
    }

  private:
    std::string path_;
    std::unique_ptr<dos::DosFile> file_;
};

// One pass over the configuration file, shared by the full read and the re-read:
// the error log, the file, the line syntax and the reporting of line errors.
class CfgPass {
  public:
    CfgPass(const Config& cfg, const std::string& home_dir)
        : cfg_name_(cfg.cfg_name), errlog_(home_dir) {}

    void open() {
        errlog_.open();
        auto file = dos::DosFile::open(cfg_name_, "rt", dos::ShareMode::deny_write);
        if (!file) end_run_file(ExitLevel::error, TXT(cant_open), cfg_name_, file.status());
        file_ = std::move(file).take();
    }

    // The next line that holds something, split into keyword and value; false at
    // the end of the file.
    bool next_line() {
        std::string text;
        for (;;) {
            bool truncated = false;
            const dos::LineRead got = file_->read_line(text, kLineLen, truncated);
            // A configuration read in part is no configuration.
            if (got.failed())
                end_run_file(ExitLevel::error, TXT(cant_read), cfg_name_, got.failure());
            if (!got) return false;
            // A line that filled the whole buffer counts as too long, even when its
            // line feed came right after it.
            if (truncated || text.size() >= kLineLen) {
                logtext(LogLevel::main, path_text(TXT(line_too_long), cfg_name_));
            }
            ++line;
            trim(text);
            size_t comment = text.find(';');
            if (comment != std::string::npos) text.resize(comment);
            if (!text.empty()) break;
        }
        size_t blank = text.find(' ');
        keyword = text.substr(0, std::min(blank, kKeywordLen));
        to_upper_ascii(keyword);
        value = blank == std::string::npos ? std::string() : text.substr(blank + 1, kValueLen);
        trim(value);
        return true;
    }

    // Where the next line begins.
    int64_t position() { return file_->tell(); }

    // A handler's result: nothing when empty, else reported with the line number.
    void report_result(const std::string& result, const std::string& header) {
        if (result.empty()) return;
        if (result == kUnknownKeyword) {
            report_error(
                format_text(TXT(cfg_unknown_keyword), line, keyword.c_str(), header.c_str()));
        } else {
            report_error(format_text(TXT(cfg_line_error), line, result.c_str()));
        }
    }

    // A line error: screen and log, a beep, a line in the error log, counted.
    void report_error(const std::string& text) {
        logtext(LogLevel::main, text);
        dos::tone(2000, 50);
        errlog_.append(text, true);
        ++errors;
    }

    // An error at a header ends the read and the run; the exit routine adds no text.
    // It is logged too: the log is where a sysop whose runs start unattended reads why a
    // run ended.
    [[noreturn]] void header_error(const std::string& text) {
        logtext(LogLevel::main, text);
        errlog_.append(text, true);
        errlog_.close(true);
        end_run(ExitLevel::error, std::string());
    }

    // Closes both files. The error log goes when neither this read nor an earlier
    // read of the run (`errors_logged`) wrote an error into it.
    void close(bool& errors_logged) {
        // The configuration was only read: its close, which the stream's end makes,
        // loses nothing.
        file_.reset();
        if (errors != 0) errors_logged = true;
        errlog_.close(errors_logged);
    }

    int line = 0;
    int errors = 0;
    std::string keyword;
    std::string value;

  private:
    std::string cfg_name_;
    ErrorLog errlog_;
    std::unique_ptr<dos::DosFile> file_;
};

// While it lives, the texts of the main level are kept in `reports` as well.
class KeptReports {
  public:
    explicit KeptReports(std::vector<std::string>& reports) { output().main_copy = &reports; }
    ~KeptReports() { output().main_copy = nullptr; }
    KeptReports(const KeptReports&) = delete;
    KeptReports& operator=(const KeptReports&) = delete;
};

// A line of a numbered definition: an error ends a message definition (its further
// lines are passed over); a file list reads on.
void apply_definition_line(Config& cfg, CfgPass& pass, Section& section,
                           const std::string& header) {
    const std::string result = cfg_section_keyword(cfg, section, pass.keyword, pass.value);
    if (result.empty()) return;
    pass.report_result(result, header);
    if (section != Section::filelist) section = Section::skip;
}

}  // namespace

Section get_section(Config& cfg, const std::string& header, std::string& cfg_header, Section kind) {
    Section code = Section::unknown;
    for (const SectionName& section : kSections) {
        if (header == section.header) code = section.code;
    }
    if (code == Section::unknown) return code;
    if (kind != kFullRead && code != kind) return Section::skip;
    apply_defaults(cfg, code);
    // A re-read makes a new-files list only for a definition that names one.
    if (kind == Section::filelist) cfg.list_cfg.new_files_list.clear();
    cfg_header = header.substr(0, kKeywordLen);
    return code;
}

int readcfg(Config& cfg, const std::string& home_dir) {
    cfg.unpack_cmd.clear();
    cfg.repack_msgs.clear();
    // The read a run starts with: a clean one removes what earlier runs left.
    cfg.errors_logged = false;
    CfgPass pass(cfg, home_dir);
    pass.open();
    logtext(LogLevel::screen, TXT(cfg_reading));

    Section section = Section::none;
    unsigned number = 1;
    std::string header;
    while (pass.next_line()) {
        const std::string& keyword = pass.keyword;
        if (is_header(keyword)) {
            const Section code = get_section(cfg, keyword, header, kFullRead);
            if (section != Section::none && code == Section::system) {
                pass.header_error(format_text(TXT(cfg_system_first), pass.line));
            }
            section = code;
            if (section == Section::unknown) {
                pass.header_error(
                    format_text(TXT(cfg_unknown_section), pass.line, keyword.c_str()));
            }
            number = 1;
            continue;
        }
        if (section == Section::none) {
            pass.report_error(format_text(TXT(cfg_no_section), pass.line, keyword.c_str()));
            continue;
        }
        if (section == Section::skip) continue;
        if (section < Section::netmail) {
            pass.report_result(cfg_section_keyword(cfg, section, keyword, pass.value), header);
            continue;
        }
        // The numbered sections: definition 1 is read here, the others on demand.
        if (keyword == number_keyword(section)) {
            const unsigned n = static_cast<uint16_t>(to_long(pass.value));
            std::string error;
            if (n == 0) {
                error = out_of_range_text(0, number_keyword(section));
            } else if (n == 1 && number > 1) {
                error = txt(section == Section::filelist ? Msg::cfg_listno_first
                                                         : Msg::cfg_msgno_first);
            }
            number = n;
            if (!error.empty()) {
                pass.report_result(error, header);
                section = Section::skip;
            }
            continue;
        }
        if (number != 1) continue;
        apply_definition_line(cfg, pass, section, header);
    }
    pass.close(cfg.errors_logged);

    resolve_bbstype(cfg.system_cfg);
    // The board's area file takes its board type's width until a re-read forces one.
    cfg.maint_cfg.output.format.line_len = 0;
    cfg.unpack_cmd.shrink_to_fit();
    cfg.repack_msgs.shrink_to_fit();
    return pass.errors;
}

int check_configuration(Config& cfg, const std::string& home_dir) {
    std::vector<std::string> reports;
    int problems = 0;
    {
        const KeptReports kept(reports);
        problems = checkcfg(cfg, home_dir);
    }
    if (problems == 0) return 0;
    ErrorLog errlog(home_dir);
    errlog.open();
    for (std::string& report : reports) {
        trim(report);
        errlog.append(report, true);
    }
    errlog.close(true);
    return problems;
}

namespace {

// The re-read of one numbered definition into `cfg`. By number (`iterate` false):
// `number` is the wanted number; 1 comes back as 0. In a walk: `number` and `position`
// name the definition visited last; they come back as the next definition in file
// order, the number 0 when there is none. Returns the problems found.
int reread_definition(Config& cfg, const std::string& home_dir, Section kind, unsigned& number,
                      bool iterate, int32_t& position, bool& defined) {
    CfgPass pass(cfg, home_dir);
    pass.open();

    Section section = Section::none;
    unsigned in_work = 1;
    bool found = false;
    std::string header;
    while (pass.next_line()) {
        const std::string& keyword = pass.keyword;
        if (is_header(keyword)) {
            section = get_section(cfg, keyword, header, kind);
            in_work = 1;
            if (number == 1) {
                found = true;
                number = 0;
            }
            continue;
        }
        if (section != kind) continue;
        if (keyword == number_keyword(kind)) {
            const unsigned n = static_cast<uint16_t>(to_long(pass.value));
            if (n == in_work) continue;
            in_work = n;
            if (!iterate) {
                if (number == n) found = true;
            } else if (!found) {
                if (number == n && pass.position() >= position) {
                    found = true;
                    number = 0;
                }
            } else if (number == 0) {
                number = n;
                position = static_cast<int32_t>(pass.position());
            }
            continue;
        }
        if (in_work != 1 && in_work != number) continue;
        apply_definition_line(cfg, pass, section, header);
    }
    pass.close(cfg.errors_logged);

    int result = 0;
    defined = iterate || found;
    if (!defined) {
        Msg text = Msg::cfg_list_undefined;
        if (kind == Section::netmail) text = Msg::cfg_netmail_undefined;
        if (kind == Section::echomail) text = Msg::cfg_echomail_undefined;
        if (kind == Section::squish) text = Msg::cfg_squish_undefined;
        logtext(LogLevel::main, format_text(txt(text), number));
        dos::tone(2000, 50);
        result = 1;
    } else {
        result = checkcfg(cfg, home_dir);
    }
    // A continuation mark other than a blank takes lines of 78 in the board's area file.
    if (board_profile(cfg).area_file.layout.long_descr_mark != ' ') {
        cfg.maint_cfg.output.format.line_len = kMarkedLineLen;
    }
    return result;
}

}  // namespace

Definition read_definition(const Config& from, const std::string& home_dir, Section kind,
                           unsigned number) {
    Definition definition{from, number, 0};
    int32_t unused_position = 0;
    definition.problems = reread_definition(definition.cfg, home_dir, kind, definition.number,
                                            false, unused_position, definition.defined);
    return definition;
}

Definition next_definition(const Config& from, const std::string& home_dir, Section kind,
                           DefinitionCursor& cursor) {
    Definition definition{from, cursor.number, 0};
    definition.problems = reread_definition(definition.cfg, home_dir, kind, definition.number, true,
                                            cursor.position, definition.defined);
    cursor.number = definition.number;
    return definition;
}

}  // namespace kavrin

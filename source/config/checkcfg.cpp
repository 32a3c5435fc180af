// The check after reading: names completed with the home directory, directories and
// files checked, free space measured, message paths and addresses completed.
#include "config/checkcfg.h"

#include <bit>
#include <climits>
#include <cstdint>

#include "config/bbstype.h"
#include "files/pathcheck.h"
#include "model/sizes.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "text/decimal.h"
#include "text/dospath.h"
#include "text/fidoaddr.h"
#include "text/textcase.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

constexpr uint64_t kSpaceEnough = 500000;   // below this the space may not do
constexpr uint64_t kSpaceMinimum = 300000;  // below this it does not

class Checker {
  public:
    Checker(Config& cfg, const std::string& home_dir) : cfg_(cfg), home_(home_dir) {}

    int run();

  private:
    void report(const std::string& text) {
        logtext(LogLevel::main, text);
        ++problems_;
    }

    // A path longer than a DOS path is reported (and never cut into another path);
    // the callers count it.
    bool too_long(const std::string& path, const char* label) {
        if (path.size() <= kPathLen) return false;
        logtext(LogLevel::main, format_text(TXT(chk_path_too_long), label, path.c_str()));
        return true;
    }

    void check_dir_of(const std::string& path, const char* label) {
        if (too_long(path, label) || check_dir(path, label) == PathCheck::missing) ++problems_;
    }

    // A file the run creates: a bare name goes into the home directory.
    void home_dir_file(std::string& path, const char* label) {
        if (resolve_home_dir(path, label, home_) == PathCheck::missing || too_long(path, label))
            ++problems_;
    }

    // A file the run reads: the name as found in the current or the home directory.
    // Returns 1 when it is missing (reported when `label` is not empty) or too long.
    int home_file(std::string& result, const std::string& name, const char* label,
                  const char* length_label) {
        if (resolve_home_file(result, name, label, home_) == PathCheck::missing) return 1;
        return too_long(result, length_label) ? 1 : 0;
    }

    // An optional template: the field becomes the resolved name; missing is no
    // problem here.
    void optional_file(std::string& field, const char* label) {
        std::string resolved;
        home_file(resolved, field, "", label);
        field = resolved;
    }

    void resolve_list(std::string& field, const char* label);
    void private_lists(int kinds);
    void repack_command();
    void temp_drive();
    void free_space();
    void message_paths();
    void notify_target();
    void rule_files();

    Config& cfg_;
    const std::string& home_;
    int problems_ = 0;
};

// A comma list of file names becomes the resolved names, each followed by a comma;
// the names that no longer fit the list's 255 characters are dropped.
void Checker::resolve_list(std::string& field, const char* label) {
    const std::string copy = field;
    field.clear();
    for (const std::string& item : split_list(copy)) {
        std::string resolved;
        problems_ += home_file(resolved, item, label, label);
        if (field.size() + resolved.size() + 1 > kCfgListLen) {
            logtext(LogLevel::main, format_text(TXT(chk_too_many_names), label, resolved.c_str()));
            break;
        }
        field += resolved;
        field += ',';
    }
}

// The header and footer lists of the message kinds that are posted (announcements and
// the notify message) take the place of MSGHEADER's and MSGFOOTER's: they are found
// and checked as those are.
void Checker::private_lists(int kinds) {
    const struct {
        int kind;
        MsgCfg& msg;
    } sections[] = {
        {kMsgFido, cfg_.netmail_cfg},
        {kMsgEcho, cfg_.echomail_cfg},
        {kMsgSquish, cfg_.squish_cfg},
    };
    for (const auto& section : sections) {
        if ((kinds & section.kind) == 0) continue;
        resolve_list(section.msg.priv_header, "PRIVHEADER");
        resolve_list(section.msg.priv_footer, "PRIVFOOTER");
    }
}

// The repacker gets the archive's path in the command's one "%s"; "%%" is a percent
// sign. A command without "%s" would never name the archive, and the archiver's
// failure would trash every upload; more of them, or another conversion, the run does
// not fill.
void Checker::repack_command() {
    const std::string& command = cfg_.repack_cfg.command;
    int archives = 0;
    bool other = false;
    for (size_t i = 0; i < command.size() && !other; ++i) {
        if (command[i] != '%') continue;
        const char next = i + 1 < command.size() ? command[++i] : '\0';
        if (next == 's') {
            ++archives;
        } else if (next != '%') {
            other = true;
        }
    }
    if (other || archives != 1) report(format_text(TXT(chk_repack_template), command.c_str()));
}

// The work directory is made under the temporary directory and must fit its field
// with its name; a longer TEMPDRIVE would end every run later.
void Checker::temp_drive() {
    const std::string& temp = cfg_.system_cfg.temp_path;
    constexpr size_t kLimit = kTempPathLen - kWorkDirSuffixLen;
    if (temp.size() > kLimit) {
        report(
            format_text(TXT(chk_path_limit), "TEMPDRIVE", temp.c_str(), static_cast<int>(kLimit)));
        return;
    }
    check_dir_of(temp, "TEMPDRIVE");
}

// The free space of the temporary directory itself (no drive letter is needed),
// reported under the drive a DOS program would name. A drive that cannot be asked
// is reported with the number a DOS program gets there, which has no text of its
// own: the text is that of what the host found.
void Checker::free_space() {
    constexpr int kDriveNotQueried = 14;
    const std::string& temp = cfg_.system_cfg.temp_path;
    uint64_t bytes = 0;
    if (const dos::Status asked = dos::free_space(temp, bytes); !asked) {
        report(path_error_text("TEMPDRIVE", temp, kDriveNotQueried,
                               dos::error_report(asked.error()).text));
        return;
    }
    const long long shown =
        bytes > static_cast<uint64_t>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(bytes);
    logtext(bytes >= kSpaceEnough ? LogLevel::debug : LogLevel::main,
            format_text(TXT(chk_drive_space), dos::report_drive_letter(temp), shown));
    if (bytes < kSpaceMinimum) {
        report(TXT(chk_insufficient));
    } else if (bytes < kSpaceEnough) {
        logtext(LogLevel::main, TXT(chk_maybe_insufficient));
    }
}

void Checker::message_paths() {
    const int types = cfg_.announce_cfg.msg_type;
    if (types & kMsgFido) {
        std::string& path = cfg_.netmail_cfg.area_path;
        if (path.empty()) path = cfg_.announce_cfg.net_path;
        if (!path.empty()) {
            add_backslash(path);
            check_dir_of(path, "NETPATH");
        } else {
            report(TXT(chk_netmail_missing));
        }
    }
    if (types & kMsgSquish) {
        if (!cfg_.squish_cfg.area_path.empty()) {
            check_dir_of(cfg_.squish_cfg.area_path, "MSGAREA");
        } else {
            report(TXT(chk_squish_missing));
        }
    }
    if (types & kMsgEcho) {
        if (!cfg_.announce_cfg.echo_path.empty()) {
            check_dir_of(cfg_.announce_cfg.echo_path, "ECHOPATH");
        } else {
            report(TXT(chk_echomail_missing));
        }
        if (cfg_.echomail_cfg.board == 0) report(TXT(chk_no_board));
    }
}

void Checker::notify_target() {
    SystemCfg& system = cfg_.system_cfg;
    std::string& area = system.notify_area;
    if (std::popcount(static_cast<uint16_t>(system.notify_type)) > 1) {
        report(TXT(chk_notify_types));
        system.notify_type = 0;
        return;
    }
    switch (system.notify_type) {
        case kMsgEcho: {
            const int32_t board = to_long(area);
            if (board < 1 || board > 200) {
                report(
                    format_text(TXT(cfg_out_of_range), static_cast<int>(board), "NOTIFYMSGAREA"));
            }
            break;
        }
        case kMsgSquish:
        case kMsgText:
            check_dir_of(area, "NOTIFYMSGAREA");
            break;
        case kMsgFido: {
            // The directory gets its backslash only when it still fits the field.
            std::string directory = area;
            if (!directory.empty()) add_backslash(directory);
            if (too_long(directory, "NOTIFYMSGAREA")) {
                ++problems_;
            } else {
                area = directory;
                if (check_dir(area, "NOTIFYMSGAREA") == PathCheck::missing) ++problems_;
            }
            break;
        }
    }
}

// Optional rule files: a file that is found keeps its resolved name, a missing one
// an empty name, so the rules are simply not applied.
void Checker::rule_files() {
    RuleFiles& rules = cfg_.rule_files;
    for (std::string* name : {&rules.comment_list, &rules.kill_all, &rules.no_kill, &rules.no_trash,
                              &rules.trash_all}) {
        std::string resolved;
        const std::string label = upper_copy(*name);
        if (home_file(resolved, *name, "", label.c_str()) == 0) {
            *name = resolved;
        } else {
            name->clear();
        }
    }
}

int Checker::run() {
    SystemCfg& system = cfg_.system_cfg;
    MaintCfg& maint = cfg_.maint_cfg;
    AnnounceCfg& announce = cfg_.announce_cfg;

    // LISTFILE is only placed here; its directory counts below, when it is needed.
    resolve_home_dir(announce.list_file, "", home_);
    temp_drive();
    free_space();
    check_dir_of(system.sort_path, "SORTPATH");
    home_dir_file(announce.msg_name, "MSGNAME");
    home_dir_file(cfg_.list_cfg.all_files_list, "ALLFILESLIST");
    home_dir_file(cfg_.list_cfg.new_files_list, "NEWFILESLIST");
    home_dir_file(cfg_.list_cfg.info_file, "INFOFILE");
    check_dir_of(system.arealist_path, "LISTPATH");
    home_dir_file(cfg_.repack_cfg.archive_header, "ARCHIVEHEADER");
    optional_file(maint.output.area_template, "AREAHEADER");
    if (!maint.extra_list_path.empty()) check_dir_of(maint.extra_list_path, "EXTRALISTPATH");

    if (announce.update_list || announce.create_message) {
        default_address(cfg_.netmail_cfg.dest_addr, system.bbs_address);
        default_address(cfg_.netmail_cfg.orig_addr, system.bbs_address);
        default_address(cfg_.echomail_cfg.orig_addr, system.bbs_address);
        default_address(cfg_.squish_cfg.orig_addr, system.bbs_address);
        check_dir_of(announce.list_file, "LISTFILE");
        resolve_list(announce.output.header_files, "MSGHEADER");
        message_paths();
        optional_file(announce.output.area_template, "AREAHEADER");
        resolve_list(announce.output.footer_files, "MSGFOOTER");
    }
    if (cfg_.list_cfg.create_file_list == 1) {
        resolve_list(cfg_.list_cfg.output.header_files, "LISTHEADER");
        optional_file(cfg_.list_cfg.output.area_template, "AREAHEADER");
        resolve_list(cfg_.list_cfg.output.footer_files, "LISTFOOTER");
    }
    if (!cfg_.repack_cfg.command.empty()) {
        if (cfg_.repack_cfg.extension.empty()) report(TXT(chk_no_extension));
        repack_command();
    }
    notify_target();
    private_lists(system.notify_type |
                  (announce.update_list || announce.create_message ? announce.msg_type : 0));
    rule_files();
    // A "trashall.lst" trashes as well: without TRASHPATH its files would be moved
    // into the current directory and recorded in a "files.bbs" there.
    if (maint.trash_days != 0 || maint.trash_dlds != 0 || !cfg_.repack_cfg.command.empty() ||
        !cfg_.rule_files.trash_all.empty()) {
        if (maint.trash_path.empty()) {
            report(TXT(chk_no_trash_path));
        } else {
            check_dir_of(maint.trash_path, "TRASHPATH");
        }
    }
    if (system.arealist_type == BoardType::none) report(TXT(chk_no_arealist_type));
    // Some boards carry the mark in the first column of their area files, where a "-"
    // or a file-name character reads as a comment or a file line. The reading rules
    // win; the sysop is told, and the run goes on.
    if (board_profile(cfg_).mark_in_first_column &&
        !mark_readable_in_first_column(maint.long_descr_mark)) {
        logtext(LogLevel::main, format_text(TXT(chk_mark_first_column), maint.long_descr_mark));
    }
    if (maint.extra_list_path.empty()) maint.extra_list_path = system.arealist_path;
    return problems_;
}

}  // namespace

int checkcfg(Config& cfg, const std::string& home_dir) {
    return Checker(cfg, home_dir).run();
}

}  // namespace kavrin

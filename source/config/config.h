// The configuration records: one per section of kavrin.cfg, filled by the reader
// and the command line and completed by the check, then read by everything else as a
// const value. What the run derives from them (its work directory, the sort file, a
// message switched off for want of an old files list) it keeps in its RunState; a
// numbered definition is a Config of its own (readcfg.h). Every record is zero at
// program start (but for the download counter's brackets and digits); a section's
// defaults apply only when its header is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/format.h"
#include "model/types.h"

namespace kavrin {

// Field limits of the configuration texts (characters, without the terminating
// zero of the board files' fixed fields).
constexpr size_t kCfgNameLen = 35;       // SYSOPNAME, BBSNAME, FROM, TO
constexpr size_t kCfgDirLen = 65;        // directories kept in 66-byte fields
constexpr size_t kCfgListLen = 255;      // comma lists, command templates
constexpr size_t kCfgShortListLen = 80;  // IGNOREFILE, MISSINGDESCR, NOFILEREQ, ...
constexpr size_t kTimeFormatLen = 12;
constexpr size_t kDateFormatLen = 19;
constexpr size_t kMonthNameLen = 3;
constexpr size_t kDayNameLen = 2;
constexpr size_t kSubjectLen = 71;
constexpr size_t kOriginLen = 49;
constexpr size_t kRepackMessageLen = 30;
constexpr size_t kUnpackExtensionLen = 65;
constexpr size_t kUnpackCommandLen = 79;
constexpr size_t kMissingFileLen = 20;
constexpr size_t kRequestTextLen = 80;
constexpr size_t kShortRequestTextLen = 10;
constexpr size_t kHeaderInfoLen = 255;  // HEADERINFO block
constexpr size_t kInfoBlockLen = 1023;  // INFOHEADER, AREAINFO, INFOFOOTER blocks
constexpr size_t kMaxUnpackCommands = 255;
constexpr size_t kMaxRepackMessages = 255;

// Message-type bits (MSGTYPE, NOTIFYMSGTYPE).
constexpr int kMsgText = 1;
constexpr int kMsgFido = 2;
constexpr int kMsgEcho = 4;
constexpr int kMsgSquish = 8;

struct SystemCfg {
    std::string sysop_name;  // at most 35
    std::string bbs_name;    // at most 35
    fido_addr bbs_address;
    std::string temp_path;    // TEMPDRIVE (or TMP/TEMP), lower case, trailing backslash
    int disk_sort = 0;        // 0 AUTO, 1 ALWAYS
    std::string sort_path;    // at most 65, trailing backslash; empty: the work directory
    std::string log_file;     // at most 79, lower case
    int log_level = 0;        // 0 NORMAL, 1 FULL, 2 DEBUG
    std::string time_format;  // at most 12, a strftime pattern
    int time_width = 0;
    BoardType bbs_type = BoardType::none;
    std::string arealist_path;  // at most 79, lower case, trailing backslash
    BoardType arealist_type = BoardType::none;
    int bbs_date_format = 0;     // 0 EUROPEAN, 1 AMERICAN
    std::string areas_dir_list;  // at most 65, lower case
    std::string date_format;     // at most 19
    int date_width = 0;
    std::array<std::string, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 7> day_names{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    int notify_type = 0;      // message-type bits: 1 text, 2 netmail, 4 Hudson, 8 Squish
    std::string notify_area;  // at most 79, lower case
    int text_window = 0;
};

struct MaintCfg {
    int update_area_file = 0;
    int backup_area_file = 0;
    int autocreate_area_file = 0;
    BoardType extra_area_file_type = BoardType::none;
    int extra_filespec_name = 0;
    std::string extra_list_path;  // at most 65, lower case, trailing backslash
    std::string skip_update;      // area exception list, upper case, at most 255
    int use_4dos_descr = 0;
    int update_4dos_descr = 0;  // 0 NO, 1 NEW, 2 ALL
    int remove_4dos_descr = 0;
    int add_new_files = 0;
    int add_from_cdrom = 0;
    std::string ignore_file;      // wildcard list, lower case, at most 80
    std::string missing_descr;    // at most 80
    int use_file_id = 0;          // 0 NO, 1 MISSING, 2 ALWAYS
    std::string descr_file_name;  // comma list, lower case, at most 79
    int strip_hi_ascii = 0;       // 0 NO, 1 YES, 2 IBMTOASC
    int keep_diz = 0;
    int add_graph_info = 0;
    char long_descr_mark = 0;  // a blank, another character, or 0 for none
    int auto_wrap = 0;         // 0 NONE, 1 FULL, 2 SMART
    int remove_empty_lines = 0;
    int blanks_as_comment = 0;
    // The download counter's brackets and digits start as the section's defaults
    // rather than zero, so that a configuration without [MAINTENANCE] never writes
    // zero bytes into area-file lines (RoboBBS forces the FIT counter).
    char left_bracket = '[';
    char right_bracket = ']';
    int counter_len = 2;  // 1 to 5
    int kill_days = 0;    // 16-bit unsigned, 0 none
    int kill_dlds = 0;
    int remove_missing = 0;
    int trash_days = 0;
    int trash_dlds = 0;
    std::string trash_path;       // at most 65, lower case, trailing backslash
    std::string skip_kill_trash;  // area exception list, upper case, at most 255
    // The area file: kind 1. Its line width and indent are the board type's (see
    // board_profile); format.line_len is 0 unless the configuration forces a width on
    // the board's area file.
    output_def output;
};

// One UNPACKCOMMAND line.
struct unpack_cmd_entry {
    std::string extension;  // at most 65, lower case
    std::string command;    // at most 79, case kept
};

struct RepackCfg {
    std::string command;         // at most 255; empty: nothing is repacked
    std::string archive_header;  // at most 79, lower case
    std::string header_info;     // text block, at most 255 characters, lines end in "\n"
    descr_format format;
    std::string extension;    // 1 to 3 file-name characters, upper case
    std::string skip_repack;  // area exception list, upper case, at most 255
};

// One ERRORLEVEL entry of [REPACK].
struct repack_msg {
    std::string message;     // at most 30
    uint8_t errorlevel = 0;  // -k stands for 256 - k
    int trash = 0;
};

struct AnnounceCfg {
    int update_list = 0;
    int create_message = 0;
    unsigned max_level = 0;       // 16-bit unsigned
    std::string announce_always;  // wildcard list, lower case, at most 255
    std::string announce_never;   // wildcard list, lower case, at most 255
    int announce_missing = 0;
    unsigned min_files = 0;     // 16-bit unsigned
    int scan_mode = 0;          // 0 NORMAL, 1 STRICT
    std::string list_file;      // at most 79, lower case
    int msg_type = 0;           // message-type bits
    unsigned msg_max_len = 0;   // bytes, 1024 to 32768
    std::string skip_announce;  // area exception list, upper case, at most 255
    std::string msg_name;       // at most 79, lower case
    std::string net_path;       // at most 65, lower case, no backslash added
    std::string echo_path;      // at most 65, lower case, trailing backslash
    output_def output;          // the announcement: kind 4
};

// One message definition of [NETMAIL], [ECHOMAIL] or [SQUISH].
struct MsgCfg {
    std::string from, to;  // at most 35
    std::string subject;   // at most 71
    std::string origin;    // at most 49; first character CR: no Origin line
    fido_addr orig_addr, dest_addr;
    unsigned attr = 0;                     // attribute word (Hudson attribute byte for echomail)
    unsigned board = 0;                    // [ECHOMAIL]: the Hudson board number
    std::string area_path;                 // NETPATH (at most 65) or SQUISHPATH (at most 79)
    std::string priv_header, priv_footer;  // comma lists, lower case, at most 255
    int conversion = 0;                    // 0 NONE, 1 STRIP, 2 IBMTOASC
    unsigned extra_flags = 0;              // [NETMAIL]: FLAGS bits, 1 DIR, 2 IMM
};

// One file-list definition of [FILELIST].
struct ListCfg {
    int create_file_list = 0;
    unsigned max_days = 0;       // 16-bit unsigned
    unsigned max_level = 0;      // 16-bit unsigned
    std::string all_files_list;  // at most 79, lower case
    std::string new_files_list;  // at most 79, lower case; empty: none
    std::string info_file;       // at most 79, lower case; empty: none
    int append_info = 0;
    std::string info_header;  // text blocks, at most 1023 characters
    std::string area_info;
    std::string info_footer;
    std::string missing_file;  // at most 20
    std::string req_ok_msg;    // at most 80
    std::string no_req_msg;
    std::string pwd_only_msg;
    std::string short_req_ok_msg;  // at most 10
    std::string short_no_req_msg;
    std::string short_pwd_only_msg;
    std::string no_file_req;  // area exception lists, at most 80, case kept
    std::string pwd_file_req;
    std::string skip_list;  // upper case, at most 255
    output_def output;      // the file lists: kind 8
};

// The optional rule files, completed by the check after reading: a file that is
// found holds its path, a missing one an empty name.
struct RuleFiles {
    std::string comment_list = "comment.lst";
    std::string kill_all = "killall.lst";
    std::string no_kill = "nokill.lst";
    std::string no_trash = "notrash.lst";
    std::string trash_all = "trashall.lst";
};

// All configuration records of a run.
struct Config {
    SystemCfg system_cfg;
    MaintCfg maint_cfg;
    RepackCfg repack_cfg;
    AnnounceCfg announce_cfg;
    MsgCfg netmail_cfg, echomail_cfg, squish_cfg;
    ListCfg list_cfg;
    std::vector<unpack_cmd_entry> unpack_cmd;  // at most kMaxUnpackCommands
    std::vector<repack_msg> repack_msgs;       // at most kMaxRepackMessages
    RuleFiles rule_files;
    std::string cfg_name = "kavrin.cfg";  // the configuration file (switch C), at most 79
    int silent = 0;                       // switch S
    // A read of this run wrote an error into cfgerror.log: a later clean read of a
    // numbered definition keeps the file.
    bool errors_logged = false;
};

}  // namespace kavrin

// The numbered definitions after the main pass, and the text message.
#include "run/sections.h"

#include <algorithm>
#include <utility>

#include "announce/postrecord.h"
#include "config/readcfg.h"
#include "files/filemove.h"
#include "msgbase/messagebase.h"
#include "msgbase/msgtext.h"
#include "run/arealist.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

// Bytes read at a time from the announcement text.
constexpr size_t kReadBlock = 4096;

}  // namespace

bool replace_control_bytes(const std::string& path) {
    std::string text;
    {
        auto in = dos::DosFile::open(path, "rb", dos::ShareMode::deny_write);
        if (!in) {
            logtext(LogLevel::main, file_error_text(TXT(cant_open), path, in.status()));
            return false;
        }
        char block[kReadBlock];
        for (size_t n; (n = in->read(block, sizeof block)) > 0;) text.append(block, n);
        if (in->error()) {
            logtext(LogLevel::main, file_error_text(TXT(cant_read), path, in->failure()));
            return false;
        }
    }
    if (text.find('\x01') == std::string::npos) return true;
    std::replace(text.begin(), text.end(), '\x01', kControlByteStandIn);
    auto out = dos::ReplaceFile::open(path, "wb");
    if (!out) {
        logtext(LogLevel::main, file_error_text(TXT(cant_open), path, out.status()));
        return false;
    }
    dos::Status written = out->file().write_text(text);
    if (written) written = out->commit();
    if (!written) logtext(LogLevel::main, file_error_text(TXT(cant_write), path, written));
    return written.ok();
}

namespace {

// The number after a switch's prefix: decimal with an optional sign, read up to the
// first other character and kept to 16 bits; no digits give 0.
unsigned switch_number(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = (value * 10 + unsigned(text[i++] - '0')) & 0xFFFF;
    return negative ? (0x10000 - value) & 0xFFFF : value;
}

// The switch's text after "-" or "/" and `prefix` (ignoring case), or false when the
// argument is no such switch.
bool switch_of(std::string_view argument, std::string_view prefix, std::string_view& rest) {
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) return false;
    argument.remove_prefix(1);
    if (argument.size() < prefix.size() ||
        !equal_ignore_case(argument.substr(0, prefix.size()), prefix))
        return false;
    rest = argument.substr(prefix.size());
    return true;
}

void make_every_definition(Config& cfg, RunState& run, Section kind) {
    if (kind != Section::filelist) run_section(cfg, run, kind, 1);
    DefinitionCursor cursor;
    for (;;) {
        if (take_definition(cfg, next_definition(cfg, run.home_dir, kind, cursor)) != 0) return;
        if (cursor.number == 0) return;
        run_section(cfg, run, kind, cursor.number);
    }
}

void make_named_definitions(Config& cfg, RunState& run, Section kind, unsigned base,
                            std::string_view prefix, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view rest;
        if (!switch_of(argv[i], prefix, rest)) continue;
        const unsigned number = switch_number(rest);
        if (number == base) continue;
        Definition definition = read_definition(cfg, run.home_dir, kind, number);
        const unsigned shown = definition.number;
        if (take_definition(cfg, std::move(definition)) != 0) continue;
        run_section(cfg, run, kind, shown);
    }
}

}  // namespace

void run_sections(Config& cfg, RunState& run, Section kind, unsigned base, int all,
                  std::string_view prefix, int argc, char** argv) {
    if (all)
        make_every_definition(cfg, run, kind);
    else
        make_named_definitions(cfg, run, kind, base, prefix, argc, argv);
}

int take_definition(Config& cfg, Definition&& definition) {
    cfg = std::move(definition.cfg);
    return definition.problems;
}

void run_section(const Config& cfg, RunState& run, Section kind, unsigned number) {
    const MsgCfg* msg = nullptr;
    std::string where;
    switch (kind) {
        case Section::netmail:
            logprintf(LogLevel::main, TXT(creating_fido_message), number);
            msg = &cfg.netmail_cfg;
            where = msg->area_path;
            break;
        case Section::echomail:
            logprintf(LogLevel::main, TXT(creating_echo_message), number);
            msg = &cfg.echomail_cfg;
            where = cfg.announce_cfg.echo_path;
            break;
        case Section::squish:
            logprintf(LogLevel::main, TXT(creating_squish_message), number);
            msg = &cfg.squish_cfg;
            where = msg->area_path;
            break;
        case Section::filelist:
            process_base(cfg, run, true, number);
            return;
        default:
            return;
    }
    const std::unique_ptr<MessageBase> base = message_base(kind, where);
    begin_posting(cfg, *base);
    note_posting(cfg, run, base->post(cfg, run, *msg, false) == PostResult::posted);
}

void note_posting(const Config& cfg, RunState& run, bool posted) {
    end_posting(cfg, posted);
    if (posted)
        ++run.postings_made;
    else
        ++run.postings_failed;
}

int create_text_message(const Config& cfg, const RunState& run) {
    logprintf(LogLevel::detail, "%s", TXT(creating_text_message));
    if (!replace_control_bytes(run.msg_text_name)) return 1;
    const dos::Status moved = move_file(run.msg_text_name, cfg.announce_cfg.msg_name);
    if (moved) return 0;
    const std::string text = file_error_text(TXT(unable_move), run.msg_text_name, moved);
    logtext(LogLevel::main, text);
    notify_text(text);
    return 1;
}

}  // namespace kavrin

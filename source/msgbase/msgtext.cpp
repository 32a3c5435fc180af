// A message before it is posted: assembled, split into parts, its header logged.
#include "msgbase/msgtext.h"

#include <algorithm>

#include "filebase/template.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/charconvert.h"
#include "text/textedit.h"

namespace kavrin {
namespace {

// The part budget below MSGMAXLEN: room for the header and control lines.
constexpr unsigned kPartReserve = 300;
// Copying the message text goes in blocks of this size.
constexpr size_t kCopyBlock = 4096;

std::unique_ptr<dos::DosFile> open_for_reading(const std::string& path) {
    auto file = dos::DosFile::open(path, "rt", dos::ShareMode::deny_write);
    if (!file) {
        logtext(LogLevel::main, file_error_text(TXT(cant_open), path, file.status()));
        return nullptr;
    }
    return std::move(file).take();
}

// One line of the message as the part holds it.
void part_line(std::string& out, std::string& piece, int conversion) {
    rtrim(piece);
    piece += '\r';
    out.clear();
    for (char c : piece) {
        if (c == '\x01') c = kControlByteStandIn;
        if (conversion == kConvertNone) {
            out += c;
        } else {
            char converted[4];
            int n = convert_char(converted, static_cast<uint8_t>(c), conversion);
            out.append(converted, size_t(n));
        }
    }
}

// The next piece of a line: up to its LF or kLinePiece characters; `line_feed` tells
// whether the LF ended it. False at the end and after a failed read (the file's eof()
// is then false).
bool read_piece(dos::DosFile& file, std::string& piece, bool& line_feed) {
    piece.clear();
    line_feed = false;
    for (;;) {
        int c = file.get_char();
        if (c == EOF) return file.eof() && !piece.empty();
        if (c == '\n') {
            line_feed = true;
            return true;
        }
        piece += char(c);
        if (piece.size() == kLinePiece) return true;
    }
}

}  // namespace

std::unique_ptr<dos::DosFile> assemble_message(const std::string& path,
                                               const std::string& text_name, const MsgCfg& msg,
                                               const Config& cfg) {
    auto text = open_for_reading(text_name);
    if (!text) return nullptr;
    const output_def& def = cfg.announce_cfg.output;
    std::unique_ptr<dos::ReplaceFile> out = open_output(path, def, msg.priv_header);
    std::string block(kCopyBlock, '\0');
    for (;;) {
        const dos::Result<size_t> read = text->read(block.data(), block.size());
        // A message of the text read in part is not posted.
        if (!read) {
            logtext(LogLevel::main, file_error_text(TXT(cant_read), text_name, read.status()));
            return nullptr;
        }
        const size_t n = *read;
        if (n == 0) break;
        if (out->file().write(block.data(), n) != n)
            end_run_file(ExitLevel::error, TXT(cant_write), path, out->file().failure());
    }
    close_output(out, path, def, msg.priv_footer, cfg);
    dos::set_aside(text->close(), "only read");
    return open_for_reading(path);
}

dos::Result<std::vector<std::string>> split_parts(dos::DosFile& file, int conversion,
                                                  unsigned max_len, PartMeasure measure,
                                                  size_t room) {
    const size_t budget = max_len > kPartReserve ? max_len - kPartReserve : 0;
    std::vector<std::string> parts(1);
    size_t weighed = 0;  // what the last part's lines weigh by `measure`
    std::string piece, line;
    bool line_feed = false;
    bool closed = false;  // the last part is complete: the next text starts a new one
    while (read_piece(file, piece, line_feed)) {
        size_t weight = piece.size() + (line_feed ? 1 : 0);
        part_line(line, piece, conversion);
        if (measure == PartMeasure::written) weight = line.size();
        // A part ends at the last line end that fits its room: a line that would pass
        // it begins the next part, so no part begins in the middle of a line.
        if (!closed && !parts.back().empty() && parts.back().size() + line.size() > room)
            closed = true;
        std::string_view rest = line;
        while (!rest.empty()) {
            if (closed) {
                parts.emplace_back();
                weighed = 0;
                closed = false;
            }
            std::string& part = parts.back();
            // Only a line longer than a whole part is cut; each piece of it carries its
            // share of the line's weight, the last piece the rest.
            size_t take = std::min(rest.size(), room - part.size());
            part.append(rest.substr(0, take));
            rest.remove_prefix(take);
            const size_t share = rest.empty() ? weight : std::min(weight, take);
            weight -= share;
            weighed += share;
            if (weighed > budget || part.size() == room) closed = true;
        }
    }
    if (!file.eof()) return file.failure();
    return parts;
}

void show_control_bytes(std::string& text) {
    std::replace(text.begin(), text.end(), '\x01', kControlByteStandIn);
}

void log_msg_header(const MsgCfg& msg) {
    logprintf(LogLevel::detail, TXT(msg_header_to), msg.to.c_str());
    logprintf(LogLevel::detail, TXT(msg_header_from), msg.from.c_str());
    logprintf(LogLevel::detail, TXT(msg_header_subject), msg.subject.c_str());
}

}  // namespace kavrin

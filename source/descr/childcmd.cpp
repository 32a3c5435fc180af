// Command templates of the unpack and repack programs.
#include "descr/childcmd.h"

#include "platform/breaks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "text/textcase.h"

namespace kavrin {

namespace {

constexpr std::string_view kArchive = "%archive%";
constexpr std::string_view kTempPath = "%temppath%";
constexpr std::string_view kDescrFiles = "%descrfiles%";
constexpr int kSignalLevelBase = 128;  // a shell's exit level for a child ended by a signal

bool placeholder_at(std::string_view word, size_t at, std::string_view placeholder) {
    return equal_ignore_case(word.substr(at, placeholder.size()), placeholder);
}

// Fills the placeholders of one word left to right; a value put in is never searched
// again, so a name holding "%archive%" stays that name.
std::string fill_word(std::string_view word, const CommandValues& values, std::string_view name) {
    std::string out;
    size_t i = 0;
    while (i < word.size()) {
        if (placeholder_at(word, i, kArchive)) {
            out += values.archive;
            i += kArchive.size();
        } else if (placeholder_at(word, i, kTempPath)) {
            out += values.temppath;
            i += kTempPath.size();
        } else if (placeholder_at(word, i, kDescrFiles)) {
            out += name;
            i += kDescrFiles.size();
        } else {
            out += word[i++];
        }
    }
    return out;
}

std::vector<std::string> split_words(std::string_view command) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < command.size()) {
        while (i < command.size() && command[i] == ' ') ++i;
        const size_t start = i;
        while (i < command.size() && command[i] != ' ') ++i;
        if (i > start) words.emplace_back(command.substr(start, i - start));
    }
    return words;
}

}  // namespace

FilledCommand fill_command(std::string_view command, const CommandValues& values) {
    FilledCommand filled;
    const size_t max_words = 1 + dos::kMaxSpawnArguments;
    for (const std::string& word : split_words(command)) {
        if (stristr(word, kDescrFiles) == std::string::npos) {
            if (filled.argv.size() < max_words) filled.argv.push_back(fill_word(word, values, {}));
            continue;
        }
        for (const std::string& name : values.descrfiles) {
            if (filled.argv.size() < max_words)
                filled.argv.push_back(fill_word(word, values, name));
        }
    }
    filled.too_long = command_text(filled.argv).size() > kCommandLineLen;
    return filled;
}

FilledCommand fill_repack_command(std::string_view command, const std::string& archive) {
    FilledCommand filled;
    const size_t max_words = 1 + dos::kMaxSpawnArguments;
    bool archive_put = false;
    for (const std::string& word : split_words(command)) {
        if (filled.argv.size() >= max_words) break;
        // Left to right, so "%%s" is a percent sign and an "s", as printf reads it.
        std::string out;
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '%' && i + 1 < word.size()) {
                if (word[i + 1] == '%') {
                    out += '%';
                    ++i;
                    continue;
                }
                if (word[i + 1] == 's' && !archive_put) {
                    out += archive;
                    archive_put = true;
                    ++i;
                    continue;
                }
            }
            out += word[i];
        }
        filled.argv.push_back(std::move(out));
    }
    filled.too_long = command_text(filled.argv).size() > kCommandLineLen;
    return filled;
}

std::string command_text(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& word : argv) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

dos::Result<dos::ChildEnd> run_command(const std::vector<std::string>& argv) {
    const std::string text = command_text(argv);
    logprintf(LogLevel::detail, TXT(executing), text.c_str());
    const dos::Result<dos::ChildEnd> ran = dos::spawn_program(argv, true);
    // A program that cannot be started shows level -1, which no command gives.
    const dos::ChildEnd end = ran ? *ran : dos::ChildEnd{};
    // A child ended by a signal shows the level a shell gives it: 128 and the signal.
    // How it ended is the caller's to report: a signal is a failure of the unpack or
    // the repack it ran for.
    logprintf(LogLevel::debug, TXT(shell_returns),
              end.signalled() ? kSignalLevelBase + end.signal : end.level);
    // A break while the child ran ends the run here, before anything it left is read.
    dos::check_break();
    return ran;
}

}  // namespace kavrin

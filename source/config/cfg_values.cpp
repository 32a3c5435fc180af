// The value parsers of the configuration and the generic walk over a section's
// keyword table.
#include <cstdint>

#include "config/bbstype.h"
#include "config/cfg_table.h"
#include "config/readcfg.h"
#include "runtime/messages.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

// A layout's defaults, which a bad MSGMAXLINES or LISTLINELEN value also restores.
constexpr int kLayoutMaxLines = 1;
constexpr int kLayoutLineLen = 78;

// Truncates only: a shorter text is left as it is, so limit is a maximum length.
void cut(std::string& text, size_t limit) {
    if (text.size() > limit) text.resize(limit);
}

// The DOS names of each path of a comma list lower-cased; a host path's own names keep
// their case.
void lower_dos_names_of_list(std::string& text) {
    // The test is <= so that an empty text or a text ending in a comma still yields a last, empty
    // item; for "A,B" the items are "A" (0..1) and "B" (2..3), and start then reaches 4 and ends
    // the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        lower_dos_names(item);
        text.replace(start, end - start, item);
        start = end + 1;
    }
}

// At most one of the three rules matches; any other rule leaves the text as it was read.
void apply_case(std::string& text, CaseRule rule) {
    if (rule == CaseRule::lower) to_lower_ascii(text);
    if (rule == CaseRule::upper) to_upper_ascii(text);
    if (rule == CaseRule::path) lower_dos_names_of_list(text);
}

// A directory setting: cut so that the path with its trailing backslash still fits
// the field, then the backslash. An empty value stays empty, so that the checks that
// want the directory notice it is missing (it never becomes the root).
void store_directory(std::string& field, std::string value, size_t limit) {
    if (value.empty()) {
        field.clear();
        return;
    }
    cut(value, limit);
    add_backslash(value);
    // Example with limit 8: "D:\FILES" keeps its 8 characters, gets a backslash and is 9 long, so
    // it is cut to the 7 characters "D:\FILE" and ends as "D:\FILE\", 8 long.
    if (value.size() > limit) {
        value.resize(limit - 1);
        add_backslash(value);
    }
    field = value;
}

// Parses into whichever of the row's two fields is set (unsigned_number when not null, otherwise
// number), then checks what that field holds against low..high, both bounds inclusive.
std::string apply_number(const KeywordRow& row, std::string_view value) {
    long read = 0;
    // A value that does not scan leaves the field untouched, and that old value is still
    // range-checked below.
    if (scan_number(value, read)) {
        // Both branches narrow through a 16-bit type first, so 70000 is stored as 4464, and the
        // range check sees the narrowed value.
        if (row.unsigned_number) {
            *row.unsigned_number = static_cast<uint16_t>(read);
        } else {
            *row.number = static_cast<int16_t>(read);
        }
    }
    long stored = row.unsigned_number ? static_cast<long>(*row.unsigned_number)
                                      : static_cast<long>(*row.number);
    if (stored >= row.low && stored <= row.high) return {};
    // The report shows the number as a signed reading of the 16-bit field.
    std::string error = out_of_range_text(static_cast<int16_t>(stored), row.keyword);
    // Unless the row keeps bad values, the field falls back to reset. Example with the layout's
    // max-lines row (0..32767, reset 1): "40000" narrows to -25536, fails the range, the error
    // names -25536 and the field becomes 1.
    if (!row.keep_bad_value) {
        if (row.unsigned_number) {
            *row.unsigned_number = static_cast<unsigned>(row.reset);
        } else {
            *row.number = static_cast<int>(row.reset);
        }
    }
    // The error is returned even when the bad value is kept.
    return error;
}

// Without clear_first the found words' bits are ORed onto what the field already holds, so two
// lines of the same keyword add up; add_listed_words's error text is passed back as is.
std::string apply_word_bits(const KeywordRow& row, std::string value) {
    if (row.clear_first) *row.number = 0;
    return add_listed_words(std::move(value), row.keyword, row.bits, row.bit_count,
                            [&row](const WordBit& found) { *row.number |= found.bit; });
}

// The start of every row builder: the keyword and the kind of its value.
KeywordRow row_of(const char* keyword, ValueKind kind) {
    KeywordRow row;
    row.keyword = keyword;
    row.kind = kind;
    return row;
}

// A row whose value goes into an int field.
KeywordRow int_row(const char* keyword, ValueKind kind, int& field) {
    KeywordRow row = row_of(keyword, kind);
    row.number = &field;
    return row;
}

// reset is what apply_number stores when a value falls outside low..high.
KeywordRow with_range(KeywordRow row, long low, long high, long reset) {
    row.low = low;
    row.high = high;
    row.reset = reset;
    return row;
}

}  // namespace

// Matches case-insensitively: only NO gives 0 and only YES gives 1; any other value leaves result
// unchanged and returns the error text.
std::string cfg_yesno(int& result, std::string_view keyword, std::string_view value) {
    if (equal_ignore_case(value, "NO")) {
        result = 0;
        return {};
    }
    if (equal_ignore_case(value, "YES")) {
        result = 1;
        return {};
    }
    // The keyword is copied into a std::string because a string_view need not end in a null
    // character, and the format takes a C string.
    std::string k(keyword);
    return format_text(TXT(cfg_yesno_error), k.c_str());
}

// word0 maps to 0 and word1 to 1, tried in that order; on no match result keeps its value.
std::string cfg_choice2(int& result, std::string_view keyword, std::string_view value,
                        const char* word0, const char* word1) {
    if (equal_ignore_case(value, word0)) {
        result = 0;
        return {};
    }
    if (equal_ignore_case(value, word1)) {
        result = 1;
        return {};
    }
    std::string k(keyword);
    return format_text(TXT(cfg_choice2_error), k.c_str(), word0, word1);
}

// The result is the index of the first word that matches, 0 to 2.
std::string cfg_choice3(int& result, std::string_view keyword, std::string_view value,
                        const char* word0, const char* word1, const char* word2) {
    const char* words[] = {word0, word1, word2};
    for (int i = 0; i < 3; ++i) {
        if (equal_ignore_case(value, words[i])) {
            result = i;
            return {};
        }
    }
    std::string k(keyword);
    return format_text(TXT(cfg_choice3_error), k.c_str(), word0, word1, word2);
}

// Builds a sort code: the low bits hold one key (IGNORE 0, SIZE 1, DATE 2, ALPHA 3) and each NEW
// adds 8; a leading '!' on the key sets reverse. Example: "!DATE,NEW" gives order 10 and reverse
// 1.
std::string cfg_order(int& order, int& reverse, std::string_view value) {
    static const WordBit keys[] = {{"IGNORE", 0}, {"SIZE", 1}, {"DATE", 2}, {"ALPHA", 3}};
    order = 0;
    for (std::string item : split_list(value)) {
        if (equal_ignore_case(item, "NEW")) {
            order += 8;
            continue;
        }
        // reverse is set only by a key item, so a list of just NEW leaves it as it was.
        reverse = 0;
        if (!item.empty() && item[0] == '!') {
            reverse = 1;
            item.erase(0, 1);
        }
        // Checked before the key is looked up: once a nonzero key is in order, any further key
        // item fails, so "SIZE,DATE" is an error; IGNORE adds 0, so "IGNORE,SIZE" passes with
        // order 1.
        if ((order & ~8) != 0) return TXT(cfg_order_error);
        const WordBit* key = nullptr;
        for (const WordBit& k : keys) {
            if (equal_ignore_case(item, k.word)) key = &k;
        }
        // On an error, order keeps what the earlier items added.
        if (!key) return TXT(cfg_order_error);
        order += key->bit;
    }
    return {};
}

// Upper-cases the caller's string in place, then ORs the bit of each listed type into bits without
// clearing it first; errors always name MSGTYPE, whatever keyword the row carries.
std::string cfg_msgtype(std::string& value, int& bits) {
    static const WordBit types[] = {
        {"TEXT", kMsgText}, {"FIDO", kMsgFido}, {"ECHO", kMsgEcho}, {"SQUISH", kMsgSquish}};
    to_upper_ascii(value);
    return add_listed_words(value, "MSGTYPE", types, std::size(types),
                            [&bits](const WordBit& found) { bits |= found.bit; });
}

std::string not_valid_text(std::string_view item, std::string_view keyword) {
    std::string i(item), k(keyword);
    return format_text(TXT(cfg_not_valid), i.c_str(), k.c_str());
}

// The value is narrowed to int for the format's integer argument.
std::string out_of_range_text(long value, std::string_view keyword) {
    std::string k(keyword);
    return format_text(TXT(cfg_out_of_range), static_cast<int>(value), k.c_str());
}

// Stores value in the field the row points to, as the row's kind directs; an empty return means
// success, any other text is the error to report.
std::string apply_row(const KeywordRow& row, std::string value) {
    switch (row.kind) {
        case ValueKind::text:
            // The value is cut before the case rule is applied.
            cut(value, row.limit);
            apply_case(value, row.case_rule);
            *row.text = value;
            return {};
        case ValueKind::directory:
            store_directory(*row.text, value, row.limit);
            return {};
        case ValueKind::text_block:
            // A line that would pass the limit is dropped without an error; the test counts the
            // value but not the newline added after it.
            if (row.text->size() + value.size() <= row.limit) {
                *row.text += value;
                *row.text += '\n';
            }
            return {};
        case ValueKind::yes_no:
            return cfg_yesno(*row.number, row.keyword, value);
        case ValueKind::choice:
            // A row built with word2 null counts 2 words (see choice_row); any other count takes
            // the three-word form.
            if (row.word_count == 2) {
                return cfg_choice2(*row.number, row.keyword, value, row.words[0], row.words[1]);
            }
            return cfg_choice3(*row.number, row.keyword, value, row.words[0], row.words[1],
                               row.words[2]);
        case ValueKind::number:
            return apply_number(row, value);
        case ValueKind::sort_order:
            return cfg_order(*row.number, *row.second, value);
        case ValueKind::message_types:
            return cfg_msgtype(value, *row.number);
        case ValueKind::word_bits:
            return apply_word_bits(row, value);
        case ValueKind::board_type:
            *row.board = bbstype_of(value);
            if (*row.board == BoardType::none) return not_valid_text(value, row.keyword);
            return {};
        case ValueKind::character:
            // Only the first character is kept; an empty value leaves the field unchanged.
            if (!value.empty()) *row.character = value[0];
            return {};
        case ValueKind::special:
            return row.special(value);
    }
    // Reached only for a kind that none of the cases names.
    return kUnknownKeyword;
}

// Finds the row by exact, case-sensitive comparison with its keyword; the first match in table
// order wins, and a keyword no row has gives kUnknownKeyword.
std::string apply_keyword(const std::vector<KeywordRow>& rows, const std::string& keyword,
                          std::string value) {
    for (const KeywordRow& row : rows) {
        if (keyword == row.keyword) return apply_row(row, std::move(value));
    }
    return kUnknownKeyword;
}

// Each call builds a new table whose rows point into cfg's fields, so the table must not be used
// after cfg is gone. The three message sections share one builder, told which section it serves;
// unknown, skip and none get an empty table, so every keyword there is unknown.
std::vector<KeywordRow> section_rows(Config& cfg, Section section) {
    switch (section) {
        case Section::system:
            return system_rows(cfg);
        case Section::maintenance:
            return maintenance_rows(cfg);
        case Section::repack:
            return repack_rows(cfg);
        case Section::announce:
            return announce_rows(cfg);
        case Section::netmail:
            return message_rows(cfg.netmail_cfg, section);
        case Section::echomail:
            return message_rows(cfg.echomail_cfg, section);
        case Section::squish:
            return message_rows(cfg.squish_cfg, section);
        case Section::filelist:
            return filelist_rows(cfg.list_cfg);
        case Section::unknown:
        case Section::skip:
        case Section::none:
            break;
    }
    return {};
}

std::string cfg_section_keyword(Config& cfg, Section section, const std::string& keyword,
                                const std::string& value) {
    // The section's table is rebuilt for every keyword.
    return apply_keyword(section_rows(cfg, section), keyword, value);
}

// Adds one layout's keywords to rows, bound to output's fields, so output must outlive them;
// AREAHEADER and DESCRJUSTIFIED have the same name in every layout, the other names come from
// keywords.
void append_layout_rows(std::vector<KeywordRow>& rows, const LayoutKeywords& keywords,
                        output_def& output) {
    // Static, because the word-bits row keeps a pointer to this table after the function returns.
    static const WordBit kLineFormat[] = {
        {"SIZE", kShowSize}, {"DATE", kShowDate}, {"TIME", kShowTime}};
    descr_format& f = output.format;
    rows.insert(
        rows.end(),
        {
            text_row(keywords.header, output.header_files, kCfgListLen, CaseRule::path),
            text_row("AREAHEADER", output.area_template, kPathLen, CaseRule::path),
            text_row(keywords.footer, output.footer_files, kCfgListLen, CaseRule::path),
            order_row(keywords.order, output),
            choice_row(keywords.dl_counter, f.dl_counter, "IGNORE", "STRIP"),
            number_row(keywords.max_lines, f.max_lines, 0, 32767, kLayoutMaxLines),
            number_row(keywords.line_len, f.line_len, 38, 160, kLayoutLineLen),
            text_row(keywords.eol_mark, f.eol_mark, kEolMarkLen),
            choice_row(keywords.file_case, f.file_case, "IGNORE", "CAPITALIZE", "LOWERCASE"),
            choice_row(keywords.file_format, f.file_format, "DEFAULT", "DOS"),
            word_bits_row(keywords.line_format, f.line_format, kLineFormat, std::size(kLineFormat),
                          false),
            yes_no_row("DESCRJUSTIFIED", f.justified),
        });
}

// Sets a layout's kind, files and defaults; max_lines and line_len take the same constants their
// rows reset to, so a bad value restores the starting value.
void init_layout(output_def& output, int kind, const char* header, const char* area_template,
                 const char* footer) {
    output.kind = kind;
    output.header_files = header;
    output.area_template = area_template;
    output.footer_files = footer;
    output.format.max_lines = kLayoutMaxLines;
    output.format.line_len = kLayoutLineLen;
    output.format.justified = 0;
}

// apply_row cuts a value of this row to limit and then applies case_rule.
KeywordRow text_row(const char* keyword, std::string& field, size_t limit, CaseRule case_rule) {
    KeywordRow row = row_of(keyword, ValueKind::text);
    row.text = &field;
    row.limit = limit;
    row.case_rule = case_rule;
    return row;
}

// Built as a text row with the path case rule; only the kind differs, which makes apply_row store
// the value through store_directory.
KeywordRow directory_row(const char* keyword, std::string& field, size_t limit) {
    KeywordRow row = text_row(keyword, field, limit, CaseRule::path);
    row.kind = ValueKind::directory;
    return row;
}

KeywordRow text_block_row(const char* keyword, std::string& field, size_t limit) {
    KeywordRow row = text_row(keyword, field, limit);
    row.kind = ValueKind::text_block;
    return row;
}

KeywordRow yes_no_row(const char* keyword, int& field) {
    return int_row(keyword, ValueKind::yes_no, field);
}

// Passing no third word (null) gives a two-word choice.
KeywordRow choice_row(const char* keyword, int& field, const char* word0, const char* word1,
                      const char* word2) {
    KeywordRow row = int_row(keyword, ValueKind::choice, field);
    row.words = {word0, word1, word2};
    row.word_count = word2 ? 3 : 2;
    return row;
}

KeywordRow number_row(const char* keyword, int& field, long low, long high, long reset) {
    return with_range(int_row(keyword, ValueKind::number, field), low, high, reset);
}

// number stays unset; apply_number tells the two number kinds apart by whether unsigned_number is
// set.
KeywordRow unsigned_row(const char* keyword, unsigned& field, long low, long high, long reset) {
    KeywordRow row = row_of(keyword, ValueKind::number);
    row.unsigned_number = &field;
    return with_range(std::move(row), low, high, reset);
}

// The row writes the sort code to order and the reverse flag through second.
KeywordRow order_row(const char* keyword, output_def& output) {
    KeywordRow row = int_row(keyword, ValueKind::sort_order, output.order);
    row.second = &output.reverse;
    return row;
}

KeywordRow message_types_row(const char* keyword, int& field) {
    return int_row(keyword, ValueKind::message_types, field);
}

// bits must stay valid as long as the row is used, since only the pointer is stored.
KeywordRow word_bits_row(const char* keyword, int& field, const WordBit* bits, size_t count,
                         bool clear_first) {
    KeywordRow row = int_row(keyword, ValueKind::word_bits, field);
    row.bits = bits;
    row.bit_count = count;
    row.clear_first = clear_first;
    return row;
}

KeywordRow board_type_row(const char* keyword, BoardType& field) {
    KeywordRow row = row_of(keyword, ValueKind::board_type);
    row.board = &field;
    return row;
}

KeywordRow character_row(const char* keyword, char& field) {
    KeywordRow row = row_of(keyword, ValueKind::character);
    row.character = &field;
    return row;
}

// fn gets the value by reference, and the text it returns is apply_row's result.
KeywordRow special_row(const char* keyword, std::function<std::string(std::string&)> fn) {
    KeywordRow row = row_of(keyword, ValueKind::special);
    row.special = std::move(fn);
    return row;
}

}  // namespace kavrin

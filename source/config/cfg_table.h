// The keyword tables of the configuration sections: one row per keyword saying what
// kind of value it takes, which field it fills, how the value is cut and cased, its
// words and range and what a bad value does. The section handlers walk their table;
// keywords with an algorithm of their own carry a named function in their row.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/readcfg.h"
#include "text/textcase.h"
#include "text/valuescan.h"

namespace kavrin {

// The handler result for a keyword that the section does not know.
constexpr const char* kUnknownKeyword = "ERROR";

enum class ValueKind {
    text,           // cut to `limit`, then cased by `case_rule`
    directory,      // as text, then a trailing backslash (lower case); empty stays empty
    text_block,     // one line appended with "\n" while block and value fit `limit`
    yes_no,         // cfg_yesno
    choice,         // cfg_choice2 / cfg_choice3 over `words`
    number,         // "%i" into a 16-bit field, then the range test
    sort_order,     // cfg_order into `number` (order) and `second` (reverse)
    message_types,  // cfg_msgtype
    word_bits,      // upper-cased list of `bits` words ORed into the field
    board_type,     // bbstype_of; stores 0 and reports a word that is no board type
    character,      // the first character; an empty value changes nothing
    special,        // `special` does the work
};

// How a text value's case is changed: `path` lower-cases the DOS names of a path (or
// of each path of a comma list) and keeps a host path's own names as written.
enum class CaseRule { keep, lower, upper, path };

struct WordBit {
    const char* word;
    int bit;
};

struct KeywordRow {
    const char* keyword = "";
    ValueKind kind = ValueKind::text;

    // The field: one of these, as the kind needs.
    std::string* text = nullptr;
    int* number = nullptr;
    unsigned* unsigned_number = nullptr;  // 16-bit unsigned fields
    int* second = nullptr;                // sort_order: the reverse flag
    char* character = nullptr;
    BoardType* board = nullptr;

    size_t limit = 0;  // text: cut length; text_block: see above
    CaseRule case_rule = CaseRule::keep;

    std::array<const char*, 3> words{};  // choice: two or three words
    int word_count = 0;

    const WordBit* bits = nullptr;  // word_bits
    size_t bit_count = 0;
    bool clear_first = false;  // word_bits: the field is cleared first

    // number: the accepted range (of the field as stored, signed or unsigned) and
    // what a value outside it does: the field becomes `reset`, or keeps the value.
    long low = 0;
    long high = 0;
    long reset = 0;
    bool keep_bad_value = false;

    std::function<std::string(std::string& value)> special;
};

// Applies a keyword line to the row of its keyword: the empty text when accepted,
// an error text, or kUnknownKeyword when no row has the keyword.
std::string apply_keyword(const std::vector<KeywordRow>& rows, const std::string& keyword,
                          std::string value);
std::string apply_row(const KeywordRow& row, std::string value);

// The tables, bound to the records they fill.
// The table of a section code (Section::system ... Section::filelist); other codes have
// none (an empty table).
std::vector<KeywordRow> section_rows(Config& cfg, Section section);
std::vector<KeywordRow> system_rows(Config& cfg);
std::vector<KeywordRow> maintenance_rows(Config& cfg);
std::vector<KeywordRow> repack_rows(Config& cfg);
std::vector<KeywordRow> announce_rows(Config& cfg);
std::vector<KeywordRow> message_rows(MsgCfg& msg, Section section);
std::vector<KeywordRow> filelist_rows(ListCfg& list);

// The layout of the announcement and of the file lists: the same settings, each
// section naming them with its own prefix (MSGHEADER, LISTHEADER, ...). AREAHEADER and
// DESCRJUSTIFIED have the same name in both.
struct LayoutKeywords {
    const char* header;
    const char* footer;
    const char* order;
    const char* dl_counter;
    const char* max_lines;
    const char* line_len;
    const char* eol_mark;
    const char* file_case;
    const char* file_format;
    const char* line_format;
};
// Appends the rows of a layout to a section's table.
void append_layout_rows(std::vector<KeywordRow>& rows, const LayoutKeywords& keywords,
                        output_def& output);
// The defaults a section header gives a layout: its kind and files, one line of 78
// characters per file, not justified. The order, the counter mode, the end-of-line
// mark, the name case and form and the line format are left as they are.
void init_layout(output_def& output, int kind, const char* header, const char* area_template,
                 const char* footer);

// Section defaults, applied when the section's header is read.
void init_system_section(SystemCfg& system);
void init_maintenance_section(MaintCfg& maint);
void init_repack_section(RepackCfg& repack);
void init_announce_section(AnnounceCfg& announce);
// The defaults the three message sections share; they take SYSOPNAME, BBSNAME and
// BBSADDRESS as [SYSTEM] has set them.
void init_message_header(MsgCfg& msg, const SystemCfg& system);
void init_filelist_section(ListCfg& list);

// The handler of a section code: a keyword line (upper-cased keyword, trimmed value)
// applied to the section's table. The empty text, kUnknownKeyword, or an error text
// without a line number.
std::string cfg_section_keyword(Config& cfg, Section section, const std::string& keyword,
                                const std::string& value);

// The report of an item a keyword does not take ("\"%s\" is not a valid \"%s\" command!")
// and of a number outside a keyword's range.
std::string not_valid_text(std::string_view item, std::string_view keyword);
std::string out_of_range_text(long value, std::string_view keyword);

// Walks a comma list of words (upper-cased, matched exactly against the `word` of
// each table entry) and hands each item's entry to `add`; the first item that has no
// entry is reported as not valid for `keyword`, and the items before it stay added.
template <typename Entry, typename Add>
std::string add_listed_words(std::string value, std::string_view keyword, const Entry* entries,
                             size_t count, Add add) {
    to_upper_ascii(value);
    for (const std::string& item : split_list(value)) {
        const Entry* found = nullptr;
        for (size_t i = 0; i < count; ++i) {
            if (item == entries[i].word) found = &entries[i];
        }
        if (!found) return not_valid_text(item, keyword);
        add(*found);
    }
    return {};
}

// The row builders the tables are written with.
KeywordRow text_row(const char* keyword, std::string& field, size_t limit,
                    CaseRule case_rule = CaseRule::keep);
KeywordRow directory_row(const char* keyword, std::string& field, size_t limit);
KeywordRow text_block_row(const char* keyword, std::string& field, size_t limit);
KeywordRow yes_no_row(const char* keyword, int& field);
KeywordRow choice_row(const char* keyword, int& field, const char* word0, const char* word1,
                      const char* word2 = nullptr);
KeywordRow number_row(const char* keyword, int& field, long low, long high, long reset);
KeywordRow unsigned_row(const char* keyword, unsigned& field, long low, long high, long reset);
KeywordRow order_row(const char* keyword, output_def& output);
KeywordRow message_types_row(const char* keyword, int& field);
KeywordRow word_bits_row(const char* keyword, int& field, const WordBit* bits, size_t count,
                         bool clear_first);
KeywordRow board_type_row(const char* keyword, BoardType& field);
KeywordRow character_row(const char* keyword, char& field);
KeywordRow special_row(const char* keyword, std::function<std::string(std::string&)> fn);

}  // namespace kavrin

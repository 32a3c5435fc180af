// The configuration reader: the full read of kavrin.cfg into the configuration
// records, the re-read of one numbered definition into a configuration of its own,
// the section headers, and the value parsers that the section handlers share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"

namespace kavrin {

// Section codes (`cfg_section`).
enum class Section : int {
    unknown = -2,  // a header that is no known section
    skip = -1,     // lines passed over
    none = 0,      // no header met yet
    system = 1,
    maintenance = 2,
    repack = 3,
    announce = 4,
    netmail = 5,
    echomail = 6,
    squish = 7,
    filelist = 8,
};

// get_section's kind for the full read (the re-read passes the wanted section code).
constexpr Section kFullRead = Section::none;

// The error log that every read keeps in the home directory.
constexpr const char* kErrorLogName = "cfgerror.log";

// Reads the whole configuration file `cfg.cfg_name`: every section, and of the
// numbered sections only definition 1. Line errors are reported, counted and
// written to "cfgerror.log" in `home_dir` (deleted again after a clean read).
// Returns the number of line errors. A misplaced [SYSTEM] header, an unknown
// header and files that cannot be opened or written end the run (RunEnd, level 2).
int readcfg(Config& cfg, const std::string& home_dir);

// The check after reading (checkcfg) of the configuration a run starts with: when it
// finds problems, its reports go into "cfgerror.log" in `home_dir` as well, as the
// line errors of a read do. Returns the number of problems.
int check_configuration(Config& cfg, const std::string& home_dir);

// One numbered definition of [NETMAIL] (kind 5), [ECHOMAIL] (6), [SQUISH] (7) or
// [FILELIST] (8) as the run uses it: the configuration it was read over with the
// section read again (the section defaults, definition 1, then the definition), and
// checked again as a whole.
struct Definition {
    Config cfg;
    // The definition's number as the run shows it; definition 1 read by number comes
    // back as 0. In a walk, 0 when no definition follows.
    unsigned number = 0;
    // 0 when the definition is read and the check after reading found no problem;
    // otherwise the run does not use it.
    int problems = 0;
    // False when the file does not define the number asked for.
    bool defined = true;
};

// Reads definition `number` of `kind` over `from`. A number the file does not define
// is reported and counts as a problem. Line errors go into "cfgerror.log" as the full
// read's do; a clean read removes the file only while no read of the run wrote an
// error into it (`Config::errors_logged`).
Definition read_definition(const Config& from, const std::string& home_dir, Section kind,
                           unsigned number);

// Where a walk over a section's numbered definitions in file order stands: the
// definition visited last and where the line after its number begins. A walk starts
// at definition 1, which the full read loaded.
struct DefinitionCursor {
    unsigned number = 1;
    int32_t position = 0;
};

// Reads the definition after `cursor` over `from` and moves the cursor to it; its
// number is 0 when none follows. A definition that reuses the fields its section's
// defaults leave alone takes them from `from`: pass the definition read before.
Definition next_definition(const Config& from, const std::string& home_dir, Section kind,
                           DefinitionCursor& cursor);

// Recognises a section header and applies its defaults. `kind` kFullRead: every
// known header; a section code: only that section's header (for [FILELIST] the
// new-files list is then emptied), other known headers give Section::skip. The
// header's text is copied into `cfg_header` when its defaults are applied. Unknown
// headers give Section::unknown.
Section get_section(Config& cfg, const std::string& header, std::string& cfg_header, Section kind);

// Value parsers. Each returns the empty text when the value is accepted, else the
// error text; words are compared ignoring the case of A to Z.
std::string cfg_yesno(int& result, std::string_view keyword, std::string_view value);
std::string cfg_choice2(int& result, std::string_view keyword, std::string_view value,
                        const char* word0, const char* word1);
std::string cfg_choice3(int& result, std::string_view keyword, std::string_view value,
                        const char* word0, const char* word1, const char* word2);
// A sort order: IGNORE 0, SIZE 1, DATE 2, ALPHA 3, plus 8 for NEW; a leading "!"
// sets the reverse flag. Writes both fields as it goes.
std::string cfg_order(int& order, int& reverse, std::string_view value);
// ORs the message-type bits of a list (TEXT 1, FIDO 2, ECHO 4, SQUISH 8) into
// `bits`; never clears it. The value is upper-cased in place.
std::string cfg_msgtype(std::string& value, int& bits);

}  // namespace kavrin

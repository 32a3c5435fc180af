// find-first/find-next over host directories, with DOS attribute bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/doserr.h"

namespace dos {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// Sizes and times taken from the host are clamped to their DOS fields.
constexpr uint32_t kLargestFileSize = 0x8D67FFFEu;  // 0x8D67FFFF marks a missing file
constexpr int32_t kLargestFileTime = 0x7FFFFFFF;

struct DirEntry {
    std::string name;         // the host name, bytes as on disk
    uint8_t attributes = 0;   // 0x10 directory, 0x20 file, +0x01 no owner write, +0x02 hidden
    uint32_t size = 0;        // clamped
    int32_t mtime = 0;        // clamped, seconds since 1970
    bool is_symlink = false;  // the entry itself is a symbolic link (never followed for 0x10)
    // A valid DOS 8.3 name of file-name characters (base 1-8, extension 0-3, one dot
    // at most): the scan for new files sees only such regular, non-hidden files.
    bool dos_name = false;
};

// Hidden means a name starting with "." and the files the program creates hidden
// ("descript.ion" and its work files); register those names here.
bool is_hidden_name(std::string_view name);
void add_hidden_name(std::string_view lower_case_name);

// A file-name character: ASCII letters and digits, _ ^ $ ~ ! # % & - { } ( ) @ ' and
// the CP437 letters of German names (the umlauts and sharp s).
bool is_name_char(unsigned char c);

// Whether a name is a valid DOS 8.3 name of file-name characters.
bool is_dos_83_name(std::string_view name);

// find-first/find-next: `dos_pattern` is "dir\*.*" or "dir\NAME.EXT" with DOS
// wildcards; `attribute_mask` selects hidden, system and directory entries as DOS does
// (plain files are always found). The whole directory is read once at first().
class DirScan {
  public:
    // Error 2 when nothing matches, 18 (next) when no entry is left.
    Status first(std::string_view dos_pattern, uint8_t attribute_mask);
    Status next();
    const DirEntry& entry() const { return entries_[pos_]; }

  private:
    std::vector<DirEntry> entries_;
    size_t pos_ = 0;
};

// The order of a listing: names by bytes, or ignoring the case of ASCII letters (as
// capitals, bytes unsigned) with equal names in byte order, or the directory's own
// order (for a caller that orders or indexes the entries itself).
enum class ListOrder { bytes, ignoring_case, as_listed };

// Lists every entry of a directory once (all host entries, dot-files and long names
// included, without "." and ".."). The error when it cannot be read.
Status list_directory(std::string_view dos_dir, std::vector<DirEntry>& entries,
                      ListOrder order = ListOrder::bytes);

// The names a directory holds at this moment, read from the host past every cache (for
// a caller racing other writers for a new name), in the directory's own order and
// with "." and "..".
Status read_directory_names(std::string_view dos_dir, std::vector<std::string>& names);

}  // namespace dos

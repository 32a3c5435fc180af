// Area files: reading an area's file list in its three forms (FILES.BBS-style text,
// WME records, the WC3.x file database) as text lines, and writing the area file and
// the extra area file in a board type's form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "filebase/allfiles.h"
#include "filebase/pass.h"
#include "model/format.h"
#include "platform/dosfile.h"

namespace kavrin {

// Record sizes of the binary forms.
constexpr size_t kWmeRecordSize = 102;
constexpr size_t kAllfilesRecordSize = 297;

// The open area file of the area in work (one at a time), read as text lines.
struct AreaFile {
    std::unique_ptr<dos::DosFile> stream;    // null while closed
    std::string path;                        // the area file's path, for reports
    AreaFileForm form = AreaFileForm::text;  // the form it is read in (BBSTYPE's)
    uint16_t area_number = 0;                // WC3.x: the records of this area are read
    size_t next_record = 0;                  // WC3.x: the next of the area's records
    int64_t position = 0;                    // WC3.x: the read position behind the last record
    AreaFileRead read;                       // its stamp and what the reading found
    bool line_cut = false;                   // the last line read was cut to 1022 characters
    unsigned lines = 0;                      // text: the lines read so far
    dos::Status failure;                     // a read that failed: the reading ended there
    // WC3.x: the run's index of the database, for the reading.
    const AllfilesIndex* allfiles = nullptr;
};

// Opens the area file of the area in work: for reading, or with AUTOCREATEAREAFILE
// (not in a list-only pass) for update and creation, reporting a file it created.
// Reading starts at the beginning. False after a reported failure: the area is then
// passed over.
bool open_area_file(AreaPass& pass, AreaFile& file);

// The next line of the area file in BBSTYPE's form, without its line end, at most
// 1022 characters. False at the end, and after a read that failed, which
// `file.failure` then holds.
bool read_area_line(AreaPass& pass, AreaFile& file, std::string& line);
// One text line; a longer line is cut to 1022 characters, reported and noted in
// `file.line_cut`. A NUL, or a Ctrl-Z followed by anything but more Ctrl-Z bytes, is
// noted in `file.read`.
bool read_text_line(AreaFile& file, std::string& line);
// One WME record as a line: "NAME text", "+text" (a further description line), or
// an empty line.
bool read_wme_line(AreaFile& file, std::string& line);
// The next record of the area's number in the WC3.x file database, as a file line
// with the download counter and the uploader.
bool read_allfiles_line(const Config& cfg, AreaFile& file, std::string& line);

// Reports that the area in work is passed over ("Error: Skipping area no %u.").
void report_area_skipped(const AreaEntry& area);

// The read position and the size of the area file, for the progress of its reading.
int64_t area_file_position(AreaFile& file);
int64_t area_file_size(AreaFile& file);

void close_area_file(AreaFile& file);

// The extra area file's name by EXTRAAREAFILETYPE's naming; empty for none (a name
// that would be longer than a path is reported and gives none).
std::string extra_area_file_name(const AreaPass& pass);

// What became of a rewrite of an area file.
enum class AreaWrite {
    written,
    left_alone,  // it holds text the rewrite would lose, or it changed since it was read
    failed,      // it could not be opened for writing
};

// Writes the area file in BBSTYPE's form and layout. An area file that holds text its
// rewrite would lose, or that changed since it was read, is reported and left as it is;
// one that cannot be opened is reported. Lines another program appends while it is
// replaced are kept; where they list files this run added, the area file is written
// once more, without the run's lines of those files (write_area_file).
AreaWrite update_area_file(AreaPass& pass);
// Writes the extra area file in EXTRAAREAFILETYPE's form and layout.
void write_extra_area_file(AreaPass& pass);

// Modes of write_area_file.
constexpr int kWriteAreaFile = 0;   // the area's own area file (backed up when asked)
constexpr int kWriteExtraFile = 1;  // the extra area file

// Writes the file table to `path` as the area file `kind`: WME records, nothing for
// the WC3.x database, text lines otherwise. The area's own area file is written only
// while it is as it was read (changed_since_read), and keeps the lines another program
// appends to it while it is replaced (keep_appended_lines). When those lines list files
// this run added (kFlagAdded: file lines of the text form, records with a name of the
// WME form), it is written once more through a replace of its own, checked against the
// file as the first writing left it: without the run's lines of those files, the
// appended lines behind the table's as they came, so that each such file is listed once,
// by the other program's line. What is appended during that second writing is appended
// as it comes; a second writing that cannot be made leaves the lines appended to the
// first one's.
AreaWrite write_area_file(AreaPass& pass, std::string_view path, const AreaFileKind& kind,
                          int mode);
// The text form through the area template. A file that cannot be opened is reported
// and left as it was; a failed write ends the run (level 2).
AreaWrite write_text_area_file(AreaPass& pass, std::string_view path, const AreaFileLayout& layout,
                               int mode);
// The WME form: the file entries sorted by FILEORDER, a record per description line.
AreaWrite write_wme_area_file(AreaPass& pass, std::string_view path, const AreaFileLayout& layout,
                              int mode);

// A list another program appends to (an area file, DESCRIPT.ION), about to be rewritten
// through `out` (which holds it locked) from what was read of it (`read`): true, and
// reported, when it changed since it was read (it is then to be left as it is, as it is
// when it cannot be read again). While it is as read, `out` watches it for what is
// appended to it until the new file is in place (keep_appended_lines).
bool changed_since_read(dos::ReplaceFile& out, std::string_view path, const ListRead& read);
// Once `out` is committed over `path`: what another program, one that takes no lock,
// appended to the old list while it was replaced is appended to the new one as it was
// written (its Ctrl-Z bytes left out), a line or WME record it was still writing
// completed. An old list that was written over instead is reported. A failed write ends
// the run (level 2).
void keep_appended_lines(dos::ReplaceFile& out, std::string_view path, AreaFileForm form);

// Opens a file that is written beside `path` and renamed over it, waiting (with the
// lock prompt) while another node holds the old file locked. A failure after any
// other error, or the lock's when the wait is given up.
dos::OpenedReplacement open_replace_shared(std::string_view path, const char* mode);

}  // namespace kavrin

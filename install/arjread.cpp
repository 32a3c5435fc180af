// Unpacks an ARJ installation archive into a directory: finds and checks the headers,
// refuses entries it cannot or must not unpack, writes the rest (decoded or copied),
// restores their time stamps and read-only attribute and checks their CRC-32.
#include "install/arjread.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "install/arjdecode.h"
#include "model/byteview.h"
#include "platform/clock.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"

namespace install {

namespace {

// Every header starts with this id, little-endian.
constexpr uint16_t kHeaderId = 0xEA60;
constexpr uint8_t kHeaderIdLow = 0x60;
constexpr uint8_t kHeaderIdHigh = 0xEA;
// The basic header holds at least the fixed fields and at most this many bytes.
constexpr size_t kMinBasicHeader = 30;
constexpr size_t kMaxBasicHeader = 2600;
// A stored name and a comment with their zero bytes fit in these.
constexpr size_t kNameRoom = 512;
constexpr size_t kCommentRoom = 2048;
// The first header is looked for in this many leading bytes.
constexpr int64_t kSearchWindow = 25000;
constexpr size_t kCopyChunk = 4096;
constexpr int kHighestExtractVersion = 3;
constexpr int kHeaderCrcBytes = 4;
// Why a restored stamp is not looked at.
constexpr char kStampOnly[] = "the file is whole without its stamp";

// The basic header, field by field.
namespace hdr {
constexpr size_t first_size = 0;  // where the name starts
constexpr size_t archiver_version = 1;
constexpr size_t extract_version = 2;
constexpr size_t host = 3;
constexpr size_t flags = 4;
constexpr size_t method = 5;
constexpr size_t file_type = 6;
constexpr size_t datetime = 8;
constexpr size_t compressed_size = 12;
constexpr size_t original_size = 16;
constexpr size_t crc = 20;
constexpr size_t access_mode = 26;
}  // namespace hdr

constexpr uint8_t kHostMsDos = 0;
// An archiver on a UNIX host stores times as seconds since 1970, not as DOS dates.
constexpr uint8_t kHostUnix = 2;
constexpr uint8_t kFlagGarbled = 0x01;
// In the main header: the archive is one volume of several. In a local header: the
// file goes on in the next volume, or began in the previous one.
constexpr uint8_t kFlagVolume = 0x04;
constexpr uint8_t kFlagContinued = 0x08;
constexpr uint8_t kFlagSlashSeparator = 0x10;
constexpr uint8_t kMethodStored = 0;
constexpr uint8_t kMethodFastest = 4;
constexpr uint8_t kFirstArchiverVersion = 1;
constexpr uint8_t kTypeBinary = 0;
constexpr uint8_t kTypeText = 1;
constexpr uint16_t kReadOnly = 0x01;

// The installer's texts for unpacking.
namespace text {
constexpr LangText processing{"Processing installation archive: \"%s\"\n\r",
                              "Bearbeite Installationsarchiv: \"%s\"\n\r"};
constexpr LangText created{"Archive created: %s\n\r", "Archivierungsdatum: %s\n\r"};
constexpr LangText version{"Version not supported: %d, ",
                           "Version wird nicht unterst\x81tzt: %d, "};
constexpr LangText garbled{"File is password encrypted, ",
                           "Datei ist mit Pa\xE1wort gesch\x81tzt, "};
constexpr LangText split{"File is split across volumes, ",
                         "Datei ist auf mehrere Archivteile verteilt, "};
constexpr LangText method{"Method not supported: %d, ", "Methode wird nicht unterst\x81tzt: %d, "};
constexpr LangText file_type{"File type not supported: %d, ",
                             "Filetyp wird nicht unterst\x81tzt: %d, "};
constexpr LangText skipped{"Skipped \"%s\"\n\r",
                           "\x9A"
                           "bergehe \"%s\"\n\r"};
constexpr LangText no_directory{"Unable to create directory! Error no %i: %s\r",
                                "Directory kann nicht erzeugt werden! Fehler Nr.%i: %s\r"};
constexpr LangText exists{"\"%s\" already exists, ", "\"%s\" existiert schon, "};
constexpr LangText cannot_open{"Can't open \"%s\"",
                               "Kann \"%s\" nicht \x94"
                               "ffnen"};
constexpr LangText inhailing{"Inhailing \"%s\"", "Beatme \"%s\""};
constexpr LangText binary{"  Binary file!", "  Bin\x84res File!"};
constexpr LangText crc_ok{"CRC OK\n\r", "CRC OK\n\r"};
constexpr LangText crc_error{"CRC error!\n\r", "CRC Fehler!\n\r"};
constexpr LangText not_archive{"\"%s\" is not a \"The Quessamire\" installation archive!",
                               "\"%s\" ist kein \"The Quessamire\" Installationsarchiv!"};
constexpr LangText volume{"\"%s\" is part of a multi-volume archive!",
                          "\"%s\" ist Teil eines mehrteiligen Archivs!"};
constexpr LangText bad_comment{"Invalid comment header", "Kommentar-Header ung\x81ltig"};
constexpr LangText bad_header{"Bad header", "Header defekt"};
constexpr LangText header_crc{"Header CRC error!", "CRC-Fehler im Header!"};
constexpr LangText read_error{"Can't read file or unexpected end of file",
                              "Kann file nicht lesen oder fr\x81hzeitiges Filende"};
constexpr LangText write_error{"Can't write file. Disk full?",
                               "Kann Datei nicht schreiben, Disk voll?"};
constexpr LangText no_memory{"\n\n\rOut of memory.\n\n\r", "\n\n\rNicht genug Speicher.\n\n\r"};
constexpr LangText bad_code{"Bad Huffman code", "Fehlerhafter Huffmancode"};
constexpr LangText datetime{"%02u-%02u-%04u %02u:%02u:%02u", "%02u.%02u.%04u %02u:%02u:%02u"};
}  // namespace text

constexpr std::array<char, 4> kSpinnerMarks = {'|', '/', '-', '\\'};

// The common reflected CRC-32 (polynomial 0xEDB88320).
constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

class Crc32 {
  public:
    void reset() { reg_ = 0xFFFFFFFFu; }
    void update(const uint8_t* data, size_t n) {
        uint32_t reg = reg_;
        for (size_t i = 0; i < n; ++i) reg = kCrcTable[(reg ^ data[i]) & 0xFF] ^ (reg >> 8);
        reg_ = reg;
    }
    bool matches(uint32_t stored) const { return ~reg_ == stored; }

  private:
    uint32_t reg_ = 0xFFFFFFFFu;
};

std::string format_text(const char* format, va_list args) {
    char small[256];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    return out;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string lower_case(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

void strip_high_bits(std::string& s) {
    for (char& c : s) c = char(c & 0x7F);
}

// A stored name is written only when it stays inside the target: no root, no drive,
// no empty, "." or ".." component, no control bytes. "\" and "/" both separate.
bool is_safe_entry_name(std::string_view name) {
    if (name.empty() || is_separator(name.front())) return false;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size()) {
            const auto c = static_cast<unsigned char>(name[i]);
            if (c < 0x20 || c == 0x7F || c == ':') return false;
            if (!is_separator(name[i])) continue;
        }
        const std::string_view part = name.substr(start, i - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = i + 1;
    }
    return true;
}

// Seconds since 1970 of a DOS date and time taken as local time; -1 when it has none.
int64_t dos_datetime_to_time(uint32_t dos) {
    std::tm tm{};
    tm.tm_sec = int((dos & 0x1F) * 2);
    tm.tm_min = int((dos >> 5) & 0x3F);
    tm.tm_hour = int((dos >> 11) & 0x1F);
    tm.tm_mday = int((dos >> 16) & 0x1F);
    tm.tm_mon = int((dos >> 21) & 0x0F) - 1;
    tm.tm_year = int(dos >> 25) + 80;
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

// Seconds since 1970 of an entry's time field, by the host that made the entry.
int64_t entry_time(uint32_t stamp, uint8_t host) {
    return host == kHostUnix ? int64_t(stamp) : dos_datetime_to_time(stamp);
}

std::string format_datetime(unsigned day, unsigned month, unsigned year, unsigned hour,
                            unsigned minute, unsigned second, Language language) {
    char buffer[72];
    std::snprintf(buffer, sizeof buffer, text::datetime.pick(language), day, month, year, hour,
                  minute, second);
    return buffer;
}

// An entry's time field as the messages show it, in local time.
std::string format_entry_time(uint32_t stamp, uint8_t host, Language language) {
    if (host != kHostUnix) return format_dos_datetime(stamp, language);
    const std::tm tm = dos::local_time(int64_t(stamp));
    return format_datetime(unsigned(tm.tm_mday), unsigned(tm.tm_mon + 1),
                           unsigned(tm.tm_year + 1900), unsigned(tm.tm_hour), unsigned(tm.tm_min),
                           unsigned(tm.tm_sec), language);
}

// The fields of the header in work.
struct EntryHeader {
    uint8_t archiver_version = 0;
    uint8_t extract_version = 0;
    uint8_t host = 0;
    uint8_t flags = 0;
    uint8_t method = 0;
    uint8_t file_type = 0;
    uint32_t datetime = 0;  // a DOS date and time, or seconds since 1970 (UNIX host)
    uint32_t compressed_size = 0;
    uint32_t original_size = 0;
    uint32_t crc = 0;
    uint16_t access_mode = 0;
    std::string name;
    std::string comment;
    int64_t data_start = 0;  // archive offset of the compressed data
};

class ArchiveReader final : public DecodeIo {
  public:
    ArchiveReader(std::string_view archive, std::string_view target, Language language,
                  UnpackView& view)
        : archive_name_(lower_case(archive)),
          target_(lower_case(target)),
          language_(language),
          view_(view) {
        if (target_.empty() || !is_separator(target_.back())) target_ += '\\';
    }

    int read_archive();

    size_t read_packed(uint8_t* buffer, size_t n) override;
    void write_out(const uint8_t* data, size_t n) override;
    void spinner_step() override;

  private:
    void show(LangText format, ...);
    [[noreturn]] void fatal(LangText format, ...);

    int get_byte();
    uint16_t get_word();
    uint32_t get_dword();
    size_t read_with_crc(uint8_t* buffer, size_t n);

    int64_t find_first_header();
    bool read_entry_header(bool main);
    void take_header_fields(size_t size);
    bool check_entry();
    void refuse_entry();
    void extract_entry();
    bool create_directories(const std::string& output_path);
    void produce_data();
    void copy_stored();
    void skip_entry_data();
    void restore_file_stamp(const std::string& path);
    bool foreign() const { return entry_.host != kHostMsDos; }

    std::string archive_name_;
    uint8_t archive_flags_ = 0;  // the main header's
    std::string target_;
    Language language_;
    UnpackView& view_;
    std::unique_ptr<dos::DosFile> archive_;
    std::unique_ptr<dos::DosFile> output_;
    std::array<uint8_t, kMaxBasicHeader> header_{};
    EntryHeader entry_;
    Crc32 crc_;
    uint32_t packed_left_ = 0;
    std::vector<uint8_t> text_bytes_;
    int errors_ = 0;
    size_t spinner_ = 0;
};

void ArchiveReader::show(LangText format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = format_text(format.pick(language_), args);
    va_end(args);
    view_.print(out);
}

void ArchiveReader::fatal(LangText format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = format_text(format.pick(language_), args);
    va_end(args);
    throw UnpackFatal(out);
}

void ArchiveReader::spinner_step() {
    const char mark[] = {'(', kSpinnerMarks[spinner_], ')', '\b', '\b', '\b'};
    spinner_ = (spinner_ + 1) % kSpinnerMarks.size();
    view_.print(std::string(mark, sizeof mark));
}

// ---------------------------------------------------------------------------
// Reading the archive

int ArchiveReader::get_byte() {
    const int c = archive_->get_char();
    if (c == EOF) fatal(text::read_error);
    return c;
}

uint16_t ArchiveReader::get_word() {
    const int low = get_byte();
    return uint16_t(low | (get_byte() << 8));
}

uint32_t ArchiveReader::get_dword() {
    const uint32_t low = get_word();
    return low | (uint32_t(get_word()) << 16);
}

size_t ArchiveReader::read_with_crc(uint8_t* buffer, size_t n) {
    const dos::Result<size_t> got = archive_->read(buffer, n);
    if (!got) fatal(text::read_error);
    crc_.update(buffer, *got);
    return *got;
}

size_t ArchiveReader::read_packed(uint8_t* buffer, size_t n) {
    const size_t take = std::min<size_t>(n, packed_left_);
    if (take == 0) return 0;
    const dos::Result<size_t> got = archive_->read(buffer, take);
    if (!got || *got != take) fatal(text::read_error);
    packed_left_ -= uint32_t(take);
    return take;
}

int ArchiveReader::read_archive() {
    dos::OpenedFile opened = dos::DosFile::open(archive_name_, "rb", dos::ShareMode::deny_none);
    if (!opened) fatal(text::cannot_open, archive_name_.c_str());
    archive_ = std::move(opened).take();
    show(text::processing, archive_name_.c_str());
    const int64_t first = find_first_header();
    if (first < 0) fatal(text::not_archive, archive_name_.c_str());
    if (!archive_->seek(first)) fatal(text::read_error);
    if (!read_entry_header(true)) fatal(text::bad_comment);
    // A volume holds pieces of files, which would be written cut short.
    if (entry_.flags & kFlagVolume) fatal(text::volume, archive_name_.c_str());
    archive_flags_ = entry_.flags;
    show(text::created, format_entry_time(entry_.datetime, entry_.host, language_).c_str());
    while (read_entry_header(false)) extract_entry();
    archive_.reset();
    return errors_;
}

// A header is a 0x60 0xEA pair, a size the basic header can have, and that many bytes
// whose CRC follows them.
int64_t ArchiveReader::find_first_header() {
    const int64_t size = archive_->size();
    if (size < 0) fatal(text::read_error);
    const int64_t limit = std::min(size - 2, kSearchWindow);
    int64_t p = 0;
    while (p < limit) {
        if (!archive_->seek(p)) fatal(text::read_error);
        int previous = get_byte();
        for (;;) {
            if (p >= limit) return -1;
            const int current = get_byte();
            if (previous == kHeaderIdLow && current == kHeaderIdHigh) break;
            previous = current;
            ++p;
        }
        const size_t header_size = get_word();
        if (header_size >= kMinBasicHeader && header_size <= kMaxBasicHeader) {
            crc_.reset();
            read_with_crc(header_.data(), header_size);
            if (crc_.matches(get_dword())) return p;
        }
        ++p;
    }
    return -1;
}

// Reads the next header into entry_; false at the end marker.
bool ArchiveReader::read_entry_header(bool main) {
    if (get_word() != kHeaderId) {
        if (main) fatal(text::not_archive, archive_name_.c_str());
        fatal(text::bad_header);
    }
    const size_t size = get_word();
    if (size == 0) return false;
    if (size < kMinBasicHeader || size > kMaxBasicHeader) fatal(text::bad_header);
    crc_.reset();
    if (read_with_crc(header_.data(), size) != size) fatal(text::read_error);
    if (!crc_.matches(get_dword())) fatal(text::header_crc);
    take_header_fields(size);
    while (const uint16_t extended = get_word()) {
        if (!archive_->seek(int64_t(extended) + kHeaderCrcBytes, SEEK_CUR)) fatal(text::read_error);
    }
    entry_.data_start = archive_->tell();
    if (entry_.data_start < 0) fatal(text::read_error);
    return true;
}

// The name and the comment must end with their zero bytes inside the header and
// inside their room.
void ArchiveReader::take_header_fields(size_t size) {
    const kavrin::ByteView view(header_.data(), size);
    EntryHeader& e = entry_;
    e = EntryHeader{};
    e.archiver_version = view.u8(hdr::archiver_version);
    e.extract_version = view.u8(hdr::extract_version);
    e.host = view.u8(hdr::host);
    e.flags = view.u8(hdr::flags);
    e.method = view.u8(hdr::method);
    e.file_type = view.u8(hdr::file_type);
    e.datetime = view.u32(hdr::datetime);
    e.compressed_size = view.u32(hdr::compressed_size);
    e.original_size = view.u32(hdr::original_size);
    e.crc = view.u32(hdr::crc);
    e.access_mode = view.u16(hdr::access_mode);

    const size_t name_at = view.u8(hdr::first_size);
    if (name_at < kMinBasicHeader || name_at >= size) fatal(text::bad_header);
    e.name = view.zero_text(name_at, kNameRoom);
    const size_t comment_at = name_at + e.name.size() + 1;
    if (e.name.size() >= kNameRoom || comment_at > size) fatal(text::bad_header);
    e.comment = view.zero_text(comment_at, kCommentRoom);
    if (e.comment.size() >= kCommentRoom || comment_at + e.comment.size() >= size) {
        fatal(text::bad_header);
    }
    if (foreign()) {
        strip_high_bits(e.name);
        strip_high_bits(e.comment);
    }
    // The path flag, the entry's own or the main header's, says that "/" stands for
    // the DOS backslash.
    if ((e.flags | archive_flags_) & kFlagSlashSeparator)
        std::replace(e.name.begin(), e.name.end(), '/', '\\');
}

// ---------------------------------------------------------------------------
// One entry

// Reports a refused entry and passes over it; true when it can be unpacked.
bool ArchiveReader::check_entry() {
    if (entry_.extract_version > kHighestExtractVersion) {
        show(text::version, int(entry_.extract_version));
    } else if (entry_.flags & kFlagGarbled) {
        show(text::garbled);
    } else if (entry_.flags & (kFlagVolume | kFlagContinued)) {
        show(text::split);
    } else if (entry_.method > kMethodFastest ||
               (entry_.method == kMethodFastest &&
                entry_.archiver_version == kFirstArchiverVersion)) {
        show(text::method, int(entry_.method));
    } else if (entry_.file_type != kTypeBinary && entry_.file_type != kTypeText) {
        show(text::file_type, int(entry_.file_type));
    } else if (is_safe_entry_name(entry_.name)) {
        return true;
    }
    refuse_entry();
    return false;
}

void ArchiveReader::refuse_entry() {
    show(text::skipped, lower_case(entry_.name).c_str());
    skip_entry_data();
    ++errors_;
}

void ArchiveReader::skip_entry_data() {
    if (!archive_->seek(entry_.data_start + int64_t(entry_.compressed_size))) {
        fatal(text::read_error);
    }
}

// Creates the directories of the entry's path below the target, one component at a
// time. A component that exists must be a directory itself, not a link to one: a
// link could lead outside the target.
bool ArchiveReader::create_directories(const std::string& output_path) {
    for (size_t at = output_path.find_first_of("\\/", target_.size()); at != std::string::npos;
         at = output_path.find_first_of("\\/", at + 1)) {
        const std::string dir = output_path.substr(0, at);
        dos::FileStatus status;
        int number = 0;
        if (dos::file_status(dir, status, true)) {
            if (status.is_directory && !status.is_symlink) continue;
            number = 5;
        } else if (const dos::Status made = dos::make_directory(dir); !made) {
            number = made.number();
        }
        if (number == 0) continue;
        const dos::ErrorReport report = dos::error_report(number);
        show(text::no_directory, report.number, report.text);
        refuse_entry();
        return false;
    }
    return true;
}

void ArchiveReader::extract_entry() {
    if (!check_entry()) return;
    std::string name = entry_.name;
    if (foreign()) std::transform(name.begin(), name.end(), name.begin(), ascii_upper);
    std::replace(name.begin(), name.end(), '/', '\\');
    const std::string output_path = target_ + name;
    const std::string shown = lower_case(entry_.name);
    if (!create_directories(output_path)) return;

    dos::FileStatus status;
    if (dos::file_status(output_path, status, true)) {
        show(text::exists, shown.c_str());
        refuse_entry();
        return;
    }
    // Created exclusively, so that nothing that appeared meanwhile (a link above all)
    // is written through. Text entries are written as the bytes they decode to: they
    // hold their CR LF already.
    dos::OpenedFile created =
        dos::DosFile::open(output_path, "wxb", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!created) {
        show(text::cannot_open, output_path.c_str());
        view_.print("\n\r");
        skip_entry_data();
        ++errors_;
        return;
    }
    output_ = std::move(created).take();
    show(text::inhailing, shown.c_str());
    if (foreign() && entry_.file_type == kTypeBinary) show(text::binary);
    view_.print("  ");

    crc_.reset();
    produce_data();
    const dos::Status closed = output_->close();
    output_.reset();
    if (!closed) fatal(text::write_error);
    skip_entry_data();
    restore_file_stamp(output_path);
    if (crc_.matches(entry_.crc)) {
        show(text::crc_ok);
    } else {
        show(text::crc_error);
        ++errors_;
    }
}

void ArchiveReader::produce_data() {
    packed_left_ = entry_.compressed_size;
    try {
        if (entry_.method == kMethodStored) {
            copy_stored();
        } else if (entry_.method == kMethodFastest) {
            expand_fast(*this, entry_.original_size);
        } else {
            expand_lzh(*this, entry_.original_size);
        }
    } catch (const BadHuffmanCode&) {
        fatal(text::bad_code);
    } catch (const std::bad_alloc&) {
        fatal(text::no_memory);
    }
}

// Later reads fall on 4096-byte boundaries of the archive.
void ArchiveReader::copy_stored() {
    std::vector<uint8_t> buffer(kCopyChunk);
    spinner_step();
    const int64_t position = archive_->tell();
    if (position < 0) fatal(text::read_error);
    size_t chunk = kCopyChunk - size_t(position % int64_t(kCopyChunk));
    while (packed_left_ > 0) {
        chunk = std::min<size_t>(chunk, packed_left_);
        if (read_packed(buffer.data(), chunk) != chunk) fatal(text::read_error);
        spinner_step();
        write_out(buffer.data(), chunk);
        chunk = kCopyChunk;
    }
}

void ArchiveReader::write_out(const uint8_t* data, size_t n) {
    crc_.update(data, n);
    const uint8_t* out = data;
    if (foreign() && entry_.file_type == kTypeText) {
        text_bytes_.assign(data, data + n);
        for (uint8_t& b : text_bytes_) b &= 0x7F;
        out = text_bytes_.data();
    }
    if (output_->write(out, n) != n) fatal(text::write_error);
}

// The time stamp always; of the attributes only read-only exists on the host, and
// only MS-DOS entries carry DOS attributes.
void ArchiveReader::restore_file_stamp(const std::string& path) {
    const int64_t mtime = entry_time(entry_.datetime, entry_.host);
    if (mtime != -1) dos::set_aside(dos::set_file_time(path, mtime), kStampOnly);
    if (!foreign() && (entry_.access_mode & kReadOnly))
        dos::set_aside(dos::set_read_only(path), kStampOnly);
}

}  // namespace

std::string format_dos_datetime(uint32_t dos, Language language) {
    return format_datetime((dos >> 16) & 0x1F, (dos >> 21) & 0x0F, (dos >> 25) + 1980,
                           (dos >> 11) & 0x1F, (dos >> 5) & 0x3F, (dos & 0x1F) * 2, language);
}

int unpack_archive(std::string_view archive_path, std::string_view target_dir, Language language,
                   UnpackView& view) {
    ArchiveReader reader(archive_path, target_dir, language, view);
    return reader.read_archive();
}

}  // namespace install

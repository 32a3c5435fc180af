// Unpacks an ARJ installation archive into a directory: finds and checks the headers,
// refuses entries it cannot or must not unpack, writes the rest (decoded or copied),
// restores their time stamps and read-only attribute and checks their CRC-32.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "install/langtext.h"

namespace install {

// What the unpacking shows in the installer's main window. Every text arrives
// finished (names already filled in); the turning progress mark arrives as
// "(|)\b\b\b" and its three followers.
class UnpackView {
  public:
    virtual ~UnpackView() = default;
    virtual void print(const std::string& text) = 0;
};

// A failure after which the installation cannot go on: a damaged or foreign archive,
// a read or write error, no memory. `text` is finished; the installer ends with it
// and `exit_code`. Files written before it stay.
class UnpackFatal : public std::runtime_error {
  public:
    static constexpr int kExitCode = 3;
    explicit UnpackFatal(const std::string& text) : std::runtime_error(text) {}
    int exit_code() const { return kExitCode; }
};

// Unpacks every entry of the archive at `archive_path` (a DOS path) into
// `target_dir`, which exists. Returns the number of entries that were refused, could
// not be written or failed their CRC check; throws UnpackFatal.
[[nodiscard]] int unpack_archive(std::string_view archive_path, std::string_view target_dir,
                                 Language language, UnpackView& view);

// The archive's DOS date and time ("12-03-1993 11:16:00"; German with full stops).
std::string format_dos_datetime(uint32_t dos_datetime, Language language);

}  // namespace install

// The bytes a terminal acts on: escape sequences taken apart (colour told from the
// commands), and the control bytes of a text shown in caret form (^N, ^[) where it is
// read on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavrin {

// Where the escape sequence that begins with the ESC at `at` of `text` ends (the index
// behind it), and whether it is a colour sequence (ESC [, digits and ";", then m). What
// counts as the sequence is what a terminal takes in as one command:
// - CSI (ESC [): parameter and intermediate bytes (0x20-0x3F) up to a final byte
//   (0x40-0x7E);
// - a control string (ESC P, X, ], ^, _): up to the string terminator ESC \, for OSC
//   (ESC ]) also up to BEL, which terminals take there;
// - any other: intermediate bytes (0x20-0x2F) and one final byte (0x30-0x7E).
// A sequence that breaks off (a byte out of its ranges, or the end of the text) ends
// there, and the byte that broke it is not part of it; a string without its terminator
// runs to the end of the text, as a terminal would swallow it.
size_t escape_sequence_end(const char* text, size_t length, size_t at, bool& colour);

// A set of the control bytes 0x00-0x1F: bit n stands for the byte n.
using ControlBytes = uint32_t;
constexpr ControlBytes control_byte(char c) {
    return ControlBytes{1} << static_cast<unsigned char>(c);
}
// The log is read with a terminal (cat, less, tail -f): every control byte but the line
// feed, which ends its lines, is shown; so is an ESC that is no colour.
constexpr ControlBytes kLogShows = ~control_byte('\n');
// A message's text keeps its control bytes, which a DOS board shows as pictures (the
// note, the bullet, the sun); only a command to the reader's terminal is shown.
constexpr ControlBytes kMessageShows = control_byte('\x1b');
// The console draws every byte as its CP437 picture but the few it acts on: a report
// shows those where a name or a text from outside brings them (line feeds break the
// program's own reports into lines, and stay).
constexpr ControlBytes kScreenReportShows =
    control_byte('\a') | control_byte('\b') | control_byte('\r');

// A name from the disk in a report: every control byte, so that a name never breaks
// the report's line either (a line of the notify message that begins inside the name
// could pass for a control line of the message).
constexpr ControlBytes kNameShows = ~ControlBytes{0};

// Shows each byte of `shown` that `text` holds in caret form, "^" and the byte plus 64
// (^G for BEL, ^[ for ESC): the text says what was there and no terminal acts on it.
// An ESC that begins a colour sequence stays, with its sequence. The text is only read
// unless it holds such a byte.
void show_in_caret_form(std::string& text, ControlBytes shown);

}  // namespace kavrin

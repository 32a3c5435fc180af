// The message table: the program's user-visible texts, looked up by number. Each
// build carries the table in its language (English or German); formats with
// placeholders are filled by the caller. The entries live in the msg_*.def files,
// one per part of the program: MSG(id, "English", "German"); the German texts are
// CP437 bytes (umlauts as \x84 \x94 \x81 \x8E \x99 \x9A \xE1).
#pragma once

namespace kavrin {

enum class Msg : int {
#define MSG(id, en, de) id,
#include "msg_announce.def"
#include "msg_arealist.def"
#include "msg_config.def"
#include "msg_descr.def"
#include "msg_filebase.def"
#include "msg_frame.def"
#include "msg_hudson.def"
#include "msg_killtrash.def"
#include "msg_output.def"
#include "msg_pass.def"
#undef MSG
    count_
};

// The text in this build's language.
const char* txt(Msg id);
// Both languages, for the tests that compare them.
const char* txt_english(Msg id);
const char* txt_german(Msg id);
const char* msg_name(Msg id);

#if KAVRIN_FORMAT_CHECK
// The format-check build: every text is a compile-time literal, so that -Wformat
// checks each call against its arguments. This build is compiled, never shipped.
namespace msg_literal {
#define MSG(id, en, de) inline constexpr char id[] = en;
#include "msg_announce.def"
#include "msg_arealist.def"
#include "msg_config.def"
#include "msg_descr.def"
#include "msg_filebase.def"
#include "msg_frame.def"
#include "msg_hudson.def"
#include "msg_killtrash.def"
#include "msg_output.def"
#include "msg_pass.def"
#undef MSG
}  // namespace msg_literal
#define TXT(id) (::kavrin::msg_literal::id)
#else
// The text of a message in this build's language.
#define TXT(id) (::kavrin::txt(::kavrin::Msg::id))
#endif

}  // namespace kavrin

// The message table of one build: KAVRIN_GERMAN selects the language.
#include "runtime/messages.h"

namespace kavrin {
namespace {

// All three tables expand the same .def files in the same order, so one Msg value picks matching
// entries in each. MSG decides which column a table keeps.
const char* const kEnglish[] = {
#define MSG(id, en, de) en,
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
};

const char* const kGerman[] = {
#define MSG(id, en, de) de,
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
};

// The enumerator names as strings, made by #id.
const char* const kNames[] = {
#define MSG(id, en, de) #id,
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
};

// The entry count must equal Msg::count_, which the enumeration takes from the same .def files.
static_assert(sizeof(kEnglish) / sizeof(kEnglish[0]) == static_cast<int>(Msg::count_));

}  // namespace

// The language is fixed when the file is compiled. Both tables are still built, for txt_english
// and txt_german.
const char* txt(Msg id) {
#if KAVRIN_GERMAN
    return kGerman[static_cast<int>(id)];
#else
    return kEnglish[static_cast<int>(id)];
#endif
}

const char* txt_english(Msg id) {
    return kEnglish[static_cast<int>(id)];
}
const char* txt_german(Msg id) {
    return kGerman[static_cast<int>(id)];
}
// Returns the identifier's own spelling, for example "out_of_memory" for Msg::out_of_memory.
const char* msg_name(Msg id) {
    return kNames[static_cast<int>(id)];
}

}  // namespace kavrin

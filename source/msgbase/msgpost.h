// Posting a message definition into a *.MSG directory (netmail) or a Squish area: the
// message assembled and split into parts, each part with its control lines and, for
// Squish, the tear, Origin and SEEN-BY lines. The MessageBase implementations of these
// two bases post through it.
#pragma once

#include <string>

#include "config/config.h"
#include "config/readcfg.h"
#include "filebase/runstate.h"
#include "msgbase/msgtext.h"

namespace kavrin {

// Posts `msg` (its text read from run.msg_text_name) as `kind` Section::netmail or
// Section::squish into the area `given` (without trailing backslashes): `posted` when
// every part was written and is on the disk, `failed` when the message was given up
// (an area or origin file that is a link among the reasons); the parts already written
// are then taken back. `watch` (when given) is told where the area stood before the
// first part. Failures are reported at output level 0 and noted for the notify
// message, except while the notify message itself (`notify`) is posted.
[[nodiscard]] PostResult post_fidosquish(const Config& cfg, RunState& run, Section kind,
                                         const std::string& given, const MsgCfg& msg, bool notify,
                                         PostingWatch* watch = nullptr);

}  // namespace kavrin

// The two message bases written through the message-base kit, as the posting flow
// posts into them: a *.MSG directory (netmail) and a Squish area, with the Origin text
// an area's origin file gives.
#pragma once

#include <memory>
#include <string_view>

#include "config/readcfg.h"
#include "msgbase/messagebase.h"

namespace kavrin {

// The *.MSG directory (Section::netmail) or the Squish area (Section::squish) `where`.
std::unique_ptr<MessageBase> kit_base(Section kind, std::string_view where);

}  // namespace kavrin

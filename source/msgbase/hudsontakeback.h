// Taking a posting's messages out of the Hudson base, wherever they stand: the headers
// its MSGIDs mark, found anywhere in the base, deleted as the base's own tools
// delete a message, or cut off with the ends of the files when nothing follows them;
// msginfo.bbs made again from what the base holds.
#pragma once

#include <string_view>

#include "filebase/postingmark.h"
#include "msgbase/hudson.h"
#include "msgbase/kludges.h"
#include "msgbase/openbase.h"

namespace kavrin {

// Takes the messages of the posting `id` that began at `mark` out of the base in
// `echo_path`, whose five files `files` holds open for writing in place: see
// OpenBase::take_back. A step that fails leaves what the steps before it did: the base
// as a next take-back of the same posting finishes it.
BaseStatus take_back_hudson(HudsonFiles& files, std::string_view echo_path,
                            const PostingMark& mark, const PostingId& id);

}  // namespace kavrin

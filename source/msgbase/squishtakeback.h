// Taking a posting's messages out of a Squish area, wherever they stand: the frames
// its MSGIDs mark, found anywhere in the area, unlinked from the message chain and
// the index, and put on the free chain or cut off with the end of the data.
#pragma once

#include "filebase/postingmark.h"
#include "msgbase/kludges.h"
#include "msgbase/msgarea.h"
#include "platform/doserr.h"

namespace dos {
class DosFile;
}

namespace kavrin::msgbase {

// Takes the messages of the posting `id` that began at `mark` out of the area whose
// files `data` (.sqd, held locked) and `index` (.sqi) are: see Area::take_back. The
// message chain, the index and the counts of the base header are made again from the
// chain without the posting's frames, so that a take-back ended at any step, or a
// posting cut off at any step, is finished by the next one. The posting's frames are
// found by their MSGIDs wherever they stand; the mark only says where to look on when
// bytes that are no frame stop the scan.
dos::Result<TakenBack> take_back_squish(dos::DosFile& data, dos::DosFile& index,
                                        const PostingMark& mark, const PostingId& id);

}  // namespace kavrin::msgbase

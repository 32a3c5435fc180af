// Opening an area of either format.
#include "msgbase/msgarea.h"

#include "msgbase/msgdir.h"
#include "msgbase/squish.h"

namespace kavrin::msgbase {

OpenedArea Area::open(std::string_view path, AreaType type, KitError& error,
                      std::string* refused_link) {
    // Cleared first, so the caller reads KitError::none unless the chosen open sets another.
    error = KitError::none;
    if (type == AreaType::msg_dir) return MsgDirArea::open(path, error);
    // Any type but msg_dir opens as a Squish area, and only this branch is given `refused_link`.
    return SquishArea::open(path, error, refused_link);
}

OpenedArea Area::open_existing(std::string_view path, AreaType type) {
    if (type == AreaType::msg_dir) return MsgDirArea::open_existing(path);
    return SquishArea::open_existing(path);
}

}  // namespace kavrin::msgbase

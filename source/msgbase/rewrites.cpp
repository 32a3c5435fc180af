// The writes of a take-back and the way back.
#include "msgbase/rewrites.h"

#include <algorithm>

#include "platform/dosfile.h"

namespace kavrin {

dos::Status Rewrites::put(dos::DosFile& file, int64_t offset, const std::string& bytes) {
    const int64_t size = file.size();
    if (size < 0) return file.failure();
    // Counts the old bytes that exist. For a size of 100, an offset of 90 and 20 bytes, within is
    // 10: those 10 are saved and the size 100 is kept for undo.
    const size_t within = size_t(std::clamp<int64_t>(size - offset, 0, int64_t(bytes.size())));
    std::string old(within, '\0');
    if (within > 0) {
        if (const dos::Status read = file.read_at(offset, old.data(), old.size()); !read)
            return read;
    }
    // Bytes already there record no step, so undo has nothing to put back for them.
    if (old == bytes) return {};
    const dos::Status written = file.write_at(offset, bytes.data(), bytes.size());
    // Recorded whether or not the write succeeded, so a partial write is put back too.
    done_.push_back({&file, offset, std::move(old), within < bytes.size() ? size : -1});
    return written;
}

dos::Status Rewrites::append(dos::DosFile& file, const std::string& bytes) {
    const int64_t size = file.size();
    if (size < 0) return file.failure();
    // Recorded before the write, so a failed or partial append is still cut back.
    done_.push_back({&file, size, std::string(), size});
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) return file.failure();
    return {};
}

dos::Status Rewrites::cut(dos::DosFile& file, int64_t size) {
    const int64_t now = file.size();
    if (now < 0) return file.failure();
    if (now <= size) return {};
    // The tail that is cut off is saved so that undo can write it back.
    std::string old(size_t(now - size), '\0');
    if (const dos::Status read = file.read_at(size, old.data(), old.size()); !read) return read;
    const dos::Status cut = file.truncate(size);
    done_.push_back({&file, size, std::move(old), -1});
    return cut;
}

void Rewrites::undo() {
    const bool every_step = rule_ == UndoRule::every_step;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
        bool back = true;  // all of this step put back so far
        auto tried = [&back](bool done) { back = back && done; };
        // Appends and writes past the end first get their old size back; a cut has -1 here and
        // only gets its bytes rewritten.
        if (it->size_before >= 0) tried(it->file->truncate(it->size_before).ok());
        if (!it->old.empty() && (back || every_step)) {
            if (it->size_before < 0 && it->file->size() == it->offset) {
                // The end of a cut file: written on from where the cut left it, which is
                // where a file opened for appending writes too.
                if (it->file->seek(it->offset)) {
                    tried(it->file->write(it->old.data(), it->old.size()) == it->old.size());
                    tried(it->file->flush().ok());
                } else {
                    tried(false);
                }
            } else {
                tried(it->file->write_at(it->offset, it->old.data(), it->old.size()).ok());
            }
        }
        // Under stop_at_failure, the first step not wholly put back ends the walk, leaving the
        // earlier steps as they were.
        if (!back && !every_step) break;
    }
    std::vector<dos::DosFile*> files;
    for (const Done& d : done_) {
        if (std::find(files.begin(), files.end(), d.file) == files.end()) files.push_back(d.file);
    }
    // Each file is synced once, however many steps touched it.
    for (dos::DosFile* file : files) dos::set_aside(file->sync(), kAsFarAsItGoes);
    // No step is left, so a second undo does nothing.
    done_.clear();
}

}  // namespace kavrin

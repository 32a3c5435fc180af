// The descriptions the run took from archives, by the archive's path: each archive is
// unpacked (and a failure reported) once a run, and a later pass that comes to the
// same archive, the file list passes above all, takes what that gave.
#pragma once

#include <map>
#include <string>

namespace kavrin {

struct ArchiveText {
    std::string file_name;  // the description file the unpacker left; empty: none, or
                            // the unpacker failed
    std::string text;       // that file's text, as a description takes it
    bool cut = false;       // text was left out to fit
};

class ArchiveTexts {
  public:
    // What the archive gave earlier in the run; null when it was not unpacked yet.
    const ArchiveText* find(const std::string& archive) const {
        const auto at = texts_.find(archive);
        return at == texts_.end() ? nullptr : &at->second;
    }
    void keep(const std::string& archive, ArchiveText text) {
        texts_.insert_or_assign(archive, std::move(text));
    }

  private:
    std::map<std::string, ArchiveText> texts_;
};

}  // namespace kavrin

// What a pass over the areas reports while it works: the list it goes through, the
// area in work and the reading of its area file, and the figures of the area and the
// run. The pass says what happens; how it is shown (the screen's windows, or nothing
// in a silent run and in tests) is the implementation's business.
#pragma once

#include <string_view>

#include "model/types.h"

namespace kavrin {

class Progress {
  public:
    virtual ~Progress() = default;

    // A pass opened its area list: the list file's name (without the configured
    // path), its board type's name and its number of areas (0 when unknown).
    virtual void list_opened(std::string_view list_name, std::string_view board_type,
                             unsigned areas) = 0;
    // The pass reached an area: the share of the list done, 0 to 100.
    virtual void list_advanced(int percent) = 0;
    virtual void list_closed() = 0;

    // The main pass keeps the area's and the run's figures in view from its start to
    // its end; the figures below are shown while they are kept in view.
    virtual void figures_opened() = 0;
    virtual void figures_closed() = 0;
    // Every figure anew (an area begins, its counters reset).
    virtual void figures_reset(const AreaEntry& area, const RunTotals& run, int entries) = 0;
    // The area's files, sizes and downloads as read so far; `entries` of the file table.
    virtual void files_counted(const AreaEntry& area, const RunTotals& run, int entries) = 0;
    virtual void archives_repacked(const RunTotals& run) = 0;
    virtual void files_added(const AreaEntry& area, const RunTotals& run) = 0;
    virtual void new_files_found(const AreaEntry& area, const RunTotals& run) = 0;

    // The work on an area that was read: its steps done, 0 to 100, set or added to.
    virtual void area_started(const AreaEntry& area) = 0;
    virtual void area_advanced_to(int percent) = 0;
    virtual void area_advanced_by(int percent) = 0;
    virtual void area_finished() = 0;

    // The reading of an area: the share done, 0 to 100, set or added to. The share of
    // the area file read is worth reporting only where `shows_reading_position` holds
    // (its position costs a look at the file).
    virtual void reading_started(const AreaEntry& area) = 0;
    virtual bool shows_reading_position() const = 0;
    virtual void reading_advanced_to(int percent) = 0;
    virtual void reading_advanced_by(int percent) = 0;
    virtual void reading_finished() = 0;
};

// The progress of a silent run, and of the tests: nothing is shown.
class SilentProgress final : public Progress {
  public:
    void list_opened(std::string_view, std::string_view, unsigned) override {}
    void list_advanced(int) override {}
    void list_closed() override {}
    void figures_opened() override {}
    void figures_closed() override {}
    void figures_reset(const AreaEntry&, const RunTotals&, int) override {}
    void files_counted(const AreaEntry&, const RunTotals&, int) override {}
    void archives_repacked(const RunTotals&) override {}
    void files_added(const AreaEntry&, const RunTotals&) override {}
    void new_files_found(const AreaEntry&, const RunTotals&) override {}
    void area_started(const AreaEntry&) override {}
    void area_advanced_to(int) override {}
    void area_advanced_by(int) override {}
    void area_finished() override {}
    void reading_started(const AreaEntry&) override {}
    bool shows_reading_position() const override { return false; }
    void reading_advanced_to(int) override {}
    void reading_advanced_by(int) override {}
    void reading_finished() override {}
};

}  // namespace kavrin

// The progress of a pass on the screen: three progress bars (the area list, the area
// in work, the reading of its area file) and the statistics window, each opened at
// its place in its colours while the pass reports it.
#pragma once

#include <string_view>

#include "runtime/progress.h"
#include "ui/textwin.h"

namespace kavrin {

class ScreenProgress final : public Progress {
  public:
    void list_opened(std::string_view list_name, std::string_view board_type,
                     unsigned areas) override;
    void list_advanced(int percent) override;
    void list_closed() override;

    void figures_opened() override;
    void figures_closed() override;
    void figures_reset(const AreaEntry& area, const RunTotals& run, int entries) override;
    void files_counted(const AreaEntry& area, const RunTotals& run, int entries) override;
    void archives_repacked(const RunTotals& run) override;
    void files_added(const AreaEntry& area, const RunTotals& run) override;
    void new_files_found(const AreaEntry& area, const RunTotals& run) override;

    void area_started(const AreaEntry& area) override;
    void area_advanced_to(int percent) override;
    void area_advanced_by(int percent) override;
    void area_finished() override;

    // Output to a pipe or a file shows no bar: its position is not worth asking for.
    bool shows_reading_position() const override;
    void reading_started(const AreaEntry& area) override;
    void reading_advanced_to(int percent) override;
    void reading_advanced_by(int percent) override;
    void reading_finished() override;

    const rallye& list_bar() const { return list_bar_; }
    const rallye& area_bar() const { return area_bar_; }
    const rallye& reading_bar() const { return reading_bar_; }
    const TextWindow& figures() const { return figures_; }

  private:
    rallye list_bar_;     // the areas of the pass
    rallye area_bar_;     // the steps of the area in work
    rallye reading_bar_;  // the reading of its area file
    TextWindow figures_;  // the statistics
};

}  // namespace kavrin

/*
 * Copies the 2D plot display switches between the user's defaults and the option block the plot
 * sheet's pages work on, one function for each direction.
 */
#include "ui/windows/plot_sheet_defaults.h"

#include "plots/view/plot_sheet.h"
#include "ui/prefs/default_records.h"

namespace orvx {

namespace {

// The switches are kept in the same order in both records.
static_assert(PlotDisplayOptions::kFieldCount == kPlotFlagCount + 1);

// Switches are matched by index alone, so their order must agree in both records. The start tool
// is the one extra field the assertion counts, and it is copied by name.
PlotDisplayOptions FromDefaults() {
  const PlotOptionFlags& flags = Defaults().g2d.format.options;
  PlotDisplayOptions block;
  for (int i = 0; i < kPlotFlagCount; ++i) *block.Field(i) = flags.flags[static_cast<std::size_t>(i)];
  block.startTool = flags.endMode;
  return block;
}

void ToDefaults(const PlotDisplayOptions& block) {
  PlotOptionFlags& flags = Defaults().g2d.format.options;
  PlotDisplayOptions copy = block;
  for (int i = 0; i < kPlotFlagCount; ++i) flags.flags[static_cast<std::size_t>(i)] = *copy.Field(i);
  flags.endMode = block.startTool;
}

}  // namespace

void InstallPlotSheetDefaults() { SetPlotSheetDefaults({&FromDefaults, &ToDefaults}); }

void AddPlotDefaultsPages(CPropertySheet2& sheet) {
  auto* scope = new CG2DScopePage(nullptr, nullptr);
  sheet.AddPage(scope);
}

}  // namespace orvx

// The window-placement registry: the settings keys of every dialog and window
// whose place the program remembers, and the rules that refuse a stored
// place the user could not reach.

#include <strings.h>

#include <algorithm>

#include "catalog/program_globals.h"
#include "core/profile/key_bindings.h"
#include "core/services/services.h"

namespace orvx {
namespace {

struct PlacementRow {
  const char* name;
  std::int32_t kind;
};

// Keys are stored in users' settings files as spelled here ("Fliter",
// "AttPLot" included). Rectangles are the windows the user can resize.
constexpr PlacementRow kPlacementRows[kWindowPlacementCount] = {
    {"AnalysisText", kPlacementRectangle},
    {"Animate", kPlacementPosition},
    {"AttAlign", kPlacementPosition},
    {"AttDlg", kPlacementPosition},
    {"Bus", kPlacementPosition},
    {"BP", kPlacementPosition},
    {"BuildCommand", kPlacementPosition},
    {"BoxStep", kPlacementPosition},
    {"BoxMirror", kPlacementPosition},
    {"Calc", kPlacementRectangle},
    {"Clipboard", kPlacementRectangle},
    {"CTProp", kPlacementPosition},
    {"Colors", kPlacementPosition},
    {"CompEdit", kPlacementRectangle},
    {"CompEditInfo", kPlacementPosition},
    {"CompEditSort", kPlacementPosition},
    {"CompFind", kPlacementRectangle},
    {"CompImport", kPlacementPosition},
    {"CTPrint", kPlacementPosition},
    {"CurveFit", kPlacementPosition},
    {"PreferencesDefault", kPlacementPosition},
    {"DigitalTrace", kPlacementRectangle},
    {"DynamicACLimit", kPlacementPosition},
    {"DynamicDCLimit", kPlacementPosition},
    {"Elements", kPlacementPosition},
    {"FindInFiles", kPlacementPosition},
    {"FLTBode", kPlacementRectangle},
    {"FLTIR", kPlacementRectangle},
    {"FLTSR", kPlacementRectangle},
    {"Fliter", kPlacementPosition},
    {"FontColor", kPlacementPosition},
    {"FindModelParam", kPlacementPosition},
    {"G2DProp", kPlacementPosition},
    {"G3DProp", kPlacementPosition},
    {"GetAtt", kPlacementPosition},
    {"AttPLot", kPlacementRectangle},
    {"Localize", kPlacementPosition},
    {"GotoPerf", kPlacementPosition},
    {"GotoXY", kPlacementPosition},
    {"GridText", kPlacementRectangle},
    {"GS", kPlacementPosition},
    {"StateVE", kPlacementPosition},
    {"LBRFind", kPlacementPosition},
    {"LBRCopy", kPlacementPosition},
    {"Limit", kPlacementPosition},
    {"LimitProbe", kPlacementPosition},
    {"LimitLB", kPlacementRectangle},
    {"LimitExpand", kPlacementPosition},
    {"LimitFunction", kPlacementRectangle},
    {"LabelWave", kPlacementPosition},
    {"LabelData", kPlacementPosition},
    {"GetPin", kPlacementPosition},
    {"MakeMacro", kPlacementPosition},
    {"MCProp", kPlacementPosition},
    {"MDLFind", kPlacementPosition},
    {"MDLProp", kPlacementPosition},
    {"MDLStep", kPlacementPosition},
    {"MCOptions", kPlacementPosition},
    {"MovePart", kPlacementRectangle},
    {"New", kPlacementPosition},
    {"Optimize", kPlacementPosition},
    {"OptimizeOpt", kPlacementPosition},
    {"Package", kPlacementRectangle},
    {"PageRename", kPlacementPosition},
    {"PageSection", kPlacementPosition},
    {"PartList", kPlacementPosition},
    {"Path", kPlacementPosition},
    {"CirMeta", kPlacementPosition},
    {"ANMeta", kPlacementPosition},
    {"PackageFind", kPlacementPosition},
    {"PFMNumOut", kPlacementPosition},
    {"Preference", kPlacementPosition},
    {"ProbeAddExp", kPlacementPosition},
    {"PTag", kPlacementPosition},
    {"Reduce", kPlacementPosition},
    {"Sanity", kPlacementPosition},
    {"Find", kPlacementPosition},
    {"WC", kPlacementRectangle},
    {"SH", kPlacementRectangle},
    {"TB", kPlacementRectangle},
    {"SHBoxMirror", kPlacementPosition},
    {"SHPoly", kPlacementPosition},
    {"SHName", kPlacementPosition},
    {"SHRoot", kPlacementPosition},
    {"SHObject", kPlacementPosition},
    {"Show", kPlacementRectangle},
    {"Step", kPlacementRectangle},
    {"TextSearch", kPlacementPosition},
    {"TextSearchAndReplace", kPlacementPosition},
    {"TF", kPlacementPosition},
    {"TitleBlockProp", kPlacementPosition},
    {"Tolerance", kPlacementPosition},
    {"ToSpice", kPlacementPosition},
    {"WBuffer", kPlacementPosition},
    {"Window", kPlacementRectangle},
    {"WindowA", kPlacementRectangle},
};

void ResetPlacement(std::int32_t* values, std::int32_t kind) { std::fill_n(values, kind, -1); }

bool InsideBounds(const ScreenRect& r, std::int64_t x, std::int64_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Whether a window whose left-top corner is (x, y) can be reached: the corner
// lies on a monitor and at least kMinVisibleMargin pixels inside the right and
// bottom edges of its work area. Without monitor geometry every place passes.
bool CornerReachable(const std::vector<MonitorArea>& monitors, std::int64_t x, std::int64_t y) {
  if (monitors.empty()) return true;
  for (const MonitorArea& m : monitors) {
    if (!InsideBounds(m.bounds, x, y)) continue;
    return m.workArea.right - x >= kMinVisibleMargin && m.workArea.bottom - y >= kMinVisibleMargin;
  }
  return false;
}

}  // namespace

std::int32_t PlacementValueType(std::int32_t kind) {
  return kind == kPlacementRectangle ? PV_RECT : PV_INT_PAIR;
}

void ProgramGlobals::InitPlacements() {
  for (int i = 0; i < kWindowPlacementCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    placements_[k] = {placementValues_[k].data(), kPlacementRows[k].kind, kPlacementRows[k].name};
  }
  placements_[kWindowPlacementCount] = {};
  ApplyFactoryPlacements();
}

std::int32_t* ProgramGlobals::FindPlacement(const char* name) {
  if (!name) return nullptr;
  for (const WindowPlacementEntry& entry : placements_)
    if (entry.name && strcasecmp(entry.name, name) == 0) return entry.placement;
  return nullptr;
}

void ProgramGlobals::ApplyFactoryPlacements() {
  for (auto& values : placementValues_) values.fill(-1);
  mainWindowPlacement.fill(-1);
}

void ProgramGlobals::ValidatePlacements() {
  const std::vector<MonitorArea> monitors = Services::Monitors().Monitors();
  for (const WindowPlacementEntry& entry : placements_) {
    if (!entry.name) break;
    const std::int32_t* v = entry.placement;
    bool keep = true;
    if (entry.kind == kPlacementRectangle) {
      const std::int64_t width = std::int64_t{v[2]} - v[0];
      const std::int64_t height = std::int64_t{v[3]} - v[1];
      keep = width > kMinPlacementWidth && height > kMinPlacementHeight;
    }
    if (keep) keep = CornerReachable(monitors, v[0], v[1]);
    if (!keep) ResetPlacement(entry.placement, entry.kind);
  }
}

int ProgramGlobals::ExchangeWindowPositions(CProfileFile& file) {
  std::array<ProfileKeyBinding, kWindowPlacementCount> table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const WindowPlacementEntry& entry = placements_[i];
    table[i].name = entry.name;
    table[i].target = entry.placement;
    table[i].type = PlacementValueType(entry.kind);
  }
  const bool reading = file.mode == 2;
  const int rc = file.ExchangeSection(nullptr, table.data(), kWindowPlacementCount);
  if (reading) ValidatePlacements();
  return rc;
}

}  // namespace orvx

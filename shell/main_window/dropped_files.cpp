/*
 * Turns a list of dropped files into an ordered list of actions without opening anything itself.
 * Each path is first resolved if it is a shortcut, then tested for an extension that ends the
 * drop, then handled as a picture or a document according to the target and any active analysis.
 * Positions and the undo flag carry over from one picture to the next, so the order of the files
 * matters.
 */
#include "shell/main_window/dropped_files.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/str/str.h"

namespace orvx {

namespace {

constexpr int kCircuit = 1;
constexpr int kModelLibrary = 3;
constexpr int kModelProgram = 4;

std::string_view Extension(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "parts.v2/list" has no extension, while
  // "a.b/c.cir" gives "cir".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

bool EndsDrop(const std::string& path) {
  static constexpr std::array<const char*, 11> kStoppers = {"zip", "rar", "tar", "cur", "xls", "exe",
                                                            "com", "dll", "pdf", "mp3", "mp4"};
  const std::string_view ext = Extension(path);
  return std::any_of(kStoppers.begin(), kStoppers.end(),
                     [&](const char* s) { return str_equal_nocase(ext, s); });
}

std::vector<DropAction> PlanDroppedFiles(const std::vector<std::string>& files, DropTarget target, int x,
                                         int y, DropHost& host, int bottom, int right) {
  std::vector<DropAction> actions;
  bool undoOpened = false;
  int nextY = y;                                  // circuit: below the previous picture
  int columnX = x, columnY = y, columnWidth = 0;  // plot: the current column
  for (std::string path : files) {
    if (str_equal_nocase(Extension(path), "lnk")) {
      path = host.ResolveShortcut(path);
      if (path.empty()) continue;
    }
    // Tested on the resolved path, so a shortcut to an exe ends the drop too. Actions already
    // planned are kept; later files are not looked at.
    if (EndsDrop(path)) break;
    int width = 0, height = 0;
    const bool picture = host.PictureSize(path, width, height);
    if (picture && (target == DropTarget::kCircuitPane || target == DropTarget::kCircuitNoPane)) {
      if (target == DropTarget::kCircuitNoPane) continue;
      if (width <= 0 || height <= 0) width = height = kDefaultPictureSize;
      DropAction a{DropActionKind::kPictureOnCircuit, path, kCircuit, x, nextY, width, height, !undoOpened};
      undoOpened = true;
      // With y 50 and two pictures 100 high, the first lands at 50 and the second at 152.
      nextY += height + kPictureGap;
      actions.push_back(a);
      continue;
    }
    if (picture && target == DropTarget::kPlotWindow) {
      if (width <= 0 || height <= 0) width = height = kDefaultPictureSize;
      // The first test lets a picture too tall for the space still go at the top of a column. With
      // y 0 and bottom 300, a second picture 160 high would reach 320 and so starts a new column.
      if (columnY != y && columnY + height > bottom) {
        columnX += columnWidth;
        columnY = y;
        columnWidth = 0;
        if (columnX + width > right) columnX = x;
      }
      actions.push_back(
          {DropActionKind::kPictureOnPlot, path, -1, columnX, columnY, width, height, !undoOpened});
      undoOpened = true;
      columnY += height;
      columnWidth = std::max(columnWidth, width);
      continue;
    }
    const int kind = host.DocumentKind(path);
    const bool analysis = host.AnalysisActive();
    if (analysis && (kind == kCircuit || kind == kModelLibrary || kind == kModelProgram)) continue;
    if (picture) {
      if (analysis) continue;
      if (width <= 0 || height <= 0) width = height = kDefaultPictureSize;
      // Each such picture gets a circuit of its own, so it starts its own undo step and leaves
      // undoOpened alone.
      actions.push_back({DropActionKind::kPictureInNewCircuit, path, kCircuit, 0, 0, width, height, true});
      continue;
    }
    if (kind < 0) continue;
    actions.push_back({DropActionKind::kOpen, path, kind});
  }
  return actions;
}

}  // namespace orvx

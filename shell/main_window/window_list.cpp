#include "shell/main_window/window_list.h"

#include <algorithm>

#include "core/folders/folders.h"
#include "core/str/str.h"

namespace orvx {
namespace {

int Natural(const std::string& a, const std::string& b) {
  return CompareNatural(str_upper_copy(a).c_str(), str_upper_copy(b).c_str());
}

}  // namespace

WindowRow DocumentWindowRow(CDoc* document, const std::string& path, bool fileBacked,
                            const std::string& untitledTitle, bool currentAnalysis) {
  WindowRow row;
  row.document = document;
  row.fileBacked = fileBacked;
  row.currentAnalysis = currentAnalysis;
  if (fileBacked) {
    row.name = GetFileName(path);
    row.folder = GetFolder(path);
  } else {
    row.name = path.empty() && !untitledTitle.empty() ? untitledTitle : path;
  }
  return row;
}

WindowRow SliderWindowRow(int index, const std::string& name) {
  WindowRow row;
  row.slider = index;
  row.name = name.empty() ? kEmptySliderName : name;
  return row;
}

int& WindowListSortColumn() {
  static int column = 0;
  return column;
}

double& WindowListColumnRatio() {
  static double ratio = 0;
  return ratio;
}

void SortWindowRows(std::vector<WindowRow>& rows, WindowListMode mode, int column) {
  if (mode == WindowListMode::kSliders) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WindowRow& a, const WindowRow& b) { return Natural(a.name, b.name) < 0; });
    return;
  }
  if (column != 0 && column != 1) return;
  std::stable_sort(rows.begin(), rows.end(), [column](const WindowRow& a, const WindowRow& b) {
    const int first = column == 0 ? Natural(a.name, b.name) : Natural(a.folder, b.folder);
    if (first != 0) return first < 0;
    return (column == 0 ? Natural(a.folder, b.folder) : Natural(a.name, b.name)) < 0;
  });
}

std::vector<int> CloseTargets(WindowListMode mode, const std::vector<WindowRow>& rows,
                              const std::vector<int>& selected) {
  std::vector<int> out;
  for (int i : selected) {
    if (i < 0 || i >= static_cast<int>(rows.size())) continue;
    if (mode != WindowListMode::kSliders && rows[static_cast<std::size_t>(i)].currentAnalysis) continue;
    out.push_back(i);
  }
  return out;
}

WindowListButtons WindowListEnables(WindowListMode mode, const std::vector<WindowRow>& rows,
                                    const std::vector<int>& selected) {
  WindowListButtons b;
  std::vector<int> valid;
  for (int i : selected)
    if (i >= 0 && i < static_cast<int>(rows.size())) valid.push_back(i);
  const bool any = !valid.empty();
  if (mode == WindowListMode::kAllWindows) {
    b.activate = valid.size() == 1;
    b.save = std::any_of(valid.begin(), valid.end(),
                         [&](int i) { return rows[static_cast<std::size_t>(i)].fileBacked; });
  } else {
    b.remove = any;
    b.show = any;
  }
  b.close = !CloseTargets(mode, rows, valid).empty();
  return b;
}

ColumnWidths WindowListColumns(int width, double ratio, bool twoColumns) {
  ColumnWidths c;
  if (!twoColumns) {
    c.first = width - 2;
    return c;
  }
  if (ratio == 0) ratio = 1.0 / 3.0;
  c.first = std::min(static_cast<int>(width * ratio), width - 10);
  c.second = width - c.first - 2;
  return c;
}

double ClampColumnRatio(double ratio) { return std::clamp(ratio, 0.02, 0.98); }

}  // namespace orvx

// The logic of the window list dialog: its rows (open windows, the result
// windows of one list of the current analysis, or the parameter sliders),
// their natural-order sorting, which commands the selection enables, what
// Close may act on, and the column widths of the all-windows list.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CDoc;

inline constexpr int kWindowListSlidersTemplate = 18356;
inline constexpr int kWindowListAnalysisTemplate = 18357;
inline constexpr int kWindowListAllTemplate = 18361;
inline constexpr int kWindowListControl = 18362;
inline constexpr int kWindowListActivate = 18363;
inline constexpr int kWindowListSave = 18364;
inline constexpr int kWindowListClose = 18365;
inline constexpr int kWindowListDelete = 18366;
inline constexpr int kWindowListShow = 18367;
inline constexpr int kWindowListNameHeader = 18370;
inline constexpr int kWindowListFolderHeader = 18371;
inline constexpr const char* kWindowListStore = "Window";
inline constexpr const char* kWindowListAnalysisStore = "WindowA";
inline constexpr const char* kEmptySliderName = "Empty";

enum class WindowListMode { kAllWindows, kAnalysisWindows, kSliders };

struct WindowRow {
  std::string name;    // column 0
  std::string folder;  // column 1 (all windows; empty when not file-backed)
  CDoc* document = nullptr;
  int slider = -1;  // slider rows: the slider's index
  bool fileBacked = false;
  bool currentAnalysis = false;  // the current analysis document or its plot document
};

// A document's row: the file name and folder of a file-backed document,
// else its stored path text (or the title its class gives an unnamed
// analysis document).
WindowRow DocumentWindowRow(CDoc* document, const std::string& path, bool fileBacked,
                            const std::string& untitledTitle, bool currentAnalysis);
WindowRow SliderWindowRow(int index, const std::string& name);

// Program-wide: the sort column of the document lists and the first
// column's share of the all-windows list (0: one third).
int& WindowListSortColumn();
double& WindowListColumnRatio();

// Natural order (digit runs by value, case ignored): column 0 by names,
// ties by folders; column 1 the other way round; other columns keep the
// order. Slider rows by name.
void SortWindowRows(std::vector<WindowRow>& rows, WindowListMode mode, int column);

struct WindowListButtons {
  bool activate = false, save = false, close = false, remove = false, show = false;
};
WindowListButtons WindowListEnables(WindowListMode mode, const std::vector<WindowRow>& rows,
                                    const std::vector<int>& selected);
// The selected rows Close acts on (never the current analysis documents).
std::vector<int> CloseTargets(WindowListMode mode, const std::vector<WindowRow>& rows,
                              const std::vector<int>& selected);

// Column widths for the list width: column 0 the smaller of width * ratio
// and width - 10, column 1 the rest less 2; a single column width - 2.
struct ColumnWidths {
  int first = 0, second = 0;
};
ColumnWidths WindowListColumns(int width, double ratio, bool twoColumns);
// A header drag's ratio, kept between 0.02 and 0.98.
double ClampColumnRatio(double ratio);

}  // namespace orvx

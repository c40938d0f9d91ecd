// The analysis document's limits: the limit strings of its analysis type and
// its plot rows, with the operations the limits dialog, the circuit file and
// the analysis drivers use on them. Headless; the window layer derives from
// it and overrides the hooks at the end (dialog, views, probe mode).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/context/documents.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/plot_row.h"
#include "engine/documents/plot_waveform.h"

namespace orvx {

// The analysis types with fixed leading rows (made by their set-up).
bool HasFixedLeadingRows(int type);

// Storage of the row array: its blocks come from the program's heap layer,
// so a failed growth is seen (std::bad_alloc) instead of ending the program.
template <class T>
struct HeapArrayAllocator {
  using value_type = T;
  HeapArrayAllocator() = default;
  template <class U>
  HeapArrayAllocator(const HeapArrayAllocator<U>&) {}
  T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t) noexcept;
  template <class U>
  bool operator==(const HeapArrayAllocator<U>&) const {
    return true;
  }
};
using PlotRowArray = std::vector<PlotRow, HeapArrayAllocator<PlotRow>>;

class CAnalysisLimitsDoc : public CG2DDoc {
 public:
  explicit CAnalysisLimitsDoc(int type = 0);
  ~CAnalysisLimitsDoc() override;

  // The circuit's context 0 (definitions, nodes, parts); null without one.
  CThread* Context() const;

  // ---- Limit strings: entry n is field n of the document's type.
  std::array<std::string, kMaxLimitFields> limitStrings;
  // Settings of the live analyses, used while a dynamic mode is on.
  std::string dynamicTemperature, dynamicFrequency, dynamicThird;
  std::int32_t limitsChanged = 0;  // a limit field was edited
  std::int32_t runCounter = 0;     // reset when an edit changes what a run computes

  // Makes this document the dialog's source of fields; the strings (null
  // for an unknown type) and, when asked, the field count.
  std::string* GetLimitFields(int* count = nullptr);
  // Text of field n as a run uses it: in a dynamic mode the live temperature
  // and frequency replace the Temp and FRange fields, and the circuit's
  // definitions are expanded. status: 0 or the expansion's error code.
  std::string GetLimitText(int n, int* status = nullptr) const;
  // Evaluate field n. A failure is reported at the field and gives 15055.
  int EvalLimitField(int n, LimitValue* value1, LimitValue* value2, LimitValue* value3, int* count);
  int EvalLimitFieldValues(int n, double* value1, double* value2, double* value3, int* count) override;
  std::string LimitFieldText(int n) override { return GetLimitText(n); }
  // The temperature field's text of the analysis (this document's or a
  // sibling's); "27" when that analysis has none.
  std::string GetTempText(int analysisType) override;
  // One number: the value truncated (saturating) when 2 or more, 1 below 2;
  // 5 and 15055 when the field fails.
  int EvalLimitFieldInt(int n, int* value);
  // Fills empty limits and plot rows with defaults; 1 when anything was.
  int SetDefaultLimits(bool noFields, bool forceRanges, bool refreshDialog);
  void ClearLimitStrings();

  // ---- Plot rows: primary rows first, then the dependent rows a run's
  // set-up made (each with its parent's index).
  PlotRowArray rows;
  std::int32_t fixedRowCount = 0;    // leading rows made by the distortion and stability set-up
  std::int32_t visibleRowCount = 0;  // rows the limits dialog shows
  // The curves are the document's plot records; each keeps the index of its row.

  int PlotRowCount() const { return static_cast<int>(rows.size()); }
  int PrimaryRowCount() const;
  // 0, or 15002 when the array cannot grow (the rows are kept).
  int SetPlotRowCount(int count);
  void FreePlotRows();
  // One row for the distortion and stability analyses, else three: row 0
  // on plot 1, row 1 on plot 1 (transient) or 2 (AC), all Y-linear, X-linear
  // for transient, DC and distortion. 0 or 15002. The plot template calls
  // it for a new document; a document read from a file takes its rows.
  int InitDefaultPlotRows();
  int NextAliasID(int after) const;
  // Index of the new row, -1 when memory ran out.
  int InsertPlotRow(int position, bool countOnly);
  void DeletePlotRow(int n);
  // false when refused (fewer than two primary rows).
  bool RemovePlotRow(int n, bool refresh);
  void SwapPlotRows(int a, int b);
  void SortPlotRows(int key);  // 0 page, 1 plot number
  void TruncateDependentRows();
  bool CanRemovePlotRow(int n) const;
  // Adds or updates rows that plot the waveform buffers (indices into the
  // program's buffer list). viewPage: the plot view's current page, null
  // without a view.
  void AddBufferRows(const std::vector<int>& buffers, const char* viewPage, int position, bool allRows,
                     int last);
  void SetRowRangeFromCurve(int curve, int axis);

  // ---- Hooks of the window layer (headless defaults).
  // The other analysis documents of the same circuit, by type; null when none.
  virtual CAnalysisLimitsDoc* SiblingAnalysis(int /*type*/) const { return nullptr; }
  virtual bool LimitsDialogOpen() const { return false; }
  virtual int LimitsDialogCapacity() const { return 30; }
  virtual void SetLimitsDialogChanged() {}
  virtual void FillLimitsDialog(bool /*keepShowState*/) {}
  virtual void ResizeLimitsDialog() {}
  virtual void CloseLimitsDialog() {}
  virtual bool AttributeEditorOpen() const { return false; }
  virtual void UpdateAllViews() {}
  // Probe mode adds buffer curves as probe expressions.
  virtual void AddProbeExpressions(const std::vector<std::string>& /*expressions*/) {}
  // Marks the circuit document modified.
  virtual void MarkCircuitModified() { ++modifiedMarks; }
  std::int32_t modifiedMarks = 0;  // headless record of MarkCircuitModified

  // Run errors: the label of a limit field, and the error mark of a cell.
  std::string LimitFieldLabel(int field, int row) override;
  void SelectLimitField(int placeKind, int index, int column) override;

 private:
  // Default nodes handed out by SetDefaultLimits: one counter and pass flag
  // per kind (0 analog, 1 digital).
  struct NodeWalk {
    int counter = 0;
    bool namedPass = true;
  };
  NodeWalk nodeWalk_[2];
  std::string GetNextDefaultNode(int kind, int step);
  bool ReportFieldError(int n, const std::string& text, const std::string& error);
  // Keeps curves and dependent-row parents right after rows moved: map[i]
  // is the new index of old row i (-1 when it is gone).
  void RemapRowIndices(const std::vector<int>& map);
  void NoteRowsEdited();
};

}  // namespace orvx

// The window list dialog: all open windows (Activate, Save, Close), the
// result windows of one list of the current analysis (Close, Delete, Show)
// or the parameter sliders (hide, delete, show), several rows at once.
// What the rows are and what the commands do come from a source; the
// dialog keeps the sorting, the enabling and the column layout.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/lists/doc_list.h"
#include "desktop/gui/dialog2.h"
#include "shell/main_window/window_list.h"

class QTreeWidget;
class QMdiArea;

namespace orvx {

class IWindowListSource {
 public:
  virtual ~IWindowListSource() = default;
  virtual std::vector<WindowRow> Rows() = 0;
  virtual void Activate(const WindowRow& row) = 0;
  // Saves a file-backed document; its row is refreshed from it.
  virtual void Save(WindowRow& row) = 0;
  virtual void Close(const WindowRow& row) = 0;
  virtual void Delete(const WindowRow& row) = 0;
  virtual void Show(const WindowRow& row) = 0;
};

// The visible document windows of the MDI area in stacking order.
std::unique_ptr<IWindowListSource> MdiWindowListSource(QMdiArea* area);
// The documents of one result-window list of the current analysis, in list
// order; `current` and `currentPlot` are never closed from the dialog.
std::unique_ptr<IWindowListSource> AnalysisWindowListSource(AnalysisDocList* list, CDoc* current,
                                                            CDoc* currentPlot);
// The windows of a circuit's result documents (FFT windows, performance
// plots): the rows as the list gives them; Show and Activate bring a
// document's window up, Close and Delete close it.
std::unique_ptr<IWindowListSource> ResultWindowListSource(std::function<std::vector<WindowRow>()> rows);

// The Windows dialog over such result documents, run to its end: the rows
// are taken from `documents()` each time the list is filled, each named by
// `title`.
template <class Documents, class Title>
void RunResultWindowList(Documents documents, Title title, QWidget* owner);

class CWindowsDlg : public CDialog2 {
 public:
  CWindowsDlg(WindowListMode mode, IWindowListSource& source, QWidget* owner);
  bool OnCommand(int id) override;
  QTreeWidget* List() const { return list_; }
  const std::vector<WindowRow>& Rows() const { return rows_; }
  // The rows selected, by position in the list.
  std::vector<int> Selection() const;
  // A header click: sorts by the column (document lists remember it).
  void SortByColumn(int column);
  // A double click on a row: Activate and OK when exactly one is selected.
  void OnDoubleClick();

 protected:
  bool OnInitDialog() override;
  // The list's own size changes (after the dialog's layout) re-lay its columns.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill();
  void EnableButtons();
  void LayoutColumns(bool fromDrag);

  WindowListMode mode_;
  IWindowListSource& source_;
  std::vector<WindowRow> rows_;
  QTreeWidget* list_ = nullptr;
};

template <class Documents, class Title>
void RunResultWindowList(Documents documents, Title title, QWidget* owner) {
  const std::unique_ptr<IWindowListSource> source = ResultWindowListSource([documents, title] {
    std::vector<WindowRow> rows;
    for (auto* doc : documents()) {
      WindowRow row;
      row.name = title(*doc);
      row.document = doc;
      rows.push_back(row);
    }
    return rows;
  });
  CWindowsDlg dialog(WindowListMode::kAnalysisWindows, *source, owner);
  dialog.DoModal();
}

}  // namespace orvx

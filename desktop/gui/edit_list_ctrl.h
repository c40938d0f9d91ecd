// A report list whose cells are edited in place: a click on an editable
// cell opens a one-line edit box (control id 116) over it, and the text is
// committed when the user clicks elsewhere in the list, scrolls or
// right-clicks. Column kinds: 0 read-only, 1 action (a click calls
// OnCellAction), 2 editable text. Lists of other dialogs derive from it.
#pragma once

#include <string>
#include <vector>

#include "desktop/gui/list_ctrl2.h"

namespace orvx {

class CEdit2;

inline constexpr int kEditListEditId = 116;
inline constexpr int kEditListTextLimit = 199;

class CEditListCtrl : public CListCtrl2 {
 public:
  enum ColumnKind { kReadOnly = 0, kAction = 1, kEditable = 2 };
  explicit CEditListCtrl(QWidget* parent = nullptr);

  // Appends a left-aligned column of the kind (format: Qt alignment flags).
  void AddColumn(const std::string& heading, int width, int kind, int format = 0);
  int ColumnCount() const { return static_cast<int>(kinds_.size()); }
  int ColumnKind(int column) const;
  int RowCount() const { return topLevelItemCount(); }
  // The cell's text, at most 99 characters.
  std::string GetCellText(int column, int row) const;
  // Column 0 inserts a new row at row with the text; other columns set the cell.
  void SetCellText(int column, int row, const std::string& text);
  // Sets the cell without inserting.
  void SetCellTextAt(int column, int row, const std::string& text);
  void SetCellNumber(int column, int row, double value);
  void SetCellNumberAt(int column, int row, double value);
  void DeleteAllItems() { clear(); }

  // The cell of the last left click (-1 when none).
  int ClickedColumn() const { return column_; }
  int ClickedRow() const { return row_; }
  // The edit box, null until the first edit.
  CEdit2* Editor() const { return editor_; }
  bool Editing() const;

  // A click on an action cell: the point at the column's left edge and the
  // click's height (viewport coordinates).
  virtual void OnCellAction(QPoint /*point*/) {}
  virtual bool IsCellEditable(int column, int row) const;
  // Ends an in-place edit: hides the box and, when its text was modified,
  // puts it (up to 199 characters) into the cell of the last click.
  virtual void EndLabelEdit();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  // Right button: a visible edit box is committed; no default handling.
  virtual void OnRightButtonDown(QPoint point);
  // Places the edit box over a cell and starts editing it.
  void BeginEdit(int column, int row);

 private:
  std::vector<int> kinds_;
  CEdit2* editor_ = nullptr;
  int column_ = -1, row_ = -1;
};

}  // namespace orvx

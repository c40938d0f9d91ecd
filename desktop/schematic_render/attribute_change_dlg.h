// The dialog that gives the selected attribute's value to other parts of
// the same kind: one row per part that holds another value (section, part
// name, value), sorted by a clicked column; OK writes the value into the
// selected rows' parts. It runs inside the attribute dialog, so its
// changes belong to that dialog's undo step.
#pragma once

#include <string>
#include <vector>

#include "desktop/gui/dialog2.h"
#include "schematic/model_dialogs/attribute_change.h"

class QTreeWidget;

namespace orvx {

class CCirDoc;

class CCirAttChangeDlg : public CDialog2 {
 public:
  CCirAttChangeDlg(QWidget* parent, CCirDoc* document, int section, const AttributeNode* attribute,
                   int componentType, const ComponentItem* excluded);
  // The parts that could take the value; the dialog is not opened without.
  const std::vector<AttChangeRow>& Rows() const { return rows_; }
  QTreeWidget* List() const { return list_; }
  // Parts written by OK.
  int Written() const { return written_; }
  void OnSelectAll();
  // A header click: that column sorts, the same one again turns the order.
  void OnHeaderClicked(int column);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void SortRows();
  void KeepRect();
  CCirDoc* document_;
  AttributeId attribute_;
  std::string name_, value_;
  bool sections_ = false;
  std::vector<AttChangeRow> rows_;
  QTreeWidget* list_ = nullptr;
  int initialHeight_ = 0;
  int written_ = 0;
};

}  // namespace orvx

// The Align Attributes dialog of the circuit window (ATTALIGN): which parts
// of the selected object's attribute layout the others of its kind take.
#pragma once

#include "desktop/gui/dialog2.h"
#include "schematic/attribute_align.h"

namespace orvx {

class CCirDoc;

class CAttAlignDlg : public CDialog2 {
 public:
  CAttAlignDlg(CCirDoc* document, QWidget* parent);
  // How many objects OK changed.
  int changed = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void EnableTurned();
  CCirDoc* document_;
  DrawingItem* source_ = nullptr;
};

}  // namespace orvx

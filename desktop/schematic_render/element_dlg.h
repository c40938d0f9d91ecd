// The element editor of a drawn schematic object (line, ellipse, rectangle,
// diamond, arc, pie, braces, region-enable box): its line and fill colours,
// width, pen style and fill pattern, the rounded corners of a rectangle and
// a region box's enabling formula (shown on the page or not, in its font
// and colour). Apply shows a change at once; Cancel
// after Apply puts the object back.
#pragma once

#include <functional>
#include <string>

#include "circuit/drawing_item.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

// The template of a type's editor, 0 for a type this editor does not edit.
int ElementTemplate(int type);
// The style a type keeps: filled types keep theirs (line and fill both none
// draw the line in 0x800000); the others have no fill and pattern, and no
// line colour draws 0x800000.
ItemStyle StyleForType(int type, const ItemStyle& style);
// The formula a region box keeps: with the region checked "1" unless the
// text is exactly "0".
std::string RegionFormula(const std::string& text, bool checked);

class CEditElementDlg : public CDialog2 {
 public:
  CEditElementDlg(GraphicObjectItem* object, QWidget* parent);
  // Shows an applied change.
  std::function<void()> refresh;
  bool Applied() const { return applied_; }
  bool Changed() const { return changed_; }
  // Stores the dialog's values into the object.
  void ApplyToObject();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void Collect();

  GraphicObjectItem* object_;
  int type_;
  ItemStyle style_;
  std::uint16_t flags_;
  std::string formula_;
  bool regionChecked_;
  // The formula attribute's display flags and font (its colour and size).
  std::uint16_t formulaFlags_ = 0;
  FontDesc formulaFont_{};
  void EnableRegionControls();
  bool applied_ = false, changed_ = false;
};

}  // namespace orvx

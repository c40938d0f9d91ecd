// The Change Object dialog of a performance tag (template 24152): its
// expression, number formats, font, pen, width, line ends and colours,
// edited on a working copy and given to the tag by OK or Apply; and the
// edit of a tag from its view, with its undo step.
#pragma once

#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CAPDoc;
class CANView;
class CLineEndCombo;
class CNumberCombo;
class CPenStyleCombo;

inline constexpr int kChangeObjectTemplate = 24152;
inline constexpr const char* kChangeObjectPositionKey = "PTag";
inline constexpr int kIdTagExpression = 1798, kIdTagInsertFunction = 1797, kIdTagFormat = 1767,
                     kIdTagFont = 18022, kIdTagPenStyle = 18810, kIdTagWidth = 18811, kIdTagLineEnds = 18814,
                     kIdTagTextColour = 19800, kIdTagLineColour = 19866, kIdTagFillColour = 19932,
                     kIdTagApply = 12321;

class CChangeObjectDlg : public CDialog2 {
 public:
  // working: the copy the controls edit; tag: the document's tag; doc: its
  // plot document.
  CChangeObjectDlg(QWidget* parent, PlotGraphicObject* working, PlotGraphicObject* tag, CAPDoc* doc);

  bool OnCommand(int id) override;
  // Reads the controls into the working copy (the changed flag set when a
  // field differs; a change of letter case alone in the expression is not
  // taken).
  void ReadControls();
  // The working copy given to the tag (its old image erased, the circuit
  // marked changed) and, unless skip, the tag refreshed.
  void Apply(bool skip);
  void OnApply();
  void OnFont();
  void OnFormat();
  void OnInsertFunction();
  void OnWidthChange();

  bool changed = false;
  bool applied = false;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange();

 private:
  PlotGraphicObject* working_;
  PlotGraphicObject* tag_;
  CAPDoc* doc_;
  std::uint32_t flagsAtOpen_ = 0;
  std::uint32_t textColour_ = 0, lineColour_ = 0, fillColour_ = 0;
  CPenStyleCombo* penStyle_ = nullptr;
  CNumberCombo* width_ = nullptr;
  CLineEndCombo* lineEnds_ = nullptr;
  // One colour grid per colour; only the fill has None.
  ColorButtonState textGrid_, lineGrid_, fillGrid_;
};

// Edits a performance tag in the dialog (isNew: just placed by the tool).
// OK with a change records the "Change Object" undo step and gives the
// tag its new fields; true then. Cancel puts back what Apply gave and
// takes a new tag away (its kind becomes 0); false.
bool EditPerformanceTag(CANView* view, PlotGraphicObject* tag, bool isNew);

}  // namespace orvx

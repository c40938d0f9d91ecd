/*
 * Edits the style of one drawn plot object in a modal dialog and records the outcome as a single
 * undo step. EditPlotElement picks the template by the object's kind, runs CPlotElementDlg and
 * writes the chosen style back. StyleOf and PutStyle carry the style between object and dialog,
 * which keeps an opening copy for comparison and a working copy for edits. Apply writes into the
 * live object while the dialog is up, so the earlier style must be put back before the undo step
 * is taken.
 */
#include "plots/view/plot_element_dlg.h"

#include <QComboBox>
#include <algorithm>
#include <vector>

#include "engine/context/documents.h"
#include "engine/documents/analysis_doc.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/color_popup.h"
#include "platform/gui/dialog_helpers.h"
#include "platform/gui/style_combos.h"

namespace orvx {

namespace {

constexpr int kLineColour = 19800, kFillColour = 19866, kWidth = 18811, kPenStyle = 18810, kPattern = 18809,
              kEndPicker = 18814, kStartPicker = 18815, kApply = 12321;
// A line's end markers: the end's in the low nibble, the start's in the
// high one.
constexpr std::uint32_t kEndBits = 0x000F, kStartBits = 0xF000;

bool IsFilledKind(int kind) {
  return kind == kObjEllipse || kind == kObjRectangle || kind == kObjDiamond || kind == kObjPie;
}

}  // namespace

// Zero stands for a kind without a style dialog; EditPlotElement turns such an object away before
// a dialog is built on template 0.
int PlotElementTemplate(int kind) {
  switch (kind) {
    case kObjLine:
      return 18820;
    case kObjEllipse:
    case kObjDiamond:
    case kObjPie:
      return 18819;
    case kObjRectangle:
      return 18821;
    case kObjArc:
    case kObjLeftBrace:
    case kObjRightBrace:
    case kObjBothBraces:
      return 18818;
    default:
      return 0;
  }
}

PlotElementStyle StyleOf(const PlotGraphicObject& o) {
  PlotElementStyle s;
  s.lineColour = o.lineColour;
  s.fillColour = o.fillColour;
  // A stored width of 0 is read as 1 and one of 14 as 10, and later comparisons and writes use
  // that clamped figure.
  s.width = std::clamp(o.width, 1, 10);
  s.linePattern = o.style[1];
  s.fillPattern = o.fillPattern;
  s.flags2 = o.flags2;
  return s;
}

void PutStyle(PlotGraphicObject& o, const PlotElementStyle& s) {
  o.lineColour = s.lineColour;
  o.fillColour = s.fillColour;
  o.width = s.width;
  o.style[1] = s.linePattern;
  o.fillPattern = s.fillPattern;
  o.flags2 = s.flags2;
  // A filled shape may keep kDefaultFill as its line colour as long as its fill colour differs;
  // the other kinds lose fill colour and pattern below, whatever the style held.
  if (IsFilledKind(o.objectKind)) {
    if (o.lineColour == kDefaultFill && o.fillColour == kDefaultFill) o.lineColour = kNewShapeLineColour;
    return;
  }
  o.fillColour = kDefaultFill;
  o.fillPattern = kNoHatch;
  if (o.lineColour == kDefaultFill) o.lineColour = kNewShapeLineColour;
}

// start_ is copied from the object and style_ from start_, so start_ must be declared ahead of
// style_ in the class.
CPlotElementDlg::CPlotElementDlg(PlotGraphicObject* object, QWidget* parent)
    : CDialog2(PlotElementTemplate(object->objectKind), parent),
      object_(object),
      kind_(object->objectKind),
      start_(StyleOf(*object)),
      style_(start_) {}

bool CPlotElementDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (const char* caption = ElementEditorCaption(kind_)) setWindowTitle(QString::fromLatin1(caption));
  const bool filled = IsFilledKind(kind_);
  ShowDlgItem(this, kFillColour, filled);
  ShowDlgItem(this, kPattern, filled);
  if (kind_ == kObjLine) {
    auto* end = ReplaceDlgCombo<CLineEndCombo>(*this, kEndPicker);
    auto* start = ReplaceDlgCombo<CLineEndCombo>(*this, kStartPicker);
    start->startEnd = 1;
    FillLineEndCombo(end, static_cast<int>(style_.flags2));
    FillLineEndCombo(start, static_cast<int>(style_.flags2));
  } else {
    ShowDlgItem(this, kEndPicker, false);
    ShowDlgItem(this, kStartPicker, false);
  }
  FillGraphicStyleCombos(this, kWidth, kPenStyle, kPattern, style_.width, style_.linePattern, style_.fillPattern);
  return false;
}

// The colours are not read here, because OnCommand has already put them into style_. changed_ is
// set but not cleared, so once a Collect has seen a difference, going back to the opening style
// still counts as a change.
void CPlotElementDlg::Collect() {
  PlotElementStyle s = style_;
  s.width = ChosenComboData(this, kWidth, s.width);
  s.linePattern = static_cast<std::uint8_t>(ChosenComboData(this, kPenStyle, s.linePattern));
  if (IsFilledKind(kind_)) s.fillPattern = static_cast<std::uint8_t>(ChosenComboData(this, kPattern, s.fillPattern));
  if (kind_ == kObjLine) {
    const auto end = static_cast<std::uint32_t>(ChosenComboData(this, kEndPicker, 0));
    const auto start = static_cast<std::uint32_t>(ChosenComboData(this, kStartPicker, 0));
    // The bits between the two nibbles survive: flags 0x1234 with end 0x0002 and start 0x3000 give
    // 0x0230 after clearing and 0x3232 after merging.
    s.flags2 = (s.flags2 & ~(kEndBits | kStartBits)) | (end & kEndBits) | (start & kStartBits);
  }
  if (s.width != start_.width || s.linePattern != start_.linePattern || s.fillPattern != start_.fillPattern ||
      s.flags2 != start_.flags2 || s.lineColour != start_.lineColour || s.fillColour != start_.fillColour)
    changed_ = true;
  style_ = s;
}

bool CPlotElementDlg::OnCommand(int id) {
  switch (id) {
    case kApply:
      applied_ = true;
      Collect();
      PutStyle(*object_, style_);
      if (refresh) refresh();
      return true;
    case kLineColour:
    case kFillColour: {
      std::uint32_t& c = id == kLineColour ? style_.lineColour : style_.fillColour;
      ColorValue chosen = c;
      if (ShowColorPopupUnder(this, &chosen, Item<QWidget>(id),
                              id == kLineColour ? kColorPopupTextColour : kColorPopupFillColour))
        c = chosen;
      return true;
    }
    default:
      return CDialog2::OnCommand(id);
  }
}

void CPlotElementDlg::OnOK() {
  Collect();
  // The next object of the kind starts with these flags.
  SetDefaultObjectFlags(kind_, style_.flags2 & ~kObjBoundToCurve);
  CDialog2::OnOK();
}

bool EditPlotElement(CANDoc& doc, PlotGraphicObject* object, QWidget* parent, const std::function<void()>& refresh) {
  if (!object || !PlotElementTemplate(object->objectKind)) return false;
  const PlotElementStyle before = StyleOf(*object);
  CPlotElementDlg dialog(object, parent);
  dialog.refresh = refresh;
  const bool ok = dialog.DoModal() == kIdOk;
  // The undo step holds the object as it was before the first Apply.
  PutStyle(*object, before);
  // By now the object has its earlier style again, so a repaint is needed only when Apply had
  // shown another one.
  if (!ok || !dialog.Changed()) {
    if (dialog.Applied() && refresh) refresh();
    return false;
  }
  doc.SaveObjectUndo(object, "Change Object");
  PutStyle(*object, dialog.Style());
  if (doc.ownerDoc) doc.ownerDoc->NotifyChanged();
  if (refresh) refresh();
  return true;
}

}  // namespace orvx

/*
 * Edits one graphic object of a plot in a modal dialog whose template is picked by the object's
 * kind. EditPlotElement takes a snapshot of the object, runs the dialog, puts the snapshot back,
 * and only after an accepted change saves the undo step and writes the result. While it runs, the
 * dialog holds its edits in its own members: command handlers and vertex fields fill some at once,
 * and Collect reads the remaining controls. Apply writes those members straight to the object so
 * that the plot can show them, while OK only collects them for EditPlotElement to fetch. Polygon
 * vertices are edited in a copy, shown through a fixed number of rows that scroll over it.
 */
#include "desktop/plot_view/plot_element_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "circuit/file/plot_objects.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/style_combos.h"
#include "desktop/plot_view/plot_object_defaults.h"

namespace orvx {

namespace {

constexpr int kLineColour = 19800, kFillColour = 19866, kWidth = 18811, kPenStyle = 18810, kPattern = 18809,
              kEndPicker = 18814, kStartPicker = 18815, kApply = 12321, kBoundCheck = 111, kFirstCheck = 17560,
              kShowCaseCheck = 18828, kFontButton = 18022, kRounded = 18804, kFormula = 116,
              kRegionCheck = 15852, kCurveCombo = 18816, kBranchCombo = 18813, kAllBranches = 3502,
              kOneBranch = 3503, kFormatButton = 1767, kColourDialogButton = 31;
// Rounded corners of a rectangle or region box.
constexpr std::uint32_t kRoundedBit = 0x2;
// A line's end markers: the end's in the low nibble, the start's in the
// high one.
constexpr std::uint32_t kEndBits = 0x000F, kStartBits = 0xF000;

// Whether the option applies in a plot document of that kind.
bool DrawnFirstApplies(int documentKind) { return documentKind != 6 && documentKind != 7; }

// Collect counts a font as edited only when one of these four fields differs.
bool SameFont(const FontDesc& a, const FontDesc& b) {
  return a.colour == b.colour && a.height == b.height && a.face == b.face && a.style == b.style;
}

// Measures count as tags here: they share the font, the number formats, the case and the text
// colour, and differ in the curve list and in how many formats they use.
bool IsTagKind(int kind) {
  return kind == kObjVerticalMeasure || kind == kObjTag || kind == kObjHorizontalMeasure;
}

// Decides both what the dialog offers and what PutStyle keeps: for a kind not listed here the fill
// colour and hatch are reset whenever a style is written.
bool IsFilledKind(int kind) {
  return kind == kObjEllipse || kind == kObjRectangle || kind == kObjDiamond || kind == kObjPie ||
         kind == kObjPolygon || kind == kObjRegionEnable;
}

// The curve, case and number formats of a tag, as the editor changes them.
struct TagPlace {
  // The dialog takes recordIndex as the curve a tag sits on; it is the value compared with the
  // curve chosen in the list.
  std::int32_t recordIndex = 0, recordIndex2 = 0, curveId = 0, curveId2 = 0;
  // The coordinates belong to the snapshot because moveToCurve is handed the tag itself and may
  // shift it during an Apply.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, level = 0;
  // -1 stands for all cases; 0 and up is the zero-based index of a single case.
  std::int32_t branch = -1;
  FormatSpec formats[2];
};

// PutPlace is the inverse. A field added to TagPlace has to be copied in both, or restoring a tag
// after an Apply would lose it.
TagPlace PlaceOf(const PlotGraphicObject& tag) {
  TagPlace p;
  p.recordIndex = tag.recordIndex;
  p.recordIndex2 = tag.recordIndex2;
  p.curveId = tag.curveId;
  p.curveId2 = tag.curveId2;
  p.x1 = tag.x1, p.y1 = tag.y1, p.x2 = tag.x2, p.y2 = tag.y2;
  p.level = tag.level;
  p.branch = tag.branch;
  p.formats[0] = tag.formats[0];
  p.formats[1] = tag.formats[1];
  return p;
}

void PutPlace(PlotGraphicObject& tag, const TagPlace& p) {
  tag.recordIndex = p.recordIndex;
  tag.recordIndex2 = p.recordIndex2;
  tag.curveId = p.curveId;
  tag.curveId2 = p.curveId2;
  tag.x1 = p.x1, tag.y1 = p.y1, tag.x2 = p.x2, tag.y2 = p.y2;
  tag.level = p.level;
  tag.branch = p.branch;
  tag.formats[0] = p.formats[0];
  tag.formats[1] = p.formats[1];
}

}  // namespace

// The result also tells whether a kind can be edited: 0 means it has no dialog, and
// EditPlotElement then returns before building one.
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
    case kObjPolygon:
      return 17510;
    case kObjRegionEnable:
      return 15850;
    case kObjVerticalMeasure:
    case kObjHorizontalMeasure:
      return 18805;
    case kObjTag:
      return 18817;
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
  // A stored width of 0 is read as 1 and one of 14 as 10. The dialog's starting style passes
  // through here too, so the clamping by itself does not count as a change.
  s.width = std::clamp(o.width, 1, 10);
  s.linePattern = o.style[1];
  s.fillPattern = o.fillPattern;
  s.flags2 = o.flags2;
  s.font = o.font;
  return s;
}

// Copies the style first and then corrects it for the object's kind, so a caller may pass a style
// with fields that the kind does not use.
void PutStyle(PlotGraphicObject& o, const PlotElementStyle& s) {
  o.lineColour = s.lineColour;
  o.fillColour = s.fillColour;
  o.width = s.width;
  o.style[1] = s.linePattern;
  o.fillPattern = s.fillPattern;
  o.flags2 = s.flags2;
  if (IsTagKind(o.objectKind)) o.font = s.font;
  if (IsFilledKind(o.objectKind)) {
    // A filled shape may have kDefaultFill as its line colour or its fill colour but not as both;
    // in that case the line gets the colour of a new shape.
    if (o.lineColour == kDefaultFill && o.fillColour == kDefaultFill) o.lineColour = kNewShapeLineColour;
    return;
  }
  // The remaining kinds have no fill, so whatever the style carried is dropped, and their line
  // colour may not stay kDefaultFill.
  o.fillColour = kDefaultFill;
  o.fillPattern = kNoHatch;
  if (o.lineColour == kDefaultFill) o.lineColour = kNewShapeLineColour;
}

// Makes an independent copy, so the dialog can insert and delete vertices without touching the
// object's arrays. An object without points gives an empty list.
PolygonPoints PointsOf(const PlotGraphicObject& o) {
  PolygonPoints p;
  if (!o.points || o.pointCount <= 0) return p;
  p.xy.assign(o.points, o.points + 2 * static_cast<std::size_t>(o.pointCount));
  // Both lists hold two entries per point, x then y: three points give six coordinates and six
  // edge values. The zeros stand when the object has no edge array.
  p.edges.assign(2 * static_cast<std::size_t>(o.pointCount), 0);
  if (o.pointEdges) p.edges.assign(o.pointEdges, o.pointEdges + 2 * static_cast<std::size_t>(o.pointCount));
  return p;
}

// Returns 0, or the error code of the enlargement, in which case the count and the coordinates are
// not written here.
int PutPoints(PlotGraphicObject& o, const PolygonPoints& p) {
  const int n = p.Count();
  // Room has to be made before the count is raised and the loop writes, since the edited polygon
  // may have more points than the object's arrays were made for.
  if (const int code = EnsurePolygonCapacity(o, n)) return code;
  o.pointCount = n;
  for (std::size_t i = 0; i < p.xy.size(); ++i) {
    o.points[i] = p.xy[i];
    if (o.pointEdges) o.pointEdges[i] = p.edges[i];
  }
  return 0;
}

// The object must not be null, as its kind picks the template, and it must outlive the dialog
// because Apply writes to it. The start members keep the values that Collect compares with. style_
// and first_ are copied from start_ and startFirst_, so the class has to declare those two
// earlier.
CPlotElementDlg::CPlotElementDlg(PlotGraphicObject* object, QWidget* parent)
    : CDialog2(PlotElementTemplate(object->objectKind), parent),
      object_(object),
      startCurve_(object->recordIndex),
      curve_(object->recordIndex),
      startBranch_(object->branch),
      branch_(object->branch),
      points_(PointsOf(*object)),
      kind_(object->objectKind),
      start_(StyleOf(*object)),
      style_(start_),
      startFirst_(object->behindCurves ? 1 : 0),
      first_(startFirst_) {
  for (int i = 0; i < 2; ++i) formats_[i] = object->formats[i];
}

// Used both by Apply and for the final result. The chosen curve is compared with the tag's present
// one rather than with startCurve_, so once EditPlotElement has restored the tag, the move is made
// again from the original place.
void CPlotElementDlg::PutTagPlace(PlotGraphicObject& tag) const {
  if (!IsTagKind(tag.objectKind)) return;
  tag.formats[0] = formats_[0];
  tag.formats[1] = formats_[1];
  // Set before the move, so moveToCurve sees the tag with its new case.
  tag.branch = branch_;
  // A measure moved to another curve keeps its place on the screen.
  if (curve_ != tag.recordIndex && plot && plot->moveToCurve) plot->moveToCurve(tag, curve_);
}

void CPlotElementDlg::ShowTagControls() {
  const bool measure = kind_ == kObjVerticalMeasure || kind_ == kObjHorizontalMeasure;
  auto* curves = Item<QComboBox>(kCurveCombo);
  if (curves) {
    curves->setEditable(false);
    // Only a measure can change its curve, and only when the plot supplies some; otherwise the
    // list and its label are hidden, and Collect then leaves curve_ alone.
    const bool offered = measure && plot && !plot->curves.empty();
    curves->setVisible(offered);
    for (QLabel* label : findChildren<QLabel*>())
      if (label->text() == QStringLiteral("Curve:")) label->setVisible(offered);
    if (offered) {
      for (std::size_t i = 0; i < plot->curves.size(); ++i)
        curves->addItem(QString::fromStdString(i < plot->curveNames.size() ? plot->curveNames[i] : std::string()),
                        plot->curves[i]);
      // findData gives -1 for a curve that is not in the list, which would leave nothing selected;
      // the first entry is taken instead.
      curves->setCurrentIndex(std::max(0, curves->findData(curve_)));
    }
  }
  if (auto* branches = Item<QComboBox>(kBranchCombo)) branches->setEditable(false);
  // One case can be chosen only in a plot of a run.
  if (auto* one = Item<QRadioButton>(kOneBranch)) one->setEnabled(plot != nullptr);
  // A single case needs a plot to name it, so without one the dialog opens on all cases.
  if (branch_ >= 0 && plot)
    ChooseOneBranch();
  else
    ChooseAllBranches();
}

// Emptying the list matters as well as the radio button: Collect reports a case only when the
// button is checked and the list has a current entry, and otherwise gives -1.
void CPlotElementDlg::ChooseAllBranches() {
  if (auto* all = Item<QRadioButton>(kAllBranches)) all->setChecked(true);
  if (auto* one = Item<QRadioButton>(kOneBranch)) one->setChecked(false);
  if (auto* branches = Item<QComboBox>(kBranchCombo)) {
    branches->clear();
    branches->setEnabled(false);
  }
}

// Fills the list afresh on each call. branch_ is written only by Collect, so going to all cases
// and back selects the tag's case again.
void CPlotElementDlg::ChooseOneBranch() {
  if (!plot) return;
  if (auto* all = Item<QRadioButton>(kAllBranches)) all->setChecked(false);
  if (auto* one = Item<QRadioButton>(kOneBranch)) one->setChecked(true);
  auto* branches = Item<QComboBox>(kBranchCombo);
  if (!branches) return;
  branches->clear();
  branches->setEnabled(true);
  const int count = std::max(1, plot->branchCount);
  for (int b = 0; b < count; ++b) {
    std::string title = plot->branchTitle ? plot->branchTitle(b) : std::string();
    // An untitled case is numbered from one for the user, so index 0 reads "Case 1", while the
    // entry's data stays the zero-based index.
    if (title.empty()) title = "Case " + std::to_string(b + 1);
    branches->addItem(QString::fromStdString(title), b);
  }
  // The tag's case; without one the view's, else the first.
  int chosen = branch_ >= 0 ? branch_ : plot->viewBranch;
  // An index outside the run falls back to the first case: with three cases, a stored 5 selects 0.
  if (chosen < 0 || chosen >= count) chosen = 0;
  branches->setCurrentIndex(branches->findData(chosen));
}

void CPlotElementDlg::EditFormats() {
  // The format dialogs work on copies, so cancelling leaves formats_ as it was.
  FormatSpec edited[2] = {formats_[0], formats_[1]};
  // A tag on a point shows two values; a measure one, a difference in Y
  // (vertical) or in X (horizontal).
  bool accepted = false;
  if (kind_ == kObjTag) {
    CSpinEditDlg2 dialog(this, edited);
    accepted = dialog.DoModal() == kIdOk;
  } else {
    // A measure uses one of the two formats: index 1 for a vertical one, index 0 for a horizontal
    // one. The other passes through unchanged.
    CSpinEditDlg dialog(this, &edited[kind_ == kObjVerticalMeasure ? 1 : 0]);
    accepted = dialog.DoModal() == kIdOk;
  }
  if (!accepted) return;
  // Formats are compared by their text, and changed_ is set here because Collect does not look at
  // them.
  for (int i = 0; i < 2; ++i)
    if (std::string(edited[i].text) != formats_[i].text) {
      formats_[i] = edited[i];
      changed_ = true;
    }
}

// The base class goes first, since the steps below look up, replace and hide controls of the
// template.
bool CPlotElementDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (const char* caption = ElementEditorCaption(kind_)) setWindowTitle(QString::fromLatin1(caption));
  const bool filled = IsFilledKind(kind_);
  // A tag keeps the fill colour button because OnCommand lets it pick the text's colour there.
  ShowDlgItem(this, kFillColour, filled || IsTagKind(kind_));
  ShowDlgItem(this, kPattern, filled);
  if (IsTagKind(kind_)) {
    auto* end = ReplaceDlgCombo<CLineEndCombo>(*this, kEndPicker);
    FillLineEndCombo(end, static_cast<int>(style_.flags2));
    // Only a tag on a data point can name its case.
    if (auto* showCase = Item<QCheckBox>(kShowCaseCheck)) {
      showCase->setVisible(kind_ == kObjTag && object_->recordIndex >= 0);
      showCase->setChecked((style_.flags2 & kObjTagShowsBranch) != 0);
    }
  } else if (kind_ == kObjLine) {
    auto* end = ReplaceDlgCombo<CLineEndCombo>(*this, kEndPicker);
    auto* start = ReplaceDlgCombo<CLineEndCombo>(*this, kStartPicker);
    start->startEnd = 1;
    // Both pickers receive the whole flag word; startEnd tells the start's picker apart, and
    // Collect later takes different bits from each.
    FillLineEndCombo(end, static_cast<int>(style_.flags2));
    FillLineEndCombo(start, static_cast<int>(style_.flags2));
  } else {
    ShowDlgItem(this, kEndPicker, false);
    ShowDlgItem(this, kStartPicker, false);
  }
  FillGraphicStyleCombos(this, kWidth, kPenStyle, kPattern, style_.width, style_.linePattern, style_.fillPattern);
  if (IsTagKind(kind_)) ShowTagControls();
  // Comes after ShowTagControls, which sets the enabled state of the case controls itself and
  // would undo part of this.
  if (quiet)
    for (int id : {kAllBranches, kOneBranch, kApply, kBranchCombo})
      if (QWidget* control = GetDlgItem(id)) control->setEnabled(false);
  if (auto* bound = Item<QCheckBox>(kBoundCheck)) {
    bound->setVisible(kind_ == kObjLine || kind_ == kObjPolygon || IsTagKind(kind_));
    bound->setChecked((style_.flags2 & kObjBoundToCurve) != 0);
  }
  if (auto* first = Item<QCheckBox>(kFirstCheck)) {
    first->setChecked(first_ != 0);
    first->setEnabled(DrawnFirstApplies(documentKind));
  }
  if (kind_ == kObjRegionEnable) {
    // A plot's region box has no enabling formula (that is an attribute of
    // a schematic's box): only its corners are its own.
    ShowDlgItem(this, kFormula, false);
    ShowDlgItem(this, kRegionCheck, false);
    for (QLabel* label : findChildren<QLabel*>())
      if (label->text() == QStringLiteral("Formula:")) label->hide();
    if (auto* rounded = Item<QCheckBox>(kRounded)) rounded->setChecked((style_.flags2 & kRoundedBit) != 0);
  }
  if (kind_ == kObjPolygon) {
    // The scroll bar is not part of the template. It has to be placed under its id before
    // SetupValueScroll runs, which finds it by that id.
    auto* bar = new QScrollBar(Qt::Vertical, this);
    PlaceControl(this, bar, kPolygonScroll, 222, 78, 10, kPolygonRows * 14 - 2);
    bar->setPageStep(kPolygonRows);
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });
    // The fields are connected once, by row. Which vertex a row stands for depends on scroll_ at
    // the time the field is read.
    for (int i = 0; i < kPolygonRows; ++i)
      for (int id : {kPolygonXFirst + i, kPolygonYFirst + i})
        if (auto* edit = Item<QLineEdit>(id))
          connect(edit, &QLineEdit::editingFinished, this, [this, id] { ReadValue(id); });
    SetupValueScroll();
    ShowValueRows();
  }
  return false;
}

void CPlotElementDlg::SetupValueScroll() {
  auto* bar = Item<QScrollBar>(kPolygonScroll);
  if (!bar) return;
  const int n = points_.Count();
  // Changing the range or the value can emit valueChanged, which would lead through ScrollTo back
  // into this method. The blocker, which hides the dialog's own quiet flag here, holds the signal
  // back until the end.
  const QSignalBlocker quiet(bar);
  // The largest value is the first vertex of the last full page: with two more points than rows
  // the bar runs from 0 to 2, and with no more points than rows it stays at 0 and is hidden.
  bar->setRange(0, std::max(0, n - kPolygonRows));
  bar->setValue(scroll_);
  bar->setVisible(n > kPolygonRows);
}

// Row i shows vertex scroll_ + i. This has to follow any change of scroll_ or of the point list,
// since ReadValue and the row buttons use the same sum to find their vertex.
void CPlotElementDlg::ShowValueRows() {
  const int n = points_.Count();
  for (int i = 0; i < kPolygonRows; ++i) {
    const int at = scroll_ + i;
    const bool shown = at < n;
    for (int id : {kPolygonXFirst + i, kPolygonYFirst + i, kPolygonInsertFirst + i, kPolygonDeleteFirst + i})
      ShowDlgItem(this, id, shown);
    if (!shown) continue;
    // Vertex 2, for example, has its x at index 4 and its y at 5, in the coordinates and the edges
    // alike.
    const std::size_t k = 2 * static_cast<std::size_t>(at);
    if (auto* x = Item<QLineEdit>(kPolygonXFirst + i))
      x->setText(QString::fromStdString(VertexCoordinate(points_.xy[k], points_.edges[k])));
    if (auto* y = Item<QLineEdit>(kPolygonYFirst + i))
      y->setText(QString::fromStdString(VertexCoordinate(points_.xy[k + 1], points_.edges[k + 1])));
  }
}

void CPlotElementDlg::ReadValue(int id) {
  // Holds only while the ids of the x fields lie below kPolygonYFirst.
  const bool isX = id < kPolygonYFirst;
  const int row = id - (isX ? kPolygonXFirst : kPolygonYFirst);
  const int at = scroll_ + row;
  auto* edit = Item<QLineEdit>(id);
  if (!edit || at < 0 || at >= points_.Count()) return;
  double value = 0;
  std::int8_t edge = 0;
  ReadVertexCoordinate(edit->text().toStdString().c_str(), &value, &edge);
  const std::size_t k = 2 * static_cast<std::size_t>(at) + (isX ? 0 : 1);
  if (value != points_.xy[k] || edge != points_.edges[k]) changed_ = true;
  points_.xy[k] = value;
  points_.edges[k] = static_cast<std::uint8_t>(edge);
  // The field is rewritten from the stored value, so it shows what was understood rather than what
  // was typed.
  edit->setText(QString::fromStdString(VertexCoordinate(value, edge)));
}

// Puts a new point at the origin in front of the row's vertex, then gives its x field the focus so
// that typing replaces the zero.
void CPlotElementDlg::InsertPoint(int row) {
  const int n = points_.Count();
  // The last row's button first scrolls one row down, so that the new
  // point and the one it goes before both show.
  if (row == kPolygonRows - 1 && scroll_ + kPolygonRows < n) {
    // The sum of the two does not change, so the insertion point stays the same: with R rows and
    // scroll_ at 0, row R-1 becomes row R-2 at scroll_ 1, and both mean vertex R-1.
    ++scroll_;
    --row;
  }
  const int at = std::clamp(scroll_ + row, 0, n);
  const std::size_t k = 2 * static_cast<std::size_t>(at);
  // Coordinates and edges are inserted at the same index; the two lists must stay equally long, as
  // the rows and PutPoints index them together.
  points_.xy.insert(points_.xy.begin() + static_cast<std::ptrdiff_t>(k), {0.0, 0.0});
  points_.edges.insert(points_.edges.begin() + static_cast<std::ptrdiff_t>(k), {0, 0});
  changed_ = true;
  SetupValueScroll();
  ShowValueRows();
  if (auto* x = Item<QLineEdit>(kPolygonXFirst + (at - scroll_))) {
    x->setFocus();
    x->selectAll();
  }
}

void CPlotElementDlg::DeletePoint(int row) {
  const int at = scroll_ + row;
  // A polygon keeps three points.
  if (points_.Count() < 4 || at < 0 || at >= points_.Count()) return;
  const std::size_t k = 2 * static_cast<std::size_t>(at);
  points_.xy.erase(points_.xy.begin() + static_cast<std::ptrdiff_t>(k), points_.xy.begin() + static_cast<std::ptrdiff_t>(k) + 2);
  points_.edges.erase(points_.edges.begin() + static_cast<std::ptrdiff_t>(k),
                      points_.edges.begin() + static_cast<std::ptrdiff_t>(k) + 2);
  changed_ = true;
  // Deleting can leave the view past the last full page. With one point more than rows and scroll_
  // at 1, the deletion brings scroll_ back to 0.
  scroll_ = std::clamp(scroll_, 0, std::max(0, points_.Count() - kPolygonRows));
  SetupValueScroll();
  ShowValueRows();
}

void CPlotElementDlg::ScrollTo(int first) {
  scroll_ = std::clamp(first, 0, std::max(0, points_.Count() - kPolygonRows));
  SetupValueScroll();
  ShowValueRows();
}

// Gathers what the handlers have not stored yet. Colours and font are already in style_, put there
// by OnCommand. changed_ is only ever set here, by comparison with the values the dialog opened
// with, so going back to those values after an earlier Collect still counts as a change.
void CPlotElementDlg::Collect() {
  PlotElementStyle s = style_;
  s.width = ChosenComboData(this, kWidth, s.width);
  s.linePattern = static_cast<std::uint8_t>(ChosenComboData(this, kPenStyle, s.linePattern));
  if (IsFilledKind(kind_)) s.fillPattern = static_cast<std::uint8_t>(ChosenComboData(this, kPattern, s.fillPattern));
  if (kind_ == kObjLine) {
    const auto end = static_cast<std::uint32_t>(ChosenComboData(this, kEndPicker, 0));
    const auto start = static_cast<std::uint32_t>(ChosenComboData(this, kStartPicker, 0));
    // Only the two marker fields are replaced: an end of 0x0002 and a start of 0x3000 give 0x3002,
    // and the other flag bits stay as they were.
    s.flags2 = (s.flags2 & ~(kEndBits | kStartBits)) | (end & kEndBits) | (start & kStartBits);
  }
  if (IsTagKind(kind_)) {
    const auto end = static_cast<std::uint32_t>(ChosenComboData(this, kEndPicker, 0));
    s.flags2 = (s.flags2 & ~kEndBits) | (end & kEndBits);
    // When the box is hidden, as for a tag that is not on a data point, the flag keeps its value
    // instead of being cleared.
    if (auto* showCase = Item<QCheckBox>(kShowCaseCheck); showCase && kind_ == kObjTag && showCase->isVisible())
      s.flags2 = (s.flags2 & ~kObjTagShowsBranch) | (showCase->isChecked() ? kObjTagShowsBranch : 0);
  }
  if (kind_ == kObjLine || kind_ == kObjPolygon || IsTagKind(kind_))
    if (auto* bound = Item<QCheckBox>(kBoundCheck))
      s.flags2 = (s.flags2 & ~kObjBoundToCurve) | (bound->isChecked() ? kObjBoundToCurve : 0);
  if (kind_ == kObjRegionEnable)
    if (auto* rounded = Item<QCheckBox>(kRounded))
      s.flags2 = (s.flags2 & ~kRoundedBit) | (rounded->isChecked() ? kRoundedBit : 0);
  if (kind_ == kObjPolygon)
    if (auto* first = Item<QCheckBox>(kFirstCheck)) first_ = first->isChecked() ? 1 : 0;
  if (first_ != startFirst_) changed_ = true;
  if (IsTagKind(kind_)) {
    if (auto* curves = Item<QComboBox>(kCurveCombo); curves && curves->isVisible() && curves->currentIndex() >= 0)
      curve_ = curves->currentData().toInt();
    auto* one = Item<QRadioButton>(kOneBranch);
    auto* branches = Item<QComboBox>(kBranchCombo);
    branch_ = one && one->isChecked() && branches && branches->currentIndex() >= 0 ? branches->currentData().toInt()
                                                                                    : -1;
    if (curve_ != startCurve_ || branch_ != startBranch_) changed_ = true;
  }
  if (s.width != start_.width || s.linePattern != start_.linePattern || s.fillPattern != start_.fillPattern ||
      s.flags2 != start_.flags2 || s.lineColour != start_.lineColour || s.fillColour != start_.fillColour ||
      !SameFont(s.font, start_.font))
    changed_ = true;
  style_ = s;
}

bool CPlotElementDlg::OnCommand(int id) {
  switch (id) {
    case kApply:
      // Tells EditPlotElement that the plot may show a state which a later Cancel takes back.
      applied_ = true;
      // Collect has to come first, as the lines below write only what the members hold.
      Collect();
      PutStyle(*object_, style_);
      PutTagPlace(*object_);
      if (kind_ == kObjPolygon) {
        PutPoints(*object_, points_);
        object_->behindCurves = DrawnFirstApplies(documentKind) ? first_ : 0;
      }
      if (refresh) refresh();
      return true;
    case kAllBranches:
      ChooseAllBranches();
      return true;
    case kOneBranch:
      // Without a plot there are no cases to list, so the click is turned back to all cases.
      if (plot)
        ChooseOneBranch();
      else
        ChooseAllBranches();
      return true;
    case kFormatButton:
      if (IsTagKind(kind_)) EditFormats();
      return true;
    case kColourDialogButton:
      // The full colour dialog on the text's colour.
      if (IsTagKind(kind_)) ShowColorDialog(this, &style_.font.colour, false, false);
      return true;
    case kFontButton: {
      if (!IsTagKind(kind_)) return true;
      // Edited as a copy, so a cancelled font dialog changes nothing. An accepted font reaches the
      // object with the next Apply or OK.
      FontDesc chosen = style_.font;
      if (DialogHost().EditFont(this, &chosen)) style_.font = chosen;
      return true;
    }
    case kLineColour:
    case kFillColour: {
      // A tag has no fill: its second colour is its text's.
      ColorValue& c = id == kLineColour ? style_.lineColour
                      : IsTagKind(kind_)  ? style_.font.colour
                                          : style_.fillColour;
      ColorValue chosen = c;
      const bool textColour = id == kLineColour || IsTagKind(kind_);
      if (ShowColorPopupUnder(this, &chosen, Item<QWidget>(id),
                              textColour ? kColorPopupTextColour : kColorPopupFillColour))
        c = chosen;
      return true;
    }
    default:
      // The row buttons have consecutive ids, so the distance from the first one is the row.
      if (kind_ == kObjPolygon && id >= kPolygonInsertFirst && id < kPolygonInsertFirst + kPolygonRows) {
        InsertPoint(id - kPolygonInsertFirst);
        return true;
      }
      if (kind_ == kObjPolygon && id >= kPolygonDeleteFirst && id < kPolygonDeleteFirst + kPolygonRows) {
        DeletePoint(id - kPolygonDeleteFirst);
        return true;
      }
      return CDialog2::OnCommand(id);
  }
}

void CPlotElementDlg::OnOK() {
  // Must run while the dialog is still on the screen: Collect asks some controls whether they are
  // visible, and Qt answers no for a child of a hidden window.
  Collect();
  // The next object of the kind starts with these flags.
  SetDefaultObjectFlags(kind_, style_.flags2 & ~kObjBoundToCurve);
  CDialog2::OnOK();
}

// Returns true only when the dialog was accepted with a change. In quiet mode the dialog gets
// neither plot nor refresh, and no undo step or change notice is made.
bool EditPlotElement(CANDoc& doc, PlotGraphicObject* object, QWidget* parent, const std::function<void()>& refresh,
                     const PlotElementPlot* plot, bool quiet) {
  if (!object || !PlotElementTemplate(object->objectKind)) return false;
  // These snapshots are taken before the dialog exists, because Apply overwrites the object
  // itself.
  const PlotElementStyle before = StyleOf(*object);
  const PolygonPoints beforePoints = PointsOf(*object);
  const std::int32_t beforeFirst = object->behindCurves;
  const TagPlace beforePlace = PlaceOf(*object);
  const bool polygon = object->objectKind == kObjPolygon;
  CPlotElementDlg dialog(object, parent);
  dialog.refresh = quiet ? std::function<void()>() : refresh;
  dialog.plot = quiet ? nullptr : plot;
  dialog.quiet = quiet;
  dialog.documentKind = doc.kind;
  const bool ok = dialog.DoModal() == kIdOk;
  // The undo step holds the object as it was before the first Apply.
  PutStyle(*object, before);
  // The tag goes back to its old curve and position as well, so that PutTagPlace below starts from
  // there and not from where an Apply left it.
  PutPlace(*object, beforePlace);
  if (polygon) {
    PutPoints(*object, beforePoints);
    object->behindCurves = beforeFirst;
  }
  if (!ok || !dialog.Changed()) {
    // The object is already restored, but the plot may still show the applied state and has to be
    // redrawn.
    if (dialog.Applied() && refresh && !quiet) refresh();
    return false;
  }
  // Has to stand between the restoring above and the writing below, the only point at which the
  // object is in its old state.
  if (!quiet) doc.SaveObjectUndo(object, "Change Object");
  PutStyle(*object, dialog.Style());
  dialog.PutTagPlace(*object);
  if (polygon && PutPoints(*object, dialog.Points()) != 0) ReportMessage(nullptr, 0, "dE", nullptr, kErrOutOfMemory);
  if (polygon) object->behindCurves = DrawnFirstApplies(doc.kind) ? dialog.DrawnFirst() : 0;
  // The next object drawn starts in this one's style.
  RememberPlotObjectStyle(doc, *object);
  // The style has been remembered for new objects by now, even in quiet mode; only the notice and
  // the redraw are skipped.
  if (quiet) return true;
  if (doc.ownerDoc) doc.ownerDoc->NotifyChanged();
  if (refresh) refresh();
  return true;
}

}  // namespace orvx

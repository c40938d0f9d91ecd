/*
 * Runs the two drawing tools that must ask something before they can add an object to a shape: a
 * polygon's point count, or which library shape to embed. RunShapeObjectTool opens the matching
 * modal dialog, and the dialog leaves its answer in a public field that is read only after DoModal
 * returns kIdOk. The edited shape is therefore touched only once the dialog has been accepted.
 */
#include "desktop/library_windows/shape_insert_dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <charconv>
#include <climits>

#include "core/report/report_message.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/list_controls.h"

namespace orvx {

namespace {

// The edit's text read as a signed integer, 0 when it is no number; held
// to the int range, which lies far outside the accepted counts.
int ReadSignedCount(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return 0;
  const std::size_t end = text.find_last_not_of(" \t") + 1;
  // A leading plus is skipped by hand because std::from_chars accepts only a minus sign.
  const char* first = text.data() + begin + (text[begin] == '+' ? 1 : 0);
  const char* last = text.data() + end;
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole trimmed text must be consumed: "12a" stops at the "a" and gives 0, as does "5.0".
  if (ptr != last || first == last) return 0;
  // On overflow from_chars leaves value at 0, so the sign of the text picks the limit. Values that
  // fit long long but not int are clamped below: "3000000000" gives INT_MAX.
  if (ec == std::errc::result_out_of_range) return *first == '-' ? INT_MIN : INT_MAX;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

// --- Number of points ----------------------------------------------------------

CPolygonPointsDlg::CPolygonPointsDlg(QWidget* parent)
    : CDialog2(kPolygonPointsTemplate, DialogPositionRecord(kPolygonPointsPositionStore), parent) {}

bool CPolygonPointsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (QWidget* edit = GetDlgItem(kPolygonPointsEdit)) edit->setFocus();
  return false;  // the focus is set
}

void CPolygonPointsDlg::OnOK() {
  auto* edit = Item<QLineEdit>(kPolygonPointsEdit);
  const std::string text = edit ? ToBytes(edit->text()) : std::string();
  const int count = ReadSignedCount(text);
  if (!PolygonPointCountAccepted(count)) {
    ReportText(nullptr, 0, "\"%s\" is not a number of points: type a number from %d to %d.", text.c_str(),
               kMinPolygonPoints, kMaxPolygonPoints);
    if (edit) {
      edit->setFocus();
      edit->selectAll();
    }
    // Returning before the base OnOK leaves pointCount as it was and the dialog open, with the
    // text selected so that typing replaces it.
    return;
  }
  pointCount = count;
  CDialog2::OnOK();
}

// --- Shape to embed ------------------------------------------------------------

CInsertShapeDlg::CInsertShapeDlg(QWidget* parent, const ShapeDef* edited, const ComponentGroup* group)
    : CDialog2(kInsertShapeTemplate, DialogPositionRecord(kInsertShapePositionStore), parent),
      edited_(edited),
      group_(group) {}

bool CInsertShapeDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  shapeList_ = Item<CListBoxSort>(kInsertShapeList);
  if (!shapeList_) return true;
  const std::vector<ShapeDef*> shapes = EmbeddableShapes(FindShapeLibraryOf(edited_, group_));
  {
    // Filled through the sorted mirror: sorted once when the fill ends.
    DeferredFillGuard fill;
    fill.list = shapeList_;
    shapeList_->BeginFill(static_cast<int>(shapes.size()));
    for (ShapeDef* shape : shapes)
      shapeList_->AddStringData(shape->name,
                                static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(shape)));
  }
  // Connected after the fill, so row changes during it do not set chosenShape. Each item carries
  // its shape's address, so sorting cannot mismatch name and shape. With no current row (-1) the
  // last choice is kept.
  connect(shapeList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (QListWidgetItem* item = row >= 0 ? shapeList_->item(row) : nullptr)
      chosenShape =
          reinterpret_cast<ShapeDef*>(static_cast<std::intptr_t>(item->data(Qt::UserRole).toLongLong()));
  });
  return true;
}

// --- The tools -----------------------------------------------------------------

ShapeObject* RunShapeObjectTool(int command, ShapeDef& edited, const ComponentGroup* group, QWidget* parent) {
  if (command == kCmdPolyClosedTool || command == kCmdPolyOpenTool) {
    CPolygonPointsDlg dialog(parent);
    if (dialog.DoModal() != kIdOk) return nullptr;
    return AddPolygonWithPoints(edited, command == kCmdPolyClosedTool ? kKindPolyClosed : kKindPolyOpen,
                                dialog.pointCount);
  }
  if (command == kCmdRootTool) {
    CInsertShapeDlg dialog(parent, &edited, group);
    if (dialog.DoModal() != kIdOk) return nullptr;
    return AddEmbeddedShape(edited, dialog.chosenShape);
  }
  // Any other command adds nothing and gives null, the same result as a cancelled dialog.
  return nullptr;
}

}  // namespace orvx

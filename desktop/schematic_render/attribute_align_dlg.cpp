/*
 * Loads the remembered alignment options into the check boxes on opening, and on OK writes the
 * boxes back to those options before applying them. The source item is looked up once, in
 * OnInitDialog, and decides both which boxes are enabled and whether OK changes the circuit.
 */
#include "desktop/schematic_render/attribute_align_dlg.h"

#include <QAbstractButton>
#include <QLabel>

namespace orvx {
namespace {

constexpr int kColours = 1682, kPositions = 1686, kTurned = 1683, kVisibility = 1684, kDisplay = 1691,
              kWhat = 1685;

bool IsChecked(const CDialog2* dialog, int id) {
  auto* button = dialog->Item<QAbstractButton>(id);
  return button && button->isChecked();
}
void Check(CDialog2* dialog, int id, bool on) {
  if (auto* button = dialog->Item<QAbstractButton>(id)) button->setChecked(on);
}
void Enable(CDialog2* dialog, int id, bool on) {
  if (QWidget* w = dialog->GetDlgItem(id)) w->setEnabled(on);
}

}  // namespace

CAttAlignDlg::CAttAlignDlg(CCirDoc* document, QWidget* parent) : CDialog2(kCmdAlignAttributes, parent), document_(document) {}

bool CAttAlignDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  void* last = nullptr;
  // Any count but one leaves source_ null: the layout boxes are then disabled, and OK still
  // remembers the options but aligns nothing.
  if (document_ && document_->circuit.CountSelected(1, &last) == 1) source_ = static_cast<DrawingItem*>(last);
  const AttributeAlignOptions& o = AttributeAlignRemembered();
  Check(this, kColours, o.colours);
  Check(this, kPositions, o.positions);
  Check(this, kTurned, o.turned);
  Check(this, kVisibility, o.visibility);
  Check(this, kDisplay, o.display);
  if (source_)
    if (auto* what = Item<QLabel>(kWhat)) what->setText(QString::fromStdString(AlignmentDescription(*source_) + "."));
  const bool laidOut = source_ && (source_->kind == kItemComponent || source_->kind == kItemBus);
  // Wires and drawn objects have only their style to give.
  for (int id : {kPositions, kVisibility, kDisplay}) Enable(this, id, laidOut);
  if (auto* positions = Item<QAbstractButton>(kPositions))
    QObject::connect(positions, &QAbstractButton::toggled, this, [this] { EnableTurned(); });
  // The boxes were set before the connection was made, so the first state of kTurned has to be
  // worked out here.
  EnableTurned();
  return true;
}

void CAttAlignDlg::EnableTurned() {
  const bool laidOut = source_ && (source_->kind == kItemComponent || source_->kind == kItemBus);
  Enable(this, kTurned, laidOut && IsChecked(this, kPositions));
}

bool CAttAlignDlg::OnCommand(int id) {
  if (id == kPositions) EnableTurned();
  return CDialog2::OnCommand(id);
}

void CAttAlignDlg::OnOK() {
  // A reference to the remembered options, so AlignAttributes below gets the values just read from
  // the boxes and the next opening starts with them.
  AttributeAlignOptions& o = AttributeAlignRemembered();
  o.colours = IsChecked(this, kColours);
  o.positions = IsChecked(this, kPositions);
  o.turned = IsChecked(this, kTurned);
  o.visibility = IsChecked(this, kVisibility);
  o.display = IsChecked(this, kDisplay);
  if (source_ && document_) changed = AlignAttributes(*document_, *source_, o);
  if (QWidget* view = parentWidget()) view->update();
  CDialog2::OnOK();
}

}  // namespace orvx

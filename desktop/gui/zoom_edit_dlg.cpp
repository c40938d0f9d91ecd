/*
 * Builds the dialog's controls in code when it initialises, from the text, label and flags set
 * beforehand; later calls to those setters don't reach the existing controls. Ctrl with the wheel
 * arrives through the event filter, goes to ZoomBy, which updates the shared factor, and then to
 * ApplyZoom, which resizes the font and recolours the text. OnOK copies the editor's text into the
 * result.
 */
#include "desktop/gui/zoom_edit_dlg.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>

#include "desktop/gui/anchor_layout.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/rich_edit2.h"
#include "desktop/gui/source_colouring.h"

namespace orvx {

// The maximum is raised to at least the minimum, because std::clamp in OnInitDialog needs ordered
// bounds.
CZoomEditDlg::CZoomEditDlg(int templateId, QWidget* parent, RectI* rectStore, int minWidth, int maxWidth)
    : CDialog2(templateId, parent, rectStore), minWidth_(minWidth), maxWidth_(std::max(minWidth, maxWidth)) {}

// One static shared by all instances and handed out by reference, so callers can write it. Only
// ZoomBy applies the limits.
double& CZoomEditDlg::ZoomFactor() {
  static double factor = 1.0;
  return factor;
}

// Called from OnInitDialog and not from the constructor, so that an override in a derived class
// takes effect.
QTextEdit* CZoomEditDlg::NewEditor() { return new QTextEdit(this); }

bool CZoomEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const int line = QFontMetrics(font()).height();
  const int margin = UnitsToPixelsX(7);
  const int width = std::clamp(UnitsToPixelsX(300), minWidth_, maxWidth_);
  const int editorHeight = line * 8;
  labelControl_ = new QLabel(QString::fromStdString(label_), this);
  labelControl_->setObjectName(QString::number(kZoomEditLabel));
  labelControl_->setGeometry(margin, margin, width - 2 * margin, line);
  editor_ = NewEditor();
  editor_->setObjectName(QString::number(kZoomEditEditor));
  editor_->setAcceptRichText(false);
  editor_->setPlainText(QString::fromStdString(text_));
  editor_->setGeometry(margin, margin + line + 4, width - 2 * margin, editorHeight);
  // Wheel events of a text edit arrive at its viewport, so the filter is installed there and not
  // on the editor.
  editor_->viewport()->installEventFilter(this);
  // Taken once, before any zoom, so that repeated zooming scales the original size. It is -1 for a
  // font sized in pixels, and ApplyZoom then leaves the size alone.
  basePointSize_ = editor_->font().pointSize();
  const int buttonY = margin + line + 4 + editorHeight + margin;
  const int buttonW = UnitsToPixelsX(50), buttonH = UnitsToPixelsY(14);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setObjectName(QString::number(kIdOk));
  cancel->setObjectName(QString::number(kIdCancel));
  // Neither button may become the default, which Enter would press.
  ok->setDefault(false);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  // Leaves a gap of 6 pixels. With width 400, margin 10 and buttons 80 wide, OK spans 224 to 304
  // and Cancel starts at 310.
  ok->setGeometry(width - margin - 2 * buttonW - 6, buttonY, buttonW, buttonH);
  cancel->setGeometry(width - margin - buttonW, buttonY, buttonW, buttonH);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  resize(width, buttonY + buttonH + margin);
  setMinimumSize(minWidth_, size().height());
  setMaximumWidth(std::max(maxWidth_, width));
  AnchorLayout& anchors = Anchors();
  anchors.SetOwner(this);
  anchors.AddControl(labelControl_, kAnchorStretchRight);
  anchors.AddControl(editor_, kAnchorStretchRight | kAnchorStretchDown);
  anchors.AddControl(ok, kAnchorMoveDown | kAnchorMoveRight);
  anchors.AddControl(cancel, kAnchorMoveDown | kAnchorMoveRight);
  CreateGrip();
  // Made here, the controls miss the showing of a dialog that is being
  // shown (as a modal one is by the time it initialises): without this a
  // user sees an empty window.
  for (QWidget* control : {static_cast<QWidget*>(labelControl_), static_cast<QWidget*>(editor_),
                           static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
    control->show();
  anchors.Resize();
  ApplyZoom();
  editor_->setFocus();
  return true;
}

void CZoomEditDlg::ApplyZoom() {
  if (!editor_) return;
  if (basePointSize_ > 0) {
    QFont f = editor_->font();
    // The floor keeps text legible: 10 points at a factor of 0.25 would be 2.5 and becomes 4.
    f.setPointSizeF(std::max(4.0, basePointSize_ * ZoomFactor()));
    editor_->setFont(f);
  }
  // A rich expression edit colours itself (and must not be coloured from
  // outside while its own colouring follows the change).
  if (auto* rich = dynamic_cast<CRichEdit2*>(editor_))
    rich->Colorize();
  else if (yExpression_)
    ColorizeText(editor_);
}

void CZoomEditDlg::ZoomBy(double factor) {
  // Written as a negation so that NaN is rejected along with zero and negative factors.
  if (!(factor > 0)) return;
  ZoomFactor() = std::clamp(ZoomFactor() * factor, 0.25, 8.0);
  ApplyZoom();
}

bool CZoomEditDlg::eventFilter(QObject* watched, QEvent* event) {
  if (editor_ && watched == editor_->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      // The two factors are reciprocal, so one step up and one step down cancel out unless a limit
      // was hit. Returning true keeps the editor from handling the wheel as well.
      ZoomBy(wheel->angleDelta().y() > 0 ? 1.1 : 1 / 1.1);
      return true;
    }
  }
  return CDialog2::eventFilter(watched, event);
}

void CZoomEditDlg::OnOK() {
  // On Cancel this doesn't run and result_ keeps its earlier value.
  if (editor_) result_ = editor_->toPlainText().toStdString();
  CDialog2::OnOK();
}

}  // namespace orvx

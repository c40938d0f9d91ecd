#include "platform/gui/dialog2.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>
#include <mutex>
#include <vector>

#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "platform/gui/dialog_template.h"

namespace orvx {

namespace {

QString ControlName(int id) { return QString::number(id); }

std::mutex g_openDialogsLock;
std::vector<QWidget*> g_openDialogs;
int g_modalDialogs = 0;  // main thread only

std::string Caption(const QWidget* w) { return w->windowTitle().toStdString(); }

RectI FrameRect(const QWidget* w, QPoint topLeft) {
  const QRect frame = w->frameGeometry();
  return {topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height()};
}

}  // namespace

void RegisterOpenDialog(QWidget* window) {
  if (!window || !window->isWindow()) return;
  const std::lock_guard<std::mutex> lock(g_openDialogsLock);
  if (std::find(g_openDialogs.begin(), g_openDialogs.end(), window) == g_openDialogs.end())
    g_openDialogs.push_back(window);
}

void UnregisterOpenDialog(QWidget* window) {
  const std::lock_guard<std::mutex> lock(g_openDialogsLock);
  g_openDialogs.erase(std::remove(g_openDialogs.begin(), g_openDialogs.end(), window), g_openDialogs.end());
}

QWidget* TopOpenDialog() {
  const std::lock_guard<std::mutex> lock(g_openDialogsLock);
  return g_openDialogs.empty() ? nullptr : g_openDialogs.back();
}

int ModalDialogCount() { return g_modalDialogs; }
void RegisterModalLoop(int delta) { g_modalDialogs += delta; }

CDialog2::CDialog2(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {}

CDialog2::CDialog2(int templateId, PointI* positionStore, QWidget* parent)
    : QDialog(parent), templateId_(templateId), positionStore_(positionStore) {}

CDialog2::CDialog2(int templateId, QWidget* parent, RectI* rectStore)
    : QDialog(parent), templateId_(templateId), rectStore_(rectStore) {}

CDialog2::~CDialog2() { UnregisterOpenDialog(this); }

bool CDialog2::IsChildDialog() const { return !isWindow(); }

bool CDialog2::OnInitDialog() {
  if (!IsChildDialog()) {
    RegisterOpenDialog(this);
    RestorePosition();
  }
  if (VerboseLevel() == 1) VerboseLog("Enter Dialog %s\n", Caption(this).c_str());
  return true;
}

void CDialog2::OnOK() {
  if (VerboseLevel()) VerboseLog("Ok Dialog %s\n", Caption(this).c_str());
  SavePosition();
  QDialog::accept();
}

void CDialog2::OnCancel() {
  if (VerboseLevel()) VerboseLog("Cancel Dialog %s\n", Caption(this).c_str());
  SavePosition();
  QDialog::reject();
}

void CDialog2::EndDialog(int result) {
  if (VerboseLevel() == 1) VerboseLog("EndDialog %s\n", Caption(this).c_str());
  SavePosition();
  done(result);
}

int CDialog2::DoModal() {
  ++g_modalDialogs;
  const int result = exec();
  UnregisterOpenDialog(this);
  --g_modalDialogs;
  return result;
}

void CDialog2::SavePosition() {
  // A demonstration leaves the user's stores as they were.
  if (Services::ReportHost().DemoRunning()) return;
  const QRect frame = frameGeometry();
  if (positionStore_) *positionStore_ = {frame.x(), frame.y()};
  if (rectStore_) *rectStore_ = {frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height()};
}

void CDialog2::RestorePosition() {
  const DialogPlacement placement = PlaceWindow(Services::Monitors().Monitors(), positionStore_, rectStore_);
  if (placement.centre) {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
      move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    return;
  }
  restoringMove_ = true;
  if (placement.resize)
    resize(placement.width - (frameGeometry().width() - width()),
           placement.height - (frameGeometry().height() - height()));
  move(placement.corner.x, placement.corner.y);
  restoringMove_ = false;
}

void CDialog2::CreateGrip() {
  if (!grip_) grip_ = std::make_unique<CGripper>(this);
}

void CDialog2::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (restoringMove_ || IsChildDialog() || !isVisible()) return;
  // A move that would leave less than 10 pixels on the screen is undone.
  if (!MoveKeepsWindowOnScreen(Services::Monitors().Monitors(), FrameRect(this, event->pos()))) {
    restoringMove_ = true;
    move(event->oldPos());
    restoringMove_ = false;
  }
}

void CDialog2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (grip_) grip_->Reposition();
  if (!anchors_.Entries().empty()) anchors_.Resize();
}

int CDialog2::UnitsToPixelsX(int units) const {
  // The horizontal base unit is the average width of the Latin letters.
  const QFontMetrics metrics(font());
  const int average =
      (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
           26 +
       1) /
      2;
  return units * average / 4;
}

int CDialog2::UnitsToPixelsY(int units) const { return units * QFontMetrics(font()).height() / 8; }

void CDialog2::BuildControls() {
  const DialogTemplate* t = FindDialogTemplate(templateId_);
  if (!t) return;
  setWindowTitle(QString::fromLatin1(t->caption));
  // A dialog that stores its rectangle is resizable.
  if (rectStore_)
    resize(UnitsToPixelsX(t->width), UnitsToPixelsY(t->height));
  else
    setFixedSize(UnitsToPixelsX(t->width), UnitsToPixelsY(t->height));
  for (const DialogControl& c : t->controls) {
    const QString text = QString::fromLatin1(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::Static:
        w = new QLabel(text, this);
        break;
      case ControlKind::Edit:
        w = new QLineEdit(text, this);
        break;
      case ControlKind::SpinButton:
        w = new QSpinBox(this);
        break;
      case ControlKind::Radio: {
        auto* radio = new QRadioButton(text, this);
        radio->setAutoExclusive(false);  // groups are made by the dialog code
        w = radio;
        break;
      }
      case ControlKind::GroupBox:
        w = new QGroupBox(text, this);
        break;
      case ControlKind::CheckBox:
        w = new QCheckBox(text, this);
        break;
      case ControlKind::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(text, this);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        w = edit;
        break;
      }
      case ControlKind::RichEdit: {
        auto* edit = new QTextEdit(this);
        edit->setPlainText(text);
        edit->setReadOnly(true);
        w = edit;
        break;
      }
      case ControlKind::Button:
      case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(c.kind == ControlKind::DefaultButton);
        if (c.id == kIdOk) connect(button, &QPushButton::clicked, this, [this] { accept(); });
        if (c.id == kIdCancel) connect(button, &QPushButton::clicked, this, [this] { reject(); });
        w = button;
        break;
      }
    }
    if (c.id != 0) w->setObjectName(ControlName(c.id));
    w->setGeometry(UnitsToPixelsX(c.x), UnitsToPixelsY(c.y), UnitsToPixelsX(c.width),
                   UnitsToPixelsY(c.height));
    if (c.kind == ControlKind::GroupBox) w->lower();
  }
}

QWidget* CDialog2::GetDlgItem(int id) const {
  return findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

void CDialog2::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  BuildControls();
  anchors_.SetOwner(this);
  OnInitDialog();
  // A resizable dialog never gets smaller than it was made.
  if (!anchors_.Entries().empty()) setMinimumSize(anchors_.InitialClientSize());
}

void CDialog2::showEvent(QShowEvent* event) {
  Initialize();
  QDialog::showEvent(event);
}

}  // namespace orvx

#include "desktop/gui/property_sheet2.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_host.h"

namespace orvx {
namespace {

int ControlId(const QWidget* w) { return w ? w->objectName().toInt() : 0; }
std::string CaptionOf(const QWidget* w) { return w->windowTitle().toStdString(); }

}  // namespace

CPropertyPage2::CPropertyPage2(int templateId, const std::string& caption)
    : templateId_(templateId), caption_(caption) {}

CPropertySheet2* CPropertyPage2::GetParentSheet() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* sheet = dynamic_cast<CPropertySheet2*>(w)) return sheet;
  return nullptr;
}

void CPropertyPage2::EnsureInitialised() {
  if (initialised_) return;
  initialised_ = true;
  OnInitDialog();
  // A page is initialised when it is first shown, so the controls its
  // initialisation makes join a page already on screen, where Qt leaves
  // them hidden: show those the page did not hide on purpose.
  if (!isVisible()) return;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
}

int CPropertyPage2::GetHintID(const QWidget* window) const {
  if (window && window != this) {
    int id = ControlId(window);
    // The edit part of a combo box shows the combo's prompt.
    if (const auto* combo = qobject_cast<const QComboBox*>(window->parentWidget())) id = ControlId(combo);
    if (id == 8) id = 23;
    if (id) return id;
  }
  const QWidget* under = childAt(mapFromGlobal(QCursor::pos()));
  while (under && under->parentWidget() != this) under = under->parentWidget();
  if (!under || under->isHidden()) return 0;
  if (qobject_cast<const QLabel*>(under) || qobject_cast<const QGroupBox*>(under)) return 0;
  return ControlId(under);
}

int CPropertyPage2::OnFocusControl(int id) {
  if (QWidget* control = findChild<QWidget*>(QString::number(id))) control->setFocus();
  return 0;
}

CPropertySheet2::CPropertySheet2(const std::string& caption, PointI* positionStore, QWidget* parent,
                                 int* activePageStore)
    : QDialog(parent), positionStore_(positionStore), activePageStore_(activePageStore) {
  setWindowTitle(QString::fromLatin1(caption.c_str()));
  tabs_ = new QTabWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  const struct {
    int id;
    const char* text;
  } kButtons[] = {{1, "OK"}, {2, "Cancel"}, {kSheetApplyId, "Apply"}, {kSheetHelpId, "Help"}};
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::number(b.id));
    button->setAutoDefault(b.id == 1);
    button->setDefault(b.id == 1);
    row->addWidget(button);
    switch (b.id) {
      case 1:
        connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        break;
      case 2:
        connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
        break;
      case kSheetApplyId:
        connect(button, &QPushButton::clicked, this, [this] { OnApplyNow(); });
        break;
      default:
        connect(button, &QPushButton::clicked, this, [this] { OnHelp(); });
        break;
    }
  }
  layout->addLayout(row);
}

CPropertySheet2::~CPropertySheet2() { UnregisterOpenDialog(this); }

void CPropertySheet2::AddPage(CPropertyPage2* page) {
  tabs_->addTab(page, QString::fromLatin1(page->Caption().c_str()));
}

int CPropertySheet2::PageCount() const { return tabs_->count(); }
CPropertyPage2* CPropertySheet2::Page(int index) const {
  return dynamic_cast<CPropertyPage2*>(tabs_->widget(index));
}
int CPropertySheet2::ActiveIndex() const { return tabs_->currentIndex(); }
void CPropertySheet2::SetActivePage(int index) { tabs_->setCurrentIndex(index); }
QPushButton* CPropertySheet2::Button(int id) const {
  return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

int CPropertySheet2::ButtonPrompt(int id) {
  switch (id) {
    case 1:
      return 18001;
    case 2:
      return 18002;
    case kSheetHelpId:
      return 18009;
    case kSheetApplyId:
      return 18012;
    default:
      return 0;
  }
}

void CPropertySheet2::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  OnInitDialog();
}

bool CPropertySheet2::OnInitDialog() {
  const int start = activePageStore_ ? *activePageStore_ : 0;
  if (start >= 0 && start < tabs_->count()) tabs_->setCurrentIndex(start);
  // Only a page that was shown is initialised; the store follows every tab change.
  if (CPropertyPage2* page = Page(tabs_->currentIndex())) page->EnsureInitialised();
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  if (isWindow()) RegisterOpenDialog(this);
  if (positionStore_) {
    const DialogPlacement placement = PlaceWindow(Services::Monitors().Monitors(), positionStore_, nullptr);
    if (!placement.centre) {
      move(placement.corner.x, placement.corner.y);
    } else if (const QScreen* s = screen()) {
      // Before the first show the frame is not laid out yet: its size is
      // what the pages ask for, so that a tall sheet is centred whole.
      QSize size = frameGeometry().size();
      if (!isVisible()) size = size.expandedTo(sizeHint());
      const QRect area = s->availableGeometry();
      QPoint corner = area.center() - QPoint(size.width() / 2, size.height() / 2);
      corner.setX(std::max(corner.x(), area.left()));
      corner.setY(std::max(corner.y(), area.top()));
      move(corner);
    }
  }
  if (VerboseLevel()) VerboseLog("Enter Property %s\n", CaptionOf(this).c_str());
  return true;
}

void CPropertySheet2::CreateHintBar(std::function<int(const QWidget*)> hintFor) {
  hintBar_ = DialogHost().CreateHintBar(this);
  if (!hintBar_) return;
  // The pages and buttons keep their room above the line.
  if (QLayout* column = layout()) {
    QMargins margins = column->contentsMargins();
    margins.setBottom(margins.bottom() + hintBar_->Height());
    column->setContentsMargins(margins);
  }
  hintBar_->LayOut();
  connect(qApp, &QApplication::focusChanged, this, [this, hintFor](QWidget*, QWidget* now) {
    if (hintBar_ && now && isAncestorOf(now)) hintBar_->ShowPrompt(hintFor(now));
  });
}

void CPropertySheet2::RemoveHintBar() {
  if (!hintBar_) return;
  if (QLayout* column = layout()) {
    QMargins margins = column->contentsMargins();
    margins.setBottom(std::max(0, margins.bottom() - hintBar_->Height()));
    column->setContentsMargins(margins);
  }
  delete hintBar_->Window();
  hintBar_.reset();
}

void CPropertySheet2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (hintBar_) hintBar_->LayOut();
}

void CPropertySheet2::showEvent(QShowEvent* event) {
  Initialize();
  QDialog::showEvent(event);
}

void CPropertySheet2::OnTabChanged(int index) {
  if (CPropertyPage2* page = Page(index)) page->EnsureInitialised();
  if (activePageStore_ && index >= 0) *activePageStore_ = index;
}

int CPropertySheet2::DoModal() {
  RegisterModalLoop(+1);
  const int result = exec();
  UnregisterOpenDialog(this);
  RegisterModalLoop(-1);
  return result;
}

void CPropertySheet2::OnOK() {
  if (VerboseLevel()) VerboseLog("Ok Sheet %s\n", CaptionOf(this).c_str());
  setFocus();
  abortClose_ = false;
  for (int i = 0; i < PageCount(); ++i) {
    CPropertyPage2* page = Page(i);
    if (!page || !page->initialised_) continue;
    page->OnOK();
    if (abortClose_) {
      abortClose_ = false;
      return;
    }
  }
  EndDialog(1);
}

void CPropertySheet2::OnCancel() {
  if (ended_) return;
  if (VerboseLevel()) VerboseLog("Cancel Sheet %s\n", CaptionOf(this).c_str());
  for (int i = 0; i < PageCount(); ++i) {
    CPropertyPage2* page = Page(i);
    if (!page || !page->initialised_ || page->cancelled_) continue;
    page->OnCancel();
    page->cancelled_ = true;
  }
  ended_ = true;
  EndDialog(2);
}

void CPropertySheet2::OnApplyNow() {
  abortClose_ = false;
  QWidget* focus = focusWidget();
  setFocus();
  applied_ = true;
  for (int i = 0; i < PageCount(); ++i) {
    CPropertyPage2* page = Page(i);
    if (!page || !page->initialised_) continue;
    page->OnOK();
    page->applied_ = true;
    page->setWindowModified(false);
  }
  if (focus) focus->setFocus();
}

void CPropertySheet2::OnHelp() {
  if (const CPropertyPage2* page = Page(ActiveIndex())) Services::Help().ShowHelpContext(page->HelpId());
}

void CPropertySheet2::EndDialog(int result) {
  if (VerboseLevel()) VerboseLog("Sheet EndDialog %s\n", CaptionOf(this).c_str());
  SavePosition();
  done(result);
}

void CPropertySheet2::SavePosition() {
  if (Services::ReportHost().DemoRunning()) return;
  if (positionStore_) *positionStore_ = {frameGeometry().x(), frameGeometry().y()};
}

}  // namespace orvx

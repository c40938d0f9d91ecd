#include "desktop/plot_view/cursor_tool_sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "engine/context/documents.h"
#include "plots/plot2d/cursor_model.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/plot_pages.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {

namespace {

// The visible main window of the program (null: none).
QWidget* MainWindowOf(QWidget* sheet) {
  if (QWidget* parent = sheet->parentWidget())
    if (auto* main = qobject_cast<QMainWindow*>(parent->window())) return main;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

bool IsGoToCommand(int id) {
  return id == kCmdGotoX || id == kCmdGotoY || id == kCmdGotoPerformance || id == kCmdGotoBranch;
}

}  // namespace

PlotRowExtra& CursorSheetCaseSelection() {
  static PlotRowExtra selection;
  return selection;
}

// ---------------------------------------------------------------- keys

CursorSheetKeys::CursorSheetKeys(QWidget* sheet, CPlotViewWnd* view)
    : QObject(sheet), sheet_(sheet), view_(view) {
  qApp->installEventFilter(this);
}

std::function<int(int key, Qt::KeyboardModifiers)>& CursorSheetKeys::ViewKeyCommand() {
  static std::function<int(int, Qt::KeyboardModifiers)> command = [](int, Qt::KeyboardModifiers) {
    return 0;
  };
  return command;
}

bool CursorSheetKeys::OfferKey(const QKeyEvent& key) {
  if (!view_ || !ViewKeyCommand()) return false;
  const int id = ViewKeyCommand()(key.key(), key.modifiers());
  if (id == 0 || IsGoToCommand(id) || !view_->UpdateWindowCommand(id).enabled) return false;
  return view_->OnCommand(id);
}

bool CursorSheetKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget != sheet_ && !sheet_->isAncestorOf(widget))) return false;
  return OfferKey(*static_cast<QKeyEvent*>(event));
}

// ---------------------------------------------------------------- the sheet

CCursorToolSheet::CCursorToolSheet(const std::string& caption, PointI* positionStore, CPlotViewWnd* view,
                                   CAPDoc* document, int command, QWidget* parent)
    : CPropertySheet2(caption, positionStore,
                      parent ? parent
                      : view ? view->window()
                             : nullptr,
                      nullptr),
      view_(view),
      document_(document),
      command_(command) {
  // The sheets of this family never apply without closing.
  if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
  if (QPushButton* help = Button(kSheetHelpId)) help->hide();
  if (view) new CursorSheetKeys(this, view);
}

void CCursorToolSheet::AddCasesPage() {
  auto* plot = dynamic_cast<CG2DDoc*>(document_);
  if (!plot || cases_) return;
  cases_ = new CCasesPage(plot, &CursorSheetCaseSelection());
  // It opens on the branch of the active curve's left cursor.
  if (view_) {
    const int curve = plot->selectedCurve;
    const int branch = curve >= 0 && curve < plot->recordCount ? view_->CursorBranchOf(curve, 0) : -1;
    cases_->preselectBranch = std::max(branch, 0);
  }
  AddPage(cases_);
}

int CCursorToolSheet::CasesBranch() const {
  return cases_ && cases_->Initialised() ? cases_->CurrentBranch() : -1;
}

void CCursorToolSheet::LayoutButtons() {
  QPushButton* ok = Button(1);
  QPushButton* cancel = Button(2);
  if (!ok || !cancel || Button(kGoToLeftButton)) return;
  cancel->setObjectName(QString::number(kGoToCloseButton));
  cancel->setText(QStringLiteral("Close"));
  // Tag Right takes the OK button's place; Return no longer presses it.
  ok->setObjectName(QString::number(kGoToTagRightButton));
  ok->setText(QStringLiteral("Tag Right"));
  ok->setDefault(false);
  ok->setAutoDefault(false);
  QObject::disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
  connect(ok, &QPushButton::clicked, this, [this] { OnCommand(kGoToTagRightButton); });
  QObject::disconnect(cancel, &QPushButton::clicked, nullptr, nullptr);
  connect(cancel, &QPushButton::clicked, this, [this] { OnCommand(kGoToCloseButton); });
  // Left, Right and Tag Left before Tag Right, in the same font, each as
  // large as Tag Right.
  QLayout* column = layout();
  auto* row =
      column && column->count() > 1 ? qobject_cast<QHBoxLayout*>(column->itemAt(1)->layout()) : nullptr;
  if (!row) return;
  const QSize size = ok->sizeHint().expandedTo(cancel->sizeHint());
  int at = row->indexOf(ok);
  const struct {
    int id;
    const char* text;
  } added[] = {{kGoToLeftButton, "Left"}, {kGoToRightButton, "Right"}, {kGoToTagLeftButton, "Tag Left"}};
  std::vector<QPushButton*> buttons;
  for (const auto& b : added) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::number(b.id));
    button->setFont(ok->font());
    button->setAutoDefault(false);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    row->insertWidget(at++, button);
    buttons.push_back(button);
  }
  buttons.push_back(ok);
  buttons.push_back(cancel);
  for (QPushButton* b : buttons) b->setFixedSize(size);
  // The row of five stands at the right under the pages. When the pages
  // are too narrow for it, the sheet widens to hold six buttons from its
  // left edge, Help last.
  const int gap = row->spacing() >= 0 ? row->spacing()
                                      : style()->layoutSpacing(QSizePolicy::PushButton,
                                                               QSizePolicy::PushButton, Qt::Horizontal);
  const int step = size.width() + gap;
  const QMargins margins = column->contentsMargins();
  const int client = column->itemAt(0)->sizeHint().width() + margins.left() + margins.right();
  const int leftmost = client - margins.right() - size.width() - 4 * step;
  if (leftmost >= margins.left()) return;
  QPushButton* help = Button(kSheetHelpId);
  if (!help) return;
  help->setFixedSize(size);
  help->setAutoDefault(false);
  help->show();
  // The stretch that pushed the row right goes to its end.
  if (QLayoutItem* first = row->itemAt(0); first && first->spacerItem()) {
    delete row->takeAt(0);
    row->addStretch();
  }
  row->setSpacing(gap);
  setMinimumWidth(margins.left() + 6 * size.width() + 5 * gap + margins.right());
}

void CCursorToolSheet::PlaceToolSheet(PointI* store) {
  adjustSize();
  if (store && (store->x != -1 || store->y != -1)) return;  // the sheet's base placed it there
  QWidget* main = MainWindowOf(this);
  if (!main) return;
  const QRect frame = main->frameGeometry();
  const int caption = main->geometry().top() - frame.top();
  // The menu widget as it is (menuBar() would make an empty bar in its place).
  const auto* window = qobject_cast<QMainWindow*>(main);
  const QWidget* bar = window ? window->menuWidget() : nullptr;
  const int menu = bar ? bar->height() : 0;
  move(frame.right() + 1 - frameGeometry().width(), frame.top() + caption + menu);
}

void CCursorToolSheet::GiveFirstFocus() {
  QWidget* field = FirstFocus();
  if (!field || !field->isVisible() || !field->isEnabled()) return;
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void CCursorToolSheet::showEvent(QShowEvent* event) {
  CPropertySheet2::showEvent(event);
  GiveFirstFocus();
}

bool CCursorToolSheet::event(QEvent* event) {
  const bool handled = CPropertySheet2::event(event);
  // A window manager activates the sheet after it is shown, and the
  // activation hands the keyboard to the first widget of the tab order
  // unless a field has it: the field is given it again then, once.
  if (event->type() == QEvent::WindowActivate && firstFocusDue_) {
    firstFocusDue_ = false;
    QWidget* now = focusWidget();
    if (!now || qobject_cast<QPushButton*>(now)) GiveFirstFocus();
  }
  return handled;
}

bool CCursorToolSheet::OnCommand(int id) {
  switch (id) {
    case kGoToLeftButton:
      GoTo(0);
      return true;
    case kGoToRightButton:
      GoTo(1);
      return true;
    case kGoToTagLeftButton:
      OnTagLeft();
      return true;
    case kGoToTagRightButton:
      OnTagRight();
      return true;
    case kGoToCloseButton:
      OnCancel();
      return true;
    default:
      return false;
  }
}

}  // namespace orvx

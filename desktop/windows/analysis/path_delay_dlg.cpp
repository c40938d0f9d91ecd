/*
 * Shows path rows in a modeless list and passes user actions on to the callbacks in
 * PathDelayActions. Open registers the dialog in g_open before initializing it, and the destructor
 * clears that pointer, which is how a second request finds the first dialog. Filling the list
 * selects its first row, so the highlight callback can run before Open returns. Everything it
 * needs must therefore be ready when Open is called.
 */
#include "desktop/windows/analysis/path_delay_dlg.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>
#include <QStyle>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/gui/dialog_placement.h"

namespace orvx {

namespace {

// Not an owner: the dialog deletes itself on close, and its destructor resets this.
CPathDelayDlg* g_open = nullptr;

QPushButton* AddButton(QWidget* parent, QHBoxLayout* row, const char* text, int id) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  row->addWidget(button);
  return button;
}

}  // namespace

CPathDelayDlg::CPathDelayDlg(std::vector<PathRowTexts> rows, PathDelayActions actions, QWidget* owner)
    : CDialog2(DialogPositionRecord("Path Delay")), rows_(std::move(rows)), actions_(std::move(actions)) {
  // setParent with flags is needed here: the form without them would turn the dialog into a child
  // widget inside the owner.
  if (owner) setParent(owner, windowFlags() | Qt::Dialog);
  setWindowTitle("Digital Path Delays");
  auto* layout = new QVBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QString::number(kPathDelayList));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({"No.", "Path", "LH-Delay", "HL-Delay"});
  layout->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (auto [text, id] : {std::pair{"Close", kPathDelayClose}, std::pair{"Color...", kPathDelayColour},
                          std::pair{"Print...", kPathDelayPrint}, std::pair{"Help", kPathDelayHelp}}) {
    QPushButton* button = AddButton(this, row, text, id);
    connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
  }
  layout->addLayout(row);
  // Items are added in the order of rows_ and the list is not sorted, so the top-level index is
  // also the row index. An empty selection is ignored and leaves the last highlight in place.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || !actions_.highlight) return;
    actions_.highlight(list_->indexOfTopLevelItem(selected.front()));
  });
  resize(560, 360);
}

CPathDelayDlg::~CPathDelayDlg() {
  if (g_open == this) g_open = nullptr;
}

CPathDelayDlg* CPathDelayDlg::Current() { return g_open; }

// With a dialog already open the arguments are dropped, so callers may pass empty ones in that
// case.
CPathDelayDlg* CPathDelayDlg::Open(std::vector<PathRowTexts> rows, PathDelayActions actions, QWidget* owner) {
  if (g_open) {
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return g_open;
  }
  auto* dialog = new CPathDelayDlg(std::move(rows), std::move(actions), owner);
  // Closing destroys the dialog, so callers must not keep the returned pointer past that.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  g_open = dialog;
  dialog->Initialize();
  dialog->show();
  return dialog;
}

bool CPathDelayDlg::OnInitDialog() {
  // The first size is also the smallest the dialog can be made.
  setMinimumSize(size());
  CDialog2::OnInitDialog();
  for (const PathRowTexts& r : rows_) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdString(r.number));
    item->setText(1, QString::fromStdString(r.path));
    item->setText(2, QString::fromStdString(r.rise));
    item->setText(3, QString::fromStdString(r.fall));
  }
  SizeColumns();
  // This changes the selection, so the first path is highlighted as soon as the dialog is filled.
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  return true;
}

void CPathDelayDlg::SizeColumns() {
  // "No." fits "0000 ", each delay "XX-Delay", with 8 to spare; the path
  // takes the rest of the client width less the scroll bar and 24.
  const QFontMetrics metrics(list_->font());
  const int number = metrics.horizontalAdvance("0000 ") + 8;
  const int delay = metrics.horizontalAdvance("XX-Delay") + 8;
  const int scrollBar = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Before the dialog is first shown its layout has not sized the list yet.
  const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
  const int client = width() - margins.left() - margins.right() - 2 * list_->frameWidth();
  // With a client width of 540, number 43, delay 63 and scroll bar 17, the path gets 540 - 43 -
  // 126 - 17 - 24 = 330. In a narrow dialog it stays at least as wide as a delay column.
  const int path = std::max(delay, client - number - 2 * delay - scrollBar - 24);
  list_->setColumnWidth(0, number);
  list_->setColumnWidth(1, path);
  list_->setColumnWidth(2, delay);
  list_->setColumnWidth(3, delay);
}

bool CPathDelayDlg::OnCommand(int id) {
  switch (id) {
    case kPathDelayClose:
      close();
      return true;
    case kPathDelayColour:
      if (actions_.chooseColour) actions_.chooseColour();
      return true;
    case kPathDelayPrint:
      // Nothing to print from an empty list.
      if (!rows_.empty() && actions_.print) actions_.print(rows_);
      return true;
    case kPathDelayHelp:
      if (actions_.help) actions_.help();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

}  // namespace orvx

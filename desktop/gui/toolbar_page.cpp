/*
 * Fills a checkable list from the buttons the dialog host reports for one document kind, and on OK
 * compares the check marks with that snapshot to decide whether to store anything. Row i of the
 * list stands for entry i of found_, so the rows must keep the order in which they were added.
 */
#include "desktop/gui/toolbar_page.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace orvx {

CToolBarPage::CToolBarPage(int kind) : CPropertyPage2(0, "Tool Bar"), kind_(kind) {}

bool CToolBarPage::OnInitDialog() {
  found_ = DialogHost().ToolBarButtons(kind_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(QStringLiteral("Buttons shown on the tool bar:"), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kToolBarPageList));
  for (const ToolBarButtonChoice& button : found_) {
    auto* item = new QListWidgetItem(QString::fromStdString(button.label), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(button.shown ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, button.command);
  }
  // Connected after the rows are filled, so setting the initial check marks does not mark the page
  // as modified.
  connect(list_, &QListWidget::itemChanged, this, [this] { setWindowModified(true); });
  column->addWidget(list_);
  return true;
}

std::vector<ToolBarButtonChoice> CToolBarPage::Edited() const {
  std::vector<ToolBarButtonChoice> edited = found_;
  // Before OnInitDialog has made the list, the snapshot comes back unchanged.
  for (std::size_t i = 0; list_ && i < edited.size() && static_cast<int>(i) < list_->count(); ++i)
    edited[i].shown = list_->item(static_cast<int>(i))->checkState() == Qt::Checked;
  return edited;
}

void CToolBarPage::OnOK() {
  const std::vector<ToolBarButtonChoice> edited = Edited();
  for (std::size_t i = 0; i < edited.size(); ++i)
    if (edited[i].shown != found_[i].shown) {
      // One difference is enough, because the whole edited list is stored in a single call.
      DialogHost().StoreToolBarButtons(kind_, edited);
      return;
    }
}

}  // namespace orvx

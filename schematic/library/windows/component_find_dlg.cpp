/*
 * Searches the definition names of the loaded libraries while the user types and hands back the
 * one picked. Each edit of the pattern refills the list, and each row carries the address of its
 * definition. OK or a double click reads that address from the current row into `chosen`, which
 * the run function returns only when the dialog ended with OK.
 */
#include "schematic/library/windows/component_find_dlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <string>

#include "core/str/str.h"
#include "platform/gui/dialog_template.h"
#include "schematic/library/windows/shape_editor_window.h"

namespace orvx {

namespace {

QString ToQt(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The layout is the shape editor's Find Shape.
CFindComponentDlg::CFindComponentDlg(QWidget* parent) : CDialog2(kFindShapeTemplate, parent) {}

bool CFindComponentDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(QStringLiteral("Find Component"));
  auto* list = Item<QListWidget>(kFindShapeList);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  if (auto* edit = Item<QLineEdit>(kFindShapeEdit)) {
    connect(edit, &QLineEdit::textChanged, this, [list](const QString& text) {
      const std::string pattern = text.toLatin1().toStdString();
      list->setUpdatesEnabled(false);
      list->clear();
      // An empty pattern leaves the list empty instead of showing every definition.
      if (!pattern.empty())
        for (int i = 0; i < ComponentLibraryCount(); ++i)
          for (const auto& def : GetComponentLibrary(i)->definitions)
            if (str_match(def->name.c_str(), pattern.c_str(), 1)) {
              auto* item = new QListWidgetItem(ToQt(def->name), list);
              item->setData(Qt::UserRole, QVariant::fromValue<void*>(def.get()));
            }
      // The first match becomes current, so OK right after typing takes it without a click in the
      // list.
      if (list->count() > 0) list->setCurrentRow(0);
      list->setUpdatesEnabled(true);
    });
    edit->setFocus();
  }
  return false;
}

void CFindComponentDlg::OnOK() {
  auto* list = Item<QListWidget>(kFindShapeList);
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  // With no match there is no current row, and OK then yields null, the same result as a cancel.
  chosen = item ? static_cast<ComponentDef*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
  CDialog2::OnOK();
}

ComponentDef* RunComponentFindDialog(QWidget* parent) {
  CFindComponentDlg dialog(parent);
  return dialog.DoModal() == kIdOk ? dialog.chosen : nullptr;
}

}  // namespace orvx

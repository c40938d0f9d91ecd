/*
 * Starts a property sheet up under a wait cursor, and answers which hint belongs to a control by
 * asking the active page for the control's hint id and then for that id's prompt.
 */
#include "desktop/plot_view/plot_get_sheet.h"

#include <QApplication>

namespace orvx {

bool CPlotGetSheet::OnInitDialog() {
  // Filling the pages' lists (the font faces above all) takes a moment.
  const bool waitCursor = QApplication::instance() != nullptr;
  if (waitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  CPropertySheet2::OnInitDialog();
  setWindowTitle(QString::fromStdString(Caption()));
  CreateHintBar([this](const QWidget* control) { return HintFor(control); });
  if (waitCursor) QApplication::restoreOverrideCursor();
  return true;
}

int CPlotGetSheet::HintFor(const QWidget* control) const {
  const CPropertyPage2* page = Page(ActiveIndex());
  // Ancestry is tested against the active page alone, so a control on another page gives 0.
  if (!page || !control || !page->isAncestorOf(control)) return 0;
  return PageHint(*page, page->GetHintID(control));
}

int CPlotGetSheet::PageHint(const CPropertyPage2& page, int id) const { return page.PromptOf(id); }

}  // namespace orvx

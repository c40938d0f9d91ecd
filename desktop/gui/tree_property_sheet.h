// A property sheet whose pages are chosen from a tree on the left instead
// of tabs: pages of one group text sit under one tree item of that text.
// OK, Cancel and Apply run over the pages as in every sheet; a page is made
// (initialised) the first time its item is chosen, and only pages that were
// shown take part in OK, Apply and Cancel.
#pragma once

#include <map>
#include <string>

#include "desktop/gui/property_sheet2.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace orvx {

inline constexpr int kTreeSheetTemplate = 353;
inline constexpr int kTreeSheetTree = 1886;

class CTreePropertySheet : public CPropertySheet2 {
 public:
  // activePageStore: the index of the page last shown, kept by the caller
  // across openings (null: the first page is shown).
  CTreePropertySheet(const std::string& caption, PointI* positionStore, QWidget* parent,
                     int* activePageStore);

  // Pages with the same group text are placed under one tree item.
  void AddPage(CPropertyPage2* page, const std::string& group);
  using CPropertySheet2::AddPage;
  QTreeWidget* Tree() const { return tree_; }
  // The page of the selected item; null while a group item is selected.
  CPropertyPage2* GetActivePage() const;
  int GetPageIndex(const CPropertyPage2* page) const;
  // Selects the page's item; an index outside the pages does nothing.
  void SetActivePage(int index);
  // The first visible item from start on whose text equals text, ignoring
  // case; null when there is none.
  QTreeWidgetItem* FindTreeItem(QTreeWidgetItem* start, const std::string& text) const;
  const std::string& SheetCaption() const { return caption_; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnSelChanged();
  std::string caption_;
  QTreeWidget* tree_;
  std::map<const CPropertyPage2*, std::string> groups_;
  std::map<const CPropertyPage2*, QTreeWidgetItem*> items_;
};

}  // namespace orvx

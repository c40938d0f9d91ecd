// The Find and the Find and Replace dialogs of text pages and the commands
// of a view that opens them (Find, Find Next, Replace): the combos with the
// search histories, Whole Word and All Text Pages, the live match count
// with the matches highlighted while the dialog is open, and the buttons
// enabled only when there is a match (the replace buttons only for a page
// the user may edit).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/gui/dialog2.h"
#include "schematic/ctwindow/text_find.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvx {

class CTextFindDlg : public CDialog2 {
 public:
  // templateId: kFindDialogTemplate or kReplaceDialogTemplate.
  CTextFindDlg(int templateId, TextFindSession& session, QWidget* parent);
  ~CTextFindDlg() override;

  // Recounts from the controls: the count text, the buttons' states.
  void UpdateMatchCount();
  int TemplateKind() const { return templateKind_; }

 protected:
  bool OnInitDialog() override;
  void OnFindCommand(int id);
  void OnReplaceAll();

 private:
  void ReadControls();
  void FillHistories();
  int templateKind_;
  TextFindSession& session_;
  QComboBox* find_ = nullptr;
  QComboBox* replace_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
  QCheckBox* allPages_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* replaceOne_ = nullptr;
  QPushButton* replaceAll_ = nullptr;
};

// What a view gives the find commands: its document, the pages a search
// visits, the page it shows, and how it shows another page.
struct TextFindTarget {
  CCTDoc* document = nullptr;
  std::vector<FindPage> pages;
  int current = 0;
  std::function<void(const FindPage&)> showPage;
  std::function<void(const FindPage&)> repaint;
  QWidget* parent = nullptr;
};

// Command 17213 (with the dialog) and 17217 (Find Next without it).
void RunFindText(TextFindTarget target, bool withDialog);
// Command 17218: the Find and Replace dialog; true when any text was replaced.
bool RunReplaceText(TextFindTarget target);

}  // namespace orvx

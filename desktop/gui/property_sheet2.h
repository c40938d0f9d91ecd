// Tabbed property sheets: the sheet runs OK, Cancel and Apply over its pages
// itself, lets a page veto closing, remembers its place and the last active
// page in caller-owned stores, and is listed among the open dialogs.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gui/dialog_placement.h"

class QTabWidget;
class QPushButton;

namespace orvx {

class CPropertySheet2;
class CHintBar;

inline constexpr int kSheetApplyId = 12321;
inline constexpr int kSheetHelpId = 9;

class CPropertyPage2 : public QWidget {
 public:
  explicit CPropertyPage2(int templateId = 0, const std::string& caption = {});

  int TemplateId() const { return templateId_; }
  // The help topic the sheet's Help shows while the page is active: its
  // template unless the page names another.
  int HelpId() const { return helpId_ ? helpId_ : templateId_; }
  void SetHelpId(int id) { helpId_ = id; }
  const std::string& Caption() const { return caption_; }
  // A derived page names itself after its base (before it joins a sheet).
  void SetCaption(const std::string& caption) { caption_ = caption; }
  bool Initialised() const { return initialised_; }
  bool Applied() const { return applied_; }
  bool Cancelled() const { return cancelled_; }
  void SetAltPrompt(bool on) { altPromptFlag_ = on; }
  // The nearest sheet above the page, null when there is none.
  CPropertySheet2* GetParentSheet() const;
  // The control id whose prompt the hint line shows for a window of the page.
  int GetHintID(const QWidget* window) const;
  // The prompt shown for that id.
  int PromptOf(int id) const { return id == 1348 && altPromptFlag_ ? 1350 : id; }

  // Gives the control with that id the focus.
  int OnFocusControl(int id);

 protected:
  // Runs once, when the page is shown for the first time.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() {}
  virtual void OnCancel() {}

 private:
  friend class CPropertySheet2;
  void EnsureInitialised();
  int templateId_;
  int helpId_ = 0;
  std::string caption_;
  bool initialised_ = false;
  bool applied_ = false;
  bool cancelled_ = false;
  bool altPromptFlag_ = false;
};

class CPropertySheet2 : public QDialog {
 public:
  CPropertySheet2(const std::string& caption, PointI* positionStore, QWidget* parent, int* activePageStore);
  ~CPropertySheet2() override;

  void AddPage(CPropertyPage2* page);
  int PageCount() const;
  CPropertyPage2* Page(int index) const;
  int ActiveIndex() const;
  void SetActivePage(int index);
  QPushButton* Button(int id) const;

  int DoModal();
  // Makes the sheet ready as showing it would (pages, store, registration).
  void Initialize();
  void EndDialog(int result);
  void SavePosition();
  // A page sets this from its OnOK to keep the sheet open.
  void SetAbortClose() { abortClose_ = true; }
  bool Applied() const { return applied_; }
  bool Ended() const { return ended_; }

  // Prompts of the sheet's own buttons, 0 for other ids.
  static int ButtonPrompt(int id);
  // While the program shows control hints: a one-pane hint line under the
  // pages and buttons, showing `hintFor` of the control with the focus.
  void CreateHintBar(std::function<int(const QWidget*)> hintFor);
  CHintBar* HintBar() const { return hintBar_.get(); }
  // Takes the hint line away again and gives its room back.
  void RemoveHintBar();

  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnApplyNow();
  void OnHelp();

  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 protected:
  virtual bool OnInitDialog();
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The pages' stack; a sheet that chooses its pages another way hides
  // its tabs.
  QTabWidget* Tabs() const { return tabs_; }
  int* ActivePageStore() const { return activePageStore_; }
  virtual void OnTabChanged(int index);

 private:
  QTabWidget* tabs_;
  PointI* positionStore_;
  int* activePageStore_;
  bool initialized_ = false;
  bool applied_ = false;
  bool abortClose_ = false;
  bool ended_ = false;
  std::unique_ptr<CHintBar> hintBar_;
};

}  // namespace orvx

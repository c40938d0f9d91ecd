// Two pages of the preferences: "Panel" (the side panel: shown, tab
// position, Single Expand and which tabs exist; only shown in analysis
// mode) and "Window Tabs" (the document tab strip: shown, position, style,
// full paths, icons). OK takes the controls into the settings and brings
// the bar or the strip in line; Cancel after Apply puts back what the page
// opened with.
#pragma once

#include "desktop/gui/property_sheet2.h"
#include "shell/bars/document_tabs.h"
#include "shell/bars/side_panels.h"

class QCheckBox;
class QListWidget;
class QRadioButton;

namespace orvx {

inline constexpr int kPrefPanelTemplate = 10191;
inline constexpr int kPrefWindowTabTemplate = 10195;

class CPrefPanelPage : public CPropertyPage2 {
 public:
  CPrefPanelPage();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  PanelSettings saved_;
  bool analysisMode_ = false;
  QCheckBox* show_ = nullptr;
  QCheckBox* singleExpand_ = nullptr;
  QRadioButton* positions_[4] = {};
  QListWidget* tabs_ = nullptr;
};

class CPrefWindowTabPage : public CPropertyPage2 {
 public:
  CPrefWindowTabPage();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  DocumentTabSettings saved_;
  QCheckBox* show_ = nullptr;
  QCheckBox* fullPaths_ = nullptr;
  QCheckBox* icons_ = nullptr;
  QRadioButton* top_ = nullptr;
  QRadioButton* bottom_ = nullptr;
  QRadioButton* tabsStyle_ = nullptr;
  QRadioButton* buttonsStyle_ = nullptr;
};

}  // namespace orvx

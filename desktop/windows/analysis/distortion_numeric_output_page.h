// The numeric-output page of a distortion plot's property sheet
// (CDistortionNumericOutputPage): what surrounds the tables, which measures
// are written and in which order, each measure's format and scaling, the
// output file and whether it is written after every run. The page edits
// the plot document's own settings; Cancel puts back the copy the sheet
// took when it opened.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "desktop/gui/bmp_button.h"
#include "desktop/gui/check_drag_list.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/property_sheet2.h"
#include "plots/distortion/distortion_output_page.h"

namespace orvx {

class CPDDoc;
class CDistortionNumericOutputPage;

// The measure list: a moved line is read back into the page.
class CDistOutputList : public CCheckDragListBox {
 public:
  explicit CDistOutputList(QWidget* parent = nullptr) : CCheckDragListBox(parent) {}
  CDistortionNumericOutputPage* page = nullptr;
  void OnItemsReordered() override;
};

class CDistortionNumericOutputPage : public CPropertyPage2 {
 public:
  // settings: the plot document's record; saved: the sheet's copy put back
  // on Cancel (may be null); plot: the document Write writes (may be null).
  CDistortionNumericOutputPage(DistortionOutputSettings* settings, const DistortionOutputSettings* saved,
                               int analysisKind, std::vector<std::uint32_t> curveCodes, CPDDoc* plot,
                               std::string circuitPath);

  DistortionOutputPageState& State() { return state_; }
  CDistOutputList* List() const { return list_; }
  QWidget* Control(int id) const;
  template <class T>
  T* Item(int id) const { return dynamic_cast<T*>(Control(id)); }
  bool Modified() const { return state_.Modified(); }

  // The page's commands by control id; false for ids it does not have.
  bool OnCommand(int id);
  // The list's selection moved to a line.
  void OnSelectionChange(int line);
  // The combos' texts taken (selection change, focus lost).
  void OnScaleFactorChange(const std::string& text);
  void OnScaleUnitsChange(const std::string& text);
  // The lines read back after a move.
  void OnListMoved();
  // The settings into the controls and back.
  void ShowData();
  void TakeData();
  // The defaults of the analysis kind, shown.
  void ResetPage();
  // The plot's curves changed: the measure list follows them.
  void SetCurveCodes(const std::vector<std::uint32_t>& curveCodes);
  bool Initialize() { return OnInitDialog(); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillList();
  void RefreshItemControls();
  void EnableFileControls();
  void Browse();
  DistortionOutputPageState state_;
  const DistortionOutputSettings* saved_;
  CPDDoc* plot_;
  std::vector<std::uint32_t> curves_;
  std::string circuitPath_;
  std::map<int, QWidget*> controls_;
  CDistOutputList* list_ = nullptr;
  bool filling_ = false;
  bool controlsReady_ = false;
};

}  // namespace orvx

// The measurements bar's settings: which curves are the performance
// table's columns and which performance functions its rows, each chosen
// from an available list into a chosen list by arrow buttons or by drag
// and drop (curves and functions under formats of their own, so they never
// mix); Defaults restores the analysis kind's tables. OK leaves, for each
// chosen column and row, its index among those given at the start (-1 for
// one added during the dialog), so the caller can carry the cells over.
#pragma once

#include <string>
#include <vector>

#include "engine/context/measurement_set.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/ole_drag_list.h"

namespace orvx {

class CBmpButton;
class CG2DDoc;

inline constexpr int kMeasurementSettingsTemplate = 24249;
inline constexpr int kAvailableCurvesList = 24250, kChosenCurvesList = 24251, kAddCurvesButton = 24252,
                     kRemoveCurveButton = 24253, kCurveUpButton = 24254, kCurveDownButton = 24255,
                     kAvailableFunctionsList = 24256, kChosenFunctionsList = 24257,
                     kAddFunctionsButton = 24258, kRemoveFunctionButton = 24259, kFunctionUpButton = 24260,
                     kFunctionDownButton = 24261, kMeasurementDefaultsButton = 1348;
inline constexpr const char* kCurveDragFormat = "{ORVX-CWPDragListBoxWF}";
inline constexpr const char* kFunctionDragFormat = "{ORVX-CWPDragListBoxPF}";

class CMeasurementsSettingsDlg;

// The curve lists: items move between them.
class CMeasureWaveformList : public COLEDragAndDropListBox {
 public:
  CMeasureWaveformList(CMeasurementsSettingsDlg& dialog, bool chosen);
  Qt::DropActions GetAllowedEffects(int index) override;
  Qt::DropAction GetDropEffect(const QMimeData* data, Qt::KeyboardModifiers keys) override;
  bool InsertDropped(int index, const QByteArray& block) override;
  void OnDragComplete() override;

 private:
  CMeasurementsSettingsDlg& dialog_;
  bool chosen_;
};

// The available functions: a drag from it copies (the function stays
// available); a chosen function dropped on it is taken out of the chosen list.
class CMeasureFunctionSourceList : public COLEDragAndDropListBox {
 public:
  explicit CMeasureFunctionSourceList(CMeasurementsSettingsDlg& dialog);
  Qt::DropActions GetAllowedEffects(int index) override;
  Qt::DropAction GetDropEffect(const QMimeData* data, Qt::KeyboardModifiers keys) override;
  bool InsertDropped(int index, const QByteArray& block) override;
  void DeleteItem(int index) override;
  void OnDragComplete() override;

 private:
  CMeasurementsSettingsDlg& dialog_;
};

// The chosen functions: others' items are copied in; its own move, or are
// copied while Ctrl is held.
class CMeasureFunctionList : public COLEDragAndDropListBox {
 public:
  explicit CMeasureFunctionList(CMeasurementsSettingsDlg& dialog);
  Qt::DropActions GetAllowedEffects(int index) override;
  Qt::DropAction GetDropEffect(const QMimeData* data, Qt::KeyboardModifiers keys) override;
  bool InsertDropped(int index, const QByteArray& block) override;
  void OnDragComplete() override;

 private:
  CMeasurementsSettingsDlg& dialog_;
};

class CMeasurementsSettingsDlg : public CDialog2 {
 public:
  // columns and names: the caller's copies, edited in place.
  CMeasurementsSettingsDlg(QWidget* parent, CG2DDoc& document, std::vector<MeasurementColumn>& columns,
                           std::vector<std::string>& names);

  bool OnCommand(int id) override;
  void OnOK() override;

  void FillAvailableWaveforms();
  void FillSelectedWaveforms();
  void FillAvailableFunctions();
  void FillSelectedFunctions();
  void ReadSelectedWaveforms();
  void ReadSelectedFunctions();
  void UpdateWaveformButtons();
  void UpdateFunctionButtons();

  CMeasureWaveformList* AvailableCurves() const { return availableCurves_; }
  CMeasureWaveformList* ChosenCurves() const { return chosenCurves_; }
  CMeasureFunctionSourceList* AvailableFunctions() const { return availableFunctions_; }
  CMeasureFunctionList* ChosenFunctions() const { return chosenFunctions_; }

  // After OK.
  std::vector<int> columnMap, rowMap;
  bool reset = false;

 protected:
  bool OnInitDialog() override;

 private:
  CG2DDoc& document_;
  std::vector<MeasurementColumn>& columns_;
  std::vector<std::string>& names_;
  CMeasureWaveformList* availableCurves_ = nullptr;
  CMeasureWaveformList* chosenCurves_ = nullptr;
  CMeasureFunctionSourceList* availableFunctions_ = nullptr;
  CMeasureFunctionList* chosenFunctions_ = nullptr;
};

// Command 24213 of the bar: the dialog over copies of the set's tables;
// on OK the set takes them, each cell keeping its parameters when its row
// and column were kept (by buttons) and getting defaults otherwise. True
// when the set changed.
bool RunMeasurementSettings(QWidget* parent, CG2DDoc& document);
// The cells' rebuild after the dialog, on its own: the set takes the new
// columns and names, and cell (i, j) the parameters of old cell
// (rowMap[i], columnMap[j]), or defaults when reset or either is -1.
void ApplyMeasurementSettings(CG2DDoc& document, const std::vector<MeasurementColumn>& columns,
                              const std::vector<std::string>& names, const std::vector<int>& columnMap,
                              const std::vector<int>& rowMap, bool reset);

}  // namespace orvx

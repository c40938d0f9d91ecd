// The waveform buffer manager (template 347): the buffer list with its
// protection ticks, the preview, the name, the memory limit and texts, the
// automatic-save switch and the buttons that delete buffers or hand them to
// the plot, over WaveformBufferDialogState; and the picker use of it.
#pragma once

#include <QListWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/gui/dialog2.h"
#include "plots/plot2d/waveform_buffer_dialog.h"
#include "desktop/plot_view/plot_control.h"

class QLabel;
class QLineEdit;
class QCheckBox;
class QMenu;

namespace orvx {

class CG2DDoc;

// The buffer list: several lines selectable, a tick per line (the buffer's
// protection), lines drawn with the text after each tab at the list's stops,
// and the Delete key deleting the selected unprotected buffers.
class CBufferCheckListBox : public QListWidget {
 public:
  explicit CBufferCheckListBox(QWidget* parent = nullptr);
  int tabStops[2] = {0, 0};
  std::function<void()> DeleteKey;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The preview panel's view (a view of its dialog's plot control): draws
// the shown buffer.
class CControlG2DViewBuffer : public CControlG2DView {
 public:
  CControlG2DViewBuffer(CAPDoc* document, QWidget* parent) : CControlG2DView(document, parent) {}
  const WaveformBuffer* buffer = nullptr;
  bool complexRun = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CWaveformBufferDlg : public CDialog2 {
 public:
  CWaveformBufferDlg(QWidget* parent, CG2DDoc* document, int addingAllowed, int options,
                     WaveformBufferStore& store = GetWaveformBuffers());
  bool OnCommand(int id) override;
  WaveformBufferDialogState& State() { return state_; }
  const std::string& ChosenName() const { return state_.chosenName; }
  CBufferCheckListBox* List() const { return list_; }
  CControlG2DViewBuffer* Preview() const { return preview_; }
  CPlotControl* PlotControl() const { return plotControl_; }

 protected:
  bool OnInitDialog() override;

 private:
  void FillList();
  void ReadSelection();
  void ShowState();
  void OnLimitEdited();
  WaveformBufferStore& store_;
  WaveformBufferDialogState state_;
  CBufferCheckListBox* list_ = nullptr;
  CPlotControl* plotControl_ = nullptr;
  CControlG2DViewBuffer* preview_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* limit_ = nullptr;
  QLabel* memory_ = nullptr;
  QCheckBox* autoSave_ = nullptr;
  bool filling_ = false;
};

class WaveformBufferAddState;
class CPlotViewWnd;

// The add dialog (template 14300): the run branch the new buffer is made
// from, its name, its preview and the memory it takes.
class CWavformBufferAddDlg : public CDialog2 {
 public:
  CWavformBufferAddDlg(QWidget* parent, WaveformBufferAddState& state, int branchCount, bool complexRun);
  CControlG2DViewBuffer* Preview() const { return preview_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnBranchSelectionChanged(int branch);
  void ShowBuffer();
  WaveformBufferAddState& state_;
  int branchCount_;
  CPlotControl* plotControl_ = nullptr;
  CControlG2DViewBuffer* preview_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* memory_ = nullptr;
};

// Registers the buffer commands of the plot views (14301 to 14499) and
// their enable rule.
void InstallWaveformBufferCommands();
// The enable rule's view of the program for a plot view.
BufferCommandState BufferCommandStateOf(CPlotViewWnd& view);
// The tool button's menu (14301): the manager (14302), then the two
// save-curve submenus (14303 and 14403) filled with the plot's curves.
// Each action's data is its command id.
std::unique_ptr<QMenu> BuildWaveformBufferMenu(CPlotViewWnd& view, const BufferCommandState& state);

// Opens the manager modally as a picker: true when it ended with 1859 or
// 1863 and a buffer was selected, the selected indices then in selection
// (emptied first in every case).
bool ShowBufferPicker(std::vector<int>& selection, QWidget* parent, CG2DDoc* document, int addingAllowed,
                      int options);

}  // namespace orvx

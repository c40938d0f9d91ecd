// The IBIS translator's window: the file field (and in library mode the
// output field), the component, selection and pin lists, the checker
// report, the preview chart with its boxes, and the Translate buttons of a
// library or the corner choice and OK of a component. Its state and every
// rule of what the lists hold and what a run writes are the translator's
// (tools/ibis); the window shows them and hands it the user's choices.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "desktop/gui/dialog2.h"
#include "tools/ibis/ibis_preview.h"
#include "tools/ibis/ibis_translator.h"

class QListWidget;
class QTableWidget;
class QPlainTextEdit;
class QLineEdit;

namespace orvx {

class CDC;

// The GMIN option of the program's global settings, brought up to date
// first; 0 when there are none.
double ProgramGmin();

// The chart: paints a preview through the drawing context.
class CIbisPreviewChart : public QWidget {
 public:
  explicit CIbisPreviewChart(QWidget* parent) : QWidget(parent) {}
  IbisPreview preview;
  // Draws the frame, grid, curves and labels into the rectangle.
  static void Draw(CDC& dc, const IbisPreview& preview, int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CIbisTranslatorDlg : public CDialog2 {
 public:
  // Library mode: writes a SPICE library with its test circuit.
  explicit CIbisTranslatorDlg(QWidget* parent);
  // Component mode: translates one pin at one corner into texts for a
  // component. Mode 1 and 2 list inputs, 3 and 4 drivers; 1 and 3 give
  // buffers without supply pins. names, when given, receives the name of
  // every table and coefficient subcircuit written.
  CIbisTranslatorDlg(int mode, std::vector<std::string>* names);
  ~CIbisTranslatorDlg() override;

  // Component mode after OK: the header and summary (0), the shared
  // subcircuits and messages (1) and the buffer subcircuit (2).
  const std::string& ResultText(int index) const { return state_.componentTexts[index]; }
  const std::string& LastBufferName() const { return state_.lastBufferName; }

  CIbisDlg& State() { return state_; }
  // Loads the file of the input field and fills the lists.
  void LoadIbisFile();
  // Refills the pin list from the selection list's choice.
  void RebuildPinList();
  // The preview after a change; rowChanged ticks boxes as a row change does.
  void DrawPreview(bool rowChanged);
  bool OnCommand(int id) override;
  const std::string& Report() const { return report_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void SizePinColumns();
  // Keeps the fields and options for the next use.
  void Remember();
  void FillLists();
  void Translate(bool golden);
  void EnableControls();

  CIbisDlg state_;
  std::string report_;
  bool boxes_[kIbisPreviewBoxes] = {false, false, false, false, true, true, true, true, true, true, true};
  bool filling_ = false;
  QLineEdit* input_ = nullptr;
  QLineEdit* output_ = nullptr;
  QLineEdit* points_ = nullptr;
  QListWidget* components_ = nullptr;
  QListWidget* selection_ = nullptr;
  QTableWidget* pins_ = nullptr;
  QPlainTextEdit* reportView_ = nullptr;
  CIbisPreviewChart* chart_ = nullptr;
};

}  // namespace orvx

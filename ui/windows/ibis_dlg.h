// The IBIS translator's window (library mode): the file and output fields,
// the component, selection and pin lists, the checker report, the preview
// chart with its boxes and the Translate buttons. Its state and every rule
// of what the lists hold and what a run writes are the translator's
// (tools/ibis); the window shows them and hands it the user's choices.
#pragma once

#include <QWidget>

#include "platform/gui/dialog2.h"
#include "tools/ibis/ibis_preview.h"
#include "tools/ibis/ibis_translator.h"

class QListWidget;
class QTableWidget;
class QPlainTextEdit;
class QLineEdit;

namespace orvx {

class CDC;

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
  explicit CIbisTranslatorDlg(QWidget* parent);
  ~CIbisTranslatorDlg() override;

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

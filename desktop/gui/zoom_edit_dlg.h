// A dialog that edits one text in a large, resizable editor: a label over
// the editor, OK and Cancel below. The editor's parentheses are coloured;
// a zoom of the editor (Ctrl with the wheel) is kept process-wide for the
// next one. Dialogs that zoom a particular text derive from it.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"

class QLabel;
class QTextEdit;

namespace orvx {

inline constexpr int kZoomEditLabel = 116;
inline constexpr int kZoomEditEditor = 117;

class CZoomEditDlg : public CDialog2 {
 public:
  // minWidth, maxWidth: the bounds of the dialog's width in pixels.
  CZoomEditDlg(int templateId, QWidget* parent, RectI* rectStore, int minWidth, int maxWidth);

  void SetText(const std::string& text) { text_ = text; }
  void SetLabel(const std::string& label) { label_ = label; }
  // A Y expression: the editor's text colours its parentheses.
  void SetYExpression(bool on) { yExpression_ = on; }
  // After OK: the editor's text.
  const std::string& Result() const { return result_; }
  QTextEdit* Editor() const { return editor_; }
  QLabel* Label() const { return labelControl_; }

  // The zoom every zoomed editor starts with (1.0 at first).
  static double& ZoomFactor();
  // The editor's zoom changed by a factor: it is kept and the text coloured again.
  void ZoomBy(double factor);

 protected:
  // The editor control, made as the dialog starts; a plain text box here.
  virtual QTextEdit* NewEditor();
  bool OnInitDialog() override;
  void OnOK() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::string text_, label_, result_;
  bool yExpression_ = false;
  int minWidth_, maxWidth_;
  QTextEdit* editor_ = nullptr;
  QLabel* labelControl_ = nullptr;

 private:
  void ApplyZoom();
  int basePointSize_ = 0;
};

}  // namespace orvx

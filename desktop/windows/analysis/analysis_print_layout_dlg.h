// The print layout dialog of an analysis: the windows that can share a
// sheet, a preview of the sheet with each chosen window at its placement,
// moved and resized with the mouse (a right click brings one to the front),
// tiled, or each printed on a sheet of its own; the colour options, printer
// set-up and Print.
#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/printing.h"
#include "desktop/windows/analysis/print_layout.h"

class QMouseEvent;
class QPainter;

namespace orvx {

inline constexpr int kPrintLayoutTemplate = 12514;
inline constexpr int kLayoutWindowList = 455;
inline constexpr int kLayoutSelectAll = 458;
inline constexpr int kLayoutAutoTile = 450;
inline constexpr int kLayoutBlackBorder = 457;
inline constexpr int kLayoutColour = 19709;
inline constexpr int kLayoutIndividualPages = 12515;

struct CmdUIState;

class CAnalysisPrintLayoutDlg : public CPrintLayoutDlg {
 public:
  CAnalysisPrintLayoutDlg();
  ~CAnalysisPrintLayoutDlg() override;

  bool OnCommand(int id) override;
  std::vector<PrintLayoutEntry>& Entries() { return entries_; }
  // Paints the sheet with its windows into a sample of that size.
  void RenderPreview(QPainter& painter, int width, int height);
  // The printable area of the sheet in the sample, as last painted.
  const RectI& SheetArea() const { return area_; }
  // The mouse on the sample (points in the sample's pixels).
  void PressAt(QPoint point, bool right);
  void MoveTo(QPoint point);
  void Release();
  // Draws the preview image again now (a paint shows the last one).
  void RefreshPreview();

 protected:
  bool OnInitDialog() override;
  void OnOK() override { EndDialog(kIdOk); }
  void OnCancel() override { EndDialog(kIdOk); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillList();
  void ReadListSelection();
  void EnableTiling();
  bool CanDrag() const;
  RectI PreviewRect(const PrintLayoutEntry& entry) const;
  void Invalidate();
  void MarkCircuitChanged();

  std::vector<PrintLayoutEntry> entries_;
  std::unique_ptr<CDC> printer_;
  RectI area_;
  int dragged_ = -1;
  unsigned handles_ = 0;
  QPoint dragStart_;
  bool changed_ = false;
  bool filling_ = false;
  QImage preview_;
  bool dirty_ = true;
  bool renderPending_ = false;
};

// The PPREVIEW of an analysis: the dialog, when a printer can be had (none:
// reported, nothing shown).
void RunAnalysisPrintLayout();
// The print commands of an analysis window besides the 2D plot's own: Print
// and Print Window through the layout, Print Preview its dialog. True when
// the command was one of them.
bool RunAnalysisWindowPrintCommand(CMDIView& view, int id);
bool UpdateAnalysisWindowPrintCommand(CmdUIState& cmd);

}  // namespace orvx

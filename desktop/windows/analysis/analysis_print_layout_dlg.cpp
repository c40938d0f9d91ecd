/*
 * Shows a preview of the printed sheet and lets the user choose, arrange and print the windows on
 * it. The entries_ built when the dialog opens are the shared state: the list writes their
 * selected flags, the mouse and the tiling change their placements, and PrintLayout prints from
 * the same entries. A change goes through Invalidate, which marks the picture stale; the next
 * paint of the sample queues RefreshPreview, and that calls RenderPreview to draw a new image.
 * RenderPreview also sets area_, which the mouse methods use to turn pixels into fractions of the
 * sheet, so a drag needs a sheet that has been rendered.
 */
#include "desktop/windows/analysis/analysis_print_layout_dlg.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "circuit/cir_thread.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "plots/limits/limits_dialog.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/schematic_print.h"

namespace orvx {
namespace {

constexpr int kHandleHalf = 3;  // the handles' squares are 7 pixels
// Extra reach for the mouse beyond the drawn square: a press counts within 3 + 4 = 7 pixels of the
// handle's point on both axes.
constexpr int kHandleSlack = 4;

// The eight handles of a rectangle: their points and the edges they move.
struct Handle {
  int x, y;
  unsigned edges;
};
// The order matters to PressAt, which keeps the last handle that matches. On a tall rectangle 10
// pixels wide, a press on the top left corner is 0 pixels from the corner handle and 5 from the
// top middle one; the middle one comes later, so the top edge alone moves.
std::vector<Handle> HandlesOf(const RectI& r) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  return {{r.left, r.top, kHandleLeft | kHandleTop},         {cx, r.top, kHandleTop},
          {r.right, r.top, kHandleRight | kHandleTop},       {r.right, cy, kHandleRight},
          {r.right, r.bottom, kHandleRight | kHandleBottom}, {cx, r.bottom, kHandleBottom},
          {r.left, r.bottom, kHandleLeft | kHandleBottom},   {r.left, cy, kHandleLeft}};
}

}  // namespace

CAnalysisPrintLayoutDlg::CAnalysisPrintLayoutDlg() : CPrintLayoutDlg(kPrintLayoutTemplate) {}

CAnalysisPrintLayoutDlg::~CAnalysisPrintLayoutDlg() = default;

// The order is fixed by what the steps use: entries_ must be there for FillList, and printer_ for
// LayoutPageSample and the colour option.
bool CAnalysisPrintLayoutDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  CloseAnalysisLimitsDlg();
  entries_ = BuildPrintLayoutList(nullptr, true);
  printer_ = PreviewPageDevice();
  // Grows the dialog to 80 percent of the usable screen but never shrinks it: on a work area 1920
  // pixels wide it becomes at least 1536 wide.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    resize(std::max(width(), work.width() * 8 / 10), std::max(height(), work.height() * 8 / 10));
  }
  LayoutPageSample(true, printer_.get());
  // The structure holds pointers to the stored flags, not copies, so OnCommand changes the
  // settings themselves by writing through them, and EnableTiling or CanDrag see the new values
  // when they ask again.
  const PrintLayoutOptions options = PrintLayoutSettings();
  SetOptionChecked(kLayoutAutoTile, *options.autoTile != 0);
  SetOptionChecked(kLayoutColour, Preferences().printBackground != 0);
  SetOptionChecked(kLayoutBlackBorder, *options.blackBorder != 0);
  SetOptionChecked(kExclusiveOptionFirst, PrintOptions().first != 0);
  SetOptionChecked(kColorOptionControl, PrintOptions().second != 0);
  SetOptionChecked(kLayoutIndividualPages, *options.individualPages != 0);
  EnableTiling();
  FillList();
  // Connected after the first FillList; later refills are kept out by filling_.
  if (auto* list = Item<QListWidget>(kLayoutWindowList))
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
      if (filling_) return;
      ReadListSelection();
      Invalidate();
    });
  // The sample has no code of its own for this dialog: its paint and mouse events arrive in
  // eventFilter.
  if (QWidget* sample = GetDlgItem(kPageSampleControl)) sample->installEventFilter(this);
  if (printer_) {
    CDrawContext printerCtx(printer_.get());
    EnableColorOption(&printerCtx);
  }
  return true;
}

// Rebuilds the rows from entries_, so it has to run again whenever the entries are reordered or
// their flags are set by code.
void CAnalysisPrintLayoutDlg::FillList() {
  auto* list = Item<QListWidget>(kLayoutWindowList);
  if (!list) return;
  // Clearing the list and selecting items both emit itemSelectionChanged. Without this flag the
  // handler would read a half-filled list back and clear the flags of entries whose rows are not
  // added yet.
  filling_ = true;
  list->clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromLatin1(entries_[i].name.c_str()), list);
    // The row carries its index in entries_, which ReadListSelection uses to find the entry again.
    item->setData(Qt::UserRole, static_cast<int>(i));
    item->setSelected(entries_[i].selected && *entries_[i].selected);
  }
  filling_ = false;
}

void CAnalysisPrintLayoutDlg::ReadListSelection() {
  auto* list = Item<QListWidget>(kLayoutWindowList);
  if (!list) return;
  // Clears all the flags first, so that an entry whose row is no longer selected ends at 0 and the
  // loop below has only to set the chosen ones.
  for (PrintLayoutEntry& e : entries_) *e.selected = 0;
  for (int row = 0; row < list->count(); ++row) {
    const int index = list->item(row)->data(Qt::UserRole).toInt();
    if (list->item(row)->isSelected() && index >= 0 && index < static_cast<int>(entries_.size()))
      *entries_[static_cast<std::size_t>(index)].selected = 1;
  }
}

void CAnalysisPrintLayoutDlg::EnableTiling() {
  const bool individual = *PrintLayoutSettings().individualPages != 0;
  if (QWidget* tile = GetDlgItem(kCmdTileLayout)) tile->setEnabled(!individual);
  if (QWidget* autoTile = GetDlgItem(kLayoutAutoTile)) autoTile->setEnabled(!individual);
}

// With automatic tiling the next render would tile again and overwrite a placement set by hand;
// with individual pages the windows do not share a sheet. PressAt refuses a drag in both cases and
// RenderPreview leaves out the handles.
bool CAnalysisPrintLayoutDlg::CanDrag() const {
  const PrintLayoutOptions options = PrintLayoutSettings();
  return !*options.autoTile && !*options.individualPages;
}

// Placement holds left, top, right and bottom as fractions of the sheet's area. With area_ from 10
// to 210 across, a placement of 0.25 to 0.75 gives 10 + 50 = 60 to 10 + 150 = 160; fractions of a
// pixel are cut off.
RectI CAnalysisPrintLayoutDlg::PreviewRect(const PrintLayoutEntry& e) const {
  const double w = area_.right - area_.left, h = area_.bottom - area_.top;
  return {area_.left + static_cast<int>(e.placement[0] * w), area_.top + static_cast<int>(e.placement[1] * h),
          area_.left + static_cast<int>(e.placement[2] * w),
          area_.top + static_cast<int>(e.placement[3] * h)};
}

void CAnalysisPrintLayoutDlg::RenderPreview(QPainter& qp, int width, int height) {
  qp.fillRect(0, 0, width, height, Qt::white);
  // Without a page device, or while a job is printing, the sample stays a white sheet and area_
  // keeps its last value.
  if (!printer_ || PrintJobRunning()) return;
  const PrintLayoutOptions options = PrintLayoutSettings();
  // Tiling comes before PlaceLayoutEntries, which turns the placements into the rectangles painted
  // below.
  if (*options.autoTile && !*options.individualPages) TilePrintLayout(entries_);
  CPainterDC dc(&qp);
  CDrawContext ctx(&dc);
  ctx.preview = 1;
  CDrawContext printerCtx(printer_.get());
  area_ = GetPageSampleRect(this, printerCtx, &ctx, false);
  if (area_.Empty()) return;
  PlaceLayoutEntries(entries_, area_);
  // A plot is laid out as on paper: a screen as large as the sheet's part.
  const int printerDpi = std::max(printer_->DeviceCaps(kCapLogPixelsX), 1);
  const int sampleDpi = std::max(dc.DeviceCaps(kCapLogPixelsX), 1);
  // A divisor below, so it is kept at 1 or more, as is the printer's resolution.
  const long long areaWidth = std::max(area_.right - area_.left, 1);
  // Scales the screen's resolution by how much larger the paper is than its picture. A printer
  // 4800 dots wide at 600 dpi has 8 inches, or 768 pixels at 96 dpi; shown 400 pixels wide, that
  // is 96 * 4800 * 96 / (400 * 600) = 184 dpi. The product is taken in 64 bits so that high
  // resolutions do not overflow an int.
  const int layoutDpi =
      static_cast<int>(static_cast<long long>(sampleDpi) * printer_->DeviceCaps(kCapHorzRes) *
                       std::max(Services::Display().LogPixelsY(), 1) / (areaWidth * printerDpi));
  for (PrintLayoutEntry& e : entries_) {
    if (!*e.selected) continue;
    PaintLayoutEntry(ctx, e, std::max(layoutDpi, 1));
    if (CanDrag()) {
      for (const Handle& handle : HandlesOf(e.rect))
        qp.fillRect(handle.x - kHandleHalf, handle.y - kHandleHalf, 2 * kHandleHalf + 1, 2 * kHandleHalf + 1,
                    Qt::black);
    }
    // One window a sheet: the first is the sheet shown.
    if (*options.individualPages) break;
  }
}

// The layout options count as a change to the circuit document, so the documents behind the
// entries are flagged as modified. Entries without a circuit or a document are passed over.
void CAnalysisPrintLayoutDlg::MarkCircuitChanged() {
  for (PrintLayoutEntry& e : entries_)
    if (e.circuit && e.circuit->CircuitDocument()) e.circuit->CircuitDocument()->modified = true;
}

// Draws nothing itself. A repaint alone would show the old image; dirty_ is what makes the paint
// queue a new one, and several calls before that paint cost a single render.
void CAnalysisPrintLayoutDlg::Invalidate() {
  dirty_ = true;
  InvalidatePageSample();
}

void CAnalysisPrintLayoutDlg::RefreshPreview() {
  // Cleared before the early return below, since a flag left set would keep later paints from
  // queueing a render.
  renderPending_ = false;
  QWidget* sample = GetDlgItem(kPageSampleControl);
  if (!sample) return;
  // A side of 0 would give a null image, on which a painter cannot start, hence at least 1 by 1.
  QImage image(std::max(sample->width(), 1), std::max(sample->height(), 1), QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is moved away; a painter must not outlive
    // the device it draws on.
    QPainter qp(&image);
    RenderPreview(qp, image.width(), image.height());
  }
  preview_ = std::move(image);
  dirty_ = false;
  // Brings on another paint, which finds dirty_ false and the size equal, so it shows the image
  // and queues no further render.
  sample->update();
}

// Finds what a press takes hold of among the selected entries. A handle ends the search at once,
// while a body hit goes on, so a handle also wins over the body of a window that lies later in the
// list. dragged_ stays -1 when nothing is hit, and MoveTo and Release then do nothing.
void CAnalysisPrintLayoutDlg::PressAt(QPoint point, bool right) {
  if (!CanDrag() || PrintJobRunning()) return;
  changed_ = false;
  dragged_ = -1;
  handles_ = 0;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const PrintLayoutEntry& e = entries_[static_cast<std::size_t>(i)];
    if (!*e.selected) continue;
    const RectI r = PreviewRect(e);
    unsigned hit = 0;
    for (const Handle& handle : HandlesOf(r))
      if (std::abs(point.x() - handle.x) <= kHandleHalf + kHandleSlack &&
          std::abs(point.y() - handle.y) <= kHandleHalf + kHandleSlack)
        hit = handle.edges;
    if (hit) {
      dragged_ = i;
      handles_ = hit;
      break;
    }
    // The last window holding the point is on top.
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
      dragged_ = i;
  }
  if (dragged_ < 0) return;
  // A right click reorders the entries, so the index just found and the indices stored in the list
  // rows are both out of date: the first is dropped and the list is filled again.
  if (right) {
    BringEntryToFront(entries_, dragged_);
    dragged_ = -1;
    FillList();
    Invalidate();
    return;
  }
  dragStart_ = point;
}

// Points outside the sheet are ignored without moving dragStart_, so a pointer that leaves and
// comes back carries the window by the whole distance since the last accepted point.
void CAnalysisPrintLayoutDlg::MoveTo(QPoint point) {
  if (dragged_ < 0 || area_.Empty()) return;
  if (point.x() < area_.left || point.x() > area_.right || point.y() < area_.top || point.y() > area_.bottom)
    return;
  const double w = area_.right - area_.left, h = area_.bottom - area_.top;
  double* p = entries_[static_cast<std::size_t>(dragged_)].placement;
  // Resizing puts the held edges at the pointer's own position on the sheet, while moving adds the
  // distance since the last point: on a sheet 400 pixels wide, from 100 to 110 is a shift of
  // 0.025.
  if (handles_) {
    ResizePlacement(p, handles_, (point.x() - area_.left) / w, (point.y() - area_.top) / h);
  } else {
    MovePlacement(p, (point.x() - dragStart_.x()) / w, (point.y() - dragStart_.y()) / h);
  }
  // Has to follow the pointer, or the next move would add the distance already covered once more.
  dragStart_ = point;
  changed_ = true;
  if (CCirHostView* circuit = entries_[static_cast<std::size_t>(dragged_)].circuit)
    if (CCirDoc* doc = circuit->CircuitDocument()) doc->modified = true;
  Invalidate();
}

void CAnalysisPrintLayoutDlg::Release() {
  // changed_ is false after a click without movement, which then costs no render.
  if (dragged_ >= 0 && changed_) Invalidate();
  dragged_ = -1;
}

// Returning true ends the handling of the event, so the sample's own paint and mouse code does not
// run for the cases below.
bool CAnalysisPrintLayoutDlg::eventFilter(QObject* watched, QEvent* event) {
  QWidget* sample = GetDlgItem(kPageSampleControl);
  if (sample && watched == sample) {
    switch (event->type()) {
      case QEvent::Paint: {
        // Plot windows are drawn into the image outside any paint: their
        // drawing may repaint other widgets, which a paint must not do.
        if ((dirty_ || preview_.size() != sample->size()) && !renderPending_) {
          renderPending_ = true;
          // With a delay of 0 the render runs from the event loop once this paint is over, and the
          // old image is shown until then. Passing the dialog as context drops the call if the
          // dialog is destroyed first.
          QTimer::singleShot(0, this, [this] { RefreshPreview(); });
        }
        QPainter qp(sample);
        if (preview_.isNull())
          qp.fillRect(sample->rect(), Qt::white);
        else
          qp.drawImage(0, 0, preview_);
        return true;
      }
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        PressAt(mouse->position().toPoint(), mouse->button() == Qt::RightButton);
        return true;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move event reports no single button, so the held ones are asked for instead.
        if (mouse->buttons() & Qt::LeftButton) MoveTo(mouse->position().toPoint());
        return true;
      }
      case QEvent::MouseButtonRelease:
        Release();
        return true;
      default:
        break;
    }
  }
  return CPrintLayoutDlg::eventFilter(watched, event);
}

// A command that ends in break is followed by a fresh preview, while the default case leaves
// before that. During a print job the ids are swallowed, so the entries and options in use do not
// change from here.
bool CAnalysisPrintLayoutDlg::OnCommand(int id) {
  if (PrintJobRunning()) return true;
  const PrintLayoutOptions options = PrintLayoutSettings();
  switch (id) {
    case kLayoutSelectAll:
      for (PrintLayoutEntry& e : entries_) *e.selected = 1;
      FillList();
      break;
    case kLayoutAutoTile:
      *options.autoTile = OptionChecked(id) ? 1 : 0;
      MarkCircuitChanged();
      break;
    case kLayoutBlackBorder:
      *options.blackBorder = OptionChecked(id) ? 1 : 0;
      MarkCircuitChanged();
      break;
    case kLayoutColour:
      Preferences().printBackground = OptionChecked(id) ? 1 : 0;
      MarkCircuitChanged();
      break;
    case kExclusiveOptionFirst:
    case kColorOptionControl:
      CPrintLayoutDlg::OnCommand(id);
      break;
    case kLayoutIndividualPages:
      *options.individualPages = OptionChecked(id) ? 1 : 0;
      MarkCircuitChanged();
      EnableTiling();
      break;
    case kCmdTileLayout:
      // With automatic tiling on, RenderPreview tiles by itself.
      if (!*options.autoTile) TilePrintLayout(entries_);
      break;
    case kCmdPrintSetup:
      PrintSetupCommand(WindowOf(this));
      // Set-up may have changed the printer or its paper, so the page device is made anew before
      // the sample is laid out from it.
      printer_ = PreviewPageDevice();
      LayoutPageSample(true, printer_.get());
      break;
    case kCmdPrint:
      if (PrintDialogNoPages()) PrintLayout(entries_);
      break;
    default:
      return CPrintLayoutDlg::OnCommand(id);
  }
  Invalidate();
  return true;
}

void RunAnalysisPrintLayout() {
  // The layout is drawn on the preview page whatever the printer; Print
  // from it tells when there is none.
  CAnalysisPrintLayoutDlg dialog;
  dialog.DoModal();
}

// True tells the caller that the command is dealt with, also when a running job means that nothing
// is done. Print passes null instead of a window, Print Window passes this view.
bool RunAnalysisWindowPrintCommand(CMDIView& view, int id) {
  if (id != kCmdPrint && id != kCmdPrintWindow && id != kCmdPrintPreview) return false;
  if (PrintJobRunning()) return true;
  if (id == kCmdPrintPreview)
    RunAnalysisPrintLayout();
  else
    PrintAnalysisWindows(id == kCmdPrintWindow ? &view : nullptr);
  return true;
}

// Must accept the same three ids as RunAnalysisWindowPrintCommand, so that the commands it runs
// are also the ones greyed during a job.
bool UpdateAnalysisWindowPrintCommand(CmdUIState& cmd) {
  if (cmd.id != kCmdPrint && cmd.id != kCmdPrintWindow && cmd.id != kCmdPrintPreview) return false;
  cmd.enabled = !PrintJobRunning();
  return true;
}

}  // namespace orvx

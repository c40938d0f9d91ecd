/*
 * Runs a print preview dialog over either a circuit document or a text document; one of the two
 * pointers is set, and most steps branch on it. The pages are listed with a print mark each, and
 * the shown page is drawn sheet by sheet into a sample control. Scale edits go straight into the
 * document's pages, so the scales are saved when the list is filled, compared on OK and put back
 * on Cancel. Drawing the sample also counts the sheets, which is why the sheet controls are
 * updated after a render. While filling_ is set, the control handlers ignore changes the dialog
 * makes itself.
 */
#include "desktop/windows/documents/page_print_dlg.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/schematic_render/cir_prop_sheet.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/pane_painter.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/schematic_print.h"
#include "desktop/windows/documents/text_print.h"
#include "desktop/windows/documents/text_print_sheet.h"

namespace orvx {
namespace {

constexpr int kApplyButton = 12321;

void Enable(const CDialog2& dialog, int id, bool on) {
  if (QWidget* w = dialog.GetDlgItem(id)) w->setEnabled(on);
}

int PercentOf(double scale) {
  const double magnitude = std::abs(scale);
  return magnitude > 0 ? static_cast<int>(100.0 / magnitude + 0.001) : 100;
}

}  // namespace

CPagePrintDlg::CPagePrintDlg(CCirDoc* circuit, CCirHostView* view, int section, int page)
    : CPrintLayoutDlg(kPagePrintTemplate),
      circuit_(circuit),
      view_(view),
      shownSection_(section),
      shownPage_(page) {
  // A circuit's owner window follows from its view and may be null; the text constructor is handed
  // its owner.
  owner_ = view ? WindowOf(view) : nullptr;
}

CPagePrintDlg::CPagePrintDlg(CCTDoc* text, CWnd* owner, int section, int page)
    : CPrintLayoutDlg(kPagePrintTemplate),
      text_(text),
      owner_(owner),
      shownSection_(section),
      shownPage_(page) {}

CPagePrintDlg::~CPagePrintDlg() = default;

// Both document kinds come through here, so the loops over pages need not know which is open. The
// count is set to 0 first, so it stays 0 when neither document is set.
CircuitSection* CPagePrintDlg::Sections(int* count) const {
  *count = 0;
  if (circuit_) {
    *count = circuit_->circuit.sectionCount;
    return circuit_->circuit.sections;
  }
  return text_ ? DocumentSections(*text_, count) : nullptr;
}

// Looks the page up anew on each call instead of keeping a pointer. An index out of range gives
// null, so callers test the result.
CircuitPage* CPagePrintDlg::ShownPagePointer() const {
  int count = 0;
  CircuitSection* sections = Sections(&count);
  if (!sections || shownSection_ < 0 || shownSection_ >= count) return nullptr;
  CircuitSection& s = sections[shownSection_];
  return s.ValidPage(shownPage_) ? &s.pages[shownPage_] : nullptr;
}

// A text document counts as text even when the shown page cannot be found; a circuit document does
// so only when the shown page is a text page.
bool CPagePrintDlg::ShownIsText() const {
  const CircuitPage* page = ShownPagePointer();
  return !circuit_ || (page && IsTextPageType(page->Type));
}

bool CPagePrintDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setupRan_ = 0;
  printer_ = PreviewPageDevice();
  // Most of the screen, never smaller than the template.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    // Multiplying before dividing keeps the integer result exact: a work area 1920 wide gives
    // 1536.
    resize(std::max(width(), work.width() * 8 / 10), std::max(height(), work.height() * 8 / 10));
  }
  // Marked before FillList reads the marks, so the page the dialog opens on comes up ticked.
  if (CircuitPage* page = ShownPagePointer()) page->Print = 1;
  if (auto* spin = Item<QSpinBox>(kPagePrintSpin)) {
    spin->setRange(1, 600);
    // Only its arrows show: the edit beside it holds the number.
    spin->setStyleSheet("QSpinBox { color: transparent; }");
    // Setting the edit's text from code does not raise editingFinished, so the scale has to be
    // read here explicitly.
    connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
      if (filling_) return;
      if (auto* edit = Item<QLineEdit>(kPagePrintScaleEdit)) edit->setText(QString::number(value));
      if (ReadScale(false) == 0) update();
    });
  }
  if (auto* edit = Item<QLineEdit>(kPagePrintScaleEdit)) {
    if (circuit_) edit->setMaxLength(3);
    // The field is rewritten from the page after reading. A rejected entry such as 700 leaves the
    // page's scale alone, and the field returns to the percent in force.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
      if (filling_) return;
      if (ReadScale(false) == 0) update();
      if (const CircuitPage* page = ShownPagePointer())
        edit->setText(QString::number(PercentOf(page->PrinterScale)));
    });
  }
  // Choosing percent or fit reads what the field holds as typed, so that a
  // scale out of range is told rather than quietly put back.
  for (const int id : {kPagePrintFit, kPagePrintScale})
    if (QWidget* radio = GetDlgItem(id)) radio->setFocusPolicy(Qt::TabFocus);
  // Kept for OnCancel to restore and for OnOK to compare with.
  if (circuit_) savedSameScale_ = circuit_->printSameScale;
  SetOptionChecked(kPagePrintColour, Preferences().printBackground != 0);
  SetOptionChecked(kExclusiveOptionFirst, PrintOptions().first != 0);
  SetOptionChecked(kColorOptionControl, PrintOptions().second != 0);
  SetOptionChecked(kPagePrintLiveOnly, PrintLiveItemsOnly());
  // Has to come before FillScaleControls and before any scale is edited, because it saves the
  // scales that Cancel puts back.
  FillList();
  if (auto* list = Item<QListWidget>(kPagePrintList)) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
      if (!filling_) ShowEntry(row);
    });
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
      if (filling_) return;
      const int row = list->row(item);
      int count = 0;
      CircuitSection* sections = Sections(&count);
      if (row < 0 || row >= static_cast<int>(pages_.size()) || !sections) return;
      // Rows of the list and entries of pages_ run in parallel, so the row number leads to the
      // section and page.
      const auto [s, p] = pages_[row];
      if (s < count && sections[s].ValidPage(p))
        sections[s].pages[p].Print = item->checkState() == Qt::Checked;
      UpdateButtons();
    });
  }
  // The sample is painted from eventFilter, so no widget class of its own is needed for it.
  if (QWidget* sample = GetDlgItem(kPageSampleControl)) sample->installEventFilter(this);
  LayoutPageSample(false, printer_.get());
  if (printer_) {
    CDrawContext printerCtx(printer_.get());
    EnableColorOption(&printerCtx);
  }
  FillScaleControls();
  UpdateButtons();
  UpdatePreview();
  return true;
}

// Builds three sequences in the same order, by section and then by page: the list rows, pages_
// and, for a circuit, savedScales_. OnOK and OnCancel walk the sections the same way and rely on
// that order.
void CPagePrintDlg::FillList() {
  auto* list = Item<QListWidget>(kPagePrintList);
  if (!list) return;
  filling_ = true;
  list->clear();
  pages_.clear();
  savedScales_.clear();
  int count = 0;
  CircuitSection* sections = Sections(&count);
  // Without a window to ask, level 1 is used for measuring.
  const int level = view_ && view_->Window() ? view_->Window()->Model().level : 1;
  int shownRow = -1;
  for (int s = 0; s < count && sections; ++s) {
    for (int p = 0; p < sections[s].pageCount; ++p) {
      CircuitPage& page = sections[s].pages[p];
      if (circuit_ && page.Type == kPageSchematic) MeasurePageExtent(*circuit_, level, s, p);
      if (circuit_) savedScales_.push_back(page.PrinterScale);
      pages_.emplace_back(s, p);
      std::string name = page.GetName();
      // The section name is put in front only when there are several sections, giving
      // "section:page"; a null section name leaves just the colon.
      if (count > 1) name = std::string(sections[s].Name ? sections[s].Name : "") + ":" + name;
      auto* item = new QListWidgetItem(QString::fromLatin1(name.c_str()), list);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(page.Print ? Qt::Checked : Qt::Unchecked);
      // The item was appended by its constructor, so its row is the last one.
      if (s == shownSection_ && p == shownPage_) shownRow = list->count() - 1;
    }
  }
  if (shownRow >= 0) list->setCurrentRow(shownRow);
  filling_ = false;
}

// Reached both from a click in the list and from the next and previous page buttons. A new page
// starts at its first sheet; showing the same page again keeps the sheet and only refreshes.
void CPagePrintDlg::ShowEntry(int row) {
  if (row < 0 || row >= static_cast<int>(pages_.size())) return;
  if (pages_[row].first != shownSection_ || pages_[row].second != shownPage_) {
    shownSection_ = pages_[row].first;
    shownPage_ = pages_[row].second;
    sheet_ = 0;
    LayoutPageSample(false, printer_.get());
    FillScaleControls();
    InvalidatePageSample();
  }
  if (auto* list = Item<QListWidget>(kPagePrintList); list && list->currentRow() != row) {
    // The list is brought into step without its row handler calling back into this method.
    filling_ = true;
    list->setCurrentRow(row);
    filling_ = false;
  }
  UpdateButtons();
  UpdatePreview();
}

void CPagePrintDlg::FillScaleControls() {
  CircuitPage* page = ShownPagePointer();
  if (!circuit_ || !page) return;
  // A zero scale has neither a usable size nor a sign for fit, so it becomes 1.0, which is 100
  // percent.
  if (page->PrinterScale == 0) page->PrinterScale = 1.0;
  // Percents shown are whole numbers, so an echo from the spin box would alter the page: 0.3 shows
  // as 333, and reading that back would store 100/333, about 0.3003.
  filling_ = true;
  SetOptionChecked(kPagePrintSameScale, circuit_->printSameScale != 0);
  SetOptionChecked(kPagePrintFit, page->PrinterScale < 0);
  SetOptionChecked(kPagePrintScale, page->PrinterScale >= 0);
  const int percent = PercentOf(page->PrinterScale);
  if (auto* edit = Item<QLineEdit>(kPagePrintScaleEdit)) edit->setText(QString::number(percent));
  if (auto* spin = Item<QSpinBox>(kPagePrintSpin)) spin->setValue(std::clamp(percent, 1, 600));
  filling_ = false;
}

// Turns the percent field and the fit choice into the page's scale: 50 gives 2.0, or -2.0 when
// fitted, so the percent survives a change to fit and back. A bad percent without fit returns an
// error code and changes nothing; the message appears only if asked for.
int CPagePrintDlg::ReadScale(bool messages) {
  CircuitPage* page = ShownPagePointer();
  if (!circuit_ || !page) return 0;
  const bool fit = OptionChecked(kPagePrintFit);
  bool ok = false;
  const auto* edit = Item<QLineEdit>(kPagePrintScaleEdit);
  int percent = edit ? edit->text().trimmed().toInt(&ok) : 0;
  if (!ok || percent < 1 || percent > 600) {
    if (!fit) {
      if (messages) ReportMessage(nullptr, 0, "PE", WindowOf(this), kMsgBadPrintScale);
      return kCodeBadPrintScale;
    }
    // Fitted: the percent kept with the sign is the last valid one.
    percent = PercentOf(page->PrinterScale);
  }
  const double scale = (fit ? -100.0 : 100.0) / percent;
  page->PrinterScale = scale;
  // With one scale for all pages, the new value, sign included, is passed on to the others at
  // once.
  if (circuit_->printSameScale) SetPrintScaleOfAllPages(*circuit_, scale);
  return 0;
}

void CPagePrintDlg::UpdateButtons() {
  const auto* list = Item<QListWidget>(kPagePrintList);
  const int row = list ? list->currentRow() : -1;
  const int count = list ? list->count() : 0;
  Enable(*this, kPagePrintNextPage, row >= 0 && row < count - 1);
  Enable(*this, kPagePrintPreviousPage, row > 0);
  // Printing works on marked pages in the whole document, so one mark in any section is enough to
  // enable the button.
  bool anyMarked = false;
  int sectionCount = 0;
  CircuitSection* sections = Sections(&sectionCount);
  for (int s = 0; s < sectionCount && sections && !anyMarked; ++s)
    for (int p = 0; p < sections[s].pageCount; ++p) anyMarked = anyMarked || sections[s].pages[p].Print;
  Enable(*this, kCmdPrint, anyMarked);
}

void CPagePrintDlg::UpdateSheetControls() {
  const CircuitPage* page = ShownPagePointer();
  const bool text = ShownIsText();
  // A fitted circuit page is one sheet, so stepping between sheets is offered only for text and
  // for pages printed at a percent.
  const bool sheets = text || (page && page->PrinterScale >= 0);
  Enable(*this, kPagePrintNextSheet, sheets && sheet_ < sheetCount_ - 1);
  Enable(*this, kPagePrintPreviousSheet, sheets && sheet_ > 0);
  Enable(*this, kPagePrintSheetText, sheets && sheetCount_ > 0);
  if (auto* label = Item<QLabel>(kPagePrintSheetText)) {
    char buffer[40] = "";
    if (sheets && sheetCount_ > 0) std::snprintf(buffer, sizeof buffer, "%d of %d", sheet_ + 1, sheetCount_);
    label->setText(QString::fromLatin1(buffer));
  }
  Enable(*this, kPagePrintScaleEdit, circuit_ && !text && page && page->PrinterScale > 0);
  Enable(*this, kPagePrintSpin, circuit_ && !text && page && page->PrinterScale > 0);
  for (const int id :
       {kPagePrintFitPercent, kPagePrintSameScale, kPagePrintFit, kPagePrintScale, kApplyButton})
    Enable(*this, id, circuit_ && !text);
}

void CPagePrintDlg::UpdatePreview() {
  if (QWidget* sample = GetDlgItem(kPageSampleControl)) {
    // At least one pixel each way, since a painter cannot be opened on an empty image.
    QImage image(std::max(sample->width(), 1), std::max(sample->height(), 1), QImage::Format_RGB32);
    QPainter qp(&image);
    // Only the sheet count and its controls are wanted here.
    RenderPreview(qp, image.width(), image.height());
  }
  UpdateSheetControls();
}

// Draws the current sheet and, on the way, sets sheetCount_ and brings sheet_ back into range. It
// serves both the real paint and the throwaway image of UpdatePreview, so it must not depend on
// which one is the target.
void CPagePrintDlg::RenderPreview(QPainter& qp, int width, int height) {
  qp.fillRect(0, 0, width, height, Qt::white);
  CircuitPage* page = ShownPagePointer();
  // With no printer there is no sheet size to lay out, and while a job runs the preview stays
  // blank; a count of 0 also turns the sheet controls off.
  if (!printer_ || PrintJobRunning() || !page) {
    sheetCount_ = 0;
    return;
  }
  CPainterDC dc(&qp);
  CDrawContext ctx(&dc);
  ctx.preview = 1;
  CDrawContext printerCtx(printer_.get());
  const bool text = IsTextPageType(page->Type);
  const RectI area = GetPageSampleRect(this, printerCtx, &ctx, text);
  if (area.Empty()) return;
  if (text) {
    sheetCount_ = PreviewTextPage(ctx, *printer_, *page, sheet_, area, height);
    sheet_ = std::clamp(sheet_, 0, std::max(sheetCount_ - 1, 0));
    return;
  }
  // A circuit page is drawn by its window's own painter, so without a window the sample stays
  // white.
  if (!circuit_ || !view_ || !view_->Window()) return;
  CCirWindowView& window = *view_->Window();
  MeasurePageExtent(*circuit_, window.Model().level, shownSection_, shownPage_);
  const PrintSheetMetrics metrics = SheetMetricsOf(*printer_);
  const double scale = GetPrintScale(*circuit_, metrics, shownSection_, shownPage_);
  const bool fit = page->PrinterScale < 0;
  // The percent that fitting works out is shown only for a fitted page: a scale of 1.25 reads as
  // 80%.
  if (auto* label = Item<QLabel>(kPagePrintFitPercent))
    label->setText(fit ? QString::number(static_cast<int>(100.0 / scale)) + "%" : QString());
  int w = 0, h = 0;
  GetPrintPageSize(printerCtx, scale, &w, &h);
  if (w <= 0 || h <= 0) return;
  int x = 0, y = 0;
  if (fit) {
    sheetCount_ = 1;
    sheet_ = 0;
  } else {
    // Sheets are numbered along a row first. With 3 columns, sheet 4 (counted from 0) lies in
    // column 1 and row 1, so its origin is one sheet width across and one sheet height down.
    const SheetGrid grid = SheetsOfExtent(page->extentRect.right, page->extentRect.bottom, w, h);
    sheetCount_ = grid.columns * grid.rows;
    sheet_ = std::clamp(sheet_, 0, sheetCount_ - 1);
    x = sheet_ % grid.columns * w;
    y = sheet_ / grid.columns * h;
  }
  CCirDrawView& painter = window.Painter();
  CCirThread& c = circuit_->circuit;
  // Lives until the function returns, so it spans the option changes and the painting below.
  const PrintPainterScope ready(painter, c);
  painter.options.printScale = scale;
  painter.options.pageWidth = w;
  painter.options.pageHeight = h;
  PanePainter pp;
  pp.Init(&ctx, &painter, 0);
  pp.SetPage(&c, shownSection_, shownPage_);
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  // The larger ratio wins so that the whole sheet fits: 800 by 1100 in an area of 400 by 500 gives
  // 2.0 and 2.2, and 2.2 is taken.
  pp.zoom = std::max(static_cast<double>(w) / std::max(areaWidth, 1),
                     static_cast<double>(h) / std::max(areaHeight, 1));
  pp.printScaling = 1;
  MapSheetOntoDevice(w, h, areaWidth, areaHeight, &pp.printWindowExt, &pp.printViewportExt);
  pp.paneRect = area;
  pp.updateRect = area;
  pp.originX = x;
  pp.originY = y;
  painter.SetPaintFlags(7);
  painter.PaintPane(pp);
  // The painter is shared with the circuit window, so the flags raised for this one pane do not
  // stay set on it.
  painter.SetPaintFlags(3);
}

bool CPagePrintDlg::eventFilter(QObject* watched, QEvent* event) {
  QWidget* sample = GetDlgItem(kPageSampleControl);
  if (watched == sample && sample && event->type() == QEvent::Paint) {
    QPainter qp(sample);
    RenderPreview(qp, sample->width(), sample->height());
    // Painting on the sample ends before the label and buttons are changed; these wait for the
    // render because it may alter the sheet and the count.
    qp.end();
    UpdateSheetControls();
    return true;
  }
  return CPrintLayoutDlg::eventFilter(watched, event);
}

void CPagePrintDlg::EditProperties() {
  CircuitPage* page = ShownPagePointer();
  if (!page) return;
  if (IsTextPageType(page->Type)) {
    // The sheet edits a copy, so anything but OK leaves the page's font as it was. A text document
    // takes the new font through ChangeFont, while a text page of a circuit is written directly
    // and the document marked modified.
    FontDesc font = page->display.textFont;
    CTextPrintSheet sheet(this, &font, kTextPrintFontOptions);
    if (sheet.DoModal() == kIdOk) {
      if (text_) {
        text_->ChangeFont(shownSection_, shownPage_, font, "Font Change");
      } else if (circuit_) {
        page->display.textFont = font;
        circuit_->modified = true;
      }
    }
  } else if (circuit_) {
    // The sheet of the document, whichever page its window shows.
    OpenCircuitPropertySheet(circuit_, this);
  }
  InvalidatePageSample();
  UpdatePreview();
}

void CPagePrintDlg::Print() {
  if (circuit_ && view_)
    PrintSchematic(*view_, -1, -1, 0);
  else if (text_)
    PrintTextPages(owner_, *text_, -1, -1);
}

// Cases that break change what the sample shows and fall through to the refresh at the end; those
// that return have refreshed already or have nothing to redraw. Commands are swallowed while a
// print job runs.
bool CPagePrintDlg::OnCommand(int id) {
  if (PrintJobRunning()) return true;
  switch (id) {
    case kCmdPrint:
      Print();
      return true;
    case kCmdPrintSetup:
      PrintSetupCommand(WindowOf(this));
      setupRan_ = 1;
      // The setup may have changed the printer or its paper, so the device is made again and the
      // sample laid out from it.
      printer_ = PreviewPageDevice();
      LayoutPageSample(false, printer_.get());
      if (printer_) {
        CDrawContext printerCtx(printer_.get());
        EnableColorOption(&printerCtx);
      }
      break;
    case kCmdProperty:
      EditProperties();
      return true;
    case kPagePrintNextPage:
    case kPagePrintPreviousPage: {
      auto* list = Item<QListWidget>(kPagePrintList);
      if (!list || list->currentRow() < 0) return true;
      const int row = list->currentRow() + (id == kPagePrintNextPage ? 1 : -1);
      if (row >= 0 && row < list->count()) ShowEntry(row);
      return true;
    }
    case kPagePrintNextSheet:
      if (sheet_ < sheetCount_ - 1) ++sheet_;
      break;
    case kPagePrintPreviousSheet:
      if (sheet_ > 0) --sheet_;
      break;
    case kPagePrintFit:
    case kPagePrintScale:
      // The other button is cleared first because ReadScale takes the sign from the fit button.
      // The sheet returns to the first, as the new scale may divide the page differently.
      SetOptionChecked(id == kPagePrintFit ? kPagePrintScale : kPagePrintFit, false);
      SetOptionChecked(id, true);
      ReadScale(true);
      sheet_ = 0;
      break;
    case kPagePrintColour:
      Preferences().printBackground = OptionChecked(id) ? 1 : 0;
      break;
    case kPagePrintSameScale:
      if (!circuit_) return true;
      circuit_->printSameScale = OptionChecked(id) ? 1 : 0;
      // Turning the option on copies the shown page's scale to all pages; turning it off leaves
      // the scales as they are.
      if (const CircuitPage* page = ShownPagePointer(); page && circuit_->printSameScale)
        SetPrintScaleOfAllPages(*circuit_, page->PrinterScale);
      break;
    case kExclusiveOptionFirst:
    case kColorOptionControl:
      CPrintLayoutDlg::OnCommand(id);
      break;
    case kPagePrintLiveOnly:
      PrintLiveItemsOnly() = OptionChecked(id);
      break;
    default:
      return CPrintLayoutDlg::OnCommand(id);
  }
  InvalidatePageSample();
  UpdatePreview();
  return true;
}

// The dialog's result is 1 if print setup was run or a circuit's scales or same-scale option
// differ from the saved ones, otherwise 0. Only the latter marks the document modified.
void CPagePrintDlg::OnOK() {
  int result = setupRan_;
  if (circuit_) {
    int count = 0;
    CircuitSection* sections = Sections(&count);
    bool changed = circuit_->printSameScale != savedSameScale_;
    std::size_t i = 0;
    for (int s = 0; s < count && sections; ++s)
      for (int p = 0; p < sections[s].pageCount; ++p, ++i)
        if (i < savedScales_.size() && sections[s].pages[p].PrinterScale != savedScales_[i]) changed = true;
    if (changed) {
      circuit_->modified = true;
      result = 1;
    }
  }
  EndDialog(result);
}

// Puts back the saved scales by position and the same-scale option, then ends with 0 even if print
// setup was run.
void CPagePrintDlg::OnCancel() {
  if (circuit_) {
    int count = 0;
    CircuitSection* sections = Sections(&count);
    std::size_t i = 0;
    for (int s = 0; s < count && sections; ++s)
      for (int p = 0; p < sections[s].pageCount; ++p, ++i)
        if (i < savedScales_.size()) sections[s].pages[p].PrinterScale = savedScales_[i];
    circuit_->printSameScale = savedSameScale_;
  }
  EndDialog(0);
}

}  // namespace orvx

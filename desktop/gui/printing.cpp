/*
 * Runs a print job from the dialog to paper or a PDF file. A print dialog leaves the user's choice
 * in shared state, GetPrinterDC takes it up and has the current print host make the device, and
 * printWindowSetup opens the document and shows the cancel dialog. The caller then draws its pages
 * and closes with EndPrinting. Cancelling sets a flag in the job state, which EndPage polls
 * through PrintAbortProc. Orientation, paper and colour live in process-wide settings that are
 * copied into a request's device mode. The rest places page samples in layout dialogs and fills
 * page backgrounds.
 */
#include "desktop/gui/printing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/demo/demo_state.h"
#include "core/errors/result_codes.h"
#include "core/log/verbose_log.h"
#include "core/profile/fill_table.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {
namespace {

inline constexpr int kMsgPrintFailed = 14092;
inline constexpr int kMsgNoPrinter = 14093;
inline constexpr int kAbortTitleControl = 11000;
inline constexpr int kAbortPrinterControl = 11001;
inline constexpr unsigned kPrintDialogNoPagesFlags =
    kPdNoSelection | kPdNoPageNums | kPdHidePrintToFile | kPdUseDevModeCopiesAndCollate;

// Not owned; null selects the built-in Qt host in PrintHost.
IPrintHost* g_host = nullptr;
std::atomic<bool> g_noMetafileBackgrounds{false};

// State of the one job that can run at a time. running spans printWindowSetup to EndPrinting,
// while aborted outlives the job and is cleared when the next one is set up, so PrintJobAborted
// still answers after the end.
struct PrintJobState {
  bool running = false;
  bool aborted = false;
  bool documentStarted = false;
  CWnd* owner = nullptr;
  std::string title;
  QPointer<CPrintAbortDlg> dialog;  // its owner window may take it down first
};
PrintJobState& Job() {
  static PrintJobState job;
  return job;
}

bool InAutoRun() { return Services::DocumentFiles().AutoRunActive(); }

// The printer or file the user just confirmed in a print dialog, for the
// job that dialog opens: its device is made without a second dialog.
std::optional<PrintDialogRequest>& ChosenDestination() {
  // Emptied when a print dialog function starts, filled when the user confirms, and taken out by
  // GetPrinterDC, so one confirmation serves one device.
  static std::optional<PrintDialogRequest> chosen;
  return chosen;
}

// Reads the printer's defaults into the request and pushes the stored
// settings into its device mode.
bool PrepareRequest(PrintDialogRequest& request) {
  // The printer's defaults come first and the stored settings go over them; the other way round
  // the defaults would undo the user's orientation and paper.
  const bool found = PrintHost().GetPrinterDeviceDefaults(request);
  if (VerboseLevel() == 1) DumpDevMode(request.devMode);
  SyncDevModeFromSettings(&request.devMode);
  return found;
}

void DestroyAbortDialog() {
  PrintJobState& job = Job();
  if (!job.dialog) return;
  // The dialog leaves the register of open dialogs while its pointer is still valid.
  UnregisterOpenDialog(job.dialog);
  delete job.dialog.data();  // never inside its own handlers: those cancel instead
  job.dialog = nullptr;
}

QPageLayout::Orientation ToQtOrientation(int orientation) {
  return orientation == kOrientationLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The system's paper numbers that have Qt sizes.
constexpr std::pair<int, QPageSize::PageSizeId> kPapers[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3},
    {9, QPageSize::A4},     {11, QPageSize::A5},
};
// Custom stands for a paper that is not in the table, and ApplyDevMode then leaves the printer's
// own page size alone.
QPageSize::PageSizeId PaperOf(int paper) {
  for (const auto& [number, id] : kPapers)
    if (number == paper) return id;
  return QPageSize::Custom;
}
// A size outside the table gives 0. That 0 can travel through ReadSettingsFromDevMode into the
// settings, which is why CreatePreviewPageDC checks for sizes of 0 or less.
int PaperNumberOf(QPageSize::PageSizeId paper) {
  for (const auto& [number, id] : kPapers)
    if (id == paper) return number;
  return 0;
}

void ApplyDevMode(QPrinter& printer, const DevMode& mode) {
  printer.setPageOrientation(ToQtOrientation(mode.orientation));
  printer.setColorMode(mode.color == kDevModeMonochrome ? QPrinter::GrayScale : QPrinter::Color);
  if (const QPageSize::PageSizeId id = PaperOf(mode.paperSize); id != QPageSize::Custom)
    printer.setPageSize(QPageSize(id));
  // A count of 0 or less keeps the number of copies the printer already has.
  if (mode.copies > 0) printer.setCopyCount(mode.copies);
}

void ReadDevMode(const QPrinter& printer, DevMode* mode) {
  mode->deviceName = printer.printerName().toStdString();
  mode->orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? kOrientationLandscape
                                                                                   : kOrientationPortrait;
  mode->color = printer.colorMode() == QPrinter::GrayScale ? kDevModeMonochrome : kDevModeColor;
  mode->paperSize = PaperNumberOf(printer.pageLayout().pageSize().id());
  mode->copies = printer.copyCount();
  mode->logPixels = printer.resolution();
  mode->yResolution = printer.resolution();
}

// The painter of a printer device begins with the document.
struct PrinterSurface {
  explicit PrinterSurface(std::unique_ptr<QPrinter> p) : printer(std::move(p)) {}
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
};

// A printer as a drawing device. PrinterSurface is the first base, so the painter exists before
// CPainterDC receives its address. The painter is active from StartDoc to EndDoc or AbortDoc; with
// a pending file, EndDoc puts the file in place and the other ways out discard it.
class CPrinterDC : private PrinterSurface, public CPainterDC {
 public:
  CPrinterDC(std::unique_ptr<QPrinter> p, PendingFile* output)
      : PrinterSurface(std::move(p)), CPainterDC(&painter, kDeviceRasterPrinter) {
    // Takes the pending file over from the caller. hasOutput_ stays true as long as the file is
    // neither committed nor discarded.
    if (output) output_ = std::move(*output), hasOutput_ = true;
  }
  ~CPrinterDC() override {
    if (painter.isActive()) painter.end();
    // A document never ended leaves the file as it was.
    if (hasOutput_) DiscardPendingFile(output_);
  }
  // The base class asks for an active painter, but this device must answer for its resolution and
  // page size before StartDoc, so it reports a handle from the start.
  bool HasHandle() const override { return true; }
  int NumColors() const override { return printer->colorMode() == QPrinter::GrayScale ? 2 : -1; }
  int DeviceCaps(int index) const override {
    const int dpi = printer->resolution();
    // Page measures are in device pixels at the printer's resolution. Letter paper at 300 dpi is
    // 2550 x 3300; with margins of 75 pixels all round the offsets are 75 and the printable area
    // is 2400 x 3150.
    const QRect full = printer->pageLayout().fullRectPixels(dpi);
    const QRect paint = printer->pageLayout().paintRectPixels(dpi);
    switch (index) {
      case kCapLogPixelsX:
      case kCapLogPixelsY:
        return dpi;
      case kCapHorzRes:
        return paint.width();
      case kCapVertRes:
        return paint.height();
      case kCapPhysicalWidth:
        return full.width();
      case kCapPhysicalHeight:
        return full.height();
      case kCapPhysicalOffsetX:
        return paint.left() - full.left();
      case kCapPhysicalOffsetY:
        return paint.top() - full.top();
      default:
        return CDC::DeviceCaps(index);
    }
  }
  // Nothing to register: EndPage calls PrintAbortProc directly.
  bool SetAbortProc() override { return true; }
  // Beginning the painter is what opens the document, and the page calls return -1 until that has
  // succeeded.
  int StartDoc(std::string_view title) override {
    printer->setDocName(QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())));
    pages_ = 0;
    return painter.begin(printer.get()) ? 1 : -1;
  }
  int StartPage() override {
    if (!painter.isActive()) return -1;
    // The painter already stands on a first page once it has begun, so newPage is called from the
    // second StartPage on. Calling it for the first would put a blank sheet in front.
    if (pages_++ > 0 && !printer->newPage()) return -1;
    return 1;
  }
  // Ends no sheet, since the next StartPage does that. This is the point in each page where a
  // waiting Cancel is noticed, and -1 tells the caller to stop.
  int EndPage() override {
    if (!painter.isActive()) return -1;
    return PrintAbortProc() ? 1 : -1;
  }
  int EndDoc() override {
    // The painter ends first so that Qt has finished writing before the file is renamed into
    // place.
    const bool ended = painter.isActive() && painter.end();
    if (!hasOutput_) return ended ? 1 : -1;
    // Cleared before either outcome, so the destructor does not discard a file that has just been
    // committed.
    hasOutput_ = false;
    if (!ended) {
      DiscardPendingFile(output_);
      return -1;
    }
    return CommitPendingFile(output_) == 0 ? 1 : -1;
  }
  int AbortDoc() override {
    // The printer is told to abort while the painter is still active; ending the painter first
    // would complete the document.
    printer->abort();
    if (painter.isActive()) painter.end();
    if (hasOutput_) DiscardPendingFile(output_);
    hasOutput_ = false;
    return 1;
  }

 private:
  int pages_ = 0;
  PendingFile output_;
  bool hasOutput_ = false;
};

}  // namespace

PrinterSettings& PrintSettings() {
  static PrinterSettings settings;
  return settings;
}

void SyncDevModeFromSettings(DevMode* mode) {
  const PrinterSettings& settings = PrintSettings();
  mode->orientation = settings.orientation;
  mode->color = ForceBlackAndWhitePrint() ? kDevModeMonochrome : kDevModeColor;
  // A paper size of -1 means that none was chosen, and the size already in the device mode stays.
  if (settings.paperSize != -1) mode->paperSize = settings.paperSize;
}

// The reverse of SyncDevModeFromSettings, called after a dialog so that later jobs start with the
// same orientation, colour and paper.
void ReadSettingsFromDevMode(const DevMode& mode) {
  PrinterSettings& settings = PrintSettings();
  settings.orientation = mode.orientation;
  SetForceBlackAndWhitePrint(mode.color == kDevModeMonochrome);
  settings.paperSize = mode.paperSize;
}

// Each entry ends in its own newline, so DumpDevMode can pass the lines on unchanged.
std::vector<std::string> DevModeLines(const DevMode& m) {
  std::vector<std::string> lines{"dmDeviceName=" + m.deviceName + "\n"};
  const std::pair<const char*, int> fields[] = {
      {"dmSpecVersion", m.specVersion},
      {"dmDriverVersion", m.driverVersion},
      {"dmSize", m.size},
      {"dmDriverExtra", m.driverExtra},
      {"dmFields", m.fields},
      {"dmOrientation", m.orientation},
      {"dmPaperSize", m.paperSize},
      {"dmPaperLength", m.paperLength},
      {"dmPaperWidth", m.paperWidth},
      {"dmScale", m.scale},
      {"dmCopies", m.copies},
      {"dmDefaultSource", m.defaultSource},
      {"dmPrintQuality", m.printQuality},
      {"dmColor", m.color},
      {"dmDuplex", m.duplex},
      {"dmYResolution", m.yResolution},
      {"dmTTOption", m.ttOption},
      {"dmCollate", m.collate},
      {"dmLogPixels", m.logPixels},
      {"dmBitsPerPel", m.bitsPerPel},
      {"dmPelsWidth", m.pelsWidth},
      {"dmPelsHeight", m.pelsHeight},
      {"dmDisplayFlags", m.displayFlags},
      {"dmDisplayFrequency", m.displayFrequency},
      {"dmICMMethod", m.icmMethod},
      {"dmICMIntent", m.icmIntent},
      {"dmMediaType", m.mediaType},
      {"dmDitherType", m.ditherType},
      {"dmPanningWidth", m.panningWidth},
      {"dmPanningHeight", m.panningHeight},
  };
  for (const auto& [name, value] : fields)
    lines.push_back(std::string(name) + "=" + std::to_string(value) + "\n");
  return lines;
}

void DumpDevMode(const DevMode& mode) {
  if (VerboseLevel() != 1) return;
  // The device name is outside text: never a format.
  for (const std::string& line : DevModeLines(mode)) VerboseLog("%s", line.c_str());
}

// The host is borrowed, so it must outlive its use here; passing null brings the Qt host back.
void SetPrintHost(IPrintHost* host) { g_host = host; }

IPrintHost& PrintHost() {
  static QtPrintHost qtHost;
  return g_host ? *g_host : qtHost;
}

// With no default printer the request is left untouched and false is returned, on which
// GetPrinterDC turns to a dialog.
bool QtPrintHost::GetPrinterDeviceDefaults(PrintDialogRequest& request) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  ReadDevMode(printer, &request.devMode);
  request.deviceName = info.printerName().toStdString();
  return true;
}

// Shows Qt's print dialog with the request as its starting values. The request is written back
// only after the user accepts, so a cancelled dialog leaves it as it was.
int QtPrintHost::DoPrintDialog(PrintDialogRequest& request) {
  if (!QApplication::instance()) return kIdCancel;
  QPrinter printer(QPrinter::HighResolution);
  if (!request.deviceName.empty()) printer.setPrinterName(QString::fromStdString(request.deviceName));
  ApplyDevMode(printer, request.devMode);
  printer.setFromTo(request.fromPage, request.toPage);
  QPrintDialog dialog(&printer, WidgetOf(request.owner));
  dialog.setMinMax(request.minPage, request.maxPage);
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
  if (!(request.flags & kPdNoPageNums)) options |= QAbstractPrintDialog::PrintPageRange;
  if (!(request.flags & kPdNoSelection)) options |= QAbstractPrintDialog::PrintSelection;
  // Without a printer, printing to a PDF file is the one way to print.
  if (!(request.flags & kPdHidePrintToFile) || QPrinterInfo::availablePrinterNames().isEmpty())
    options |= QAbstractPrintDialog::PrintToFile;
  dialog.setOptions(options);
  if (dialog.exec() != QDialog::Accepted) return kIdCancel;
  ReadDevMode(printer, &request.devMode);
  request.deviceName = printer.printerName().toStdString();
  // A file name is set for PDF output alone, and is cleared otherwise so that a file from an
  // earlier choice does not linger. CreatePrinterDC takes a non-empty name as the order to print
  // to a file.
  request.outputFile = printer.outputFormat() == QPrinter::PdfFormat
                           ? printer.outputFileName().toLocal8Bit().toStdString()
                           : std::string();
  request.range = dialog.printRange() == QAbstractPrintDialog::PageRange   ? PrintDialogRequest::PageNumbers
                  : dialog.printRange() == QAbstractPrintDialog::Selection ? PrintDialogRequest::Selection
                                                                           : PrintDialogRequest::AllPages;
  request.fromPage = printer.fromPage();
  request.toPage = printer.toPage();
  return kIdOk;
}

namespace {

// A PDF file as the printer: written beside its place and renamed over it
// at the end (dpi 0: the printer's own resolution).
std::unique_ptr<CDC> CreatePdfFileDC(const std::string& path, const DevMode& mode, int dpi) {
  // The pending file is opened to claim its place and find out early that the path cannot be
  // written. Qt opens the file by name itself, so the stream is closed again before the printer is
  // made.
  PendingFile output;
  if (OpenPendingFile(path, output) != 0) return nullptr;
  std::fclose(output.stream);
  output.stream = nullptr;
  // Without a temporary name the target is written directly.
  const std::string& written = output.temporary.empty() ? output.target : output.temporary;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromLocal8Bit(written.c_str()));
  if (dpi > 0) printer->setResolution(dpi);
  ApplyDevMode(*printer, mode);
  // Ownership of the pending file moves into the device, which commits it in EndDoc or discards
  // it.
  return CreateQPrinterDC(std::move(printer), &output);
}

}  // namespace

// An output file takes precedence over a printer name. Null means there is nothing to print on, or
// that the PDF file could not be opened.
std::unique_ptr<CDC> QtPrintHost::CreatePrinterDC(const PrintDialogRequest& request) {
  if (!request.outputFile.empty()) return CreatePdfFileDC(request.outputFile, request.devMode, 0);
  // No printer named and none on the machine: nothing to print on.
  if (request.deviceName.empty() && QPrinterInfo::availablePrinterNames().isEmpty()) return nullptr;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!request.deviceName.empty()) printer->setPrinterName(QString::fromStdString(request.deviceName));
  if (!printer->isValid()) return nullptr;
  ApplyDevMode(*printer, request.devMode);
  return CreateQPrinterDC(std::move(printer));
}

CWnd* QtPrintHost::MainWindow() { return Services::ReportHost().MainWindow(); }

CWnd* QtPrintHost::ActiveWindow() {
  QWidget* active = QApplication::instance() ? QApplication::activeWindow() : nullptr;
  return active ? WindowOf(active) : nullptr;
}

// The text is Latin-1 and at most 260 characters long; a null widget gives an empty string.
std::string QtPrintHost::WindowText(CWnd* window) {
  const QWidget* widget = WidgetOf(window);
  return widget ? widget->windowTitle().toLatin1().left(260).toStdString() : std::string();
}

RectI QtPrintHost::WindowRect(CWnd* window) {
  const QWidget* widget = WidgetOf(window);
  if (!widget) return {};
  const QRect frame = widget->frameGeometry();
  // right and bottom lie one past the last pixel. They are computed from the width and height
  // because QRect::right() is one less: a frame at 100 that is 300 wide ends at 400 here, where
  // QRect says 399.
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

RectI QtPrintHost::ScreenRect() {
  const QScreen* screen = QApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return {};
  return {0, 0, screen->geometry().width(), screen->geometry().height()};
}

int QtPrintHost::ScreenLogPixels(bool vertical) {
  const QScreen* screen = QApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  // The usual screen density, used when there is no screen to ask.
  if (!screen) return 96;
  return static_cast<int>(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX());
}

std::unique_ptr<CBitmap> QtPrintHost::CaptureWindow(CWnd* window, const RectI& part) {
  QWidget* widget = WidgetOf(window);
  if (!widget || part.Empty()) return nullptr;
  // The part is in screen coordinates; the widget grabs its own.
  const QRect frame = widget->frameGeometry();
  const QRect local(part.left - frame.left(), part.top - frame.top(), part.right - part.left,
                    part.bottom - part.top);
  QImage image = widget->grab(local).toImage();
  if (image.isNull()) return nullptr;
  return std::make_unique<CImageBitmap>(std::move(image));
}

void QtPrintHost::EnableWindow(CWnd* window, bool enable) {
  if (QWidget* widget = WidgetOf(window)) widget->setEnabled(enable);
}

// Widgets need a full QApplication; a core application alone makes the cast null and the job runs
// without a cancel dialog.
bool QtPrintHost::CanShowAbortDialog() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Reports a fixed printer on A4 (9 in kPapers) at this host's resolution, so nothing depends on
// the printers of the machine.
bool PdfPrintHost::GetPrinterDeviceDefaults(PrintDialogRequest& request) {
  request.deviceName = "PDF";
  request.devMode.deviceName = "PDF";
  request.devMode.paperSize = 9;
  request.devMode.logPixels = request.devMode.yResolution = dpi_;
  return true;
}

// Accepts at once with the request unchanged, and counts the calls.
int PdfPrintHost::DoPrintDialog(PrintDialogRequest& /*request*/) {
  ++dialogsShown;
  return kIdOk;
}

std::unique_ptr<CDC> PdfPrintHost::CreatePrinterDC(const PrintDialogRequest& request) {
  return CreatePdfFileDC(path_, request.devMode, dpi_);
}

// A device to measure the page with. It is asked for its size and margins without a document being
// started, so no output file is named.
std::unique_ptr<CDC> CreatePreviewPageDC() {
  DevMode mode;
  SyncDevModeFromSettings(&mode);
  // Covers both the -1 of no choice and the 0 of a paper outside kPapers.
  if (mode.paperSize <= 0) mode.paperSize = 9;  // A4
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  ApplyDevMode(*printer, mode);
  return CreateQPrinterDC(std::move(printer));
}

std::unique_ptr<CDC> CreateQPrinterDC(std::unique_ptr<QPrinter> printer, PendingFile* output) {
  if (!printer) return nullptr;
  return std::make_unique<CPrinterDC>(std::move(printer), output);
}

// Returns 0 when the user cancels and 1 otherwise. A batch run counts as confirmed without a
// dialog and leaves no chosen destination, so GetPrinterDC uses the default printer.
int PrintDialogNoPages() {
  VerboseLog("dlgPrint\n");
  PrintDialogRequest request;
  request.flags = kPrintDialogNoPagesFlags;
  request.owner = PrintHost().ActiveWindow();
  VerboseLog("did dlgPrint\n");
  PrepareRequest(request);
  VerboseLog("call DoPrintDialog\n");
  // Drops a choice left by a job that was confirmed but never made a device.
  ChosenDestination().reset();
  if (!InAutoRun()) {
    if (PrintHost().DoPrintDialog(request) != kIdOk) return 0;
    ChosenDestination() = request;
  }
  ReadSettingsFromDevMode(request.devMode);
  VerboseLog("did DoPrintDialog\n");
  VerboseLog("did GetOrientation\n");
  return 1;
}

// Asks for the pages as well as the printer. On cancel it returns 0 and leaves firstPage and
// lastPage as they were; with skip set, or in a batch run, no dialog appears.
int PrintDialogWithPages(int* firstPage, int* lastPage, int pageCount, unsigned flags, bool skip) {
  PrintDialogRequest request;
  request.flags = flags;
  request.owner = PrintHost().ActiveWindow();
  // The document's whole span is both the preset range and the limit the dialog allows: 12 pages
  // give 1 to 12.
  request.fromPage = request.minPage = 1;
  request.toPage = request.maxPage = pageCount;
  PrepareRequest(request);
  ChosenDestination().reset();
  if (!skip && !InAutoRun()) {
    if (PrintHost().DoPrintDialog(request) != kIdOk) return 0;
    ChosenDestination() = request;
  }
  ReadSettingsFromDevMode(request.devMode);
  switch (request.range) {
    case PrintDialogRequest::PageNumbers:
      *firstPage = request.fromPage;
      *lastPage = request.toPage;
      break;
    case PrintDialogRequest::Selection:
      *firstPage = -1;
      *lastPage = -1;
      break;
    default:
      *firstPage = 1;
      *lastPage = pageCount;
      break;
  }
  // QPrinter reports page 0 when no range was set, while pages are counted from 1 here.
  if (*firstPage < 1) *firstPage = 1;
  return 1;
}

void PrintSetupCommand(CWnd* owner) {
  PrintDialogRequest request;
  request.flags = kPdPrintSetup | kPdNoPageNums | kPdNoSelection;
  request.owner = owner;
  PrepareRequest(request);
  // A batch shows no dialogs: the settings stay.
  if (InAutoRun()) return;
  const int answer = PrintHost().DoPrintDialog(request);
  ReadSettingsFromDevMode(request.devMode);
  // The host hears of a change only when the user confirmed.
  if (answer == kIdOk) PrintHost().PrinterChanged();
}

// Makes the device of the next job, returning 1 with *dc filled or 0 with *dc null. The old device
// is released first, so a failure cannot leave the caller with a stale one.
int GetPrinterDC(std::unique_ptr<CDC>* dc) {
  if (VerboseLevel() == 1) VerboseLog("GetPrinterDC\n");
  dc->reset();
  PrintDialogRequest request;
  request.flags = kPrintDialogNoPagesFlags;
  request.owner = PrintHost().ActiveWindow();
  // The exchange empties the store while reading it, so a second job without a dialog of its own
  // falls to the default printer below.
  if (std::optional<PrintDialogRequest> chosen = std::exchange(ChosenDestination(), std::nullopt)) {
    // The dialog of this job was confirmed: its printer, or its file. With
    // neither there is no printer, and the caller says so.
    request.devMode = chosen->devMode;
    request.deviceName = chosen->deviceName;
    request.outputFile = chosen->outputFile;
  } else {
    const bool found = PrintHost().GetPrinterDeviceDefaults(request);
    if (VerboseLevel() == 1) DumpDevMode(request.devMode);
    // Without a default printer the user is asked, except in a batch run, where nobody can answer
    // and the job fails.
    if (!found && (InAutoRun() || PrintHost().DoPrintDialog(request) != kIdOk)) return 0;
  }
  // The stored settings have the last word on orientation, colour and paper, whichever way the
  // destination was found.
  SyncDevModeFromSettings(&request.devMode);
  // printWindowSetup shows this name in the cancel dialog; for a PDF it is the path of the file.
  PrintSettings().printerName = request.outputFile.empty() ? request.deviceName : request.outputFile;
  *dc = PrintHost().CreatePrinterDC(request);
  if (!*dc) {
    VerboseLog("CreatePrinterDC failed\n");
    return 0;
  }
  return 1;
}

bool PrintJobRunning() { return Job().running; }
bool PrintJobAborted() { return Job().aborted; }

void ReportNoPrinter(CWnd* view) { ReportMessage(nullptr, 0, "PSE", view, 0, kMsgNoPrinter); }

// Opens a job. On 1 the document is started and the owner window disabled, and the caller must
// finish with EndPrinting. On 0 there is no open document; if a device had been made, EndPrinting
// has already run here, though *dc may still hold that device.
int printWindowSetup(std::unique_ptr<CDC>* dc, CWnd* owner, CWnd* window, CPrintAbortDlg** outDialog) {
  VerboseLog("printWindowSetup\n");
  PrintJobState& job = Job();
  job.title = window ? PrintHost().WindowText(window).substr(0, 260) : std::string();
  // The return value is not needed, because a null *dc says the same.
  GetPrinterDC(dc);
  if (!owner) owner = PrintHost().MainWindow();
  DestroyAbortDialog();  // one job at a time
  if (!*dc) {
    // A running demo gets no message box, which would hold it up.
    if (!DemoPlayer().running.load()) ReportNoPrinter(owner);
    return 0;
  }
  // The state is reset before the dialog can be shown, so a Cancel from the previous job does not
  // stop this one.
  job.running = true;
  job.aborted = false;
  job.owner = owner;
  if (PrintHost().CanShowAbortDialog()) {
    job.dialog = new CPrintAbortDlg(WidgetOf(owner));
    // Closing must not delete the dialog: DestroyAbortDialog or the deleteLater in OnCommand does
    // that.
    job.dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    job.dialog->Initialize();
    const std::string titleLine = "'" + job.title + "' on the";
    if (auto* label = job.dialog->Item<QLabel>(kAbortTitleControl))
      label->setText(QString::fromLatin1(titleLine.c_str()));
    if (auto* label = job.dialog->Item<QLabel>(kAbortPrinterControl))
      label->setText(QString::fromLatin1(PrintSettings().printerName.c_str()));
    RegisterOpenDialog(job.dialog);
    job.dialog->show();
  }
  if (outDialog) *outDialog = job.dialog.data();
  // Keeps the user from changing the window or starting another job from it while events are
  // served. EndPrinting enables it again, or OnCommand after a Cancel.
  PrintHost().EnableWindow(owner, false);

  bool failed = false;
  VerboseLog("call SetAbortProc.\n");
  if (!(*dc)->SetAbortProc()) {
    VerboseLog("SetAbortProc error %d.\n", errno);
    ReportMessage(nullptr, 0, "PSE", owner, 0, kMsgPrintFailed);
    failed = true;
  }
  if (!failed) {
    VerboseLog("call StartDoc.\n");
    const int started = (*dc)->StartDoc(job.title);
    if (started > 0) {
      job.documentStarted = true;
      if (!job.aborted) {
        VerboseLog("exit printWindowSetup\n");
        return 1;
      }
    } else {
      VerboseLog("StartDoc error %d.\n", started);
      ReportMessage(nullptr, 0, "SE", 0, kMsgPrintFailed);
    }
  }
  // A document cancelled while it started is dropped, not left open.
  if (job.documentStarted) (*dc)->AbortDoc();
  // Cleared so that EndPrinting does not end or abort the document a second time; the call still
  // restores the cursor, the owner and the dialog.
  job.running = false;
  CDrawContext ctx(dc->get());
  EndPrinting(ctx);
  return 0;
}

// Closes the document, committing it or dropping it if the user cancelled, and then undoes what
// printWindowSetup did to the windows. The context's device must still exist at this point.
void EndPrinting(CDrawContext& ctx) {
  PrintJobState& job = Job();
  if (job.running && ctx.dc) {
    if (job.aborted)
      ctx.dc->AbortDoc();
    else
      ctx.dc->EndDoc();
  }
  job.documentStarted = false;
  job.running = false;
  // The wait cursor of the job's caller ends with the job.
  if (QApplication::instance() && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // After a Cancel, OnCommand has already enabled the owner and dismissed the dialog.
  if (!job.aborted) {
    PrintHost().EnableWindow(job.owner, true);
    DestroyAbortDialog();
  }
  job.owner = nullptr;
}

// Returns 1 to go on and 0 to stop.
int PrintAbortProc() {
  PrintJobState& job = Job();
  // Cancel takes the dialog down with it: the flag is asked first so that
  // the job is dropped all the same.
  if (job.aborted) return 0;
  // With no dialog nobody can cancel, so no events are served.
  if (!job.dialog) return 1;
  // Serve what waits (a Cancel among it) while the job runs.
  QCoreApplication::processEvents();
  // The flag is read again because OnCommand may have run inside processEvents.
  return job.aborted ? 0 : 1;
}

// Not modal, so that show returns and the job carries on drawing beneath the dialog.
CPrintAbortDlg::CPrintAbortDlg(QWidget* parent) : CDialog2(kPrintAbortTemplate, parent) { setModal(false); }

bool CPrintAbortDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (QWidget* cancel = GetDlgItem(kIdCancel)) cancel->setFocus();
  // No close box: Cancel is the one way out.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  return true;
}

// Any command cancels the job, whatever its id. The document itself is not touched here, since
// this may run in the middle of a page: the flag makes EndPage fail, and EndPrinting then aborts.
bool CPrintAbortDlg::OnCommand(int /*id*/) {
  PrintJobState& job = Job();
  job.aborted = true;
  PrintHost().EnableWindow(job.owner, true);
  // Cleared so that DestroyAbortDialog does not delete the dialog again.
  if (job.dialog == this) job.dialog = nullptr;
  UnregisterOpenDialog(this);
  hide();
  // The dialog is still executing its own handler, so deletion waits for the event loop.
  deleteLater();
  return true;
}

// Finds the factors that keep a window at its screen size on paper, shrunk to the page if needed.
// A 960 x 600 bitmap at 96 dpi on a 600 dpi printer starts at 6.25; 6000 pixels exceed a page
// width of 4800, so both factors drop to 5, and 600 * 5 = 3000 fits a height of 6600.
PrintScale PrintWindowScale(int bitmapWidth, int bitmapHeight, int screenDpiX, int screenDpiY,
                            int printerDpiX, int printerDpiY, int pageWidth, int pageHeight) {
  PrintScale scale;
  // An empty bitmap returns the default scale, which also avoids dividing by zero below.
  if (bitmapWidth <= 0 || bitmapHeight <= 0) return scale;
  // Printer pixels per screen pixel, so the window keeps its size on paper.
  if (screenDpiX > 0) scale.x = double(printerDpiX) / screenDpiX;
  if (screenDpiY > 0) scale.y = double(printerDpiY) / screenDpiY;
  if (bitmapWidth * scale.x > pageWidth) {
    const double fitted = double(pageWidth) / bitmapWidth;
    // y shrinks by the same ratio as x to keep the proportions, and must be computed while scale.x
    // still holds the old factor.
    scale.y *= fitted / scale.x;
    scale.x = fitted;
  }
  // Uses the factor already reduced for the width. Shrinking again for the height only makes the
  // width smaller, so one pass over each side is enough.
  if (bitmapHeight * scale.y > pageHeight) {
    const double fitted = double(pageHeight) / bitmapHeight;
    scale.x *= fitted / scale.y;
    scale.y = fitted;
  }
  return scale;
}

void PrintActiveWindowCommand() {
  if (!PrintDialogNoPages()) return;
  IPrintHost& host = PrintHost();
  // Asked for after the print dialog has closed, so that the dialog is not the window printed.
  CWnd* window = host.ActiveWindow();
  const RectI frame = host.WindowRect(window);
  if (!window || frame.Empty()) return;
  const RectI screen = host.ScreenRect();
  // The part of the window on the screen.
  const RectI part{std::max(0, frame.left), std::max(0, frame.top), std::min(screen.right, frame.right),
                   std::min(screen.bottom, frame.bottom)};
  if (part.Empty()) return;
  // Taken before printWindowSetup, which disables the window; a later picture would show its
  // controls greyed.
  std::unique_ptr<CBitmap> capture = host.CaptureWindow(window, part);
  if (!capture) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return;
  }
  std::unique_ptr<CDC> dc;
  if (!printWindowSetup(&dc, window, window, nullptr)) return;
  const int width = capture->Width(), height = capture->Height();
  const int pageWidth = dc->DeviceCaps(kCapHorzRes), pageHeight = dc->DeviceCaps(kCapVertRes);
  const PrintScale scale =
      PrintWindowScale(width, height, host.ScreenLogPixels(false), host.ScreenLogPixels(true),
                       dc->DeviceCaps(kCapLogPixelsX), dc->DeviceCaps(kCapLogPixelsY), pageWidth, pageHeight);
  // Truncated to whole pixels, then centred: 4800 x 3000 on a page of 4800 x 6600 lands at x 0, y
  // 1800.
  const int w = static_cast<int>(width * scale.x), h = static_cast<int>(height * scale.y);
  const int x = (pageWidth - w) / 2, y = (pageHeight - h) / 2;
  CDrawContext ctx(dc.get());
  if (dc->StartPage() > 0) {
    dc->StretchBitmap(*capture, {x, y, x + w, y + h});
    dc->EndPage();
  }
  // Reached even when StartPage fails, so the document is closed and the window enabled again.
  EndPrinting(ctx);
}

// The unprintable edges in device pixels, all 0 without a device. On a 2550 wide sheet with an
// offset of 75 and 2400 printable, the right margin is 2550 - 75 - 2400 = 75.
void GetPrintableMargins(const CDrawContext& printer, int* left, int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  if (!printer.dc) return;
  const CDC& dc = *printer.dc;
  *left = dc.DeviceCaps(kCapPhysicalOffsetX);
  *top = dc.DeviceCaps(kCapPhysicalOffsetY);
  *right = dc.DeviceCaps(kCapPhysicalWidth) - *left - dc.DeviceCaps(kCapHorzRes);
  *bottom = dc.DeviceCaps(kCapPhysicalHeight) - *top - dc.DeviceCaps(kCapVertRes);
}

void GetPhysicalPageSize(const CDC& printer, int* width, int* height) {
  *width = printer.DeviceCaps(kCapPhysicalWidth);
  *height = printer.DeviceCaps(kCapPhysicalHeight);
}

// Scales the printable area down to a sample of the sheet. For a 2550 wide sheet with margins of
// 100 and a sample 254 wide, left is 100 * 255 / 2550 = 10 and right is 254 - 10 = 244.
RectI PageSampleRect(const CDC& printer, int width, int height, bool bindingMargin) {
  const int physicalWidth = printer.DeviceCaps(kCapPhysicalWidth);
  const int physicalHeight = printer.DeviceCaps(kCapPhysicalHeight);
  // A sheet of no size (a broken driver) leaves the whole sample.
  if (physicalWidth <= 0 || physicalHeight <= 0) return {0, 0, width, height};
  const int offsetX = printer.DeviceCaps(kCapPhysicalOffsetX),
            offsetY = printer.DeviceCaps(kCapPhysicalOffsetY);
  // A binding edge of 0.7 inch, added on the left only: 210 pixels at 300 dpi, which moves left in
  // that example from 10 to 31.
  const int binding = bindingMargin ? static_cast<int>(0.7 * printer.DeviceCaps(kCapLogPixelsX)) : 0;
  RectI r;
  r.left = MulDiv(offsetX + binding, width + 1, physicalWidth);
  r.right =
      width - MulDiv(physicalWidth - printer.DeviceCaps(kCapHorzRes) - offsetX, width + 1, physicalWidth);
  r.top = MulDiv(offsetY, height + 1, physicalHeight);
  r.bottom =
      height - MulDiv(physicalHeight - printer.DeviceCaps(kCapVertRes) - offsetY, height + 1, physicalHeight);
  return r;
}

// Returns the printable area inside the sample control, or an empty rectangle without the control
// or a printer. If a sample context is passed, the area is also outlined there with a dotted pen.
RectI GetPageSampleRect(CDialog2* dialog, const CDrawContext& printer, CDrawContext* sample,
                        bool bindingMargin) {
  const QWidget* control = dialog ? dialog->GetDlgItem(kPageSampleControl) : nullptr;
  if (!control || !printer.dc) return {};
  const RectI r = PageSampleRect(*printer.dc, control->width(), control->height(), bindingMargin);
  if (sample && sample->dc) {
    PenSpec dotted = CreateStylePen(nullptr, 0, 1, 0, 0);
    dotted.dash = kPenDot;
    const PenSpec oldPen = sample->dc->SelectPen(dotted);
    // Hollow, so the outline leaves the sample's contents visible. The previous pen and brush go
    // back in afterwards.
    const BrushSpec oldBrush = sample->dc->SelectBrush({BrushSpec::Hollow});
    sample->dc->Rectangle(r);
    sample->dc->SelectPen(oldPen);
    sample->dc->SelectBrush(oldBrush);
  }
  return r;
}

// Places a page in the free area, centred and in proportion, using the smaller of the two ratios.
// A 1000 x 2000 page in a 500 x 500 area gets min(0.25, 0.5) = 0.25, so it is 250 x 500 and starts
// 125 from the left. A page or area without size returns the area itself.
RectI FitPageSample(const RectI& freeArea, int pageWidth, int pageHeight) {
  const int freeWidth = freeArea.right - freeArea.left, freeHeight = freeArea.bottom - freeArea.top;
  if (pageWidth <= 0 || pageHeight <= 0 || freeWidth <= 0 || freeHeight <= 0) return freeArea;
  const double scale = std::min(double(freeHeight) / pageHeight, double(freeWidth) / pageWidth);
  const int w = static_cast<int>(pageWidth * scale), h = static_cast<int>(pageHeight * scale);
  const int x = freeArea.left + (freeWidth - w) / 2, y = freeArea.top + (freeHeight - h) / 2;
  return {x, y, x + w, y + h};
}

// Puts the page sample below the dialog's controls, sized like the printer's sheet. Without the
// sample control nothing happens.
void CPrintLayoutDlg::LayoutPageSample(bool layoutFlag, const CDC* printer) {
  QWidget* sample = GetDlgItem(kPageSampleControl);
  if (!sample) return;
  int top = 0, side = 0;
  auto bottomOf = [&](int id) {
    const QWidget* w = GetDlgItem(id);
    // QRect::bottom() is the last row inside the control, so one more is the first free row; a
    // missing control counts as 0.
    return w ? w->geometry().bottom() + 1 : 0;
  };
  if (layoutFlag) {
    top = std::max(bottomOf(455), bottomOf(kColorOptionControl)) + 4;
    side = 4;
  } else {
    const QWidget* anchor = GetDlgItem(12539);
    const QWidget* ok = GetDlgItem(kIdOk);
    top = std::max(anchor ? anchor->geometry().bottom() + 1 : 0, ok ? ok->geometry().bottom() + 1 : 0) + 4;
    side = anchor ? anchor->geometry().left() : 4;
  }
  const RectI freeArea{side, top, width() - side, height() - 10};
  // Without a printer the page takes the free area's own size, so the sample fills it.
  int pageWidth = freeArea.right - freeArea.left, pageHeight = freeArea.bottom - freeArea.top;
  if (printer) GetPhysicalPageSize(*printer, &pageWidth, &pageHeight);
  const RectI placed = FitPageSample(freeArea, pageWidth, pageHeight);
  sample->setGeometry(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
}

PrintPageOptions& PrintOptions() {
  static PrintPageOptions options;
  return options;
}

// At most one of the two options is on: checking one clears the other, while unchecking leaves the
// other alone. Other ids change nothing.
void SetExclusivePrintOption(int id, bool checked) {
  PrintPageOptions& options = PrintOptions();
  if (id == kExclusiveOptionFirst) {
    options.first = checked ? 1 : 0;
    if (checked) options.second = 0;
  } else if (id == kColorOptionControl) {
    options.second = checked ? 1 : 0;
    if (checked) options.first = 0;
  }
}

bool CPrintLayoutDlg::OnCommand(int id) {
  if (id != kExclusiveOptionFirst && id != kColorOptionControl) return CDialog2::OnCommand(id);
  auto* option = Item<QAbstractButton>(id);
  if (!option) return false;
  SetExclusivePrintOption(id, option->isChecked());
  const int other = id == kExclusiveOptionFirst ? kColorOptionControl : kExclusiveOptionFirst;
  // The stored options are already right; this brings the other button into line with them.
  if (auto* otherOption = Item<QAbstractButton>(other); otherOption && option->isChecked())
    otherOption->setChecked(false);
  return true;
}

void CPrintLayoutDlg::InvalidatePageSample() {
  if (QWidget* sample = GetDlgItem(kPageSampleControl)) sample->update();
}

// A control the dialog does not have reads as unchecked.
bool CPrintLayoutDlg::OptionChecked(int id) const {
  auto* button = Item<QAbstractButton>(id);
  return button && button->isChecked();
}

void CPrintLayoutDlg::SetOptionChecked(int id, bool on) const {
  if (auto* button = Item<QAbstractButton>(id)) button->setChecked(on);
}

void CPrintLayoutDlg::EnableColorOption(const CDrawContext* printer) {
  if (!printer || !printer->dc) return;
  if (QWidget* option = GetDlgItem(kColorOptionControl)) option->setEnabled(!printer->monochrome);
}

bool NoMetafileBackgrounds() { return g_noMetafileBackgrounds.load(); }
void SetNoMetafileBackgrounds(bool on) { g_noMetafileBackgrounds.store(on); }

// Fills the page, or rect if given, with a colour, pattern or picture and draws the border if
// asked. The pen, brush and clip are put back before it returns, so later drawing is not affected.
void FillPageBackground(IPageBackgroundView& view, CDrawContext& ctx, ColorValue colour, bool border,
                        const RectI* rect) {
  if (!ctx.dc) return;
  const bool displayPicture =
      ctx.deviceKind == kDeviceMetafile && ctx.dc->Technology() == kDeviceRasterDisplay;
  // The switch concerns metafile contexts drawn on a raster display; other devices get their
  // background regardless.
  if (displayPicture && NoMetafileBackgrounds()) return;
  const bool useColor = view.UseColor(ctx);
  ctx.RealizePalette();
  if (!useColor && !border) return;

  // Fill effects keep their entry; only plain colours are mapped.
  const ColorValue mapped = colour & FillEffectFlag ? colour : ctx.MapColor(colour, false);
  BrushSpec brush;
  CreateFillBrush(&brush, mapped);
  const int kind = GetFillPatternKind(mapped);
  if (kind == kFillPattern) ctx.PreparePatternBrush(mapped, &brush, 0, 0);

  PenSpec nullPen;
  nullPen.dash = kPenNull;
  // A rectangle is outlined with the selected pen, so without a border the null pen keeps the edge
  // from being drawn.
  const PenSpec oldPen = ctx.dc->SelectPen(border ? view.BorderPen() : nullPen);
  // A copy, because the area may be widened below and the caller's rectangle must stay as it is.
  RectI area = rect ? *rect : view.DrawRect(ctx);
  const bool clipped = view.ClipsToPage();
  if (clipped) view.SetPreviewClip(ctx);

  const BrushSpec hollow{BrushSpec::Hollow};
  BrushSpec oldBrush;
  if (kind == kFillPicture && useColor) {
    ctx.FillRectWithPicture(area, mapped, ColorNone);
    // The picture is already painted, so the border is drawn with a hollow brush that does not
    // cover it.
    oldBrush = ctx.dc->SelectBrush(hollow);
    if (border) ctx.dc->Rectangle(area);
  } else {
    // Without colour only the border remains to be drawn, hence the hollow brush.
    oldBrush = ctx.dc->SelectBrush(useColor ? brush : hollow);
    if (!border) {
      // Without an outline the fill stops a pixel short.
      ++area.right;
      ++area.bottom;
    }
    ctx.dc->Rectangle(area);
  }
  if (clipped) ctx.ResetClip();
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
}

}  // namespace orvx

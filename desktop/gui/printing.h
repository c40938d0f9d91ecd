// Printing services every printing window goes through: the stored printer
// settings pushed into the printer's device mode each time, the print and
// set-up dialogs, the printer device, the start and end of a job with its
// modeless abort dialog, printing the active window as a picture, the page
// geometry of the page-layout dialogs and the page background of a view.
// What the printers, dialogs and windows are comes from a print host; the
// Qt one prints through Qt's print support, and a PDF host writes a file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/files/replace_file.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/draw_support.h"

class QPrinter;

namespace orvx {

// The stored printer settings (the settings file's Printer section keeps
// them): orientation 1 portrait, 2 landscape; paper size -1 leaves the
// printer's own. Black and white is ForceBlackAndWhitePrint().
struct PrinterSettings {
  int orientation = 2;
  int paperSize = -1;
  std::string printerName;  // of the last printer device made
};
PrinterSettings& PrintSettings();
inline constexpr int kOrientationPortrait = 1;
inline constexpr int kOrientationLandscape = 2;
inline constexpr int kDevModeMonochrome = 1;
inline constexpr int kDevModeColor = 2;

// A printer's device mode, every field the log lists.
struct DevMode {
  std::string deviceName;
  int specVersion = 0, driverVersion = 0, size = 0, driverExtra = 0, fields = 0;
  int orientation = kOrientationPortrait, paperSize = 0, paperLength = 0, paperWidth = 0, scale = 100;
  int copies = 1, defaultSource = 0, printQuality = 0, color = kDevModeColor, duplex = 1;
  int yResolution = 0, ttOption = 0, collate = 0, logPixels = 0, bitsPerPel = 0;
  int pelsWidth = 0, pelsHeight = 0, displayFlags = 0, displayFrequency = 0;
  int icmMethod = 0, icmIntent = 0, mediaType = 0, ditherType = 0, panningWidth = 0, panningHeight = 0;
};
// The stored settings into the device mode: orientation, colour (monochrome
// when black and white is forced) and the paper unless it is -1.
void SyncDevModeFromSettings(DevMode* mode);
// And back from a confirmed dialog.
void ReadSettingsFromDevMode(const DevMode& mode);
// One "name=value\n" line per field, in the device mode's order.
std::vector<std::string> DevModeLines(const DevMode& mode);
// Logs those lines at log level 1 only.
void DumpDevMode(const DevMode& mode);

// Print dialog flags.
inline constexpr unsigned kPdSelection = 0x00000001;
inline constexpr unsigned kPdPageNums = 0x00000002;
inline constexpr unsigned kPdNoSelection = 0x00000004;
inline constexpr unsigned kPdNoPageNums = 0x00000008;
inline constexpr unsigned kPdPrintSetup = 0x00000040;
inline constexpr unsigned kPdUseDevModeCopiesAndCollate = 0x00040000;
inline constexpr unsigned kPdHidePrintToFile = 0x00100000;

// What a print dialog shows and what the user chose.
struct PrintDialogRequest {
  unsigned flags = 0;
  int fromPage = 0, toPage = 0, minPage = 0, maxPage = 0;
  enum Range { AllPages, PageNumbers, Selection } range = AllPages;
  DevMode devMode;
  std::string deviceName;
  // The PDF file chosen in the dialog's "print to file"; empty for a printer.
  std::string outputFile;
  CWnd* owner = nullptr;
};

// The printers, dialogs and windows of this machine.
class IPrintHost {
 public:
  virtual ~IPrintHost() = default;
  // The default printer's device mode and name; false when there is none.
  virtual bool GetPrinterDeviceDefaults(PrintDialogRequest& request) = 0;
  // Runs the dialog; kIdOk when confirmed.
  virtual int DoPrintDialog(PrintDialogRequest& request) = 0;
  // A device for the chosen printer, or null.
  virtual std::unique_ptr<CDC> CreatePrinterDC(const PrintDialogRequest& request) = 0;
  // After a confirmed printer set-up: printer-dependent caches of the open
  // documents cleared and their windows repainted.
  virtual void PrinterChanged() {}
  // The windows a job needs: the main frame, the active window, a window's
  // title, its frame on the screen, the screen, and a capture of part of it
  // (screen coordinates).
  virtual CWnd* MainWindow() { return nullptr; }
  virtual CWnd* ActiveWindow() { return nullptr; }
  virtual std::string WindowText(CWnd* /*window*/) { return {}; }
  virtual RectI WindowRect(CWnd* /*window*/) { return {}; }
  virtual RectI ScreenRect() { return {}; }
  virtual int ScreenLogPixels(bool /*vertical*/) { return 96; }
  virtual std::unique_ptr<CBitmap> CaptureWindow(CWnd* /*window*/, const RectI& /*part*/) { return nullptr; }
  virtual void EnableWindow(CWnd* /*window*/, bool /*enable*/) {}
  // Whether the abort dialog of a job can be shown (a window system runs).
  virtual bool CanShowAbortDialog() { return false; }
};
// Null puts back the Qt host.
void SetPrintHost(IPrintHost* host);
IPrintHost& PrintHost();

// The Qt host: the system's printers and Qt's print dialog.
class QtPrintHost : public IPrintHost {
 public:
  bool GetPrinterDeviceDefaults(PrintDialogRequest& request) override;
  int DoPrintDialog(PrintDialogRequest& request) override;
  std::unique_ptr<CDC> CreatePrinterDC(const PrintDialogRequest& request) override;
  CWnd* MainWindow() override;
  CWnd* ActiveWindow() override;
  std::string WindowText(CWnd* window) override;
  RectI WindowRect(CWnd* window) override;
  RectI ScreenRect() override;
  int ScreenLogPixels(bool vertical) override;
  std::unique_ptr<CBitmap> CaptureWindow(CWnd* window, const RectI& part) override;
  void EnableWindow(CWnd* window, bool enable) override;
  bool CanShowAbortDialog() override;
};

// A host whose one printer writes a PDF file: batch runs without printers
// and tests. Its dialog confirms without showing anything.
class PdfPrintHost : public QtPrintHost {
 public:
  explicit PdfPrintHost(std::string path, int dotsPerInch = 300)
      : path_(std::move(path)), dpi_(dotsPerInch) {}
  bool GetPrinterDeviceDefaults(PrintDialogRequest& request) override;
  int DoPrintDialog(PrintDialogRequest& request) override;
  std::unique_ptr<CDC> CreatePrinterDC(const PrintDialogRequest& request) override;
  int dialogsShown = 0;

 private:
  std::string path_;
  int dpi_;
};

// A printer device over a QPrinter (printer kind). The job's pages are the
// printer's; each page end lets the abort dialog be served. With an output
// file the printer writes its temporary, which takes the file's place when
// the document ends (and is dropped when it is aborted).
std::unique_ptr<CDC> CreateQPrinterDC(std::unique_ptr<QPrinter> printer, PendingFile* output = nullptr);

// The dialogs. Both are not shown in an AutoRun batch and count as
// confirmed there. With pages: first and last are the chosen range, the
// selection (first 1, last -1) or all pages 1..count.
int PrintDialogNoPages();
// PRTSETUP: the printer set-up dialog.
int PrintDialogWithPages(int* firstPage, int* lastPage, int pageCount, unsigned flags, bool skip);
void PrintSetupCommand(CWnd* owner);

// 1 when a printer device was made. The printer (or PDF file) of the print
// dialog just confirmed for the job is used without asking again; with no
// printer and none chosen there, no device is made.
int GetPrinterDC(std::unique_ptr<CDC>* dc);
// A page of the stored paper and orientation (A4 while the paper is the
// printer's own) for previews drawn with no printer: its metrics only,
// nothing is printed on it.
std::unique_ptr<CDC> CreatePreviewPageDC();

class CPrintAbortDlg;
// Starts a job on dc: the abort dialog up, the owner (null: the main frame)
// disabled, the document named by the window's title. 0 when it did not
// start (reported: 14093 no printer, 14092 the job failed; cleaned up).
int printWindowSetup(std::unique_ptr<CDC>* dc, CWnd* owner, CWnd* window, CPrintAbortDlg** outDialog);
// Ends the job (AbortDoc after Cancel, else EndDoc), the owner enabled and
// the abort dialog gone.
void EndPrinting(CDrawContext& ctx);
// Serves the abort dialog; 0 once the user cancelled.
int PrintAbortProc();
bool PrintJobRunning();
bool PrintJobAborted();
void ReportNoPrinter(CWnd* view);

// The modeless dialog of a running job (template 209): "'title' on the"
// and the printer's name; any command cancels the job.
class CPrintAbortDlg : public CDialog2 {
 public:
  explicit CPrintAbortDlg(QWidget* parent);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  // Cancel, Escape and Enter all cancel the job.
  void OnOK() override { OnCommand(kIdOk); }
  void OnCancel() override { OnCommand(kIdCancel); }
};
inline constexpr int kPrintAbortTemplate = 209;

// The main frame's PRINTWINDOW command: the active window captured (clipped
// to the screen) and printed centred on one page, scaled by printer over
// screen resolution and shrunk to fit the page keeping its proportions.
void PrintActiveWindowCommand();
struct PrintScale {
  double x = 1, y = 1;
};
PrintScale PrintWindowScale(int bitmapWidth, int bitmapHeight, int screenDpiX, int screenDpiY,
                            int printerDpiX, int printerDpiY, int pageWidth, int pageHeight);

// Page geometry in the printer's device units.
void GetPrintableMargins(const CDrawContext& printer, int* left, int* top, int* right, int* bottom);
void GetPhysicalPageSize(const CDC& printer, int* width, int* height);
// The printable area inside a page sample of width x height pixels (with a
// binding margin of 0.7 inch on the left when asked).
RectI PageSampleRect(const CDC& printer, int width, int height, bool bindingMargin);
// The page sample of the page-layout dialog (its control 460); drawn dotted
// into the sample's context when one is given.
RectI GetPageSampleRect(CDialog2* dialog, const CDrawContext& printer, CDrawContext* sample,
                        bool bindingMargin);
// The page scaled into the free area and centred there.
RectI FitPageSample(const RectI& freeArea, int pageWidth, int pageHeight);

// The two options of the print settings page that exclude each other
// (controls 12544 and 12545), kept for the main window: checking one clears
// the other.
struct PrintPageOptions {
  int first = 0;   // 12544
  int second = 0;  // 12545
};
PrintPageOptions& PrintOptions();
inline constexpr int kExclusiveOptionFirst = 12544;
void SetExclusivePrintOption(int id, bool checked);

// The base of the page-layout dialogs of circuit and text windows.
class CPrintLayoutDlg : public CDialog2 {
 public:
  explicit CPrintLayoutDlg(int templateId) : CDialog2(templateId, nullptr) {}
  // The exclusive options follow each other; the rest as every dialog.
  bool OnCommand(int id) override;
  // Places control 460 (the page sample) for the printer (null: none).
  void LayoutPageSample(bool layoutFlag, const CDC* printer);
  void InvalidatePageSample();
  // Control 12545 for colour printers only.
  void EnableColorOption(const CDrawContext* printer);
  // The check mark of a check box or radio button of the dialog.
  bool OptionChecked(int id) const;
  void SetOptionChecked(int id, bool on) const;
};
inline constexpr int kPageSampleControl = 460;
inline constexpr int kColorOptionControl = 12545;

// What the page background asks of the view it fills.
class IPageBackgroundView {
 public:
  virtual ~IPageBackgroundView() = default;
  virtual bool UseColor(const CDrawContext& ctx) = 0;
  virtual RectI DrawRect(const CDrawContext& ctx) = 0;
  virtual bool ClipsToPage() { return false; }
  virtual void SetPreviewClip(CDrawContext& /*ctx*/) {}
  virtual PenSpec BorderPen() { return CreateSolidPen(0); }
};
// The main window's option that keeps backgrounds out of display pictures.
bool NoMetafileBackgrounds();
void SetNoMetafileBackgrounds(bool on);
void FillPageBackground(IPageBackgroundView& view, CDrawContext& ctx, ColorValue colour, bool border,
                        const RectI* rect);

}  // namespace orvx

/*
 * Follows printing from the stored settings through the print dialog and the job to the finished
 * page. A fake host supplies the printer, the dialog's answer and the window to capture, and
 * records the calls in one log, so a test can compare a whole job as a list. Two tests use the PDF
 * host instead and look at the files it leaves. Settings, host and services are global to the
 * process, so the fixture sets them up before a test and clears them afterwards.
 */
#include "desktop/gui/printing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/demo/demo_state.h"
#include "core/profile/fill_table.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

using Calls = std::vector<std::string>;

// Switches batch mode on and off for a test. In a batch, the printing code goes ahead without
// showing its dialogs.
class BatchFiles : public IDocumentFiles {
 public:
  bool AutoRunActive() override { return autoRun; }
  bool autoRun = false;
};

// A printer that writes its calls into the host's log.
class LoggedPrinter : public CRecordingDC {
 public:
  explicit LoggedPrinter(Calls* log) : CRecordingDC(kDeviceRasterPrinter) {
    // The calls go into the host's list and not the device's own, so they can still be read after
    // the device is destroyed.
    sink = log;
    // A letter sheet at 600 dpi: a quarter inch unprintable left and right,
    // an eighth at the top.
    caps = {{kCapLogPixelsX, 600},      {kCapLogPixelsY, 600},      {kCapPhysicalWidth, 5100},
            {kCapPhysicalHeight, 6600}, {kCapPhysicalOffsetX, 150}, {kCapPhysicalOffsetY, 75},
            {kCapHorzRes, 4800},        {kCapVertRes, 6000}};
  }
};

// Carries a size and no pixels; the log records where a bitmap is placed, not what it shows.
class Capture : public CBitmap {
 public:
  Capture(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }

 private:
  int w_, h_;
};

class FakePrintHost : public IPrintHost {
 public:
  bool hasPrinter = true;
  int answer = kIdOk;
  PrintDialogRequest::Range range = PrintDialogRequest::AllPages;
  int from = 0, to = 0;
  // The next two values are handed to the printer device when it is created, so they must be set
  // before printWindowSetup runs.
  bool abortProc = true;
  int startDoc = 1;
  int dialogs = 0;
  DevMode shownMode;
  unsigned shownFlags = 0;
  Calls log;
  // Reaches 100 dots past the left edge of the screen, so printing it exercises the clipping.
  RectI window{-100, 50, 700, 650};

  // Fills in the printer's own defaults. A stored paper size of -1 leaves the paper size 1 given
  // here in force.
  bool GetPrinterDeviceDefaults(PrintDialogRequest& request) override {
    if (!hasPrinter) return false;
    request.deviceName = "Office";
    request.devMode.deviceName = "Office";
    request.devMode.paperSize = 1;
    return true;
  }
  int DoPrintDialog(PrintDialogRequest& request) override {
    ++dialogs;
    // Copied on entry, so a test sees what the dialog was asked to show and not what it answered.
    shownMode = request.devMode;
    shownFlags = request.flags;
    // The range is filled in even when the answer is Cancel, so a caller that used it in spite of
    // the cancel would be caught.
    request.range = range;
    if (range == PrintDialogRequest::PageNumbers) request.fromPage = from, request.toPage = to;
    return answer;
  }
  std::unique_ptr<CDC> CreatePrinterDC(const PrintDialogRequest&) override {
    auto dc = std::make_unique<LoggedPrinter>(&log);
    dc->setAbortProcResult = abortProc;
    dc->startDocResult = startDoc;
    return dc;
  }
  // Hands out its own address as a non-null window. The methods of this class that take a window
  // ignore the argument.
  CWnd* ActiveWindow() override { return reinterpret_cast<CWnd*>(this); }
  std::string WindowText(CWnd*) override { return "amp.cir"; }
  RectI WindowRect(CWnd*) override { return window; }
  RectI ScreenRect() override { return {0, 0, 1024, 768}; }
  std::unique_ptr<CBitmap> CaptureWindow(CWnd*, const RectI& part) override {
    // Logs the part asked for, which shows how the window was clipped, and returns a bitmap of
    // exactly that size.
    log.push_back("capture " + CRecordingDC::Rect(part));
    return std::make_unique<Capture>(part.right - part.left, part.bottom - part.top);
  }
  // Logged so that a test can see the window enabled again after a job, including one that failed
  // to start.
  void EnableWindow(CWnd*, bool enable) override { log.push_back(enable ? "enable" : "disable"); }
  void PrinterChanged() override { ++changes; }
  int changes = 0;
};

class Printing : public QtAppTest {
 protected:
  void SetUp() override {
    // Settings left by another test would change the defaults that the tests start from.
    PrintSettings() = PrinterSettings{};
    SetForceBlackAndWhitePrint(false);
    SetPrintHost(&host_);
    Services::SetDocumentFiles(&files_);
    Services::SetReportHost(&report_);
  }
  void TearDown() override {
    // The host and the services are members of the fixture, which is destroyed after this. The
    // global pointers have to be cleared first or they would dangle.
    SetPrintHost(nullptr);
    Services::SetDocumentFiles(nullptr);
    Services::SetReportHost(nullptr);
    PrintSettings() = PrinterSettings{};
    SetForceBlackAndWhitePrint(false);
    // The demonstration flag is global too, and a test that sets it relies on this line to clear
    // it.
    DemoPlayer().running = 0;
  }
  // The texts of the messages shown so far.
  std::vector<std::string> Messages() {
    // Gathers the messages from the three places where the report host keeps them, then empties
    // those. A second call therefore returns just what was shown since the first. The result is
    // grouped by place, not by time.
    std::vector<std::string> texts;
    for (const auto& m : report_.dialogs) texts.push_back(m.text);
    for (const auto& line : report_.batch) texts.push_back(line);
    for (const auto& line : report_.systemBoxes) texts.push_back(line);
    report_.dialogs.clear();
    report_.batch.clear();
    report_.systemBoxes.clear();
    return texts;
  }
  FakePrintHost host_;
  BatchFiles files_;
  doubles::RecordingReportHost report_;
};

TEST_F(Printing, StoredSettingsGoIntoTheDeviceModeAndBack) {
  EXPECT_EQ(PrintSettings().orientation, kOrientationLandscape);
  EXPECT_EQ(PrintSettings().paperSize, -1);
  EXPECT_FALSE(ForceBlackAndWhitePrint());

  DevMode mode;
  mode.paperSize = 9;
  // Writes the stored settings over the printer's own values; -1 marks a paper size that was not
  // chosen and is skipped.
  SyncDevModeFromSettings(&mode);
  EXPECT_EQ(mode.orientation, 2);
  EXPECT_EQ(mode.color, kDevModeColor);
  EXPECT_EQ(mode.paperSize, 9);  // -1 keeps the printer's paper

  PrintSettings().paperSize = 5;
  PrintSettings().orientation = 1;
  SetForceBlackAndWhitePrint(true);
  SyncDevModeFromSettings(&mode);
  EXPECT_EQ(mode.orientation, 1);
  EXPECT_EQ(mode.color, kDevModeMonochrome);
  EXPECT_EQ(mode.paperSize, 5);

  // The dialog shows the black-and-white setting; what it returns is kept.
  EXPECT_EQ(PrintDialogNoPages(), 1);
  EXPECT_EQ(host_.shownMode.color, kDevModeMonochrome);
  EXPECT_EQ(host_.shownFlags,
            kPdNoSelection | kPdNoPageNums | kPdHidePrintToFile | kPdUseDevModeCopiesAndCollate);
  mode.orientation = 2;
  mode.color = kDevModeColor;
  mode.paperSize = 8;
  // The opposite direction: a device mode set to colour also clears the black-and-white setting.
  ReadSettingsFromDevMode(mode);
  EXPECT_EQ(PrintSettings().orientation, 2);
  EXPECT_FALSE(ForceBlackAndWhitePrint());
  EXPECT_EQ(PrintSettings().paperSize, 8);
}

TEST_F(Printing, DeviceModeLinesInTheirOrder) {
  DevMode mode;
  // The percent sign has to come out unchanged, which shows that the name is not taken as a format
  // string.
  mode.deviceName = "Office %s";
  mode.orientation = 2;
  mode.panningHeight = 7;
  const std::vector<std::string> lines = DevModeLines(mode);
  // Must hold before the fixed indexes below, up to 30, can be read.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "dmDeviceName=Office %s\n");
  EXPECT_EQ(lines[1], "dmSpecVersion=0\n");
  EXPECT_EQ(lines[6], "dmOrientation=2\n");
  EXPECT_EQ(lines[14], "dmColor=2\n");
  EXPECT_EQ(lines[25], "dmICMMethod=0\n");
  EXPECT_EQ(lines[30], "dmPanningHeight=7\n");
}

TEST_F(Printing, PageRangesOfThePrintDialog) {
  // skip suppresses the dialog. The last row pairs it with a Cancel answer to show that the answer
  // is not asked for: the result is 1 with pages 1 to 5.
  const struct {
    PrintDialogRequest::Range range;
    int from, to, answer;
    bool skip;
    int result, first, last;
  } kCases[] = {
      {PrintDialogRequest::AllPages, 0, 0, kIdOk, false, 1, 1, 5},
      {PrintDialogRequest::PageNumbers, 2, 3, kIdOk, false, 1, 2, 3},
      {PrintDialogRequest::PageNumbers, 0, 4, kIdOk, false, 1, 1, 4},  // below 1 becomes 1
      {PrintDialogRequest::Selection, 0, 0, kIdOk, false, 1, 1, -1},
      {PrintDialogRequest::PageNumbers, 2, 3, kIdCancel, false, 0, 99, 99},
      {PrintDialogRequest::PageNumbers, 2, 3, kIdCancel, true, 1, 1, 5},  // skipped: all pages
  };
  for (const auto& c : kCases) {
    host_.range = c.range;
    host_.from = c.from;
    host_.to = c.to;
    host_.answer = c.answer;
    host_.dialogs = 0;
    // 99 is in none of the ranges, so finding it after a cancel proves that the outputs were left
    // alone.
    int first = 99, last = 99;
    EXPECT_EQ(PrintDialogWithPages(&first, &last, 5, kPdNoSelection, c.skip), c.result) << c.range;
    EXPECT_EQ(first, c.first) << c.range << " " << c.from;
    EXPECT_EQ(last, c.last) << c.range << " " << c.from;
    EXPECT_EQ(host_.dialogs, c.skip ? 0 : 1);
  }
}

TEST_F(Printing, ABatchShowsNoPrintDialog) {
  files_.autoRun = true;
  // With Cancel as the answer, a result of 1 can come about only if the dialog was not asked.
  host_.answer = kIdCancel;
  EXPECT_EQ(PrintDialogNoPages(), 1);
  int first = 0, last = 0;
  EXPECT_EQ(PrintDialogWithPages(&first, &last, 3, 0, false), 1);
  // The whole document is taken, from page 1 to the page count of 3.
  EXPECT_EQ(last, 3);
  PrintSetupCommand(nullptr);
  EXPECT_EQ(host_.dialogs, 0);
  EXPECT_EQ(host_.changes, 0);
}

TEST_F(Printing, SetupKeepsTheAnswerAndTellsTheDocuments) {
  host_.answer = kIdCancel;
  PrintSetupCommand(nullptr);
  EXPECT_EQ(host_.shownFlags, kPdPrintSetup | kPdNoPageNums | kPdNoSelection);
  // A cancelled setup is not announced; the documents hear of it after OK.
  EXPECT_EQ(host_.changes, 0);
  host_.answer = kIdOk;
  PrintSetupCommand(nullptr);
  EXPECT_EQ(host_.changes, 1);
  EXPECT_EQ(PrintSettings().paperSize, 1);  // read back from the printer
}

TEST_F(Printing, JobsStartEndAndFail) {
  std::unique_ptr<CDC> dc;
  // Disables the window, installs the abort procedure and starts the document, in that order. The
  // job then runs until EndPrinting, which ends the document and enables the window again.
  ASSERT_EQ(printWindowSetup(&dc, nullptr, host_.ActiveWindow(), nullptr), 1);
  EXPECT_TRUE(PrintJobRunning());
  EXPECT_EQ(PrintSettings().printerName, "Office");
  CDrawContext ctx(dc.get());
  EXPECT_EQ(ctx.deviceKind, kDeviceRasterPrinter);
  EndPrinting(ctx);
  EXPECT_FALSE(PrintJobRunning());
  dc.reset();
  // The document's title comes from the window's text.
  EXPECT_EQ(host_.log, (Calls{"disable", "SetAbortProc", "StartDoc amp.cir", "EndDoc", "enable"}));
  EXPECT_TRUE(Messages().empty());

  // The abort procedure and the start of the document can fail.
  host_.log.clear();
  host_.abortProc = false;
  EXPECT_EQ(printWindowSetup(&dc, nullptr, nullptr, nullptr), 0);
  dc.reset();
  // StartDoc is not reached once the abort procedure fails, but the disabled window must still be
  // enabled, or it would stay blocked.
  EXPECT_EQ(host_.log, (Calls{"disable", "SetAbortProc", "enable"}));
  host_.log.clear();
  host_.abortProc = true;
  host_.startDoc = 0;
  EXPECT_EQ(printWindowSetup(&dc, nullptr, nullptr, nullptr), 0);
  dc.reset();
  // No EndDoc follows, since no document was started. The title is empty because no window was
  // given.
  EXPECT_EQ(host_.log, (Calls{"disable", "SetAbortProc", "StartDoc ", "enable"}));
  std::vector<std::string> shown = Messages();
  // Two failed jobs, one message for each.
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& text : shown) EXPECT_NE(text.find("could not be printed"), std::string::npos) << text;

  // No printer: said once, but not while a demonstration plays.
  host_.hasPrinter = false;
  // Being in a batch does not silence this message.
  files_.autoRun = true;
  EXPECT_EQ(printWindowSetup(&dc, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(dc, nullptr);
  shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("no printer"), std::string::npos) << shown[0];
  DemoPlayer().running = 1;
  // The job still fails with 0; the running demonstration suppresses just the message.
  EXPECT_EQ(printWindowSetup(&dc, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Printing, PageGeometryOfThePrinter) {
  Calls log;
  LoggedPrinter printer(&log);
  const CDrawContext ctx(&printer);
  int l = 0, t = 0, r = 0, b = 0;
  GetPrintableMargins(ctx, &l, &t, &r, &b);
  // Right and bottom are what the printable area leaves over: 5100 - 150 - 4800 = 150 and 6600 -
  // 75 - 6000 = 525.
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{150, 75, 150, 525}));
  int w = 0, h = 0;
  GetPhysicalPageSize(printer, &w, &h);
  EXPECT_EQ(w, 5100);
  EXPECT_EQ(h, 6600);
  // A 200 x 260 sample: left MulDiv(150, 201, 5100) = 6, with the binding
  // margin of 0.7 x 600 dots MulDiv(570, 201, 5100) = 22.
  const RectI plain = PageSampleRect(printer, 200, 260, false);
  // The other edges follow the same scaling. The top is 75 x 261 / 6600, rounded to 3; the bottom
  // margin of 525 becomes 21, and 260 - 21 = 239.
  EXPECT_EQ(CRecordingDC::Rect(plain), "6,3-194,239");
  EXPECT_EQ(PageSampleRect(printer, 200, 260, true).left, 22);
  // The box is 300 x 200 and the page is taller than wide, so the height of 200 sets the size. The
  // width is 200 x 5100 / 6600, cut to 154, which leaves 73 on either side: 10 + 73 = 83 and 310 -
  // 73 = 237.
  EXPECT_EQ(CRecordingDC::Rect(FitPageSample({10, 40, 310, 240}, 5100, 6600)), "83,40-237,240");
}

TEST_F(Printing, WindowsScaleToThePrinterAndShrinkToThePage) {
  const struct {
    int w, h;
    double x, y;
  } kCases[] = {
      {100, 50, 6.25, 6.25},
      {800, 600, 6.0, 6.0},    // wider than the page: its width, proportions kept
      {100, 2000, 3.0, 3.0},   // taller than the page
      {1000, 1100, 4.8, 4.8},  // too wide, and still fits the height afterwards
  };
  for (const auto& c : kCases) {
    // The starting scale is printer dots over screen dots, 600 / 96 = 6.25. At that scale 800 dots
    // need 5000 of the 4800 available, so the factor drops to 4800 / 800 = 6. A height of 2000
    // likewise gives 6000 / 2000 = 3.
    const PrintScale s = PrintWindowScale(c.w, c.h, 96, 96, 600, 600, 4800, 6000);
    EXPECT_DOUBLE_EQ(s.x, c.x) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(s.y, c.y) << c.w << "x" << c.h;
  }
  const PrintScale uneven = PrintWindowScale(10, 10, 96, 120, 600, 600, 4800, 6000);
  // The two directions start from their own resolutions, here 600 / 120 = 5 downwards.
  EXPECT_DOUBLE_EQ(uneven.y, 5.0);

  // A window partly off the screen is captured clipped to it and printed
  // centred on one page.
  PrintActiveWindowCommand();
  // Clipping leaves 700 x 600, which at 6.25 becomes 4375 x 3750. Centred on 4800 x 6000 that
  // starts at 212 (from 212.5) and 1125. The capture comes before the window is disabled and the
  // job starts.
  EXPECT_EQ(host_.log,
            (Calls{"capture 0,50-700,650", "disable", "SetAbortProc", "StartDoc amp.cir", "StartPage",
                   "StretchBitmap 212,1125-4587,4875", "EndPage", "EndDoc", "enable"}));
  host_.log.clear();
  // Left equals right, so the window has no width and no job is started.
  host_.window = {10, 10, 10, 300};
  PrintActiveWindowCommand();  // nothing to print
  EXPECT_TRUE(host_.log.empty());
}

TEST_F(Printing, CancelDropsTheJob) {
  QTemporaryDir dir;
  PdfPrintHost pdf(dir.filePath("cancelled.pdf").toStdString(), 72);
  SetPrintHost(&pdf);
  std::unique_ptr<CDC> dc;
  CPrintAbortDlg* dialog = nullptr;
  // Passing a place for the dialog makes the setup create one, whose Cancel button is pressed
  // below.
  ASSERT_EQ(printWindowSetup(&dc, nullptr, nullptr, &dialog), 1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(PrintAbortProc(), 1);
  ASSERT_NE(dialog->Item<QLabel>(11000), nullptr);
  // The quotes are empty because no window was given to take a title from.
  EXPECT_EQ(dialog->Item<QLabel>(11000)->text(), "'' on the");
  EXPECT_EQ(dialog->Item<QLabel>(11001)->text(), "PDF");
  auto* cancel = dialog->Item<QPushButton>(kIdCancel);
  ASSERT_NE(cancel, nullptr);
  // click() runs the connected handlers before it returns, so the flag can be checked at once.
  cancel->click();
  EXPECT_TRUE(PrintJobAborted());
  // 1 means carry on and 0 means stop.
  EXPECT_EQ(PrintAbortProc(), 0);
  // The cancel does not prevent a page from starting; it shows when the page ends.
  EXPECT_EQ(dc->StartPage(), 1);
  EXPECT_EQ(dc->EndPage(), -1);  // the page end notices the cancel
  CDrawContext ctx(dc.get());
  // A dropped job still has to be ended, since this is what clears the running state.
  EndPrinting(ctx);
  EXPECT_FALSE(PrintJobRunning());
  dc.reset();
  // A dropped job leaves no file, not even its temporary.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  // The cancelled dialog went with the next turn of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Printing, ExclusiveOptionsClearEachOther) {
  PrintOptions() = {};
  SetExclusivePrintOption(kExclusiveOptionFirst, true);
  EXPECT_EQ(PrintOptions().first, 1);
  SetExclusivePrintOption(kColorOptionControl, true);
  EXPECT_EQ(PrintOptions().first, 0);
  EXPECT_EQ(PrintOptions().second, 1);
  SetExclusivePrintOption(kColorOptionControl, false);
  EXPECT_EQ(PrintOptions().second, 0);
  // The fixture does not reset these options, so the test does it itself.
  PrintOptions() = {};
}

// The PDF printer with a window of its own to capture.
class PdfWindowHost : public PdfPrintHost {
 public:
  using PdfPrintHost::PdfPrintHost;
  CWnd* ActiveWindow() override { return reinterpret_cast<CWnd*>(this); }
  // Lies wholly on the screen, so nothing is clipped and the capture is 400 x 300 pixels.
  RectI WindowRect(CWnd*) override { return {0, 0, 400, 300}; }
  RectI ScreenRect() override { return {0, 0, 1024, 768}; }
  std::unique_ptr<CBitmap> CaptureWindow(CWnd*, const RectI& part) override {
    QImage image(part.right - part.left, part.bottom - part.top, QImage::Format_RGB32);
    image.fill(Qt::red);
    return std::make_unique<CImageBitmap>(image);
  }
  std::string WindowText(CWnd*) override { return "window"; }
};

TEST_F(Printing, TheActiveWindowPrintsToOnePdfPage) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("window.pdf").toStdString();
  PdfWindowHost pdf(path, 300);
  SetPrintHost(&pdf);
  files_.autoRun = true;  // no dialog
  PrintActiveWindowCommand();
  EXPECT_EQ(pdf.dialogsShown, 0);
  EXPECT_FALSE(PrintJobRunning());
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdfText = file.readAll();
  EXPECT_TRUE(pdfText.startsWith("%PDF"));
  // Requires a line end or a slash after the word, so the "/Type /Pages" node of the page tree is
  // not counted as a page.
  EXPECT_EQ(pdfText.count("/Type /Page\n") + pdfText.count("/Type /Page\r") + pdfText.count("/Type /Page/"),
            1)
      << pdfText.left(2000).toStdString();
  // The picture is stored with its captured 400 pixels across, not resampled to the 300 dpi of the
  // printer.
  EXPECT_NE(pdfText.indexOf("/Width 400"), -1);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"window.pdf"});  // no temporary left

  // Outside a batch the dialog is asked.
  files_.autoRun = false;
  PrintActiveWindowCommand();
  EXPECT_EQ(pdf.dialogsShown, 1);
}

class Background : public IPageBackgroundView {
 public:
  bool UseColor(const CDrawContext&) override { return useColor; }
  RectI DrawRect(const CDrawContext&) override { return {0, 0, 50, 40}; }
  bool ClipsToPage() override { return clips; }
  // Counts the calls and sets no clip, so the device log shows just the later removal.
  void SetPreviewClip(CDrawContext&) override { ++clipsSet; }
  PenSpec BorderPen() override { return CreateSolidPen(0x0000FF); }
  bool useColor = true, clips = false;
  int clipsSet = 0;
};

TEST_F(Printing, PageBackgrounds) {
  CRecordingDC screen;
  CDrawContext ctx(&screen);
  Background view;
  // With no border the pen is null, and a rectangle drawn that way comes out one dot smaller at
  // the right and bottom. The 50 x 40 area is therefore drawn as 0,0-51,41.
  FillPageBackground(view, ctx, 0x00FF00, false, nullptr);
  EXPECT_EQ(screen.Take(), (Calls{"SelectPen null", "SelectBrush solid 00FF00", "Rectangle 0,0-51,41",
                                  "SelectPen 000000", "SelectBrush solid 000000"}));
  view.clips = true;
  const RectI given{1, 2, 3, 4};
  // A given rectangle replaces the view's DrawRect, and with a border pen it is used without the
  // extra dot.
  FillPageBackground(view, ctx, 0x00FF00, true, &given);
  // The clip is removed and pen and brush are put back at the end, so later drawing is not
  // affected.
  EXPECT_EQ(screen.Take(), (Calls{"SelectPen 0000FF", "SelectBrush solid 00FF00", "Rectangle 1,2-3,4",
                                  "Clip none", "SelectPen 000000", "SelectBrush solid 000000"}));
  EXPECT_EQ(view.clipsSet, 1);
  view.clips = false;
  // Without colours only the border is drawn, hollow; with neither, nothing.
  view.useColor = false;
  FillPageBackground(view, ctx, 0x00FF00, true, nullptr);
  // The first entry is the pen, so the brush is the second.
  EXPECT_EQ(screen.Take()[1], "SelectBrush hollow");
  FillPageBackground(view, ctx, 0x00FF00, false, nullptr);
  EXPECT_TRUE(screen.Take().empty());

  // A picture fill draws its picture, then the border hollow.
  FreeFillPatterns();
  doubles::AcceptingPictures pictures;
  FillRecord picture;
  picture.kind = kFillPicture;
  picture.pictureFile = "paper.png";
  const int index = FindOrAddFillPattern(picture);
  // The recording device loads no pictures and has to be told the size. It equals the page area,
  // so source and destination match.
  screen.pictureSizes[index] = {50, 40};
  view.useColor = true;
  // Mapping the value to grey as if it were a colour would destroy the table index it carries.
  ctx.greyScale = ctx.colorMapping = 1;  // grey mapping leaves fill effects alone
  FillPageBackground(view, ctx, FillEffectFlag | static_cast<ColorValue>(index), true, nullptr);
  EXPECT_EQ(
      screen.Take(),
      (Calls{"SelectPen 0000FF", "DrawPicture 0,0-50,40 #" + std::to_string(index) + " src 0,0 50,40",
             "SelectBrush hollow", "Rectangle 0,0-50,40", "SelectPen 000000", "SelectBrush solid 000000"}));
  FreeFillPatterns();

  // Display pictures may be kept free of backgrounds.
  CRecordingDC picture2;
  struct EnhancedDC : CRecordingDC {
    bool IsEnhancedMetafileDC() const override { return true; }
  } enhanced;
  CDrawContext pictureCtx(&enhanced);
  // This switch is global and not reset by the fixture, hence the call that turns it off at the
  // end.
  SetNoMetafileBackgrounds(true);
  FillPageBackground(view, pictureCtx, 0x00FF00, true, nullptr);
  // Even the border is left out, although it was asked for.
  EXPECT_TRUE(enhanced.Take().empty());
  SetNoMetafileBackgrounds(false);
}

}  // namespace
}  // namespace orvx

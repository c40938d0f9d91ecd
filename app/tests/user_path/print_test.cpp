// Printing a schematic from its window, onto a printer that writes a PDF:
// Print Preview opens the page print dialog on the shown page, a larger
// scale cuts the page into sheets that the preview counts and Print
// writes, a scale out of range is refused and kept, Cancel puts the scales
// back; Print with no page marked opens the dialog instead, Print Window
// prints one sheet, and Print Selection Box waits for a box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_bars.h"
#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/printing.h"
#include "plots/fourier/fft_doc.h"
#include "desktop/plot_view/plot_pages.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/analysis/analysis_print_layout_dlg.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
#include "desktop/windows/documents/page_print_dlg.h"
#include "desktop/windows/analysis/print_layout.h"
#include "desktop/windows/documents/schematic_print.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

// Pages of a PDF: its page objects.
int PdfPageCount(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

class PrintUserPathTest : public UserPathFixture {
 protected:
  void SetUp() override { SetPrintHost(&printer_); }
  void TearDown() override { SetPrintHost(nullptr); }
  // Runs the step on the dialog once it is up (from a timer, while the
  // command that opened it waits); true once it ran.
  template <typename Dialog>
  static bool WithDialog(UserPath& user, const std::function<void()>& open,
                         const std::function<void(Dialog&)>& step) {
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog || ran) return;
      ran = true;
      step(*dialog);
    });
    poll.start(20);
    open();
    user.WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
    poll.stop();
    return ran;
  }
  static bool WithPagePrintDialog(UserPath& user, const std::function<void()>& open,
                                  const std::function<void(CPagePrintDlg&)>& step) {
    return WithDialog<CPagePrintDlg>(user, open, step);
  }
  static void Type(CPagePrintDlg& dialog, const char* percent) {
    auto* edit = dialog.Item<QLineEdit>(kPagePrintScaleEdit);
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, percent);
  }
  // Typed, then the field left as Tab leaves it.
  static void Enter(CPagePrintDlg& dialog, const char* percent) {
    Type(dialog, percent);
    QTest::keyClick(dialog.Item<QLineEdit>(kPagePrintScaleEdit), Qt::Key_Tab);
  }
  static void Press(CPagePrintDlg& dialog, int id) {
    auto* button = dialog.Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  std::string SheetText(CPagePrintDlg& dialog) {
    const auto* label = dialog.Item<QLabel>(kPagePrintSheetText);
    return label ? label->text().toStdString() : std::string();
  }
  std::string pdfPath_ = dir_.Path("printed.pdf");
  PdfPrintHost printer_{pdfPath_, 100};
};

TEST_F(PrintUserPathTest, PreviewCountsTheSheetsThatPrintWrites) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    int sheets = 0;
    const bool ran = WithPagePrintDialog(
        user, [&] { user.ChooseMenu("File", "Print Preview"); },
        [&](CPagePrintDlg& dialog) {
          // The shown page is marked and fits one sheet at 100 %.
          auto* list = dialog.Item<QListWidget>(kPagePrintList);
          ASSERT_EQ(list->currentItem()->checkState(), Qt::Checked);
          EXPECT_EQ(SheetText(dialog), "1 of 1");
          // Only the schematic page prints (each text page is a job of its own).
          for (int i = 0; i < list->count(); ++i)
            if (i != list->currentRow()) list->item(i)->setCheckState(Qt::Unchecked);
          // 600 %: the page spreads over several sheets, shown one by one.
          Press(dialog, kPagePrintScale);
          Enter(dialog, "600");
          dialog.UpdatePreview();
          sheets = dialog.SheetCount();
          EXPECT_GT(sheets, 1);
          EXPECT_EQ(SheetText(dialog), "1 of " + std::to_string(sheets));
          Press(dialog, kPagePrintNextSheet);
          EXPECT_EQ(SheetText(dialog), "2 of " + std::to_string(sheets));
          EXPECT_FALSE(dialog.Item<QAbstractButton>(kPagePrintPreviousPage)->isEnabled());
          // Out of range: refused with its message, the scale kept.
          user.AnswerDialog("Error", "OK");
          Type(dialog, "700");
          Press(dialog, kPagePrintScale);
          dialog.UpdatePreview();
          EXPECT_EQ(dialog.SheetCount(), sheets);
          Press(dialog, kCmdPrint);
          QTest::mouseClick(dialog.Item<QPushButton>(kIdCancel), Qt::LeftButton);
        });
    ASSERT_TRUE(ran);
    bool refused = false;
    for (const std::string& text : user.MessagesSeen())
      refused = refused || text.find("1 to 600") != std::string::npos;
    EXPECT_TRUE(refused);
    EXPECT_EQ(PdfPageCount(ReadWholeFile(pdfPath_)), sheets);
    // Cancel put the scale back: the page prints on one sheet again.
    ASSERT_TRUE(user.ChooseMenu("File", "Print"));
    EXPECT_EQ(PdfPageCount(ReadWholeFile(pdfPath_)), 1);
    // The current window alone, fitted on one sheet.
    ASSERT_TRUE(user.ChooseMenu("File", "Print Window"));
    EXPECT_EQ(PdfPageCount(ReadWholeFile(pdfPath_)), 1);
    // No selection box yet.
    EXPECT_FALSE(user.FindMenuItem("File", "Print Selection Box").enabled);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PrintUserPathTest, PrintWithNoPageMarkedOpensThePagePrintDialog) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print").enabled; }));
    // Every page unmarked in the dialog, kept with OK.
    ASSERT_TRUE(WithPagePrintDialog(
        user, [&] { user.ChooseMenu("File", "Print Preview"); },
        [&](CPagePrintDlg& dialog) {
          auto* list = dialog.Item<QListWidget>(kPagePrintList);
          for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
          EXPECT_FALSE(dialog.Item<QAbstractButton>(kCmdPrint)->isEnabled());
          QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        }));
    // Print now asks which pages: the dialog again, nothing written.
    int shown = 0;
    ASSERT_TRUE(WithPagePrintDialog(
        user, [&] { user.ChooseMenu("File", "Print"); },
        [&](CPagePrintDlg& dialog) {
          ++shown;
          // Opening marks the shown page; OK without a change ends with 0.
          EXPECT_TRUE(dialog.Item<QAbstractButton>(kCmdPrint)->isEnabled());
          QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(printer_.dialogsShown, 0);
    EXPECT_TRUE(ReadWholeFile(pdfPath_).empty());
  });
  EXPECT_EQ(status, 0);
}

// Properties on a schematic page opens the circuit's property sheet over
// the dialog, with the page print dialog still up afterwards.
TEST_F(PrintUserPathTest, PropertiesOnASchematicPageOpenTheCircuitsSheet) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    int pages = 0;
    ASSERT_TRUE(WithPagePrintDialog(
        user, [&] { user.ChooseMenu("File", "Print Preview"); },
        [&](CPagePrintDlg& dialog) {
          QTimer poll;
          QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* sheet = QApplication::activeModalWidget();
            if (!sheet || !sheet->windowTitle().startsWith("Properties")) return;
            poll.stop();
            if (auto* tabs = sheet->findChild<QTabWidget*>()) pages = tabs->count();
            for (QPushButton* b : sheet->findChildren<QPushButton*>())
              if (b->text() == "Cancel") b->click();
          });
          poll.start(20);
          Press(dialog, 15678);
          EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
          QTest::mouseClick(dialog.Item<QPushButton>(kIdCancel), Qt::LeftButton);
        }));
    EXPECT_EQ(pages, 7);
  });
  EXPECT_EQ(status, 0);
}

// A SPICE text window: the dialog previews its Text page sheet by sheet,
// its Properties edit the header of every printed sheet, and Print writes
// the sheets the preview counted.
TEST_F(PrintUserPathTest, ATextPagePreviewsAndPrintsItsSheets) {
  const std::string file = Example("bjt_amplifier.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("bjt_amplifier.cir") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    int sheets = 0;
    ASSERT_TRUE(WithPagePrintDialog(
        user, [&] { user.ChooseMenu("File", "Print Preview"); },
        [&](CPagePrintDlg& dialog) {
          sheets = dialog.SheetCount();
          EXPECT_GE(sheets, 1);
          EXPECT_EQ(SheetText(dialog), "1 of " + std::to_string(sheets));
          // The scale belongs to schematic pages only.
          EXPECT_FALSE(dialog.Item<QAbstractButton>(kPagePrintFit)->isEnabled());
          Press(dialog, kCmdPrint);
          QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        }));
    EXPECT_EQ(PdfPageCount(ReadWholeFile(pdfPath_)), sheets);
  });
  EXPECT_EQ(status, 0);
}

// After a transient run the plot window prints on one sheet from Print
// and from Print Window.
TEST_F(PrintUserPathTest, APlotWindowPrintsOnOneSheet) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }));
    user.Pump(200);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Print"));
    const std::string pdf = ReadWholeFile(pdfPath_);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    // The curves, grid and scales drawn: far more than an empty sheet's kilobyte.
    EXPECT_GT(pdf.size(), 8000u);
    std::remove(pdfPath_.c_str());
    ASSERT_TRUE(user.ChooseMenu("File", "Print Window"));
    EXPECT_EQ(PdfPageCount(ReadWholeFile(pdfPath_)), 1);
  });
  EXPECT_EQ(status, 0);
}

// During the analysis Print Preview opens the print layout: the plot window
// chosen, the schematic offered; both tiled on one sheet, or each on its
// own; a window dragged by its corner stops at the smallest side.
TEST_F(PrintUserPathTest, ThePrintLayoutPutsPlotAndSchematicOnTheSheet) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }));
    user.Pump(200);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<CAnalysisPrintLayoutDlg*>(QApplication::activeModalWidget());
      if (!dialog || ran) return;
      ran = true;
      std::vector<PrintLayoutEntry>& entries = dialog->Entries();
      ASSERT_EQ(entries.size(), 2u);  // the schematic's page, the plot
      auto* list = dialog->Item<QListWidget>(kLayoutWindowList);
      ASSERT_EQ(list->selectedItems().size(), 1);
      EXPECT_EQ(list->selectedItems()[0]->text().toStdString(), "Transient analysis");
      EXPECT_NE(list->item(0)->text().toStdString().find("rc_lowpass_schematic.cir:Main"), std::string::npos);
      QTest::mouseClick(ControlWithText<QPushButton>(dialog, "Select &All"), Qt::LeftButton);
      QTest::mouseClick(ControlWithText<QPushButton>(dialog, "&Tile"), Qt::LeftButton);
      EXPECT_EQ(entries[0].placement[3], 0.5);
      EXPECT_EQ(entries[1].placement[1], 0.5);
      QWidget* sample = dialog->GetDlgItem(kPageSampleControl);
      dialog->RefreshPreview();  // painted: the sheet's area is known
      // The first window's bottom-right corner dragged up past its top.
      const RectI area = dialog->SheetArea();
      ASSERT_FALSE(area.Empty());
      const QPoint corner(area.right - 1, area.top + (area.bottom - area.top) / 2);
      // A move with the button held but no press in the dialog drags nothing.
      {
        const std::vector<PrintLayoutEntry> before = entries;
        QMouseEvent drag(QEvent::MouseMove, QPointF(corner.x(), area.top),
                         QPointF(sample->mapToGlobal(QPoint(corner.x(), area.top))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sample, &drag);
        for (std::size_t e = 0; e < entries.size(); ++e)
          for (int k = 0; k < 4; ++k) EXPECT_EQ(entries[e].placement[k], before[e].placement[k]) << e << k;
      }
      QTest::mousePress(sample, Qt::LeftButton, Qt::NoModifier, corner);
      QMouseEvent move(QEvent::MouseMove, QPointF(corner.x(), area.top),
                       QPointF(sample->mapToGlobal(QPoint(corner.x(), area.top))), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(sample, &move);
      QTest::mouseRelease(sample, Qt::LeftButton, Qt::NoModifier, QPoint(corner.x(), area.top));
      EXPECT_EQ(entries[0].placement[3], 0.5);  // refused: the window would have no height
      QTest::mouseClick(ControlWithText<QPushButton>(dialog, "&Print..."), Qt::LeftButton);
      const int onOneSheet = PdfPageCount(ReadWholeFile(pdfPath_));
      QTest::mouseClick(ControlWithText<QCheckBox>(dialog, "Print individual pages"), Qt::LeftButton);
      EXPECT_FALSE(ControlWithText<QPushButton>(dialog, "&Tile")->isEnabled());
      QTest::mouseClick(ControlWithText<QPushButton>(dialog, "&Print..."), Qt::LeftButton);
      EXPECT_EQ(onOneSheet, 1);
      EXPECT_EQ(PdfPageCount(ReadWholeFile(pdfPath_)), 2);
      QTest::mouseClick(ControlWithText<QCheckBox>(dialog, "Print individual pages"), Qt::LeftButton);
      QTest::mouseClick(dialog->Item<QPushButton>(kIdOk), Qt::LeftButton);
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("File", "Print Preview"));
    ASSERT_TRUE(user.WaitUntil([&] { return ran && !QApplication::activeModalWidget(); }));
    poll.stop();
  });
  EXPECT_EQ(status, 0);
}

// The plot window's place in the print layout is kept with the schematic:
// tiled under the schematic's page and saved, it is there again when the
// program is started anew and the analysis runs again.
TEST_F(PrintUserPathTest, ThePlotsPlaceInTheLayoutOutlivesARestart) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  // Print Preview during the run; the step on the layout dialog.
  const auto withLayout = [&](UserPath& user, const std::function<void(CAnalysisPrintLayoutDlg&)>& step) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }));
    user.Pump(200);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    ASSERT_TRUE(WithDialog<CAnalysisPrintLayoutDlg>(
        user, [&] { user.ChooseMenu("File", "Print Preview"); }, step));
  };
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    withLayout(user, [&](CAnalysisPrintLayoutDlg& dialog) {
      ASSERT_EQ(dialog.Entries().size(), 2u);
      QTest::mouseClick(ControlWithText<QPushButton>(&dialog, "Select &All"), Qt::LeftButton);
      QTest::mouseClick(ControlWithText<QPushButton>(&dialog, "&Tile"), Qt::LeftButton);
      EXPECT_EQ(dialog.Entries()[1].placement[1], 0.5);
      QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
    });
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("PrintPreview=On,0,0.5,1,1"), std::string::npos);
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    withLayout(user, [&](CAnalysisPrintLayoutDlg& dialog) {
      ASSERT_EQ(dialog.Entries().size(), 2u);
      auto* list = dialog.Item<QListWidget>(kLayoutWindowList);
      EXPECT_EQ(list->selectedItems().size(), 2);
      const double* plot = dialog.Entries()[1].placement;
      EXPECT_EQ(std::vector<double>(plot, plot + 4), (std::vector<double>{0, 0.5, 1, 1}));
      QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
    });
  });
  EXPECT_EQ(status, 0);
}

// A result window's place in the print layout is kept in its record: an
// FFT window of the schematic, tiled with the others and saved, has its
// place again after a restart.
TEST_F(PrintUserPathTest, AnFFTWindowsPlaceInTheLayoutOutlivesARestart) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const auto fftEntry = [](CAnalysisPrintLayoutDlg& dialog) -> PrintLayoutEntry* {
    for (PrintLayoutEntry& e : dialog.Entries())
      if (dynamic_cast<CFFTDoc*>(e.document)) return &e;
    return nullptr;
  };
  const auto openLayout = [&](UserPath& user, const std::function<void(CAnalysisPrintLayoutDlg&)>& step) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    ASSERT_TRUE(WithDialog<CAnalysisPrintLayoutDlg>(
        user, [&] { user.ChooseMenu("File", "Print Preview"); }, step));
  };
  const auto fftShown = [](UserPath& user) { return user.FindWindow("Fourier:") != nullptr; };
  std::vector<double> tiled;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "diode_rectifier_schematic"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add FFT Window").enabled; }));
    user.AnswerDialog("FFT Window Properties", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return fftShown(user); }));
    user.Pump(100);
    openLayout(user, [&](CAnalysisPrintLayoutDlg& dialog) {
      QTest::mouseClick(ControlWithText<QPushButton>(&dialog, "Select &All"), Qt::LeftButton);
      QTest::mouseClick(ControlWithText<QPushButton>(&dialog, "&Tile"), Qt::LeftButton);
      const PrintLayoutEntry* fft = fftEntry(dialog);
      ASSERT_NE(fft, nullptr);
      tiled.assign(fft->placement, fft->placement + 4);
      QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
    });
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
  });
  ASSERT_EQ(status, 0);
  ASSERT_EQ(tiled.size(), 4u);
  EXPECT_NE(tiled, (std::vector<double>{0, 0, 1, 1}));  // a tile, not the whole sheet
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "diode_rectifier_schematic"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return fftShown(user); }));
    user.Pump(100);
    openLayout(user, [&](CAnalysisPrintLayoutDlg& dialog) {
      const PrintLayoutEntry* fft = fftEntry(dialog);
      ASSERT_NE(fft, nullptr);
      EXPECT_TRUE(fft->selected && *fft->selected);
      EXPECT_EQ(std::vector<double>(fft->placement, fft->placement + 4), tiled);
      QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
    });
  });
  EXPECT_EQ(status, 0);
}

// The circuit window's border buttons: the printed sheets' outlines show
// on the schematic at the page's print scale, the sheet size taken from the
// printer once and kept in the page; pressed twice they go again. Without
// a printer the user is told and the option goes off.
class NoPrinterHost : public PdfPrintHost {
 public:
  using PdfPrintHost::PdfPrintHost;
  bool GetPrinterDeviceDefaults(PrintDialogRequest&) override { return false; }
};

TEST_F(PrintUserPathTest, BorderButtonsShowThePrintedSheetsOnTheSchematic) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) view = v;
      return view != nullptr;
    }));
    auto button = [&](int id) {
      QToolButton* found = nullptr;
      for (QWidget* w = view; w && !found; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
          for (CWindowToolBar* bar : WindowBarsOf(frame))
            if (!found) found = bar->Button(id);
      return found;
    };
    QToolButton* border = button(kCmdBorder);
    QToolButton* borderOne = button(kCmdBorderSingle);
    ASSERT_NE(border, nullptr);
    ASSERT_NE(borderOne, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return border->isEnabled(); }));
    CCirDoc& doc = *view->Document();
    CircuitPage& page = *doc.circuit.GetCurrentPageOfView(0);
    user.Pump();
    const QImage plain = view->grab().toImage();
    border->click();
    user.Pump();
    EXPECT_EQ(doc.fileSettings.titleBlockBorder, kBorderEach);
    // One sheet of the 100-dpi stand-in at 100 %, in drawing units.
    EXPECT_GT(page.sheetWidth, 0);
    EXPECT_GT(page.sheetHeight, 0);
    const QImage outlined = view->grab().toImage();
    EXPECT_NE(outlined, plain);
    // At 400 % the page takes two sheets across: BORDER outlines each,
    // BORDERONE (from BORDER) one around both, without the line between.
    page.PrinterScale = 0.25;
    ClearPageSheetSizes(doc);
    view->update();
    user.Pump();
    const QImage sheets = view->grab().toImage();
    EXPECT_LT(page.sheetWidth, page.extentRect.right);
    borderOne->click();
    EXPECT_EQ(doc.fileSettings.titleBlockBorder, kBorderOne);
    user.Pump();
    const QImage oneOutline = view->grab().toImage();
    EXPECT_NE(oneOutline, sheets);
    borderOne->click();
    EXPECT_EQ(doc.fileSettings.titleBlockBorder, kBorderNone);
    user.Pump();
    EXPECT_EQ(view->grab().toImage(), plain);
    // Without a printer: told, the sheet size forgotten, borders off.
    NoPrinterHost none(pdfPath_, 100);
    SetPrintHost(&none);
    ClearPageSheetSizes(doc);
    user.AnswerDialog("Error", "OK");
    border->click();
    user.Pump();
    SetPrintHost(&printer_);
    EXPECT_EQ(doc.fileSettings.titleBlockBorder, kBorderNone);
    EXPECT_EQ(page.sheetWidth, 0);
    bool told = false;
    for (const std::string& text : user.MessagesSeen())
      told = told || text.find("no printer") != std::string::npos;
    EXPECT_TRUE(told);
  });
  EXPECT_EQ(status, 0);
}

// With the sheet borders shown, dragging the right edge of the first sheet
// sets the page's print scale: the sheet covers what the edge reached.
TEST_F(PrintUserPathTest, DraggingASheetBorderSetsThePrintScale) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) view = v;
      return view != nullptr;
    }));
    QToolButton* border = nullptr;
    for (QWidget* w = view; w && !border; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
        for (CWindowToolBar* bar : WindowBarsOf(frame))
          if (!border) border = bar->Button(kCmdBorder);
    ASSERT_NE(border, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return border->isEnabled(); }));
    CCirDoc& doc = *view->Document();
    CircuitPage& page = *doc.circuit.GetCurrentPageOfView(0);
    // A scale at which the whole first sheet is in the window.
    page.PrinterScale = 0.5;
    ClearPageSheetSizes(doc);
    border->click();
    user.Pump();
    ASSERT_EQ(doc.fileSettings.titleBlockBorder, kBorderEach);
    const int pane = view->Model().currentPane;
    const Rect area = view->PaneArea(pane);
    ASSERT_GT(page.sheetWidth, 0);
    const int edgeX = area.left + page.sheetWidth - page.scrollX[pane];
    const int midY = area.top + page.sheetHeight / 2 - page.scrollY[pane];
    ASSERT_LT(edgeX + 80, view->width()) << "the edge and the drag fit in the window";
    // Select mode (Ctrl+E): the edge is grabbed there.
    view->setFocus();
    user.Key(Qt::Key_E, Qt::ControlModifier);
    user.Pump();
    ASSERT_EQ(doc.tool, kCmdSelect);
    const QImage before = view->grab().toImage();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(edgeX, midY));
    EXPECT_NE(doc.tracking, 0) << "the press grabs the edge drawn";
    for (int dx = 10; dx <= 80; dx += 10) QTest::mouseMove(view, QPoint(edgeX + dx, midY));

    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(edgeX + 80, midY));
    user.Pump();
    // The sheet now reaches 80 units further: the scale grows by that share.
    const double expected = 0.5 * (page.sheetWidth + 80.0) / page.sheetWidth;
    EXPECT_GT(page.PrinterScale, 0.5);
    EXPECT_NEAR(page.PrinterScale, expected, 0.05 * expected);
    ClearPageSheetSizes(doc);
    view->update();
    user.Pump();
    EXPECT_NE(view->grab().toImage(), before) << "the sheet is drawn at its new size";
    EXPECT_TRUE(doc.modified);
  });
  EXPECT_EQ(status, 0);
}

// A Monte Carlo histogram is one of the analysis's windows: the print
// layout lists it beside the plot, and from its own window Print Window
// prints it alone on one sheet.
TEST_F(PrintUserPathTest, AMonteCarloHistogramPrintsThroughTheLayout) {
  constexpr char kDeck[] =
      "RC stage with a toleranced resistor\nV1 IN 0 PULSE 0 1 0 1n 1n 10u 20u\nR1 IN OUT 1k LOT=20%\n"
      "C1 OUT 0 1n\n.TRAN 10n 1u\n.MC 5 TRAN V(OUT) YMAX SEED=11\n.PLOT TRAN V(OUT)\n.END\n";
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc.cir"), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] { return user.FindMenuItem("Transient", "Add Monte Carlo Histogram").enabled; }, 30000));
    user.AnswerDialogInField("Properties - " + file, std::to_string(kPlotFunctionText),
                             "High_Y(V(OUT),1)", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Monte Carlo Histogram"));
    CMCView* histogram = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
        if (auto* frame = dynamic_cast<CMDIFrame*>(w); frame && frame->isVisible())
          if (auto* view = dynamic_cast<CMCView*>(frame->view)) histogram = view;
      return user.DialogsAnswered() && histogram;
    }));
    user.Pump(100);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    ASSERT_TRUE(WithDialog<CAnalysisPrintLayoutDlg>(
        user, [&] { user.ChooseMenu("File", "Print Preview"); },
        [&](CAnalysisPrintLayoutDlg& dialog) {
          // Listed, and chosen: the histogram is the active window.
          bool chosen = false;
          for (const PrintLayoutEntry& e : dialog.Entries())
            chosen = chosen || (e.histogram == histogram && e.selected && *e.selected);
          EXPECT_TRUE(chosen);
          QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        }));
    ASSERT_TRUE(user.ChooseMenu("File", "Print Window"));
    EXPECT_EQ(PdfPageCount(ReadWholeFile(pdfPath_)), 1);
  });
  EXPECT_EQ(status, 0);
}

// A 3D plot of a stepped run is one of the analysis's windows: the print
// layout lists it, and its Print Window puts its picture on one sheet.
TEST_F(PrintUserPathTest, AThreeDPlotPrintsThroughTheLayout) {
  constexpr char kDeck[] =
      "Stepped RC stage\nV1 IN 0 PULSE 0 1 0 1n 1n 10u 20u\nR1 IN OUT 1k TC1=0.01\nC1 OUT 0 1n\n"
      ".OPTIONS TNOM=27\n.TRAN 50n 2u\n.STEP TEMP LIST 27 77 127\n.PLOT TRAN V(OUT)\n.END\n";
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    // The new plot's sheet comes first: OK keeps the plot.
    user.AnswerDialog("Properties", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add 3D Plot"));
    CG3DView* graph = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
        if (auto* frame = dynamic_cast<CMDIFrame*>(w); frame && frame->isVisible())
          if (auto* view = dynamic_cast<CG3DView*>(frame->view)) graph = view;
      return graph && graph->Graph() && graph->Graph()->dataReady;
    }));
    user.Pump(100);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Preview").enabled; }));
    bool chosen = false;
    ASSERT_TRUE(WithDialog<CAnalysisPrintLayoutDlg>(
        user, [&] { user.ChooseMenu("File", "Print Preview"); },
        [&](CAnalysisPrintLayoutDlg& dialog) {
          // Listed, and chosen: the 3D plot is the active window.
          for (const PrintLayoutEntry& e : dialog.Entries())
            chosen = chosen || (e.graph3d == graph && e.selected && *e.selected);
          QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
        }));
    EXPECT_TRUE(chosen);
    ASSERT_TRUE(user.ChooseMenu("File", "Print Window"));
    const std::string pdf = ReadWholeFile(pdfPath_);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_NE(pdf.find("/Subtype /Image"), std::string::npos) << "the surface's picture is on the sheet";
  });
  EXPECT_EQ(status, 0);
}

// A machine without a printer: Print asks once (its dialog the one of this
// job), then says there is no printer and writes nothing; the PDF file the
// dialog offers instead is written; Print Preview still draws the page.
class NoPrinterMachine : public QtPrintHost {
 public:
  bool GetPrinterDeviceDefaults(PrintDialogRequest&) override { return false; }
  int DoPrintDialog(PrintDialogRequest& request) override {
    ++dialogsShown;
    request.deviceName.clear();
    request.outputFile = toFile;
    return kIdOk;
  }
  std::unique_ptr<CDC> CreatePrinterDC(const PrintDialogRequest& request) override {
    return request.outputFile.empty() ? nullptr : QtPrintHost::CreatePrinterDC(request);
  }
  int dialogsShown = 0;
  std::string toFile;  // the dialog's "print to file", empty: none chosen
};

TEST_F(PrintUserPathTest, WithoutAPrinterPrintTellsSoPrintsToAFileAndPreviews) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  NoPrinterMachine machine;
  SetPrintHost(&machine);
  int inked = 0;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print").enabled; }));
    user.AnswerDialog("Error", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "Print"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(machine.dialogsShown, 1);
    ASSERT_EQ(user.MessagesSeen().size(), 1u);
    EXPECT_NE(user.MessagesSeen()[0].find("no printer"), std::string::npos) << user.MessagesSeen()[0];

    machine.toFile = dir_.Path("to_file.pdf");
    ASSERT_TRUE(user.ChooseMenu("File", "Print"));
    EXPECT_EQ(machine.dialogsShown, 2);
    EXPECT_EQ(user.MessagesSeen().size(), 1u);
    EXPECT_EQ(PdfPageCount(ReadWholeFile(machine.toFile)), 1);

    const bool ran = WithPagePrintDialog(
        user, [&] { user.ChooseMenu("File", "Print Preview"); },
        [&](CPagePrintDlg& dialog) {
          dialog.UpdatePreview();
          user.Pump(100);
          const QImage shown = dialog.GetDlgItem(kPageSampleControl)->grab().toImage();
          for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) inked += (shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
          QTest::mouseClick(dialog.Item<QPushButton>(kIdCancel), Qt::LeftButton);
        });
    EXPECT_TRUE(ran);
  });
  SetPrintHost(&printer_);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(pdfPath_));
  // The page's parts and wires, not a white sample.
  EXPECT_GT(inked, 200);
}

}  // namespace
}  // namespace orvx::testing

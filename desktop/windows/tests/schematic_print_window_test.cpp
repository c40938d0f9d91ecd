// Schematic printing from a real circuit window onto a recording printer:
// the sheets of a page at a large scale come row by row from the top left,
// Print Window fits the page on one sheet whatever its scale, and the page
// print dialog's preview of a sheet against a golden image (regenerate with
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R SchematicPrintWindow
// and look at it before committing).
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/printing.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/document_factory.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/page_print_dlg.h"
#include "desktop/windows/documents/schematic_print.h"
#include "desktop/windows/tests/recording_printer.h"
#include "desktop/windows/tests/standard_libraries_test.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {
namespace {

// A 100 dpi sheet of 800 x 1000 printable pixels: 768 x 960 drawing units
// at 100 % on the 96 dpi test screen.
const std::map<int, int> kSheetCaps = {{kCapLogPixelsX, 100},     {kCapLogPixelsY, 100},
                                       {kCapHorzRes, 800},        {kCapVertRes, 1000},
                                       {kCapPhysicalWidth, 850},  {kCapPhysicalHeight, 1100},
                                       {kCapPhysicalOffsetX, 25}, {kCapPhysicalOffsetY, 50}};

std::string ExamplePath(const std::string& name) {
  return std::string(ORVX_TEST_DATA) + "/../../../../examples/" + name;
}

class SchematicPrintWindow : public testing::StandardLibrariesTest {
 protected:
  void SetUp() override {
    views.host.area = &area;
    area.resize(900, 640);
    area.show();
    Services::SetReportHost(&reports);
    InstallFileDocumentWindowHosts();
    SetPrintHost(&printer);
  }
  void TearDown() override {
    SetPrintHost(nullptr);
    for (QMdiSubWindow* window : area.subWindowList()) delete window;
    UninstallFileDocumentWindowHosts();
    Services::SetReportHost(nullptr);
  }
  CCirHostView* Open(const std::string& path) {
    auto* host = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(path, kKindCircuit));
    if (host && host->Window()) {
      host->Window()->resize(640, 420);
      (void)host->Window()->grab();
    }
    return host;
  }
  // The window origins of the printed sheets, in order.
  std::vector<std::string> SheetOrigins() const {
    std::vector<std::string> origins;
    bool inPage = false;
    for (const std::string& call : printer.log) {
      if (call == "StartPage") inPage = true;
      if (inPage && call.rfind("SetWindowOrigin ", 0) == 0) {
        origins.push_back(call.substr(16));
        inPage = false;
      }
    }
    return origins;
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(printer.log.begin(), printer.log.end(), call));
  }

  testing_views::ScopedHost views;
  QMdiArea area;
  doubles::RecordingReportHost reports;
  testing::RecordingPrintHost printer{kSheetCaps};
};

TEST_F(SchematicPrintWindow, SheetsPrintRowByRowAndPrintWindowFitsOne) {
  CCirHostView* host = Open(ExamplePath("rc_lowpass_schematic.cir"));
  ASSERT_NE(host, nullptr);
  CCirDoc& doc = *host->CircuitDocument();
  CircuitPage& page = doc.circuit.sections[0].pages[0];
  ASSERT_TRUE(MeasurePageExtent(doc, 1, 0, 0));
  // A sheet of (800 x 96 / 100) x (1000 x 96 / 100) units at the scale:
  // the scale that makes the page 1.5 sheets wide and 2.5 sheets high.
  const double across = (page.extentRect.right / 1.5) / 768.0, down = (page.extentRect.bottom / 2.5) / 960.0;
  page.PrinterScale = std::min(across, down);
  const int w = static_cast<int>(std::lround(768 * page.PrinterScale)),
            h = static_cast<int>(std::lround(960 * page.PrinterScale));
  const SheetGrid grid = SheetsOfExtent(page.extentRect.right, page.extentRect.bottom, w, h);
  for (int p = 1; p < doc.circuit.sections[0].pageCount; ++p) doc.circuit.sections[0].pages[p].Print = 0;
  page.Print = 1;
  EXPECT_EQ(PrintSchematic(*host, -1, -1, 0), 1);
  ASSERT_GE(grid.columns * grid.rows, 6);
  EXPECT_EQ(Count("StartPage"), grid.columns * grid.rows);
  const std::vector<std::string> origins = SheetOrigins();
  ASSERT_EQ(static_cast<int>(origins.size()), grid.columns * grid.rows);
  // Row by row: across the top first.
  EXPECT_EQ(origins[0], CRecordingDC::Xy(0, 0));
  EXPECT_EQ(origins[1], CRecordingDC::Xy(w, 0));
  EXPECT_EQ(origins[static_cast<std::size_t>(grid.columns)], CRecordingDC::Xy(0, h));
  // The stored scale stays; the current window prints on one sheet.
  const double scale = page.PrinterScale;
  printer.log.clear();
  host->PrintWindow();
  EXPECT_EQ(Count("StartPage"), 1);
  EXPECT_EQ(page.PrinterScale, scale);
}

TEST_F(SchematicPrintWindow, GoldenImageOfAPreviewSheet) {
  GoldenStyleScope style;
  CCirHostView* host = Open(ExamplePath("rc_lowpass_schematic.cir"));
  ASSERT_NE(host, nullptr);
  // Fitted on its sheet: the page fills the preview's printable area.
  host->CircuitDocument()->circuit.sections[0].pages[0].PrinterScale = -1;
  CPagePrintDlg dialog(host->CircuitDocument(), host, 0, 0);
  dialog.Initialize();
  dialog.resize(760, 560);
  dialog.GetDlgItem(kPageSampleControl)->setGeometry(10, 10, 400, 300);
  QImage image(400, 300, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    dialog.RenderPreview(painter, image.width(), image.height());
  }
  EXPECT_EQ(dialog.SheetCount(), 1);
  EXPECT_TRUE(MatchesGolden(image, "page_print_preview_rc_lowpass.png"));
}

}  // namespace
}  // namespace orvx

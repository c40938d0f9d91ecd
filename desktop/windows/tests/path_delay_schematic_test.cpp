// The path-delay dialog over a drawn schematic: a stimulus drives an
// inverter whose output fans out to two buffers. The window command lists
// every path, the trace tools the paths from a clicked gate or between two;
// the delays are the gates' own, and the selected path's parts and the wires
// between them are marked on the page.
// The circuit's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "digital/digital_run.h"
#include "engine/gen/dot_commands.h"
#include "engine/spice/model_statement.h"
// clang-format off
#include "desktop/windows/analysis/path_delay_open.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/windows/tests/standard_libraries_test.h"
#include "desktop/gui/tests/view_fakes.h"
#include "schematic/library/library_startup.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library_list.h"
#include "shell/documents/document_windows.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/path_delay_dlg.h"
#include "desktop/windows/documents/window_hosts.h"
// clang-format on

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace orvx {
namespace {

// One attribute block of a part.
std::string Attr(const char* name, const char* value) {
  return std::string("[Attr]\r\nON=0,16,") + name + "\r\nV=" + value + "\r\n\r\n";
}

std::string Gate(const char* kind, int x, int y, const char* part, const char* timing) {
  return std::string("[Comp]\r\nName=") + kind + "\r\nPx=" + std::to_string(x) + "," + std::to_string(y) +
         "\r\n\r\n" + Attr("PART", part) + Attr("TIMING MODEL", timing) + Attr("I/O MODEL", "IO");
}

// U1 (STIM) -> U2 (INV) -> U3 (BUF), and U2 -> U4 (BUF) over a side
// wire; pins sit 6 grid units (48 drawing units) apart. A grounded
// resistor lies apart from the network.
std::string FanOutSchematic() {
  std::string text = "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n\r\n";
  text += "[Comp]\r\nName=STIM\r\nPx=16,80\r\n\r\n" + Attr("PART", "U1") + Attr("FORMAT", "1") +
          Attr("COMMAND", "0ns 0 10ns 1") + Attr("I/O MODEL", "IO");
  text += Gate("INV", 48, 80, "U2", "DINV");
  text += Gate("BUF", 144, 80, "U3", "DBUF");
  text += Gate("BUF", 144, 160, "U4", "DBUF");
  text += "[Comp]\r\nName=Resistor\r\nPx=304,304\r\n\r\n" + Attr("PART", "R1") + Attr("RESISTANCE", "1k") +
          "[Comp]\r\nName=Ground\r\nPx=352,352\r\n\r\n";
  for (const char* wire : {"16,80,48,80", "96,80,120,80", "120,80,144,80", "120,80,120,160",
                           "120,160,144,160", "352,304,352,352"})
    text += std::string("[Wire]\r\nPxs=") + wire + "\r\n\r\n";
  return text;
}

// Delays in seconds, the same at minimum, typical and maximum.
constexpr const char* kModels =
    ".MODEL DINV UGATE(TPLHMN=2N TPLHTY=2N TPLHMX=2N TPHLMN=3N TPHLTY=3N TPHLMX=3N)\r\n"
    ".MODEL DBUF UGATE(TPLHMN=5N TPLHTY=5N TPLHMX=5N TPHLMN=7N TPHLTY=7N TPHLMX=7N)\r\n"
    ".MODEL IO UIO\r\n";

class PathDelaySchematicTest : public testing::StandardLibrariesTest {
 protected:
  void SetUp() override {
    views.host.area = &area;
    area.resize(600, 400);
    area.show();
    reports.mainWindow = true;
    Services::SetReportHost(&reports);
    InstallFileDocumentWindowHosts();
    InitModelTypeTable();
    PrepareModelTables();
    RegisterSpiceReaders();
    InstallDigitalEngine();
    host = dynamic_cast<CCirHostView*>(
        OpenDocumentOfKind(folder.Write("gates.cir", FanOutSchematic()), kKindCircuit));
    ASSERT_NE(host, nullptr);
    CCirThread& c = host->CircuitDocument()->circuit;
    int text = c.FindTextPageIndex(0);
    if (text < 0) text = c.AddPage(0, kPageText, "Models", false);
    ASSERT_GE(text, 0);
    models = &c.sections[0].pages[text];
    CCirThread::SetPageText(*models, kModels);
    for (CNode* node = c.items.head; node; node = node->next) {
      auto* item = static_cast<DrawingItem*>(node);
      if (item->kind == kItemComponent) {
        const char* name = GetAttributeText(item, kAttrIdPart);
        parts[name ? name : ""] = item;
      } else if (item->kind == kItemWire) {
        const auto* w = static_cast<const WireItem*>(item);
        wires[std::to_string(w->x) + "," + std::to_string(w->y) + "," + std::to_string(w->endX) + "," +
              std::to_string(w->endY)] = item;
      }
    }
    ASSERT_EQ(parts.size(), 6u);
    ASSERT_EQ(wires.size(), 6u);
  }
  void TearDown() override {
    delete CPathDelayDlg::Current();
    for (QMdiSubWindow* window : area.subWindowList()) delete window;
    UninstallFileDocumentWindowHosts();
    Services::SetReportHost(nullptr);
  }

  // The listed rows as "number|path|LH|HL".
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    CPathDelayDlg* dialog = CPathDelayDlg::Current();
    if (!dialog) return rows;
    QTreeWidget* list = dialog->List();
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* item = list->topLevelItem(r);
      rows.push_back(
          (item->text(0) + "|" + item->text(1) + "|" + item->text(2) + "|" + item->text(3)).toStdString());
    }
    return rows;
  }
  // The marked parts and wires, by name and end points.
  std::vector<std::string> Marked() const {
    std::vector<std::string> marked;
    for (const auto& [name, item] : parts)
      if (item->style.flags & kItemDigitalPath) marked.push_back(name);
    for (const auto& [ends, item] : wires)
      if (item->style.flags & kItemDigitalPath) marked.push_back(ends);
    return marked;
  }

  testing_views::ScopedHost views;
  QMdiArea area;
  doubles::RecordingReportHost reports;
  testing::ScratchFolder folder;
  CCirHostView* host = nullptr;
  CircuitPage* models = nullptr;
  std::map<std::string, DrawingItem*> parts, wires;
};

// By hand: a path ending high rose through the inverter (2 ns) and the
// buffer (5 ns), LH = 7 ns; one ending low fell through both, HL = 3 + 7 ns.
// The stimulus adds no delay.
TEST_F(PathDelaySchematicTest, WindowCommandListsBothFanOutPathsAndMarksTheSelectedOne) {
  ASSERT_TRUE(host->OnWindowCommand(kCmdPathDelayAll));
  ASSERT_NE(CPathDelayDlg::Current(), nullptr)
      << (reports.dialogs.empty() ? std::string() : reports.dialogs.front().text);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0000|U1 U2 U3 |7n|10n", "0001|U1 U2 U4 |7n|10n"}));
  // Row 0 is selected at open: its parts and the wires joining them.
  EXPECT_EQ(Marked(),
            (std::vector<std::string>{"U1", "U2", "U3", "120,80,144,80", "16,80,48,80", "96,80,120,80"}));
  QTreeWidget* list = CPathDelayDlg::Current()->List();
  list->setCurrentItem(list->topLevelItem(1));
  EXPECT_EQ(Marked(), (std::vector<std::string>{"U1", "U2", "U4", "120,160,144,160", "120,80,120,160",
                                                "16,80,48,80", "96,80,120,80"}));
}

TEST_F(PathDelaySchematicTest, TraceToolsListThePathsFromAGateOrBetweenTwo) {
  CCirWindowView* window = host->Window();
  ASSERT_NE(window, nullptr);
  // An analog part starts no path.
  window->ShowDigitalTrace(parts["R1"], nullptr);
  window->ShowDigitalTrace(parts["U1"], parts["R1"]);
  EXPECT_EQ(CPathDelayDlg::Current(), nullptr);
  // The one-click tool: every path from the inverter on.
  window->ShowDigitalTrace(parts["U2"], nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0000|U2 U3 |7n|10n", "0001|U2 U4 |7n|10n"}));
  delete CPathDelayDlg::Current();
  // The two-click tool: from the stimulus to the second buffer only.
  window->ShowDigitalTrace(parts["U1"], parts["U4"]);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0000|U1 U2 U4 |7n|10n"}));
  EXPECT_EQ(Marked(), (std::vector<std::string>{"U1", "U2", "U4", "120,160,144,160", "120,80,120,160",
                                                "16,80,48,80", "96,80,120,80"}));
}

TEST_F(PathDelaySchematicTest, AFailedGenerationIsReportedAndOpensNoDialog) {
  // The buffers' timing model is missing.
  CCirThread::SetPageText(*models, ".MODEL DINV UGATE(TPLHTY=2N TPHLTY=3N)\r\n.MODEL IO UIO\r\n");
  ASSERT_TRUE(host->OnWindowCommand(kCmdPathDelayAll));
  EXPECT_EQ(CPathDelayDlg::Current(), nullptr);
  ASSERT_FALSE(reports.dialogs.empty());
  EXPECT_NE(reports.dialogs.back().text.find("DBUF"), std::string::npos) << reports.dialogs.back().text;
  EXPECT_FALSE(host->RunUnderWay());
}

}  // namespace
}  // namespace orvx

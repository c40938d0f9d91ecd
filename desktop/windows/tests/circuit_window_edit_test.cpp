// An example schematic edited through its real circuit window offscreen:
// a part chosen from the Component menu of the standard library placed
// with the mouse,
// a wire drawn to it, a value changed by double-clicking its attribute
// text; the window's save writes a file that opens again as the same
// circuit, limits and plot rows included. And what the window shows of an
// example, against a golden image (the same size, at most 0.1 % of the
// pixels more than 32 apart in a channel); after an intended change of the
// drawing regenerate it with
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R CircuitWindowEdit
// and look at it before committing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/gen/generation_services.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"
#include "plots/plot2d/dynamic_mode.h"
#include "schematic/circuit_input.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/library_startup.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/schematic_render/attribute_change_dlg.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "shell/bars/button_images.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/schematic_run.h"
#include "shell/main_window/menu_builders.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/tests/blank_circuit_file.h"
#include "desktop/windows/tests/standard_libraries_test.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {
namespace {

// Keys sent to a widget as typing sends them.
void PressKey(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &up);
}
void TypeKeys(QWidget* w, const char* text) {
  for (const char* c = text; *c; ++c)
    PressKey(w, *c == '\t' ? Qt::Key_Tab : Qt::Key_unknown, QString(QChar(*c)));
}

std::string ExamplePath(const std::string& name) {
  return std::string(ORVX_TEST_DATA) + "/../../../../examples/" + name;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CircuitWindowEdit : public testing::StandardLibrariesTest {
 protected:
  void SetUp() override {
    views.host.area = &area;
    area.resize(900, 640);
    area.show();
    Services::SetReportHost(&reports);
    InstallFileDocumentWindowHosts();
    // As in the program: a schematic's limits and plot rows go to the
    // plot documents of its run document.
    SetPlotDocumentTemplate([](int type, int) -> CG2DDoc* { return new CAnalysisLimitsDoc(type); });
    RegisterLimitsSections();
    SetLimitsDocResolver([](CCirDoc* circuit, int kind) -> CAnalysisLimitsDoc* {
      CSchematicRunDoc* run = circuit ? SchematicRunDocumentOf(*circuit) : nullptr;
      return run ? dynamic_cast<CAnalysisLimitsDoc*>(run->analysisDocs[kind]) : nullptr;
    });
  }
  void TearDown() override {
    for (QMdiSubWindow* window : area.subWindowList()) delete window;
    SetLimitsDocResolver(nullptr);
    SetPlotDocumentTemplate(nullptr);
    UninstallFileDocumentWindowHosts();
    Services::SetReportHost(nullptr);
  }
  CCirHostView* Open(const std::string& path) {
    auto* host = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(path, kKindCircuit));
    if (host && host->Window()) {
      host->Window()->resize(640, 420);
      (void)host->Window()->grab();  // its first resize event, before any drag
    }
    return host;
  }
  // An example copied into the scratch folder first: opening its parts'
  // dialogs reads the circuit as a generation does, which indexes the
  // file beside it.
  CCirHostView* OpenCopy(const std::string& name) {
    const std::string path = folder.Path(name);
    std::filesystem::copy_file(ExamplePath(name), path);
    return Open(path);
  }
  // A copy of the example schematic in its window, with the keys and part
  // names as the program starts with them.
  CCirHostView* OpenExampleCopy() {
    const std::string path = folder.Path("rc.cir");
    std::filesystem::copy_file(ExamplePath("rc_lowpass_schematic.cir"), path);
    InstallCommandTable();
    ResetComponentButtons();
    return Open(path);
  }
  // The mouse rests at the point and the part's key is pressed there.
  void ChoosePartAt(CCirWindowView& view, QPoint at, Qt::Key key) {
    Send(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key).toLower()));
    QApplication::sendEvent(&view, &press);
  }
  void ClickAt(CCirWindowView& view, QPoint at) {
    Send(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  void Send(CCirWindowView& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
            Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }
  // Client pixels of a drawing point of the current pane (scale 1).
  static QPoint ClientOf(CCirWindowView& view, int x, int y) {
    const int pane = view.Model().currentPane;
    const CircuitPage* page = view.Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view.PaneArea(pane);
    return {area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]};
  }
  static ComponentItem* PartNamed(CCirDoc& doc, const char* name) {
    for (CNode* n = doc.circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      const char* part = GetAttributeText(item, kAttrIdPart);
      if (item->kind == kItemComponent && part && std::string(part) == name)
        return static_cast<ComponentItem*>(item);
    }
    return nullptr;
  }
  static AttributeNode* AttributeOf(DrawingItem* item, const char* name) {
    for (CNode* a = item ? item->attributes.head : nullptr; a; a = a->next) {
      auto* attribute = static_cast<AttributeNode*>(a);
      const char* named = GetAttributeName(attribute->identity);
      if (named && std::string(named) == name) return attribute;
    }
    return nullptr;
  }

  testing_views::ScopedHost views;
  QMdiArea area;
  doubles::RecordingReportHost reports;
  testing::ScratchFolder folder;
};

TEST_F(CircuitWindowEdit, PlaceWireAndRetypeAPartThenSaveWhatOpensAgain) {
  const std::string path = folder.Path("rc.cir");
  std::filesystem::copy_file(ExamplePath("rc_lowpass_schematic.cir"), path);
  CCirHostView* host = Open(path);
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  const int itemsBefore = doc.circuit.items.count;
  // The example opened with its limits and rows.
  CSchematicRunDoc* run = host->RunDocument();
  ASSERT_NE(run, nullptr);
  auto* tran = dynamic_cast<CAnalysisLimitsDoc*>(run->analysisDocs[kAnalysisTransient]);
  ASSERT_NE(tran, nullptr);
  EXPECT_EQ(tran->LimitFieldText(0), "5m");
  ASSERT_EQ(tran->PlotRowCount(), 2);
  EXPECT_EQ(tran->rows[0].yExp, "V(OUT)");

  // A resistor from the standard library, placed right of the load; its
  // left pin lands at (320, 80), on the level of the output wire.
  // Chosen from the Component menu the standard library fills, which makes
  // the circuit window's tool the component tool with that part.
  ComponentDef* resistor = FindComponentDef("Resistor");
  ASSERT_NE(resistor, nullptr);
  // The parts sit in group popups, built as they open.
  MenuModel menu;
  BuildComponentMenu(menu);
  for (MenuModel* level = &menu; level && resistor->menuId == 0;) {
    MenuModel* next = nullptr;
    for (MenuItem& item : level->items)
      if (item.popup && (item.text == "Analog" || item.text == "Passive")) next = item.popup.get();
    if (next) PrepareMenuPopup(*next);
    level = next;
  }
  ASSERT_GT(resistor->menuId, 0);
  CMainFrame main(false);
  RunMenuCommand(main, resistor->menuId);
  EXPECT_EQ(view.chosenPart, resistor);
  EXPECT_EQ(doc.tool, kCmdComponent);
  const QPoint at = ClientOf(view, 320, 80);
  Send(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Send(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(doc.circuit.items.count, itemsBefore + 1);
  auto* placed = static_cast<ComponentItem*>(doc.circuit.items.tail);
  EXPECT_EQ(placed->definition, view.chosenPart);
  EXPECT_EQ(placed->x, 320);
  EXPECT_EQ(placed->y, 80);
  const char* placedName = GetAttributeText(placed, kAttrIdPart);
  ASSERT_NE(placedName, nullptr);
  const std::string newName = placedName;
  EXPECT_EQ(newName, "R2");  // the next free resistor name

  // A wire from the load's top to the new part's left pin.
  ASSERT_TRUE(view.OnCommand(kCmdWire));
  const QPoint from = ClientOf(view, 256, 80), to = ClientOf(view, 320, 80);
  Send(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Send(view, QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
  Send(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Send(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  ASSERT_GT(doc.circuit.items.count, itemsBefore + 1);
  const auto* wire = static_cast<const DrawingItem*>(doc.circuit.items.tail);
  ASSERT_EQ(wire->kind, kItemWire);
  EXPECT_EQ(std::min(wire->x, wire->endX), 256);
  EXPECT_EQ(std::max(wire->x, wire->endX), 320);
  EXPECT_EQ(wire->place.page, placed->place.page);

  // R1's resistance retyped through its attribute text.
  ASSERT_TRUE(view.OnCommand(kCmdSelect));
  ComponentItem* r1 = PartNamed(doc, "R1");
  AttributeNode* resistance = AttributeOf(r1, "RESISTANCE");
  ASSERT_NE(resistance, nullptr);
  const Rect text = GetAttributeTextRect(r1, resistance);
  const QPoint middle = ClientOf(view, (text.left + text.right) / 2, (text.top + text.bottom) / 2);
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(middle), QPointF(view.mapToGlobal(middle)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &twice);
  // It is edited where it stands: a single-line box over the value.
  CInPlaceTextEdit* box = view.InPlaceEditor();
  ASSERT_TRUE(box->IsActive());
  EXPECT_FALSE(box->IsMultiLine());
  EXPECT_EQ(box->toPlainText(), "1k");
  EXPECT_TRUE(box->geometry().contains(middle));
  box->selectAll();
  TypeKeys(box, "2.2k");
  PressKey(box, Qt::Key_Return);
  EXPECT_FALSE(box->IsActive());
  EXPECT_STREQ(resistance->value, "2.2k");
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Text change");

  // Saved through the window, the file opens again as the same circuit:
  // written from the reopened document it is the saved text byte for byte.
  ASSERT_TRUE(SaveCircuitWindow(*host));
  EXPECT_FALSE(doc.modified);
  const std::string saved = ReadAll(path);
  delete area.subWindowList().front();
  ASSERT_EQ(GetOpenDocumentList().head, nullptr);
  CCirHostView* again = Open(path);
  ASSERT_NE(again, nullptr);
  CCirDoc& reopened = *again->CircuitDocument();
  std::string written;
  ASSERT_EQ(testing::WriteCurrentCircuitText(&reopened, &written), 0);
  EXPECT_EQ(written, saved);
  ComponentItem* r2 = PartNamed(reopened, newName.c_str());
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->definition, FindComponentDef("Resistor"));
  EXPECT_STREQ(AttributeOf(PartNamed(reopened, "R1"), "RESISTANCE")->value, "2.2k");
  auto* rows = dynamic_cast<CAnalysisLimitsDoc*>(again->RunDocument()->analysisDocs[kAnalysisTransient]);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->PlotRowCount(), 2);
  EXPECT_EQ(rows->LimitFieldText(0), "5m");
}

// A part's key (R, C, D ...) pressed over the window makes that part the
// one to place, shown at the mouse at once; dropped, it shows its name and
// value beside its shape as the library's definition says.
TEST_F(CircuitWindowEdit, APartsKeyPlacesItAtTheMouseWithItsNameAndValueShown) {
  const std::string path = folder.Path("rc.cir");
  std::filesystem::copy_file(ExamplePath("rc_lowpass_schematic.cir"), path);
  CCirHostView* host = Open(path);
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  // The keys and part names as the program starts with them.
  InstallCommandTable();
  ResetComponentButtons();
  const struct {
    Qt::Key key;
    const char* part;
    const char* name;
    const char* value;  // the attribute shown as the value
    int x, y;
  } cases[] = {{Qt::Key_R, "Resistor", "R2", "RESISTANCE", 400, 160},
               {Qt::Key_C, "Capacitor", "C2", "CAPACITANCE", 480, 240},
               {Qt::Key_D, "Diode", "D1", "MODEL", 400, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    ASSERT_TRUE(view.OnCommand(kCmdSelect));
    const QPoint at = ClientOf(view, c.x, c.y);
    Send(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(QChar(c.key).toLower()));
    QApplication::sendEvent(&view, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(doc.tool, kCmdComponent);
    ASSERT_EQ(view.chosenPart, FindComponentDef(c.part));
    EXPECT_EQ(view.Input().previewPane, view.Model().currentPane);  // at the mouse, before it moves

    const int itemsBefore = doc.circuit.items.count;
    Send(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(doc.circuit.items.count, itemsBefore + 1);
    auto* placed = static_cast<ComponentItem*>(doc.circuit.items.tail);
    EXPECT_EQ(placed->x, c.x);
    EXPECT_EQ(placed->y, c.y);
    AttributeNode* name = AttributeOf(placed, "PART");
    AttributeNode* value = AttributeOf(placed, c.value);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(name->value, c.name);
    EXPECT_TRUE(name->displayFlags & kAttrShowValue);
    EXPECT_TRUE(value->displayFlags & kAttrShowValue);
    // The name's text lies beside the shape, not over the part's origin.
    const Rect text = GetAttributeTextRect(placed, name);
    EXPECT_GT(text.right, text.left);
    EXPECT_FALSE(text.left <= c.x && c.x < text.right && text.top <= c.y && c.y < text.bottom);
  }
  // Each placement is one step back.
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Add");
  const int itemsPlaced = doc.circuit.items.count;
  ASSERT_EQ(doc.Undo(), 0);
  EXPECT_EQ(doc.circuit.items.count, itemsPlaced - 1);
  EXPECT_EQ(AttributeOf(static_cast<DrawingItem*>(doc.circuit.items.tail), "PART")->value, std::string("C2"));
}

// A cancelled edit changes nothing; a double click beside every text does
// not ask.
// The preview at the mouse is the part a click drops there: every pixel it
// changes is one the placed part changes too (its shape; the placed part
// adds its texts).
TEST_F(CircuitWindowEdit, ThePlacementPreviewIsThePartToBePlaced) {
  CCirHostView* host = OpenExampleCopy();
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  ASSERT_TRUE(view.OnCommand(kCmdSelect));
  const QPoint at = ClientOf(view, 400, 160);
  Send(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  const QImage base = view.grab().toImage();
  ChoosePartAt(view, at, Qt::Key_R);
  ASSERT_GE(view.Input().previewPane, 0);
  const QImage preview = view.grab().toImage();
  ClickAt(view, at);
  ASSERT_TRUE(view.OnCommand(kCmdSelect));
  const QImage placed = view.grab().toImage();
  ASSERT_EQ(base.size(), preview.size());
  ASSERT_EQ(base.size(), placed.size());
  int shown = 0, outside = 0;
  for (int y = 0; y < base.height(); ++y)
    for (int x = 0; x < base.width(); ++x) {
      if (preview.pixel(x, y) == base.pixel(x, y)) continue;
      ++shown;
      if (placed.pixel(x, y) == base.pixel(x, y)) ++outside;
    }
  EXPECT_GT(shown, 20);
  EXPECT_EQ(outside, 0) << shown << " pixels shown";
}

// Undo brings back the split the window had at the step, and the panes,
// their tab bars and scroll bars follow it at once; Redo the same way back.
TEST_F(CircuitWindowEdit, UndoLaysThePanesOutAsTheStepHadThem) {
  CCirHostView* host = OpenExampleCopy();
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  const QPoint at = ClientOf(view, 400, 160);
  ChoosePartAt(view, at, Qt::Key_R);
  ClickAt(view, at);
  ASSERT_TRUE(view.OnCommand(kCmdSelect));
  ASSERT_TRUE(doc.CanUndo());
  // Split side by side after the step, as a drag of the splitter ends.
  doc.splitterX = view.width() / 2;
  view.SplitChanged();
  // The panes laid out now (each with its tab bar and scroll bars).
  auto shownTabs = [&] {
    int shown = 0;
    for (const auto& pane : view.Input().paneRects)
      if (pane.right > pane.left && pane.bottom > pane.top) ++shown;
    return shown;
  };
  ASSERT_EQ(shownTabs(), 2);
  ASSERT_TRUE(host->OnCommand(kCmdUndo));
  EXPECT_EQ(doc.splitterX, 0);
  EXPECT_EQ(shownTabs(), 1);
  EXPECT_EQ(view.Input().paneRects[1].right, 0);  // the second pane is gone
  ASSERT_TRUE(host->OnCommand(kCmdRedo));
  EXPECT_EQ(shownTabs(), 2);
}

// The schematic's run borrows its drawing; after Undo it borrows the
// drawing the window shows, not the one the step now holds.
TEST_F(CircuitWindowEdit, AfterUndoTheRunBorrowsTheDrawingShown) {
  CCirHostView* host = OpenExampleCopy();
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  CSchematicRunDoc* run = host->RunDocument();
  ASSERT_NE(run, nullptr);
  const QPoint at = ClientOf(view, 400, 160);
  ChoosePartAt(view, at, Qt::Key_R);
  ClickAt(view, at);
  ASSERT_TRUE(view.OnCommand(kCmdSelect));
  ASSERT_EQ(run->TakeSchematic(), 0);
  for (int command : {kCmdUndo, kCmdRedo}) {
    ASSERT_TRUE(host->OnCommand(command));
    CCirThread* borrowed = run->RunCircuit();
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(borrowed->items.head, doc.circuit.items.head) << command;
    EXPECT_EQ(borrowed->items.count, doc.circuit.items.count) << command;
  }
}

TEST_F(CircuitWindowEdit, CancelledOrMissedAttributeEditsChangeNothing) {
  const std::string path = folder.Path("rc.cir");
  std::filesystem::copy_file(ExamplePath("rc_lowpass_schematic.cir"), path);
  CCirHostView* host = Open(path);
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  ComponentItem* r1 = PartNamed(doc, "R1");
  AttributeNode* resistance = AttributeOf(r1, "RESISTANCE");
  ASSERT_NE(resistance, nullptr);
  const Rect text = GetAttributeTextRect(r1, resistance);
  const QPoint middle = ClientOf(view, (text.left + text.right) / 2, (text.top + text.bottom) / 2);
  view.Input().OnLButtonDblClk({}, {middle.x(), middle.y()});
  CInPlaceTextEdit* box = view.InPlaceEditor();
  ASSERT_TRUE(box->IsActive());
  // Typed, then Esc: nothing is written, no undo step, not modified.
  TypeKeys(box, "99");
  PressKey(box, Qt::Key_Escape);
  EXPECT_FALSE(box->IsActive());
  EXPECT_STREQ(resistance->value, "1k");
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(doc.CanUndo());
  // Ending again, with no edit open, does nothing.
  view.EndInPlaceTextEdit();
  EXPECT_STREQ(resistance->value, "1k");
  const QPoint empty = ClientOf(view, 600, 380);
  EXPECT_FALSE(view.DoubleClickObject({empty.x(), empty.y()}));
  EXPECT_FALSE(box->IsActive());
}

// Every part's attributes and the fields the attribute dialog writes, one
// line a part, to compare a circuit field by field.
std::string PartsOf(const CCirDoc& doc) {
  std::string out;
  for (CNode* n = doc.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    auto* part = static_cast<ComponentItem*>(item);
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* node = static_cast<AttributeNode*>(a);
      const char* name = GetAttributeName(node->identity);
      out += std::string(name ? name : "?") + "=" + (node->value ? node->value : "") + "/" +
             std::to_string(node->displayFlags) + " ";
    }
    out += std::to_string(item->style.flags) + "," + std::to_string(item->displayFlags) + "," +
           std::to_string(item->style.borderColour) + "," + std::to_string(item->style.fillColour) + "," +
           std::to_string(item->style.disabled) + "," + std::to_string(part->showCurrent) +
           std::to_string(part->showPower) + std::to_string(part->showCondition) +
           std::to_string(part->showPackagePins) + std::to_string(item->showPinMarkers) + "\n";
  }
  return out;
}

// Keys typed into a widget as a user types them.
void TypeInto(QWidget* widget, const std::string& text) {
  for (char c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(widget, &release);
  }
}

// The middle of a part's body in client pixels.
QPoint BodyOf(CCirWindowView& view, ComponentItem* part, QPoint (*clientOf)(CCirWindowView&, int, int)) {
  const Rect box = ComputeBoundingRect(part);
  return clientOf(view, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

// A double click on a part's body opens the attribute dialog on it; OK
// writes the typed value back as one undo step.
TEST_F(CircuitWindowEdit, DoubleClickedPartIsEditedInTheAttributeDialog) {
  CCirHostView* host = OpenCopy("rc_lowpass_schematic.cir");
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  ComponentItem* r1 = PartNamed(doc, "R1");
  std::vector<std::string> rows;
  std::string title;
  view.attributeDialog.runAttributeDialog = [&](CGetParametersDlg& dialog) {
    dialog.Initialize();
    title = dialog.windowTitle().toStdString();
    auto* list = dialog.Item<QListWidget>(kAttrList);
    for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    // The value row is selected, its text ready to be typed over.
    auto* box = dialog.Item<QComboBox>(kAttrValueBox);
    EXPECT_EQ(dialog.SelectedRow(), 1);
    EXPECT_EQ(box->currentText().toStdString(), "1k");
    TypeInto(box->lineEdit(), "4k7");
    dialog.accept();
    return dialog.result();
  };
  view.Input().OnLButtonDblClk({}, {BodyOf(view, r1, ClientOf).x(), BodyOf(view, r1, ClientOf).y()});
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "PART=R1");
  EXPECT_EQ(rows[1], "RESISTANCE=1k");
  EXPECT_NE(title.find("Resistor"), std::string::npos);
  EXPECT_STREQ(AttributeOf(r1, "RESISTANCE")->value, "4k7");
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Attribute Change");
  ASSERT_EQ(doc.Undo(), 0);
  EXPECT_STREQ(AttributeOf(PartNamed(doc, "R1"), "RESISTANCE")->value, "1k");
}

// The model list of a diode holds the model its circuit's text area
// defines, selected as the part's model, before the circuit ever ran.
TEST_F(CircuitWindowEdit, TheCircuitsOwnModelIsInTheModelList) {
  CCirHostView* host = OpenCopy("diode_rectifier_schematic.cir");
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  std::vector<std::string> models;
  std::string selected;
  bool dialogMode = false;
  view.attributeDialog.runAttributeDialog = [&](CGetParametersDlg& dialog) {
    // Generation sees the dialog's mode while it runs.
    dialogMode = GenerationServices().AttributeDialogOpen();
    dialog.Initialize();
    auto* list = dialog.Item<QListWidget>(kAttrModelList);
    for (int i = 0; list && i < list->count(); ++i) models.push_back(list->item(i)->text().toStdString());
    if (list && list->currentItem()) selected = list->currentItem()->text().toStdString();
    dialog.reject();
    return dialog.result();
  };
  EXPECT_EQ(view.EditAttributes(PartNamed(doc, "D1")), kIdCancel);
  EXPECT_EQ(std::count(models.begin(), models.end(), "DRECT"), 1);
  EXPECT_EQ(selected, "DRECT");
  EXPECT_TRUE(dialogMode);
  EXPECT_FALSE(GenerationServices().AttributeDialogOpen());
  EXPECT_FALSE(doc.modified);
}

// Change... gives the typed value to the other resistor; Cancel of the
// attribute dialog takes that back too, OK keeps both as one undo step.
TEST_F(CircuitWindowEdit, AValueGoesToOtherPartsOfTheType) {
  CCirHostView* host = OpenCopy("rc_lowpass_schematic.cir");
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  const std::string before = PartsOf(doc);
  std::vector<std::string> listed;
  std::string caption;
  bool finish = false;
  view.attributeDialog.runAttributeDialog = [&](CGetParametersDlg& dialog) {
    dialog.Initialize();
    EXPECT_EQ(dialog.SelectedRow(), 1);
    auto* box = dialog.Item<QComboBox>(kAttrValueBox);
    box->lineEdit()->selectAll();
    TypeInto(box->lineEdit(), "4k7");
    dialog.runChangeDialog = [&](CCirAttChangeDlg& change) {
      change.Initialize();
      caption = change.windowTitle().toStdString();
      QTreeWidget* list = change.List();
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        listed.push_back(list->topLevelItem(i)->text(0).toStdString() + "=" +
                         list->topLevelItem(i)->text(1).toStdString());
      change.OnSelectAll();
      change.accept();
      return change.result();
    };
    dialog.Item<QPushButton>(kAttrChangeOthers)->click();
    // PART is not given to other parts.
    dialog.SelectRow(0);
    EXPECT_FALSE(dialog.Item<QPushButton>(kAttrChangeOthers)->isEnabled());
    if (finish)
      dialog.accept();
    else
      dialog.reject();
    return dialog.result();
  };
  EXPECT_EQ(view.EditAttributes(PartNamed(doc, "R1")), kIdCancel);
  EXPECT_EQ(listed, (std::vector<std::string>{"RL=3k"}));
  EXPECT_EQ(caption, "Change RESISTANCE Attribute To 4k7 for selected part names");
  EXPECT_EQ(PartsOf(doc), before);
  EXPECT_FALSE(doc.modified);
  finish = true;
  EXPECT_EQ(view.EditAttributes(PartNamed(doc, "R1")), kIdOk);
  EXPECT_STREQ(AttributeOf(PartNamed(doc, "RL"), "RESISTANCE")->value, "4k7");
  EXPECT_STREQ(AttributeOf(PartNamed(doc, "R1"), "RESISTANCE")->value, "4k7");
  ASSERT_EQ(doc.Undo(), 0);
  EXPECT_EQ(PartsOf(doc), before);
}

// Edit Item opens the dialog on the one selected part, a live analysis
// held meanwhile; with a wire selected too nothing opens.
TEST_F(CircuitWindowEdit, EditItemOpensTheDialogOnTheOneSelectedPart) {
  CCirHostView* host = OpenCopy("rc_lowpass_schematic.cir");
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  std::vector<std::string> opened;
  int dynamicWhileOpen = 0;
  view.attributeDialog.runAttributeDialog = [&](CGetParametersDlg& dialog) {
    dialog.Initialize();
    opened.push_back(dialog.Item<QListWidget>(kAttrList)->item(0)->text().toStdString());
    dynamicWhileOpen = CurrentDynamicMode();
    dialog.reject();
    return dialog.result();
  };
  ComponentItem* rl = PartNamed(doc, "RL");
  rl->style.flags |= kStyleSelected;
  CurrentPlacementComp() = nullptr;
  // A live AC display waits while the dialog is open and goes on after.
  SetCurrentDynamicMode(kDynamicAC);
  EXPECT_TRUE(view.OnCommand(kCmdEditItem));
  EXPECT_EQ(dynamicWhileOpen, kNoDynamicMode);
  EXPECT_EQ(CurrentDynamicMode(), kDynamicAC);
  SetCurrentDynamicMode(kNoDynamicMode);
  EXPECT_EQ(opened, (std::vector<std::string>{"PART=RL"}));
  // The edited part's kind is what the schematic places next.
  ASSERT_NE(CurrentPlacementComp(), nullptr);
  EXPECT_EQ(CurrentPlacementComp()->name, rl->definition->name);
  for (CNode* n = doc.circuit.items.head; n; n = n->next)
    if (static_cast<DrawingItem*>(n)->kind == kItemWire) {
      static_cast<DrawingItem*>(n)->style.flags |= kStyleSelected;
      break;
    }
  view.OnCommand(kCmdEditItem);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(doc.modified);
}

// The analysis current at the opening is current again at the close, even
// when a run of the dialog made another kind current meanwhile; an analysis
// of this circuit has the circuit and the kind's plot document as its
// target again. A live analysis waits (no dynamic kind) while it is open.
TEST_F(CircuitWindowEdit, AnalysisCurrentAtTheOpeningComesBackAtTheClose) {
  CCirHostView* host = OpenCopy("rc_lowpass_schematic.cir");
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  CSchematicRunDoc* run = SchematicRunDocumentOf(doc);
  ASSERT_NE(run, nullptr);
  const CurrentAnalysisState saved = CurrentAnalysis();
  CurrentAnalysisState whileOpen;
  view.attributeDialog.runAttributeDialog = [&](CGetParametersDlg& dialog) {
    whileOpen = CurrentAnalysis();
    // What a test-circuit run of the dialog leaves behind.
    CurrentAnalysis().currentKind = kAnalysisDC;
    CurrentAnalysis().circuitDocument = nullptr;
    CurrentAnalysis().plotDocument = nullptr;
    dialog.reject();
    return dialog.result();
  };
  struct Case {
    int kind, dynamicMode;
    CCTDoc* circuit;
    bool retargeted;
  };
  const Case cases[] = {
      {kAnalysisAC, -1, run, true},
      {kAnalysisTransient, kAnalysisDynamicAC, run, false},  // dynamic: the mode's own target
      {kAnalysisAC, -1, nullptr, false},                     // another circuit's analysis
      {-1, -1, run, false},
  };
  for (const Case& c : cases) {
    CurrentAnalysis() = CurrentAnalysisState{};
    CurrentAnalysis().currentKind = c.kind;
    CurrentAnalysis().dynamicMode = c.dynamicMode;
    CurrentAnalysis().circuitDocument = c.circuit;
    EXPECT_EQ(view.EditAttributes(PartNamed(doc, "R1")), kIdCancel);
    EXPECT_EQ(whileOpen.dynamicMode, -1) << c.kind;
    EXPECT_EQ(whileOpen.currentKind, c.kind);
    EXPECT_EQ(CurrentAnalysis().currentKind, c.kind);
    EXPECT_EQ(CurrentAnalysis().dynamicMode, c.dynamicMode);
    EXPECT_EQ(CurrentAnalysis().circuitDocument == run, c.retargeted) << c.kind;
    if (c.retargeted) {
      EXPECT_EQ(CurrentAnalysis().plotDocument, run->analysisDocs[c.kind]);
    }
  }
  CurrentAnalysis() = saved;
}

// Cancel after two go-to steps takes back what the steps wrote into the
// earlier parts: the circuit is as it was, field by field, and the undo
// list too.
TEST_F(CircuitWindowEdit, CancelAfterGoToStepsRestoresEveryPart) {
  CCirHostView* host = OpenCopy("rc_lowpass_schematic.cir");
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  const std::string before = PartsOf(doc);
  const std::string undoBefore = doc.UndoMenuText();
  std::vector<std::string> edited, selected;
  view.attributeDialog.runAttributeDialog = [&](CGetParametersDlg& dialog) {
    dialog.Initialize();
    auto* box = dialog.Item<QComboBox>(kAttrValueBox);
    auto* list = dialog.Item<QListWidget>(kAttrList);
    for (const char* value : {"10k", "20k", "30k"}) {
      edited.push_back(list->item(0)->text().toStdString());
      box->lineEdit()->selectAll();
      TypeInto(box->lineEdit(), value);
      dialog.Item<QCheckBox>(kCheckShowPower)->click();
      if (edited.size() == 3) break;
      dialog.OnGoTo(kGoToNextSame);
      // The part the dialog went on to is the one selected.
      std::string shown;
      for (CNode* n = doc.circuit.items.head; n; n = n->next)
        if (static_cast<DrawingItem*>(n)->style.flags & kStyleSelected)
          shown += GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart);
      selected.push_back(shown);
    }
    dialog.reject();
    return dialog.result();
  };
  // Steps along one type keep the model list: its names are read once.
  const auto hostNames = view.attributeDialog.libraryModelNames;
  int listings = 0;
  view.attributeDialog.libraryModelNames = [&](int modelType, int section) {
    ++listings;
    return hostNames(modelType, section);
  };
  EXPECT_EQ(view.EditAttributes(PartNamed(doc, "R1")), kIdCancel);
  EXPECT_EQ(listings, 1);
  // R1, then RL, then R1 again: same-type steps wrap.
  EXPECT_EQ(edited, (std::vector<std::string>{"PART=R1", "PART=RL", "PART=R1"}));
  EXPECT_EQ(selected, (std::vector<std::string>{"RL", "R1"}));
  EXPECT_EQ(PartsOf(doc), before);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.UndoMenuText(), undoBefore);
}

TEST_F(CircuitWindowEdit, GoldenImagesOfAnExampleSchematic) {
  GoldenStyleScope style;
  CCirHostView* host = Open(ExamplePath("bjt_amplifier_schematic.cir"));
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(MatchesGolden(host->Window()->grab().toImage(), "circuit_window_bjt_amplifier.png"));
}

// A grid text edited in place: the box opens horizontal and multi-line
// over a turned text, Enter adds a line, leaving writes the text trimmed as
// one step "Text change" that undo takes back; Esc writes nothing. A tab
// typed into an attribute's box is stored as a blank.
TEST_F(CircuitWindowEdit, TextEditedInPlaceIsOneUndoStep) {
  const std::string path = folder.Path("rc.cir");
  std::filesystem::copy_file(ExamplePath("rc_lowpass_schematic.cir"), path);
  CCirHostView* host = Open(path);
  ASSERT_NE(host, nullptr);
  CCirWindowView& view = *host->Window();
  CCirDoc& doc = *host->CircuitDocument();
  auto* in = static_cast<GridTextItem*>(doc.circuit.gridTexts.head);
  ASSERT_NE(in, nullptr);
  ASSERT_STREQ(in->block.text, "IN");
  in->block.angle = 90;
  CInPlaceTextEdit* box = view.InPlaceEditor();
  box->BeginTextEdit(in);
  ASSERT_TRUE(box->IsActive());
  EXPECT_TRUE(box->IsMultiLine());
  EXPECT_GT(box->width(), box->height());
  TypeKeys(box, "x");
  PressKey(box, Qt::Key_Escape);
  EXPECT_STREQ(in->block.text, "IN");
  EXPECT_FALSE(doc.modified);

  box->BeginTextEdit(in);
  box->selectAll();
  TypeKeys(box, "  VIN");
  PressKey(box, Qt::Key_Return, "\r");
  TypeKeys(box, "SRC  ");
  EXPECT_TRUE(box->IsActive());  // Enter only broke the line
  view.EndInPlaceTextEdit();
  EXPECT_FALSE(box->IsActive());
  EXPECT_STREQ(in->block.text, "VIN\r\nSRC");
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Text change");
  doc.Undo();
  in = static_cast<GridTextItem*>(doc.circuit.gridTexts.head);
  EXPECT_STREQ(in->block.text, "IN");

  ComponentItem* r1 = PartNamed(doc, "R1");
  AttributeNode* resistance = AttributeOf(r1, "RESISTANCE");
  ASSERT_NE(resistance, nullptr);
  box->BeginAttributeEdit(r1, resistance, false);
  box->selectAll();
  TypeKeys(box, "4k7\tnew");
  PressKey(box, Qt::Key_Return);
  EXPECT_STREQ(resistance->value, "4k7 new");
}

}  // namespace
}  // namespace orvx

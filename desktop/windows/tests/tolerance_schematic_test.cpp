// The tolerance dialog's logic over a real schematic: its parts and models
// offered, a template written into the schematic's own .MODEL statement, a
// model given to parts without one, and Cancel taking it all back through
// one undo step of the schematic; the circuit window's command.
#include "desktop/windows/tools/tolerance_schematic.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QTimer>
#include <filesystem>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/calculator_expressions.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/input_dialogs.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/documents/document_factory.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {
namespace {

// Drives a ToleranceSession over a CCirDoc through SchematicToleranceCircuit, and in the last test
// through the circuit window as well. Picking a row only sets its flag; the matching
// SelectionChanged call then acts on it, so the session tests go type, model, parameters, then
// apply. Results are mostly checked in the text of the Models page, which shows that a change
// reached the schematic and not just the session's lists. The fixture supplies R1 and R2 on RMOD
// and R3 with no model, and NamingDialogs answers the model name request with RNEW while recording
// the parts it was offered.
class NamingDialogs final : public IToleranceDialogs {
 public:
  bool AskModelName(ToleranceModelNameRequest& request) override {
    offered = request.parts;
    request.name = "RNEW";
    return true;
  }
  std::vector<std::string> offered;
};

class SchematicTolerancesTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions_);
    Services::SetReportHost(&host_);
    InitModelTypeTable();
    PrepareModelTables();
    dir_ = testing::MakePrivateFolder("orvx_tolerance_window");
    // Every part points at this one definition, so all of them fall under the resistor type in the
    // session's list.
    resistor_.type = kRowResistor;
    schematic_ = NewCircuitDocument();
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs; hence its
    // null check on the document.
    ASSERT_NE(schematic_, nullptr);
    Part("R1", "2.2k", "RMOD");
    Part("R2", "4.7k", "RMOD");
    r3_ = Part("R3", "10k", nullptr);
    CCirThread& c = schematic_->circuit;
    const int models = c.sections[0].FindPageByName("Models");
    ASSERT_GE(models, 0);
    // The tolerance follows its own parameter in the statement, so the first parameter row reads
    // "R=1K LOT=10%" and TC1 is left out of it.
    CCirThread::SetPageText(c.sections[0].pages[models], ".MODEL RMOD RES(R=1K LOT=10% TC1=0)\r\n");
  }
  void TearDown() override {
    // The document goes first, while the services and the shared definition its parts point to
    // still exist.
    if (schematic_) CloseAndDeleteDocument(schematic_);
    Services::SetReportHost(nullptr);
    Services::SetExpressions(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // Adds a resistor to section 0; a null model leaves the attribute unset, which is what puts the
  // part under "<Blank>". The definition is borrowed from the fixture, so parts must not outlive
  // it.
  ComponentItem* Part(const char* name, const char* value, const char* model) {
    ComponentItem* part = schematic_->circuit.NewComponent();
    SetAttribute(part, kAttrIdPart, name);
    SetAttribute(part, kAttrIdResistance, value);
    if (model) SetAttribute(part, kAttrIdModel, model);
    part->place.macroInstance = 1;
    part->place.section = 0;
    part->definition = &resistor_;
    return part;
  }
  // Looks the page up afresh on each call, so the text is current after an apply, a cancel or an
  // undo. The index is used directly, relying on SetUp having found the page.
  std::string Models() {
    const CircuitSection& s = schematic_->circuit.sections[0];
    return CCirThread::GetPageText(s.pages[s.FindPageByName("Models")]);
  }
  // Adds to the selection without clearing earlier picks, and selects nothing when no text
  // matches. A prefix is enough because model rows end in their part names: "RMOD" finds "RMOD
  // (R1,R2)".
  static void Pick(std::vector<ToleranceListItem>& items, std::string_view prefix) {
    for (auto& item : items)
      if (item.text.starts_with(prefix)) item.selected = true;
  }
  // The session works on the caller's circuit and dialogs through plain pointers, so tests declare
  // those before the session and they are destroyed after it.
  std::unique_ptr<ToleranceSession> Open(IToleranceCircuit& circuit, IToleranceDialogs* dialogs = nullptr) {
    auto session = std::make_unique<ToleranceSession>(&circuit, dialogs, (dir_ / "Tolerance.dat").string());
    session->Open();
    return session;
  }

  // Declared first and therefore destroyed last, after the service doubles below it.
  ScopedServicesReset reset_;
  testing_doubles::CalculatorExpressions expressions_;
  doubles::RecordingReportHost host_;
  std::filesystem::path dir_;
  ComponentDef resistor_;
  CCirDoc* schematic_ = nullptr;
  ComponentItem* r3_ = nullptr;
};

TEST_F(SchematicTolerancesTest, TemplateRewritesTheModelAndCancelUndoesIt) {
  const std::string before = Models();
  // Kept as a pointer so that Cancel can be checked to return to this very record, not merely to
  // an equal one.
  const UndoRecord* undoBefore = schematic_->CurrentUndoRecord();
  SchematicToleranceCircuit circuit(*schematic_);
  auto s = Open(circuit);
  ASSERT_FALSE(s->types.empty());
  EXPECT_EQ(s->types[0].text, GetModelTypeName(kModelRes));
  Pick(s->types, GetModelTypeName(kModelRes));
  s->TypeSelectionChanged();
  std::vector<std::string> models;
  for (const auto& item : s->models) models.push_back(item.text);
  EXPECT_EQ(models, (std::vector<std::string>{"<Blank> (R3)", "RMOD (R1,R2)"}));
  Pick(s->models, "RMOD");
  s->ModelSelectionChanged();
  ASSERT_FALSE(s->parameters.empty());
  EXPECT_EQ(s->parameters[0].text, "R=1K LOT=10%");

  Pick(s->templates, "E24");
  s->TemplateSelectionChanged();
  s->ApplySelectedTemplate();
  EXPECT_NE(Models().find("R=1K LOT=5%"), std::string::npos) << Models();
  EXPECT_EQ(Models().find("LOT=10%"), std::string::npos) << Models();
  EXPECT_EQ(s->parameters[0].text, "R=1K LOT=5%");
  ASSERT_NE(schematic_->CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(schematic_->CurrentUndoRecord()->label, kChangeToleranceUndo);

  // A second change is part of the same step.
  s->SelectAllParameters(false);
  // With the other rows cleared just above, R is the only row chosen for the typed lot, which
  // takes LOT from 5% to 1%.
  s->parameters[0].selected = true;
  s->lot.value = "1%";
  s->ApplyGroups();
  EXPECT_NE(Models().find("R=1K LOT=1%"), std::string::npos) << Models();

  s->Cancel();
  EXPECT_EQ(Models(), before);
  // Both changes shared one record, so a single Cancel passes over 1% and 5% back to 10% and
  // leaves that step available for redo.
  EXPECT_EQ(schematic_->CurrentUndoRecord(), undoBefore);
  EXPECT_TRUE(schematic_->CanRedo());
}

TEST_F(SchematicTolerancesTest, PartsWithoutAModelAreGivenOne) {
  NamingDialogs dialogs;
  SchematicToleranceCircuit circuit(*schematic_);
  auto s = Open(circuit, &dialogs);
  Pick(s->types, GetModelTypeName(kModelRes));
  s->TypeSelectionChanged();
  Pick(s->models, "<Blank>");
  s->ModelSelectionChanged();
  ASSERT_FALSE(s->parameters.empty());
  s->parameters[0].selected = true;
  s->lot.value = "2%";
  s->ApplyGroups();
  // R1 and R2 already have RMOD, so only R3 is offered for the new name.
  EXPECT_EQ(dialogs.offered, (std::vector<std::string>{"R3"}));
  // The saved pointer is still good here because nothing has been undone yet.
  EXPECT_STREQ(GetAttributeText(r3_, kAttrIdModel), "RNEW");
  EXPECT_NE(Models().find("RNEW"), std::string::npos) << Models();
  EXPECT_NE(Models().find("LOT=2%"), std::string::npos) << Models();
  s->Ok();
  // Kept on OK; one undo takes the model and the statement back.
  // (the undo exchanges the items: R3 is looked up again)
  ASSERT_EQ(schematic_->Undo(), 0);
  // Walks the item list in creation order, R1, R2, R3; the last entry is empty again once the undo
  // has removed RNEW.
  std::vector<std::string> modelsOfParts;
  for (CNode* n = schematic_->circuit.items.head; n; n = n->next)
    modelsOfParts.push_back(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdModel));
  EXPECT_EQ(modelsOfParts, (std::vector<std::string>{"RMOD", "RMOD", ""}));
  EXPECT_EQ(Models().find("RNEW"), std::string::npos) << Models();
}

// With a second section the models are listed per section, and a template
// applied to one section's RMOD rewrites only that section's statement,
// though the other section has a model of the same name.
TEST_F(SchematicTolerancesTest, EachSectionsModelIsItsOwn) {
  CCirThread& c = schematic_->circuit;
  ASSERT_EQ(c.InsertMacroSection(1, "Amp", false), 1);
  const int ampModels = c.sections[1].FindPageByName("Models");
  ASSERT_GE(ampModels, 0);
  CCirThread::SetPageText(c.sections[1].pages[ampModels], ".MODEL RMOD RES(R=2K LOT=20%)\r\n");
  ComponentItem* r4 = Part("R4", "1k", "RMOD");
  // Part places everything in section 0, so R4 is moved before the session opens and lists the
  // models.
  r4->place.section = 1;
  const std::string mainBefore = Models();
  // Indexes the section and page on every call, so it reads the text as it stands after each
  // change.
  auto ampText = [&] { return CCirThread::GetPageText(c.sections[1].pages[ampModels]); };

  SchematicToleranceCircuit circuit(*schematic_);
  auto s = Open(circuit);
  Pick(s->types, GetModelTypeName(kModelRes));
  s->TypeSelectionChanged();
  std::vector<std::string> models;
  for (const auto& item : s->models) models.push_back(item.text);
  // Rows gain a section prefix once there are two sections; with one section the same row was
  // plain "RMOD (R1,R2)".
  EXPECT_NE(std::find(models.begin(), models.end(), "Amp:RMOD (R4)"), models.end())
      << ::testing::PrintToString(models);
  EXPECT_NE(std::find(models.begin(), models.end(), "Main:RMOD (R1,R2)"), models.end())
      << ::testing::PrintToString(models);
  Pick(s->models, "Amp:RMOD");
  s->ModelSelectionChanged();
  ASSERT_FALSE(s->parameters.empty());
  EXPECT_EQ(s->parameters[0].text, "R=2K LOT=20%");
  Pick(s->templates, "E24");
  s->TemplateSelectionChanged();
  s->ApplySelectedTemplate();
  EXPECT_NE(ampText().find("R=2K LOT=5%"), std::string::npos) << ampText();
  // Comparing the whole page shows that Main's RMOD kept its 10% while Amp's went from 20% to 5%.
  EXPECT_EQ(Models(), mainBefore);
  s->Cancel();
  EXPECT_NE(ampText().find("LOT=20%"), std::string::npos) << ampText();
}

TEST_F(SchematicTolerancesTest, CircuitWindowTakesTheCommand) {
  CCirHostView view(schematic_, false);
  const std::string before = Models();
  // Headless the dialog does not open: the command is taken and nothing
  // changes.
  EXPECT_TRUE(view.OnWindowCommand(kCmdTolerances));
  EXPECT_EQ(view.OnTolerances(), 2);
  EXPECT_EQ(Models(), before);
  // The neighbouring id is refused, so the view does not simply accept whatever it is sent.
  EXPECT_FALSE(view.OnWindowCommand(kCmdTolerances + 1));

  // On screen: E24 applied in the dialog reaches the Models page at once,
  // and Cancel takes it back.
  WindowSmallDialogs windows;
  Services::SetDialogs(&windows);
  std::string during;
  // Queued before OnTolerances because that call blocks until the dialog closes; the timer fires
  // inside the dialog's own event loop. The locals captured by reference stay alive for the same
  // reason.
  QTimer::singleShot(0, [this, &during] {
    auto* d = dynamic_cast<CDialog2*>(TopOpenDialog());
    ASSERT_NE(d, nullptr);
    auto pick = [d](int id, const std::string& prefix) {
      QListWidget* list = d->Item<QListWidget>(id);
      ASSERT_NE(list, nullptr);
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QString::fromStdString(prefix))) list->item(i)->setSelected(true);
    };
    // Selecting list rows makes the dialog react by itself, so no SelectionChanged calls are
    // needed. The order still matters: the type pick fills the model list.
    pick(kTolTypeList, GetModelTypeName(kModelRes));
    pick(kTolModelList, "RMOD");
    pick(kTolTemplateList, "E24");
    d->Item<QAbstractButton>(kTolApplyTemplate)->click();
    // Read before Cancel is clicked, since afterwards the page holds its old text again.
    during = Models();
    d->Item<QAbstractButton>(kIdCancel)->click();
  });
  EXPECT_EQ(view.OnTolerances(), kIdCancel);
  EXPECT_NE(during.find("LOT=5%"), std::string::npos) << during;
  EXPECT_EQ(Models(), before);
  // The host is a local, so it is unregistered before it goes out of scope.
  Services::SetDialogs(nullptr);
}

}  // namespace
}  // namespace orvx

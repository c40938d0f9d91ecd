// The Transfer Function window over a drawn 1k/1k divider: the values of a
// calculation through the real analysis start, the output history, the
// schematic's result text placed and removed with the check box, a source
// that is no input, an operating point that fails at opening, and the
// ".TF" line a SPICE text gets when the dialog closes.
// The context's headers come before any Qt header (Qt's keyword macros).
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "desktop/windows/analysis/transfer_function_dlg.h"

#include <gtest/gtest.h>

#include <memory>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/common/preparation.h"
#include "devices/sources/independent_sources.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transfer_function_client.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/tests/run_hooks_reset.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace orvx {
namespace {

// The Newton solve of a generated circuit's operating point.
int SolveOperatingPoint(CThread& c) {
  c.operatingPoint = 1;
  c.analysisMode = kModeDc;
  c.dcForm = 1;
  if (const int code = c.SetUp(1, &c.dcMatrix[0], &c.elementHandles)) return code;
  c.sourceFactor = 1;
  if (const int code = UpdateSourceValues(c, false)) return code;
  c.initMode = kInitFloat;
  return c.iter8(100, 0);
}

class TransferFunctionDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    host.timeout = 5;
    Services::SetReportHost(&host);
    InstallExpansionHandlers();
    InstallMeasurementPasses();
    InstallDeviceFamilies();
    InstallTransferFunctionPasses();
    LifecycleHooks().transientSetUp = [](CThread&) { return 0; };
    OperatingPointRunHooks().solvePlot = [](CG2DDoc& plot) {
      CThread& zero = *GetDocThread(plot.ownerDoc);
      if (const int code = RecheckTransferSource(zero)) return code;
      return SolveOperatingPoint(zero);
    };
  }
  void TearDown() override {
    TransferFunctionHooks() = TransferFunctionDialogHooks{};
    testing::ResetOperatingPointRuns();
    delete doc;
    builder.reset();
    Services::SetReportHost(nullptr);
  }
  void MakeDocument(int kind) {
    doc = NewCTDocument(kind);
    ASSERT_NE(doc, nullptr);
    for (int k = 0; k < 6; ++k) doc->analysisDocs[k] = new CG2DDoc(k);
  }
  void MakeDivider(const char* source = "1") {
    MakeDocument(kKindCircuit);
    CThread* c = GetDocThread(doc);
    ASSERT_EQ(c->SetSectionCount(1), 0);
    ASSERT_EQ(c->SetPageCount(0, 1), 0);
    c->sections[0].Type = kSectionMain;
    ASSERT_EQ(c->sections[0].pages[0].SetType(c->documentKind, kPageSchematic, "Main"), 0);
    builder = std::make_unique<testing_support::SchematicBuilder>(*c);
    builder->Divider(30, source, "1k", "1k");
    ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
  }
  GridTextItem* ResultText() const {
    for (CNode* n = GetDocThread(doc)->gridTexts.head; n; n = n->next) {
      auto* t = static_cast<GridTextItem*>(n);
      if (t->flags & kTfResultTextFlag) return t;
    }
    return nullptr;
  }
  static std::string Text(const CTransferFunctionDlg& dialog, int id) {
    return dialog.Item<QLabel>(id)->text().toStdString();
  }
  static void Enter(CTransferFunctionDlg& dialog, const char* output, const char* input) {
    dialog.Item<QComboBox>(kTfOutputCombo)->setEditText(output);
    dialog.Item<QComboBox>(kTfInputCombo)->setEditText(input);
  }

  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  CCTDoc* doc = nullptr;
  std::unique_ptr<testing_support::SchematicBuilder> builder;
};

TEST_F(TransferFunctionDlgTest, DividerValuesHistoryAndResultText) {
  GoldenStyleScope style;
  MakeDivider();
  CTransferFunctionDlg dialog(nullptr, *doc);
  dialog.Initialize();
  ASSERT_FALSE(dialog.OpenFailed());
  EXPECT_EQ(FrameRunState().transferFunctionOpen, 1);
  auto* input = dialog.Item<QComboBox>(kTfInputCombo);
  ASSERT_EQ(input->count(), 1);  // the resistors are no input sources
  EXPECT_EQ(input->itemText(0).toStdString(), "V1");
  EXPECT_EQ(CurrentAnalysis().currentKind, -1);  // the opening run was put back

  Enter(dialog, "V(2)", "V1");
  dialog.setResult(-1);
  dialog.OnCommand(kTfCalculateButton);
  for (const auto& d : host.dialogs) ADD_FAILURE() << d.text;
  EXPECT_EQ(dialog.result(), -1);  // stays open
  EXPECT_EQ(Text(dialog, kTfTransferText), "0.5");
  EXPECT_EQ(Text(dialog, kTfInputImpedanceText), "2000");
  EXPECT_EQ(Text(dialog, kTfOutputImpedanceText), "500");
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "transfer_function_divider.png"));
  TransferFunctionSettings& settings = GetDocThread(doc)->transferFunction;
  EXPECT_EQ(settings.outputs[0], "V(2)");
  EXPECT_EQ(settings.inputSource, "V1");
  EXPECT_EQ(ResultText(), nullptr);  // the option is off

  // Setting the box writes the result text at the default place; clearing
  // it removes the text again.
  auto* write = dialog.Item<QCheckBox>(kTfWriteResultsCheck);
  ASSERT_TRUE(write->isEnabled());
  write->click();
  EXPECT_EQ(settings.placeText, 1);
  GridTextItem* text = ResultText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->block.text),
            "Output Expression =V(2)\r\nInput Source Name =V1\r\nTransfer Function =0.5\r\n"
            "Input Impedance =2000\r\nOutput Impedance =500");
  EXPECT_EQ(text->x, DefaultResultTextX());
  write->click();
  EXPECT_EQ(settings.placeText, 0);
  EXPECT_EQ(ResultText(), nullptr);

  // A part that is no input source: no impedances, the source is refused.
  Enter(dialog, "V(2)", "R1");
  dialog.OnCommand(kTfCalculateButton);
  EXPECT_EQ(Text(dialog, kTfTransferText), kTfBadSource);
  EXPECT_EQ(Text(dialog, kTfInputImpedanceText), "");
  EXPECT_EQ(Text(dialog, kTfOutputImpedanceText), "");
}

// A source with a waveform and no DC value works at the level its waveform
// starts from (the first value of PULSE, EXP and SFFM, the offset of SIN):
// that level is the one raised, and the divider's values are those of a DC
// source. A DC value given beside the waveform is the one raised.
TEST_F(TransferFunctionDlgTest, AWaveformSourceIsRaisedAtTheLevelItStartsFrom) {
  for (const char* source : {"PULSE(1 2 1m 1u 1u 1m 2m)", "SIN(1 0.5 1k)", "EXP(1 2 1m 1m 2m 1m)",
                             "SFFM(1 0.5 1k 2 100)", "DC 1 PULSE(0 5 1m 1u 1u 1m 2m)"}) {
    MakeDivider(source);
    {
      // The dialog goes before the circuit it works on.
      CTransferFunctionDlg dialog(nullptr, *doc);
      dialog.Initialize();
      ASSERT_FALSE(dialog.OpenFailed()) << source;
      Enter(dialog, "V(2)", "V1");
      dialog.OnCommand(kTfCalculateButton);
      EXPECT_EQ(Text(dialog, kTfTransferText), "0.5") << source;
      EXPECT_EQ(Text(dialog, kTfInputImpedanceText), "2000") << source;
      EXPECT_EQ(Text(dialog, kTfOutputImpedanceText), "500") << source;
      dialog.OnCommand(kTfCloseButton);
    }
    delete doc;
    doc = nullptr;
    builder.reset();
  }
}

// The current of a current source is its own value, so an output I(I2)
// gets a transfer function (0: V1 does not move it) and an input impedance,
// and no output impedance: a current source has none ("NA").
TEST_F(TransferFunctionDlgTest, ACurrentSourcesCurrentHasNoOutputImpedance) {
  MakeDivider();
  // I2 from the divider's middle to ground: 1 mA lifts V(2) by 0.5 V.
  DrawingItem* i2 = builder->Part(builder->Def(11, {{0, 0}, {0, 4}}), 14, 10, 0, 0, 0, "I2");
  SetAttribute(i2, kAttrIdValue, "1m");
  builder->Ground(14, 14);
  CThread* c = GetDocThread(doc);
  ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
  CTransferFunctionDlg dialog(nullptr, *doc);
  dialog.Initialize();
  ASSERT_FALSE(dialog.OpenFailed());
  const struct {
    const char* output;
    const char* transfer;
    const char* outputImpedance;
  } cases[] = {{"I(I2)", "0", "NA"}, {"V(2)", "0.5", "500"}};
  for (const auto& k : cases) {
    Enter(dialog, k.output, "V1");
    dialog.OnCommand(kTfCalculateButton);
    for (const auto& d : host.dialogs) ADD_FAILURE() << k.output << ": " << d.text;
    host.dialogs.clear();
    EXPECT_EQ(Text(dialog, kTfTransferText), k.transfer) << k.output;
    EXPECT_EQ(Text(dialog, kTfInputImpedanceText), "2000") << k.output;
    EXPECT_EQ(Text(dialog, kTfOutputImpedanceText), k.outputImpedance) << k.output;
  }
  dialog.OnCommand(kTfCloseButton);
}

TEST_F(TransferFunctionDlgTest, AFailedOperatingPointClosesTheDialogAtOnce) {
  MakeDivider();
  OperatingPointRunHooks().runAnalysis = [](CCTDoc&) { return kErrAlreadyReported; };
  CTransferFunctionDlg dialog(nullptr, *doc);
  dialog.setResult(-1);
  dialog.Initialize();
  EXPECT_TRUE(dialog.OpenFailed());
  EXPECT_EQ(ArmedTransferFunction(*GetDocThread(doc)), nullptr);  // unlinked
  QApplication::processEvents();
  EXPECT_EQ(dialog.result(), kIdCancel);
  EXPECT_EQ(FrameRunState().transferFunctionOpen, 0);
}

TEST_F(TransferFunctionDlgTest, ATextReopensAfterAFailureAndGetsItsTfLine) {
  MakeDocument(kKindSpiceText);
  // The start succeeds without a plot document: every pass fails.
  OperatingPointRunHooks().runAnalysis = [](CCTDoc&) { return 0; };
  std::string written;
  TransferFunctionHooks().writeNetlistCommand = [&](CCTDoc&, const std::string& line) { written = line; };
  CTransferFunctionDlg dialog(nullptr, *doc);
  dialog.Initialize();
  EXPECT_FALSE(dialog.Item<QCheckBox>(kTfWriteResultsCheck)->isEnabled());
  Enter(dialog, "V(out)", "VIN");
  dialog.OnCommand(kTfCalculateButton);
  EXPECT_EQ(dialog.result(), kTfReopenCode);
  dialog.OnCommand(kTfCloseButton);
  EXPECT_EQ(dialog.result(), kIdCancel);
  EXPECT_EQ(written, ".TF V(out) VIN");
}

}  // namespace
}  // namespace orvx

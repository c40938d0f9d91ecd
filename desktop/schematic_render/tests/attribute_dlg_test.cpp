// The attribute dialog offscreen: what it shows of a part (rows, the model
// grid area, the colour swatches) against a golden image, the controls
// bound to the working copy, the colour button's swatch rule and the zoom
// rule of the expanded text dialog. Regenerate the image with
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R AttributeDialog
// and look at it before committing.
#include "desktop/schematic_render/attribute_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "circuit/tests/circuit_fixture.h"
#include "expr/analysis_type.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/zoom_edit_dlg.h"
#include "schematic/model_dialogs/attribute_edit_session.h"

namespace orvx {
namespace {

class AttributeDialogTest : public QtAppTest {
 protected:
  void SetUp() override {
    doc.reset(NewCircuitDocument());
    ASSERT_TRUE(doc);
    part = AddPart(def, 5, "Diode");  // a diode: its model's parameters fill the grid
    for (auto [name, value] : {std::pair{"PART", "D1"}, {"MODEL", "D1N4148"}, {"COST", ""}}) {
      AttributeNode* a = AddAttribute(part);
      ASSERT_EQ(Set(a, LookupAttributeIndex(name), value), 0);
      a->displayFlags = kAttrShowValue;
    }
    part->style.borderColour = 0x0000FF;  // red
  }
  // A part of the top-level circuit with the definition made of that type.
  ComponentItem* AddPart(ComponentDef& definition, int type, const char* name) {
    definition.type = type;
    definition.name = name;
    ComponentItem* item = doc->circuit.NewComponent();
    item->definition = &definition;
    item->place.macroInstance = 1;
    return item;
  }
  testing_support::DocPtr doc;
  ComponentDef def;
  ComponentItem* part = nullptr;
};

TEST_F(AttributeDialogTest, GoldenImagesOfADiodeWithItsGridAndSwatches) {
  GoldenStyleScope style;
  CGetParametersDlg dialog(doc.get(), part);
  dialog.Initialize();
  dialog.resize(dialog.UnitsToPixelsX(370), dialog.height());
  auto* list = dialog.Item<QListWidget>(kAttrList);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(1)->text().toStdString(), "MODEL=D1N4148");
  // A diode needs its model: the model row comes first.
  EXPECT_EQ(dialog.SelectedRow(), 1);
  EXPECT_TRUE(dialog.GetDlgItem(kAttrModelList)->isVisibleTo(&dialog));
  auto* firstName = dialog.findChild<QLabel*>(QString::number(kAttrGridName));
  ASSERT_NE(firstName, nullptr);
  EXPECT_EQ(firstName->text().toStdString(), "LEVEL");
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "attribute_dialog_diode.png"));
}

TEST_F(AttributeDialogTest, ControlsEditTheCopyUntilOk) {
  CGetParametersDlg dialog(doc.get(), part);
  dialog.Initialize();
  auto* box = dialog.Item<QComboBox>(kAttrValueBox);
  auto* name = dialog.Item<QLineEdit>(kAttrNameEdit);
  dialog.SelectRow(2);
  EXPECT_EQ(name->text().toStdString(), "COST");
  EXPECT_TRUE(name->isReadOnly());  // COST keeps its name
  box->setEditText("12");
  QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &left);
  dialog.OnAdd();
  EXPECT_EQ(name->text().toStdString(), "USER1");
  EXPECT_FALSE(name->isReadOnly());
  dialog.Item<QCheckBox>(kCheckShowCurrent)->click();
  EXPECT_EQ(dialog.Item<QListWidget>(kAttrList)->count(), 4);
  EXPECT_EQ(FindAttribute(part, AttrName("USER1")), nullptr);
  dialog.accept();
  EXPECT_EQ(dialog.result(), kIdOk);
  EXPECT_NE(FindAttribute(part, AttrName("USER1")), nullptr);
  EXPECT_STREQ(GetAttributeText(part, kAttrIdCost), "12");
  EXPECT_EQ(part->showCurrent, 0);
}

// A go-to step onto a part without visible rows (the next type is
// ground's) leaves nothing of the last part in the name and value boxes.
TEST_F(AttributeDialogTest, GoToAPartWithoutRowsClearsTheBoxes) {
  ComponentDef ground;
  ComponentItem* g = AddPart(ground, kRowGround, "Ground");
  CGetParametersDlg dialog(doc.get(), part);
  dialog.Initialize();
  EXPECT_EQ(dialog.Item<QLineEdit>(kAttrNameEdit)->text().toStdString(), "MODEL");
  dialog.OnGoTo(kGoToNextType);
  ASSERT_EQ(dialog.Session().Item(), g);
  EXPECT_EQ(dialog.Item<QListWidget>(kAttrList)->count(), 0);
  EXPECT_EQ(dialog.Item<QLineEdit>(kAttrNameEdit)->text().toStdString(), "");
  EXPECT_TRUE(dialog.Item<QLineEdit>(kAttrNameEdit)->isReadOnly());
  EXPECT_EQ(dialog.Item<QComboBox>(kAttrValueBox)->currentText().toStdString(), "");
  dialog.reject();
}

// The model list shows the libraries' names sorted, the part's own model
// selected; picking one on the model row makes it the part's model.
TEST_F(AttributeDialogTest, ModelListOffersTheLibrariesModels) {
  CGetParametersDlg dialog(doc.get(), part);
  std::vector<int> asked;
  dialog.libraryModelNames = [&](int modelType, int) {
    asked.push_back(modelType);
    return std::vector<std::string>{"D2", "d1", "D1N4148"};
  };
  dialog.Initialize();
  auto* models = dialog.Item<QListWidget>(kAttrModelList);
  ASSERT_EQ(models->count(), 3);
  EXPECT_EQ(models->item(0)->text().toStdString(), "d1");
  EXPECT_EQ(models->item(1)->text().toStdString(), "D1N4148");
  ASSERT_NE(models->currentItem(), nullptr);
  EXPECT_EQ(models->currentItem()->text().toStdString(), "D1N4148");
  models->setCurrentRow(0);
  emit models->itemClicked(models->item(0));
  EXPECT_EQ(dialog.Item<QComboBox>(kAttrValueBox)->currentText().toStdString(), "d1");
  // Listed once for the model type, however often the row is selected.
  dialog.SelectRow(0);
  dialog.SelectRow(1);
  EXPECT_EQ(asked.size(), 1u);
  dialog.accept();
  EXPECT_STREQ(GetAttributeText(part, kAttrIdModel), "d1");
}

// A click on the model type's link opens the part's web search; hovering
// it with the hint bar on shows the link.
TEST_F(AttributeDialogTest, ModelTypeLinkOpensThePartsWebSearch) {
  CGetParametersDlg dialog(doc.get(), part);
  std::vector<std::string> opened;
  dialog.webSearchPattern = [] { return std::string("https://find.example/?q=%s"); };
  dialog.openLink = [&](const std::string& link) { opened.push_back(link); };
  dialog.Initialize();
  auto* link = dialog.Item<CBlueLabel>(kAttrModelTypeLabel);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->font().underline());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(link, &press);
  QApplication::sendEvent(link, &release);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://find.example/?q=D1N4148"}));
  dialog.show();
  auto* hints = dialog.Item<QCheckBox>(kAttrHintBar);
  const bool wasOn = hints->isChecked();
  if (!wasOn) hints->click();
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(link, &enter);
  EXPECT_NE(dialog.HintText().find("\nhttps://find.example/?q=D1N4148"), std::string::npos)
      << dialog.HintText();
  // The other controls show their own hints.
  QApplication::sendEvent(dialog.GetDlgItem(kAttrAdd), &enter);
  EXPECT_EQ(dialog.HintText(), "Add an attribute.");
  QApplication::sendEvent(dialog.GetDlgItem(kAttrChangeOthers), &enter);
  EXPECT_EQ(dialog.HintText(), "Give the selected attribute's value to other parts of the same type.");
  if (!wasOn) hints->click();  // the hint bar's state is the process's
  dialog.reject();
}

// A WAV file source's Play sounds the file its FILE names (as the box
// holds it); other parts have no Play.
TEST_F(AttributeDialogTest, WavSourcePlaysItsFile) {
  std::vector<std::string> played;
  const auto player = [&](const std::string& file) { played.push_back(file); };
  int withModel = 0;
  {
    CGetParametersDlg diode(doc.get(), part);
    diode.playWavFile = player;
    diode.Initialize();
    EXPECT_FALSE(diode.GetDlgItem(kAttrPlay)->isVisibleTo(&diode));
    withModel = diode.height();
    diode.reject();
  }
  ComponentDef wavDef;
  ComponentItem* wav = AddPart(wavDef, kTypeWavSource, "WAV File Source");
  for (auto [name, value] : {std::pair{"PART", "V1"}, {"FILE", "old.wav"}, {"CHANNEL", "0"}}) {
    ASSERT_EQ(Set(AddAttribute(wav), LookupAttributeIndex(name), value), 0);
  }
  CGetParametersDlg dialog(doc.get(), wav);
  dialog.playWavFile = player;
  dialog.Initialize();
  auto* play = dialog.Item<QPushButton>(kAttrPlay);
  ASSERT_TRUE(play->isVisibleTo(&dialog));
  // No model: no model area, the window ends below the Play row.
  EXPECT_LT(dialog.height(), withModel);
  EXPECT_LE(play->geometry().bottom(), dialog.height());
  dialog.SelectRow(1);
  auto* box = dialog.Item<QComboBox>(kAttrValueBox);
  box->setEditText("tone.wav");
  play->click();
  EXPECT_EQ(played, (std::vector<std::string>{"tone.wav"}));
  dialog.reject();
  EXPECT_STREQ(GetAttributeText(wav, kAttrIdFile), "old.wav");
}

// An IBIS buffer's model is chosen by the same button ("IBIS..."), which
// is greyed while an analysis kind is current.
TEST_F(AttributeDialogTest, IbisButtonOnlyWhileNoAnalysisIsCurrent) {
  ComponentDef ibisDef;
  ComponentItem* buffer = AddPart(ibisDef, kRowSubckt, "IbisDrv");
  ibisDef.flags |= kDefIbisBuffer;
  ibisDef.pins.assign(1, PinDef{});
  ibisDef.pins[0].name = "In";
  for (auto [name, value] : {std::pair{"PART", "U3"}, {"NAME", "DRV"}})
    ASSERT_EQ(Set(AddAttribute(buffer), LookupAttributeIndex(name), value), 0);
  for (const int analysis : {-1, 0}) {
    SetCurrentAnalysisType(analysis);
    CGetParametersDlg dialog(doc.get(), buffer);
    dialog.chooseIbisModel = [](QWidget*, int, IbisModelChoice*) { return false; };
    dialog.Initialize();
    auto* button = dialog.Item<QPushButton>(kAttrPlay);
    EXPECT_TRUE(button->isVisibleTo(&dialog));
    EXPECT_EQ(button->text(), "IBIS...");
    EXPECT_EQ(button->isEnabled(), analysis < 0) << analysis;
    dialog.reject();
  }
  SetCurrentAnalysisType(-1);
}

TEST_F(AttributeDialogTest, ColourButtonsShowPicturesPatternsOrSwatches) {
  ColorValue line = ColorDefault, fill = ColorNone, pattern = FillEffectFlag | 3, red = 0x0000FF;
  EXPECT_EQ(ColorSwatchOf(&line, true).kind, ColorSwatch::kPicture);
  EXPECT_EQ(ColorSwatchOf(&line, true).pictureX, 16);
  EXPECT_EQ(ColorSwatchOf(&fill, true).pictureX, 0);
  EXPECT_EQ(ColorSwatchOf(&pattern, true).kind, ColorSwatch::kPattern);
  EXPECT_EQ(ColorSwatchOf(&red, true).kind, ColorSwatch::kColour);
  EXPECT_EQ(ColorSwatchOf(&red, false).kind, ColorSwatch::kNone);
  EXPECT_EQ(ColorSwatchOf(nullptr, true).kind, ColorSwatch::kNone);
  const RectI r = SwatchRect(RectI{0, 0, 80, 20});
  EXPECT_EQ(r.left, 65);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 75);
  EXPECT_EQ(r.bottom, 15);
  // A swatch drawn on the button: red pixels inside its rectangle.
  CColorButton button("Color");
  button.colour = &red;
  button.resize(80, 20);
  const QImage image = button.grab().toImage();
  EXPECT_EQ(image.pixel(70, 10) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(AttributeDialogTest, ZoomStepsStopAtTheLimits) {
  double z = 1.0;
  ZoomSizeRule rule;
  rule.SetBaseFontHeight(10, &z);
  int steps = 0;
  while (rule.ZoomIn(&z)) ++steps;
  // The size before the step is compared: 74.3 still grows, to 89.2.
  EXPECT_EQ(steps, 12);
  EXPECT_NEAR(10 * z, 89.16, 0.01);
  while (rule.ZoomOut(&z)) {
  }
  EXPECT_LE(10 * z, 8.0 + 1e-9);
  // A small font opens raised to the smallest size; a zero height changes
  // nothing; a negative height compares by its size.
  z = 1.0;
  rule.SetBaseFontHeight(4, &z);
  EXPECT_DOUBLE_EQ(z, 2.0);
  rule.SetBaseFontHeight(0, &z);
  EXPECT_DOUBLE_EQ(z, 2.0);
  EXPECT_EQ(rule.size, 4);
  rule.SetBaseFontHeight(-160, &z);
  EXPECT_DOUBLE_EQ(z, 0.5);
  EXPECT_EQ(rule.Shown(z), -80);
}

TEST_F(AttributeDialogTest, ExpandedTextCancelPutsTheFontBack) {
  AttributeNode* model = FindAttribute(part, kAttrIdModel);
  model->font.SetDefault();
  model->font.style = 0x70;
  const FontDesc before = model->font;
  CZoomEditDlg::ZoomFactor() = 1.0;
  CExpandAttTextDlg expand(nullptr, doc.get(), model, "D1N4148");
  expand.Initialize();
  EXPECT_EQ(expand.windowTitle().toStdString(), "MODEL");
  EXPECT_EQ(model->font.style & 0x70, 0);
  expand.OnZoomIn();
  EXPECT_DOUBLE_EQ(CZoomEditDlg::ZoomFactor(), 1.2);
  expand.reject();
  EXPECT_EQ(model->font.style, before.style);
  EXPECT_EQ(model->font.height, before.height);
  CZoomEditDlg::ZoomFactor() = 1.0;
}

}  // namespace
}  // namespace orvx

// The component selector dialog offscreen: it starts from the schematic's
// selection, an apply with no action does nothing, and every apply until
// it closes is one undo step "Change Attribute".
#include "desktop/schematic_render/component_selector_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <memory>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

constexpr int kResistor = 2, kCapacitor = 4;

class ComponentSelectorDlgTest : public QtAppTest {
 protected:
  std::unique_ptr<CCirDoc> doc_{NewCircuitDocument()};
  // Owns the definitions, to which the components hold only plain pointers. Each is allocated on
  // its own, so its address stays the same when the vector grows.
  std::vector<std::unique_ptr<ComponentDef>> defs_;

  // Builds one named component. The dialog reads the selection when it starts, so parts must be
  // made and marked before Initialize.
  ComponentItem* Part(int type, const char* name, bool selected) {
    auto def = std::make_unique<ComponentDef>();
    def->type = type;
    ComponentItem* part = doc_->circuit.NewComponent();
    part->definition = def.get();
    part->place.macroInstance = 1;
    defs_.push_back(std::move(def));
    doc_->circuit.SetAttribute(part, kAttrIdPart, name, false);
    if (selected) part->style.flags |= kStyleSelected;
    return part;
  }
  static QStringList Selected(QListWidget* list) {
    QStringList texts;
    for (int r = 0; r < list->count(); ++r)
      if (list->item(r)->isSelected()) texts << list->item(r)->text();
    return texts;
  }
  // Replaces the list's selection, as a click on one row would. A text that matches no row leaves
  // nothing selected.
  static void Choose(QListWidget* list, const QString& text) {
    list->clearSelection();
    for (QListWidgetItem* item : list->findItems(text, Qt::MatchExactly)) item->setSelected(true);
  }
};

TEST_F(ComponentSelectorDlgTest, NothingSelectedOpensEmptyAndNoActionAppliesNothing) {
  Part(kResistor, "R1", false);
  CAttChangeDlg dialog(doc_.get(), nullptr);
  dialog.Initialize();
  EXPECT_EQ(dialog.List(kSelectorTypeList)->count(), 1);
  EXPECT_TRUE(Selected(dialog.List(kSelectorTypeList)).isEmpty());
  EXPECT_EQ(dialog.List(kSelectorPartList)->count(), 0);
  EXPECT_EQ(dialog.List(kSelectorAttributeList)->count(), 0);
  EXPECT_EQ(dialog.PreviewText(), "Value");
  // The preview trims the value; while the field was empty it showed the word "Value".
  dialog.findChild<QLineEdit*>("1601")->setText("  10k ");
  EXPECT_EQ(dialog.PreviewText(), "10k");
  // Compared with the count before the apply rather than with zero, so the test does not depend on
  // what building the part recorded.
  const int steps = doc_->undoList.count;
  dialog.OnApply();
  EXPECT_EQ(doc_->undoList.count, steps);
  EXPECT_FALSE(doc_->modified);
}

TEST_F(ComponentSelectorDlgTest, StartsFromTheSelectionAndTwoAppliesAreOneStep) {
  for (const char* n : {"C1", "C2", "C3"}) Part(kCapacitor, n, true);
  Part(kCapacitor, "C4", false);
  // The resistor is selected too, yet the dialog starts on capacitors alone. The part list then
  // shows all four capacitors and marks only the three that were selected.
  Part(kResistor, "R1", true);
  CAttChangeDlg dialog(doc_.get(), nullptr);
  dialog.Initialize();
  EXPECT_EQ(Selected(dialog.List(kSelectorTypeList)), QStringList{"Capacitor"});
  EXPECT_EQ(dialog.List(kSelectorPartList)->count(), 4);
  EXPECT_EQ(Selected(dialog.List(kSelectorPartList)), (QStringList{"C1", "C2", "C3"}));
  Choose(dialog.List(kSelectorActionList), "Add");
  // Add takes the name of the new attribute from field 1605, so there is nothing to pick in the
  // attribute list.
  EXPECT_FALSE(dialog.List(kSelectorAttributeList)->isEnabled());
  dialog.findChild<QLineEdit*>("1605")->setText("TOL");
  dialog.findChild<QLineEdit*>("1601")->setText("5%");
  const int steps = doc_->undoList.count;
  dialog.OnApply();
  // The dialog is still open, so this apply joins the undo step of the first. TOL can be chosen in
  // the attribute list because the first apply created it.
  Choose(dialog.List(kSelectorActionList), "Show Value");
  Choose(dialog.List(kSelectorAttributeList), "TOL");
  dialog.OnApply();
  EXPECT_EQ(doc_->undoList.count, steps + 1);
  ASSERT_NE(doc_->CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(doc_->CurrentUndoRecord()->label, "Change Attribute");
  EXPECT_TRUE(doc_->modified);
  // Counts over every item of the circuit. C4 was not selected and R1 is of another type, so only
  // C1 to C3 may have TOL with its value shown.
  int shown = 0;
  for (CNode* n = doc_->circuit.items.head; n; n = n->next)
    if (AttributeNode* a = FindAttribute(static_cast<DrawingItem*>(n), AttrName("TOL")))
      shown += (a->displayFlags & kAttrShowValue) ? 1 : 0;
  EXPECT_EQ(shown, 3);
}

}  // namespace
}  // namespace orvx

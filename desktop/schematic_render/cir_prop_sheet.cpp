/*
 * Builds the tabbed settings sheet of a circuit or SPICE text and does the follow-up work once
 * values are stored. The pages receive pointers into the caller's own settings, so that data has
 * to outlive the sheet. Kind 1 gets seven pages and kind 2 four; the grid, format and view
 * pointers then stay null and are tested before use. Each button handler runs the base class first
 * and refreshes the view last, so the refresh comes after the base class has dealt with the
 * button.
 */
#include "desktop/schematic_render/cir_prop_sheet.h"

#include <cstdio>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/circuit_services.h"
#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/toolbar_page.h"
#include "schematic/grid_text_formulas.h"
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_settings_pages.h"
#include "shell/prefs/default_records.h"

namespace orvx {

namespace {

// The caption every document's property sheet takes: string 13850 filled
// with the document's path.
std::string SheetCaption(const std::string& path) {
  // The resource string is itself the printf pattern that takes the path. A caption over 1023
  // characters is cut to fit the buffer.
  char format[128];
  LoadResString(format, sizeof format, 13850);
  char caption[1024];
  std::snprintf(caption, sizeof caption, format, path.c_str());
  return caption;
}

// Both constructors pass the addresses of these two, so circuit and text sheets share one position
// and one page index while the program runs.
PointI g_sheetPosition{-1, -1};
int g_sheetPage = 0;

// A refresh of the panes after values changed: 65592 while a dynamic
// analysis shows its values, 56 otherwise.
constexpr int kHintDynamicRefresh = 65592;

}  // namespace

// The initialisers already read the document, so it must not be null; OpenCircuitPropertySheet
// tests that beforehand.
CCirPropSheet::CCirPropSheet(CCirDoc* document, QWidget* parent)
    : CPropertySheet2(SheetCaption(document->pathName), &g_sheetPosition, parent, &g_sheetPage),
      document_(document),
      circuit_(&document->circuit),
      kind_(document->circuit.documentKind == kDocSpiceText ? 2 : 1) {
  markChanged_ = [document] { document->DocumentChanged(); };
  // Room for the seven tabs side by side.
  setMinimumWidth(640);
  colour_ = new CCirColorFontPage(&document->circuit);
  AddPage(colour_);
  if (kind_ == 1) {
    grid_ = new CCirGridTextPage(&document->circuit);
    AddPage(grid_);
  }
  spice_ = new CSpiceTypePage(&document->fileSettings.spiceType);
  AddPage(spice_);
  if (kind_ == 1) {
    DefaultRecords& d = Defaults();
    // Static because the format page keeps the pointer to this array, and a local one would be
    // gone when the constructor returns. The order must match the page's buttons: node voltage,
    // path delay, warning, grid text formula.
    static FormatSpec* const kDefaults[kCirFormatCount] = {&Defaults().nodeVoltage, &Defaults().pathDelay,
                                                          &Defaults().warning, &Defaults().gridTextFormula};
    format_ = new CCirFormatPage(document->fileSettings.numberFormats, kDefaults, false);
    AddPage(format_);
    CircuitWindowLayout& l = document->fileSettings.layout;
    // Both targets are filled by position, so the two lists must name the same settings in the
    // same order; swapping two integer fields would still compile.
    CirViewTarget own{&l.gridUser, &l.graphPaper, &document->shapeGroups, &l.calcRMS,
                      &l.calcAVG,  &l.calcPeak,   &l.calcVoltage,         &l.displayMeasure};
    CirViewTarget defaults{&d.userGrid, &d.graphPaper, &d.shapeGroups.items, &d.calcRms,
                           &d.calcAvg,  &d.calcPeak,   &d.calcVoltage,       &d.measureMode};
    view_ = new CCirViewPage(own, defaults, false);
    AddPage(view_);
  }
  info_ = new CCTInfoPage(&document->infoPageFlags, kind_, false);
  AddPage(info_);
  toolBar_ = new CToolBarPage(kind_ == 1 ? kKindCircuit : kKindSpiceText);
  AddPage(toolBar_);
}

// document_ stays null here, which makes AfterStore return at once. The pointers inside text must
// outlive the sheet, while the struct itself is needed only during construction.
CCirPropSheet::CCirPropSheet(const CirSheetText& text, QWidget* parent)
    : CPropertySheet2(SheetCaption(text.path), &g_sheetPosition, parent, &g_sheetPage),
      circuit_(text.circuit),
      kind_(2),
      markChanged_(text.markChanged) {
  colour_ = new CCirColorFontPage(text.circuit);
  colour_->SetSaveOptionsFlag(text.saveOptions);
  AddPage(colour_);
  spice_ = new CSpiceTypePage(text.dialect);
  AddPage(spice_);
  info_ = new CCTInfoPage(text.info, 2, false);
  AddPage(info_);
  toolBar_ = new CToolBarPage(kKindSpiceText);
  AddPage(toolBar_);
}

// Looks at the colour and grid-text pages only; edits on the other pages do not show up here.
bool CCirPropSheet::Changed() const {
  return colour_->Changed() || (grid_ && grid_->Changed());
}

bool CCirPropSheet::ViewPageOpened() const { return view_ && view_->Opened(); }

// Expects the pages to have stored their values already, since it applies the document's shape
// groups as they stand.
void CCirPropSheet::AfterStore() {
  if (kind_ != 1 || !document_) return;
  CCirThread& c = document_->circuit;
  c.ApplyShapeGroups(document_->shapeGroups);
  // During a dynamic analysis the formulas show run values: count them
  // changed rather than evaluate them now.
  const bool dynamic = CircuitServices::Environment().dynamicMode;
  const bool changed = dynamic || EvaluateGridTextFormulas(c, false) != 0;
  if (changed && c.view) c.view->RefreshView(dynamic ? kHintDynamicRefresh : kHintRepaintSchematic);
}

// AfterStore refreshes only when a formula changed and does nothing for text, so the refresh here
// is unconditional.
void CCirPropSheet::OnApplyNow() {
  CPropertySheet2::OnApplyNow();
  AfterStore();
  if (circuit_ && circuit_->view) circuit_->view->RefreshView(kHintRepaintSchematic);
}

void CCirPropSheet::OnOK() {
  CPropertySheet2::OnOK();
  // The settings count as an edit whether or not one changed.
  if (markChanged_) markChanged_();
  AfterStore();
  if (circuit_ && circuit_->view) circuit_->view->RefreshView(kHintRepaintSchematic);
}

void CCirPropSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  if (circuit_ && circuit_->view) circuit_->view->RefreshView(kHintRepaintSchematic);
}

int OpenCircuitPropertySheet(CCirDoc* document, QWidget* parent) {
  if (!document) return 0;
  CCirPropSheet sheet(document, parent);
  const int result = sheet.DoModal();
  // The result is not consulted, so this also runs after Cancel.
  if (sheet.DocumentKind() == 1 && sheet.ViewPageOpened()) {
    CCirThread& c = document->circuit;
    c.ApplyShapeGroups(document->shapeGroups);
    for (CNode* n = c.items.head; n; n = n->next) static_cast<DrawingItem*>(n)->boundsDirty = 1;
  }
  return result;
}

}  // namespace orvx

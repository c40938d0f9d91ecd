// The circuit window's schematic commands: display switches and grid
// styles, the fit and the split layouts, alignment, enabling and disabling
// the selection, the flags, the next object, the navigation keys.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "circuit/edit_cursors.h"
#include "circuit/grid_text.h"
#include "core/profile/palette.h"
#include "core/resources/command_strings.h"
#include "platform/gui/color_grid.h"
#include "platform/gui/color_popup.h"
#include "platform/gui/dialog2.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/font_page.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/view_host.h"
#include "schematic/attribute_align.h"
#include "schematic/items_extent.h"
#include "schematic/render/attribute_align_dlg.h"
#include "schematic/render/cir_window_view.h"
#include "schematic/schematic_commands.h"

namespace orvx {
namespace {

// Decides which schematic commands are available and carries them out for the pane that is
// current. UpdateSchematicCommand works out the enabled and checked state and sometimes the menu
// text. RunSchematicCommand asks it again before acting, so menus, toolbar buttons and keys follow
// the same rules. The work then goes to the circuit, to helpers that change the selection, or to
// the pane methods here, and ends in most cases with a repaint. The drop-down menus stay open
// after the method that builds them returns, so the menu and the pane it was opened for are kept
// as members until a choice comes back through RunSchematicCommand.
constexpr int kFlagList = 17319;
constexpr int kGridUserText = 17430;
constexpr int kScrollBar = 17;  // the width the split rules keep free
// Added to the schematic's scroll position in both directions when page text is moved there, so
// the text does not land exactly in the corner.
constexpr int kTextMoveOffset = 24;

// The flags dialog: the labels with OK and Cancel; the row chosen.
class CGoToFlagDlg : public CDialog2 {
 public:
  // The row chosen is later used as an index into the caller's flag vector, so the list has to
  // keep the order of the labels: sorting or filtering it here would send the user to another
  // flag.
  CGoToFlagDlg(QWidget* parent, std::vector<std::string> labels)
      : CDialog2(17318, parent), labels_(std::move(labels)) {}
  // Stays -1 when the dialog is cancelled or OK is pressed with no row selected; the caller takes
  // that as no jump.
  int chosen = -1;

 protected:
  bool OnInitDialog() override {
    CDialog2::OnInitDialog();
    if (auto* list = Item<QListWidget>(kFlagList)) {
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      for (const std::string& label : labels_) list->addItem(QString::fromStdString(label));
      // The first flag is offered, so that Enter goes there at once.
      if (list->count() > 0) list->setCurrentRow(0);
      list->setFocus();
    }
    return true;
  }
  // Reads the selected row first and only then lets the base class finish the dialog. An empty
  // list has no selected items and gives -1.
  void OnOK() override {
    auto* list = Item<QListWidget>(kFlagList);
    chosen = list && !list->selectedItems().isEmpty() ? list->row(list->selectedItems().front()) : -1;
    CDialog2::OnOK();
  }

 private:
  // Held by the dialog because the list is filled in OnInitDialog, not in the constructor.
  std::vector<std::string> labels_;
};

// Menu strings can carry a shortcut after a tab, which is cut off here: "Fit\tF6" becomes "Fit".
// Ampersands that mark the access key stay in, so a caller that needs plain text has to remove
// them, as the align commands do.
std::string MenuTextOf(int id) {
  std::string text(CommandMenuString(id));
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  return text;
}

}  // namespace

// The gate for both the update and the run method. The range tests accept every id between their
// ends, so the numeric order of the command ids matters. An accepted id without a branch of its
// own falls through to the navigation rule in UpdateSchematicCommand, enabled when there are
// pages, and RunSchematicCommand then does no more than repaint.
bool CCirWindowView::IsSchematicCommand(int id) {
  return IsDisplayOptionCommand(id) || id == kCmdGridStyles || id == kCmdMeasuredValues ||
         (id >= kCmdFitCircuit && id <= kCmdSplitTextVertical) || id == kCmdSplitTextHorizontal ||
         id == kCmdToggleText || (id >= kCmdAlignFirst && id <= kCmdAlignLast) || id == kCmdDisable ||
         id == kCmdEnable || id == kCmdSelectNextObject || id == kCmdGoToFlag || id == kCmdAlignAttributes ||
         id == kCmdColour || (id >= kCmdSwatchFirst && id <= kCmdSwatchLast) || id == kCmdMoveText ||
         id == kCmdFont ||
         (id >= kCmdFlagFirst && id <= kCmdFlagLast) || (id >= kCmdScrollOrigin && id <= kCmdPageRight);
}

// Walks the circuit's whole list of grid texts, since selected texts may lie on other pages too. A
// text counts only when it is selected, lies on the current pane's section and page, and has macro
// instance 1.
bool CCirWindowView::GridTextSelectedOnPage() const {
  const CCirThread& c = document_->circuit;
  const int pane = model_.currentPane;
  const int section = c.GetCurrentSectionOfView(pane), page = c.GetCurrentPageIndexOfView(pane);
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    const auto* t = static_cast<const GridTextItem*>(n);
    if ((t->style.flags & kStyleSelected) && t->place.section == section && t->place.page == page &&
        t->place.macroInstance == 1)
      return true;
  }
  return false;
}

// Returns false for an id it does not handle and leaves the outputs untouched; true means enabled
// and checked have been set. Both of those pointers are required, while text may be null and is
// written only for the few commands whose wording depends on state. A caller should therefore
// start with an empty string and keep its own text if it is still empty.
bool CCirWindowView::UpdateSchematicCommand(int id, bool* enabled, bool* checked, std::string* text) {
  CCirThread& c = document_->circuit;
  if (id == kCmdZoomInView || id == kCmdZoomOutView) {
    // No zoom past the table's ends (0.25 in, 16 out).
    *checked = false;
    // The scale counts circuit units per pixel, so a smaller number is a closer view. At 0.25
    // zooming in is disabled, at 16 zooming out is.
    const double zoom = input_.PaneScale(model_.currentPane);
    *enabled = c.sectionCount > 0 && (id == kCmdZoomInView ? zoom > ZoomStep(kZoomSteps - 1) : zoom < ZoomStep(0));
    return true;
  }
  if (!IsSchematicCommand(id)) return false;
  const CircuitFileSettings& settings = document_->fileSettings;
  const bool pages = c.sectionCount > 0;
  const int pane = model_.currentPane;
  const bool schematicPage = pages && c.GetCurrentPageTypeOfView(pane) == kPageSchematic;
  const bool run = ViewHost().RunInProgress();
  const bool topLevel = model_.level <= 1;
  const SplitterLayout layout = Splitters();
  // A splitter counts only when a position is stored and the laid-out bar falls inside the client
  // area. A stored position whose bar ends up at or beyond the edge shows no second pane, so it is
  // not treated as a split.
  const bool split = (document_->splitterX > 0 && layout.splitX < input_.client.right - input_.client.left) ||
                     (document_->splitterY > 0 && layout.splitY < input_.client.bottom - input_.client.top);
  *checked = false;
  *enabled = true;
  if (IsDisplayOptionCommand(id) || id == kCmdGridStyles) {
    *checked = DisplayOptionChecked(settings, id);
    // Needs either values already shown from a run or a current analysis. The animation callback
    // may be unset, so it is tested before it is called.
    if (id == kCmdNodeVoltages)
      *enabled = document_->runValuesShown[0] != 0 || (animation.analysisKind && animation.analysisKind() >= 0);
    // The menu string serves as a printf format with one int argument, so it may hold a single %d
    // and no other conversion. With a grid setting of 8 the fallback reads "Bold Grid Every 8".
    // The result is cut to 95 characters by the buffer.
    if (id == kGridBoldUser && text) {
      std::string format(CommandMenuString(kGridUserText));
      if (format.empty()) format = "Bold Grid Every %d";
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, format.c_str(), settings.layout.gridUser);
      *text = buffer;
    }
    return true;
  }
  switch (id) {
    case kCmdMeasuredValues:
      *enabled = settings.layout.calcRMS || settings.layout.calcAVG || settings.layout.calcPeak;
      return true;
    case kCmdFitCircuit:
      *enabled = schematicPage;
      return true;
    case kCmdNormalCircuit:
      *enabled = split;
      return true;
    case kCmdSpaceSplitters:
      *enabled = split && !SubcircuitShown();
      return true;
    case kCmdSplitTextVertical:
    case kCmdSplitTextHorizontal:
    case kCmdToggleText:
      *enabled = !SubcircuitShown();
      return true;
    case kCmdDisable:
    case kCmdEnable:
      *enabled = topLevel && schematicPage && !run && c.CountSelected(3, nullptr) > 0;
      return true;
    // Exactly one object has to be selected, because it is the starting point from which the next
    // one is found.
    case kCmdSelectNextObject:
      *enabled = topLevel && c.CountSelected(3, nullptr) == 1;
      return true;
    case kCmdGoToFlag:
      *enabled = !FlagTexts(c).empty();
      return true;
    case kCmdColour: {
      // Also on a Text or Info page, whose own colour command is its editor's.
      const bool texts = c.CountSelected(2 | 8, nullptr) > 0 || c.CountSelected(1, nullptr) > 0;
      *enabled = topLevel && schematicPage && texts;
      return true;
    }
    // Outside a schematic page the font belongs to the page itself, so no selection is needed. On
    // a schematic page something has to be selected; the mask 11 is 1 | 2 | 8, the same kinds the
    // colour command counts in two calls.
    case kCmdFont:
      *enabled = topLevel && pages &&
                 (!schematicPage || c.CountSelected(11, nullptr) > 0);
      return true;
    // The command works in both directions. From a text page it needs a non-empty selection in the
    // page's editor; start and end remain 0 when there is no editor window, which disables it.
    // From a schematic page it needs a selected grid text on that page.
    case kCmdMoveText: {
      CircuitPage* page = pages ? c.GetCurrentPageOfView(pane) : nullptr;
      if (page && IsTextPageType(page->Type)) {
        std::int64_t start = 0, end = 0;
        if (page->textWindow) page->textWindow->GetSelection(&start, &end);
        *enabled = !run && end > start;
      } else {
        *enabled = !run && topLevel && schematicPage && GridTextSelectedOnPage();
      }
      return true;
    }
    // The pointer to the last selected item is used only when the count is exactly one. Otherwise
    // the menu text is built for no item at all.
    case kCmdAlignAttributes: {
      void* last = nullptr;
      const bool one = c.CountSelected(1, &last) == 1 && last;
      *enabled = one && topLevel && !run;
      if (text) *text = AlignAttributesMenuText(one ? static_cast<DrawingItem*>(last) : nullptr);
      return true;
    }
    default:
      break;
  }
  if (id >= kCmdAlignFirst && id <= kCmdAlignLast) {
    *enabled = pages && FindAlignReference(*document_, c.GetCurrentSectionOfView(pane),
                                           c.GetCurrentPageIndexOfView(pane))
                            .Exists();
    return true;
  }
  // Flag commands are numbered from kCmdFlagFirst by position: with three flags, offsets 0 to 2
  // are enabled and offset 3 is not.
  if (id >= kCmdFlagFirst && id <= kCmdFlagLast) {
    *enabled = static_cast<int>(FlagTexts(c).size()) > id - kCmdFlagFirst;
    return true;
  }
  if (id >= kCmdSwatchFirst && id <= kCmdSwatchLast) {
    *enabled = topLevel && !run && c.CountSelected(11, nullptr) > 0;
    return true;
  }
  // The navigation keys act wherever the window shows a page.
  *enabled = pages;
  return true;
}

// Puts a section's current schematic and text page side by side or one above the other. Nothing
// changes unless both pages exist and have the right types. Setting one splitter clears the other,
// so a split into four becomes a split into two.
void CCirWindowView::ShowPageSplit(bool vertical) {
  CCirThread& c = document_->circuit;
  if (c.sectionCount <= 0 || SubcircuitShown()) return;
  const int section = c.GetCurrentSectionOfView(model_.currentPane);
  const int schematic = c.GetCurrentSchematicPage(section), text = c.GetCurrentTextPage(section);
  const CircuitPage* s = c.GetPage(section, schematic);
  const CircuitPage* t = c.GetPage(section, text);
  if (!s || !t || s->Type != kPageSchematic || !IsTextPageType(t->Type)) return;
  const int w = input_.client.right - input_.client.left, h = input_.client.bottom - input_.client.top;
  // The schematic on the left (top), its Text page on the right (bottom).
  if (vertical) {
    // A client width of 1004 asks for a split at (1004 - 4) / 2 = 500; StoredSplit turns that into
    // the value the document keeps.
    document_->splitterX = StoredSplit((w - 4) / 2, w, kScrollBar);
    document_->splitterY = 0;
    // Pane 1 is the left one and pane 0 the right one here, while in the horizontal case pane 0 is
    // on top and pane 3 below. The pane numbers do not run in reading order.
    model_.ShowSectionPage(1, section, schematic, true);
    model_.ShowSectionPage(0, section, text, true);
  } else {
    document_->splitterX = 0;
    document_->splitterY = StoredSplit((h - 4) / 2, h, kScrollBar);
    model_.ShowSectionPage(0, section, schematic, true);
    model_.ShowSectionPage(3, section, text, true);
  }
  // The layout has to follow the new splitter values, and the scroll bars follow the layout
  // because they depend on the panes' sizes. The current pane is read again last, since the pane
  // that was current may no longer be shown.
  LayoutPanes();
  for (int p = 0; p < kPaneCount; ++p) UpdatePaneScrollBars(p);
  model_.currentPane = model_.GetFocusPane();
  update();
}

// Chooses a zoom at which the circuit fits the current pane and scrolls so that its middle lies in
// the pane's middle. It acts on schematic pages only and gives up when the pane has no area, which
// also keeps the divisions below from dividing by zero.
void CCirWindowView::FitPane() {
  CCirThread& c = document_->circuit;
  const int pane = model_.currentPane;
  if (c.sectionCount <= 0 || c.GetCurrentPageTypeOfView(pane) != kPageSchematic) return;
  const Rect& a = input_.paneRects[pane];
  const int pw = a.right - a.left, ph = a.bottom - a.top;
  CircuitPage* page = c.GetCurrentPageOfView(pane);
  if (!page || pw <= 0 || ph <= 0) return;
  const int section = c.GetCurrentSectionOfView(pane), index = c.GetCurrentPageIndexOfView(pane);
  Rect grid{}, extent{};
  int flags = kExtentCircuit | kExtentNoTitleBlocks;
  if (document_->fileSettings.titleBlock) flags = kExtentCircuit | kExtentTitleBlocks;
  // When no extent can be determined from the items, the page's own stored extent is used, so the
  // command still has something to fit.
  if (!GetItemsExtent(*document_, &grid, &extent, flags, model_.level, section, index)) extent = page->extentRect;
  // An extent without width or height, such as a single straight wire, is raised to 1 so that the
  // ratios stay above zero.
  const int ew = std::max(1, extent.right - extent.left), eh = std::max(1, extent.bottom - extent.top);
  // The tighter direction decides. An extent of 2000 by 500 in a pane of 800 by 400 needs max(2.5,
  // 1.25) = 2.5 units per pixel.
  const double need = std::max(static_cast<double>(ew) / pw, static_cast<double>(eh) / ph);
  ChooseFitZoom(need, &page->Scale[pane], &page->secondScale[pane]);
  // Read back after ChooseFitZoom, because the centring must use the scale actually chosen. If
  // that is 4 in the example above, the pane covers 3200 by 1600 units, and the scroll position
  // becomes left - 600 and top - 550, leaving equal margins on opposite sides.
  const double s = page->Scale[pane];
  // The extent's middle in the pane's middle.
  input_.ScrollPane(pane, static_cast<std::int32_t>(std::lround(extent.left - (pw * s - ew) / 2)),
                    static_cast<std::int32_t>(std::lround(extent.top - (ph * s - eh) / 2)));
  for (int p = 0; p < kPaneCount; ++p) UpdatePaneScrollBars(p);
  // Scale and scroll position are part of the page, so fitting the view counts as a change to the
  // document.
  document_->modified = true;
  update();
}

// The flag's page is shown before scrolling, because scroll positions are kept per page and pane:
// in the other order the page being left would be scrolled.
void CCirWindowView::GoToFlag(GridTextItem* flag, int pane) {
  if (!flag || pane < 0 || pane >= kPaneCount) return;
  model_.ShowSectionPage(pane, flag->place.section, flag->place.page, false);
  const CircuitPage* page = document_->circuit.GetCurrentPageOfView(pane);
  const std::int32_t x = page ? page->scrollX[pane] : 0, y = page ? page->scrollY[pane] : 0;
  input_.ScrollToPoint(pane, {flag->x, flag->y});
  UpdatePaneScrollBars(pane);
  if (page && page->scrollX[pane] == x && page->scrollY[pane] == y) update();
  update();
}

void CCirWindowView::ShowFlagMenu(QPoint global) {
  const std::vector<FlagMenuEntry> entries = FlagMenuEntries(document_->circuit);
  if (entries.empty()) return;
  // Remembered now because the choice arrives later, when another pane may have become current.
  // The flag commands prefer this pane to the current one.
  flagPane_ = model_.currentPane;
  // popup() returns at once, so a local menu would be destroyed while still on screen. The member
  // keeps it alive until the next drop-down replaces it.
  dropDown_ = std::make_unique<QMenu>(this);
  // Groups of 20 entries; a menu taller than the screen runs on in columns.
  for (const FlagMenuEntry& e : entries) {
    if (e.newColumn) dropDown_->addSeparator();
    QAction* a = dropDown_->addAction(QString::fromStdString(e.text));
    a->setData(e.id);
  }
  QObject::connect(dropDown_.get(), &QMenu::triggered, this,
                   [this](QAction* a) { RunSchematicCommand(a->data().toInt()); });
  dropDown_->popup(global);
}

// Builds the menu for the grid styles or, for any other id, for the measured values. Each entry
// takes its state from UpdateSchematicCommand, so that the menu agrees with what the command would
// do.
void CCirWindowView::ShowOptionDropDown(int id, QPoint global) {
  dropDown_ = std::make_unique<QMenu>(this);
  std::vector<int> ids;
  if (id == kCmdGridStyles)
    ids = {kGridNone, kGridNormal, kGridBold5, kGridBold6, kGridBoldUser, kGraphPaper};
  else
    ids = {17411, 17412, 17413, 17414};
  for (int command : ids) {
    bool enabled = true, checked = false;
    std::string text = MenuTextOf(command);
    std::string own;
    if (UpdateSchematicCommand(command, &enabled, &checked, &own) && !own.empty()) text = own;
    // For measured values the general state is overridden. The mode is the distance from 17411, so
    // 17413 is mode 2: it is checked when displayMeasure is 2 and enabled when calcAVG is set.
    // Mode 0 is always available.
    if (id == kCmdMeasuredValues) {
      const int mode = command - 17411;
      checked = document_->fileSettings.layout.displayMeasure == mode;
      const CircuitWindowLayout& l = document_->fileSettings.layout;
      enabled = mode == 0 || (mode == 1 && l.calcRMS) || (mode == 2 && l.calcAVG) || (mode == 3 && l.calcPeak);
    }
    // An entry without a string shows its command number, so it does not appear as a blank line.
    QAction* a = dropDown_->addAction(QString::fromStdString(text.empty() ? std::to_string(command) : text));
    a->setData(command);
    a->setEnabled(enabled);
    a->setCheckable(true);
    a->setChecked(checked);
  }
  QObject::connect(dropDown_.get(), &QMenu::triggered, this, [this](QAction* a) {
    const int command = a->data().toInt();
    // The measured value modes are stored right here; the grid styles go through
    // RunSchematicCommand like a choice made anywhere else.
    if (command >= 17411 && command <= 17414) {
      document_->fileSettings.layout.displayMeasure = command - 17411;
      document_->modified = true;
      update();
    } else {
      RunSchematicCommand(command);
    }
  });
  dropDown_->popup(global);
}

// Toolbar buttons are found by object name, which has to be the command number in decimal. The
// search climbs from the parent widget outwards and takes the first ancestor whose matching button
// is visible, so a hidden toolbar is passed over.
QPoint CCirWindowView::DropDownPlace(int id) const {
  // Under the window bar's button when it shows, else at the window's corner.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* button = w->findChild<QToolButton*>(QString::number(id)); button && button->isVisible())
      return button->mapToGlobal(QPoint(0, button->height()));
  return mapToGlobal(QPoint(0, 0));
}

// The result tells whether the command belongs to this window, not whether anything happened: a
// disabled or cancelled command also returns true, so the caller does not offer it to another
// handler.
bool CCirWindowView::RunSchematicCommand(int id) {
  if (!IsSchematicCommand(id)) return false;
  bool enabled = false, checked = false;
  if (!UpdateSchematicCommand(id, &enabled, &checked, nullptr)) return false;
  if (!enabled) return true;
  CCirThread& c = document_->circuit;
  CCirDoc& doc = *document_;
  const int pane = model_.currentPane;
  if (IsDisplayOptionCommand(id)) {
    // Tracking in progress is ended before the cross hair setting flips, so it does not run on
    // under the changed setting.
    if (id == kCmdCrossHair) CancelTracking();
    const bool renumber = ApplyDisplayOption(doc.fileSettings, id);
    // Some display options change how nodes are numbered, and ApplyDisplayOption reports this. The
    // nodes are then renumbered before the repaint that shows them.
    if (renumber) c.UpDateTheNodes(true, false, 1, -1);
    if (id != kCmdCrossHair) {
      update();
    } else if (CurrentPageIsSchematic()) {
      if (!doc.fileSettings.show[kShowCrossHair]) HideCrossHair();
      setFocus();
    }
    doc.modified = true;
    return true;
  }
  switch (id) {
    case kCmdGridStyles:
    case kCmdMeasuredValues:
      ShowOptionDropDown(id, DropDownPlace(id));
      return true;
    case kCmdFitCircuit:
      FitPane();
      return true;
    case kCmdColour: {
      const std::int64_t start = SelectionColour(doc);
      // A negative value means there is no colour to start from, and the command ends without
      // opening a chooser. The 64-bit type leaves room for that besides the colour values.
      if (start < 0) return true;
      ColorValue colour = static_cast<ColorValue>(start);
      bool chosen = false;
      // From a toolbar the small popup opens under its button; from a menu or key there is no
      // button to attach to, so the full dialog is used.
      if (CMDIView::IsCommandFromToolbar())
        chosen = ShowLineEffectsPopup(this, &colour, 0, DropDownPlace(kCmdColour));
      else
        chosen = ShowColorDialog(this, &colour, false, true) == 1;
      if (chosen && ApplyColourToSelection(doc, colour)) RefreshView(kHintObjectsChanged);
      update();
      return true;
    }
    case kCmdFont: {
      CircuitPage* page = c.GetCurrentPageOfView(pane);
      if (!page) return true;
      const bool textPage = IsTextPageType(page->Type);
      // For a text page this is the font to edit. On a schematic page it is only a starting value,
      // and the command ends if SelectionFont cannot supply the selection's font.
      FontDesc font = page->display.textFont;
      if (!textPage && !SelectionFont(doc, &font)) return true;
      bool chosen = false;
      // When the chooseFont callback is set it takes the place of the font dialog; chooseFlag does
      // the same for the flag dialog.
      if (chooseFont) {
        chosen = chooseFont(&font);
      } else {
        CFontProp sheet(this, &font, kFaceFilterAll, nullptr);
        chosen = sheet.DoModal() == kIdOk;
      }
      if (!chosen) return true;
      if (textPage) {
        page->display.textFont = font;
        // The font is stored in the page and also handed to an open editor, which would otherwise
        // go on showing the old one.
        if (page->textWindow) page->textWindow->SetFont(font);
        doc.modified = true;
      } else if (ApplyFontToSelection(doc, font)) {
        RefreshView(kHintObjectsChanged);
      }
      update();
      return true;
    }
    case kCmdMoveText: {
      CircuitPage* page = c.GetCurrentPageOfView(pane);
      if (!page) return true;
      const int section = c.GetCurrentSectionOfView(pane);
      // No run starts halfway through the move; one edit is counted at
      // its end instead.
      const bool rerun = animation.automaticRerun && animation.automaticRerun() && animation.setAutomaticRerun;
      if (rerun) animation.setAutomaticRerun(false);
      // The destructor restores automatic rerun on every way out of this case, including early
      // returns added later. It switches rerun on first and then reports the edit, so that the
      // edit is counted with rerun active. If rerun was off beforehand, it does nothing.
      struct RerunAfter {
        AnimationServices& services;
        bool on;
        ~RerunAfter() {
          if (!on) return;
          services.setAutomaticRerun(true);
          if (services.circuitEdited) services.circuitEdited();
        }
      } after{animation, rerun};
      if (IsTextPageType(page->Type)) {
        std::int64_t start = 0, end = 0;
        if (page->textWindow) page->textWindow->GetSelection(&start, &end);
        // The texts land near the top left of what the schematic page shows.
        const CircuitPage* schematic = c.GetPage(section, c.GetCurrentSchematicPage(section));
        // With the schematic scrolled to (300, 100) the text goes to (324, 124). Without a
        // schematic page the position is (24, 24).
        const GridPoint at{(schematic ? schematic->scrollX[pane] : 0) + kTextMoveOffset,
                           (schematic ? schematic->scrollY[pane] : 0) + kTextMoveOffset};
        if (MoveTextToSchematic(doc, section, c.GetCurrentPageIndexOfView(pane), start, end, at)) {
          setFocus();
          RefreshView(kHintTextMoved);
        }
      } else {
        int textPage = c.GetCurrentTextPage(section);
        const CircuitPage* t = c.GetPage(section, textPage);
        // An Info page takes no moved text: the section's first Text page does.
        if (t && t->Type == kPageInfo) {
          // Resetting to -1 lets the loop stop at the first Text page and also marks the case
          // where the section has none; then nothing is moved.
          textPage = -1;
          const CircuitSection* s = c.GetSection(section);
          for (int i = 0; s && i < s->pageCount && textPage < 0; ++i)
            if (s->pages[i].Type == kPageText) textPage = i;
        }
        std::int64_t start = 0, end = 0;
        if (textPage >= 0 &&
            MoveGridTextsToTextPage(doc, section, c.GetCurrentPageIndexOfView(pane), textPage, &start, &end)) {
          // The page is fetched again after the move instead of using the pointer from before it.
          // The moved text is selected in the editor, so the user sees where it arrived.
          if (CircuitPage* target = c.GetPage(section, textPage); target && target->textWindow) {
            target->textWindow->SetSelection(start, end);
            target->textWindow->Focus();
          }
          RefreshView(kHintTextMoved);
        }
      }
      update();
      return true;
    }
    case kCmdAlignAttributes: {
      CAttAlignDlg dialog(&doc, this);
      if (dialog.DoModal() == kIdOk && dialog.changed) RefreshView(kHintObjectsChanged);
      update();
      return true;
    }
    case kCmdNormalCircuit: {
      const int w = input_.client.right - input_.client.left, h = input_.client.bottom - input_.client.top;
      // A client narrower than two scroll bar widths stores twice its width instead of 0: at 30
      // pixels 60 is stored, at 34 or more 0. Height is treated the same way.
      doc.splitterX = w < 2 * kScrollBar ? 2 * w : 0;
      doc.splitterY = h < 2 * kScrollBar ? 2 * h : 0;
      if (CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(3) : nullptr)
        page->scrollX[3] = page->scrollY[3] = 0;
      LayoutPanes();
      for (int p = 0; p < kPaneCount; ++p) UpdatePaneScrollBars(p);
      model_.currentPane = model_.GetFocusPane();
      update();
      return true;
    }
    case kCmdSpaceSplitters: {
      const SplitterLayout now = Splitters();
      const int w = input_.client.right - input_.client.left, h = input_.client.bottom - input_.client.top;
      // Only a splitter that is really in view is centred, by the same test that enables the
      // command. One that is off stays off, so spacing never opens a new pane.
      if (doc.splitterX > 0 && now.splitX < w) doc.splitterX = StoredSplit((w - 4) / 2, w, kScrollBar);
      if (doc.splitterY > 0 && now.splitY < h) doc.splitterY = StoredSplit((h - 4) / 2, h, kScrollBar);
      LayoutPanes();
      for (int p = 0; p < kPaneCount; ++p) UpdatePaneScrollBars(p);
      update();
      return true;
    }
    case kCmdSplitTextVertical:
    case kCmdSplitTextHorizontal:
      ShowPageSplit(id == kCmdSplitTextVertical);
      return true;
    case kCmdToggleText: {
      if (c.sectionCount <= 0) return true;
      const int section = c.GetCurrentSectionOfView(pane);
      // Any page of a text type leads back to the section's current schematic page, any other page
      // to its current text page. The section does not change.
      const bool onText = IsTextPageType(c.GetCurrentPageTypeOfView(pane));
      const int other = onText ? c.GetCurrentSchematicPage(section) : c.GetCurrentTextPage(section);
      model_.ShowSectionPage(pane, section, other, false);
      model_.currentPane = model_.GetFocusPane();
      LayoutPanes();
      update();
      return true;
    }
    case kCmdDisable:
    case kCmdEnable:
      if (SetSelectionEnabled(doc, id == kCmdEnable)) RefreshView(kHintObjectsChanged);
      update();
      return true;
    case kCmdSelectNextObject:
      // nextSearchRect is a member passed by address, so repeated commands share it from one
      // search to the next.
      if (SelectNextObject(doc, c.GetCurrentSectionOfView(pane), c.GetCurrentPageIndexOfView(pane),
                           &nextSearchRect))
        RefreshView(kHintRepaintSchematic);
      update();
      return true;
    case kCmdGoToFlag: {
      if (CMDIView::IsCommandFromToolbar()) {
        ShowFlagMenu(DropDownPlace(kCmdGoToFlag));
        return true;
      }
      const std::vector<GridTextItem*> flags = FlagTexts(c);
      std::vector<std::string> labels;
      // Labels are built in the order of the flags, so that the row returned can index the flags
      // directly.
      for (GridTextItem* f : flags) labels.push_back(FlagLabel(c, *f));
      int chosen = -1;
      if (chooseFlag) {
        chosen = chooseFlag(labels);
      } else {
        CGoToFlagDlg dialog(this, labels);
        if (dialog.DoModal() == kIdOk) chosen = dialog.chosen;
      }
      // Covers both -1 for no choice and an index out of range from the chooseFlag callback.
      if (chosen >= 0 && chosen < static_cast<int>(flags.size())) GoToFlag(flags[static_cast<std::size_t>(chosen)], pane);
      return true;
    }
    default:
      break;
  }
  if (id >= kCmdAlignFirst && id <= kCmdAlignLast) {
    const AlignReference ref =
        FindAlignReference(doc, c.GetCurrentSectionOfView(pane), c.GetCurrentPageIndexOfView(pane));
    std::string label = MenuTextOf(id);
    // The menu text doubles as the label handed to AlignSelection, so the access key mark is
    // removed and the length limited to 50 bytes.
    label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
    if (label.size() > 50) label.resize(50);
    // Alignment kinds count from 1: kCmdAlignFirst is passed as 1, the id after it as 2.
    // Reordering the command ids would change which alignment runs.
    if (AlignSelection(doc, ref, id - kCmdAlignFirst + 1, label)) RefreshView(kHintObjectsChanged);
    update();
    return true;
  }
  if (id >= kCmdSwatchFirst && id <= kCmdSwatchLast) {
    if (ApplyColourToSelection(doc, PaletteColor(id - kCmdSwatchFirst))) RefreshView(kHintObjectsChanged);
    update();
    return true;
  }
  if (id >= kCmdFlagFirst && id <= kCmdFlagLast) {
    const std::vector<GridTextItem*> flags = FlagTexts(c);
    const std::size_t i = static_cast<std::size_t>(id - kCmdFlagFirst);
    // Uses the pane the flag menu was opened for; flagPane_ is negative as long as no pane has
    // been recorded, and then the current pane is used.
    if (i < flags.size()) GoToFlag(flags[i], flagPane_ >= 0 ? flagPane_ : pane);
    return true;
  }
  // The navigation keys.
  CircuitPage* page = c.GetCurrentPageOfView(pane);
  const bool textPage = page && IsTextPageType(page->Type);
  const Rect& a = input_.paneRects[pane];
  switch (id) {
    case kCmdScrollOrigin:
      // Going to the origin or the end moves every visible pane that shows a schematic, unlike the
      // line and page keys, which move the current pane only.
      for (int p = 0; p < kPaneCount; ++p) {
        const CircuitPage* shown = model_.IsPaneVisible(p) ? c.GetCurrentPageOfView(p) : nullptr;
        if (!shown || shown->Type != kPageSchematic) continue;
        input_.ScrollPane(p, 0, 0);
        UpdatePaneScrollBars(p);
      }
      break;
    case kCmdScrollEnd:
      for (int p = 0; p < kPaneCount; ++p) {
        const CircuitPage* shown = model_.IsPaneVisible(p) ? c.GetCurrentPageOfView(p) : nullptr;
        if (!shown || shown->Type != kPageSchematic) continue;
        Rect grid{}, extent{};
        // A pane without an extent keeps its scroll position, as there is no end to go to.
        if (!GetItemsExtent(doc, &grid, &extent, kExtentCircuit, model_.level, c.GetCurrentSectionOfView(p),
                            c.GetCurrentPageIndexOfView(p)))
          continue;
        input_.ScrollToPoint(p, {extent.right, extent.bottom});
        UpdatePaneScrollBars(p);
      }
      break;
    case kCmdLineLeft:
    case kCmdLineRight:
    case kCmdLineUp:
    case kCmdLineDown:
    case kCmdPageUp:
    case kCmdPageDown:
    case kCmdPageLeft:
    case kCmdPageRight: {
      if (!page) break;
      if (textPage) {
        // The page's editor scrolls itself by a page.
        if (page->textWindow && (id == kCmdPageUp || id == kCmdPageDown)) {
          const int first = page->textWindow->FirstVisibleLine();
          page->textWindow->ScrollToLine(std::max(0, first + (id == kCmdPageUp ? -20 : 20)));
        }
        break;
      }
      const bool horizontal = id == kCmdLineLeft || id == kCmdLineRight || id == kCmdPageLeft || id == kCmdPageRight;
      const bool back = id == kCmdLineLeft || id == kCmdLineUp || id == kCmdPageUp || id == kCmdPageLeft;
      // Depends on the four line commands being numbered in one run from kCmdLineLeft to
      // kCmdLineDown; the remaining ids in this case scroll by a page.
      const bool line = id >= kCmdLineLeft && id <= kCmdLineDown;
      const int pixels = horizontal ? a.right - a.left : a.bottom - a.top;
      const int code = line ? (back ? kScrollLineBack : kScrollLineForward) : (back ? kScrollPageBack : kScrollPageForward);
      // Both coordinates start from the current position and only one is recalculated, so
      // scrolling along one axis leaves the other alone.
      std::int32_t x = page->scrollX[pane], y = page->scrollY[pane];
      if (horizontal)
        x = ScrollRequestPosition(code, x, pixels, x);
      else
        y = ScrollRequestPosition(code, y, pixels, y);
      input_.ScrollPane(pane, x, y);
      UpdatePaneScrollBars(pane);
      break;
    }
    case kCmdPreviousPage:
    case kCmdNextPage: {
      if (!page || textPage) break;
      const int section = c.GetCurrentSectionOfView(pane);
      CircuitSection* s = c.GetSection(section);
      if (!s) break;
      int index = c.GetCurrentPageIndexOfView(pane);
      if (id == kCmdPreviousPage) {
        if (index <= 0) break;
        --index;
        // Keeps the tab of the page shown from lying before the first visible tab: going from page
        // 3 to page 2 with FirstTab at 3 sets FirstTab to 2.
        if (index < s->FirstTab[pane]) s->FirstTab[pane] = index;
      } else {
        if (index + 1 >= s->pageCount) break;
        ++index;
      }
      model_.ShowSectionPage(pane, section, index, false);
      break;
    }
    default:
      break;
  }
  update();
  return true;
}

}  // namespace orvx

// The circuit window's editing through the mouse and its dialogs: what a
// double click opens (the animated parts' switches and buttons, a part's
// attribute dialog, an attribute text edited in place, the grid-text sheet,
// the bus, wire, title-block and element dialogs), new texts, the value
// sliders of simple parts, and a picture resized by its corner.
#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <utility>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/item_bounds.h"
#include "circuit/live_states.h"
#include "circuit/page_commands.h"
#include "circuit/title_block_defaults.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/run_preferences.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/gen/generation_services.h"
#include "engine/snap/pin_snap.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/view_gestures.h"
#include "desktop/gui/view_host.h"
#include "plots/plot2d/dynamic_display.h"
#include "schematic/animated_parts.h"
#include "schematic/rename_components.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/bus_dialogs.h"
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_prop_sheet.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/component_selector_dlg.h"
#include "desktop/schematic_render/element_dlg.h"
#include "desktop/schematic_render/graphic_defaults_dlg.h"
#include "desktop/schematic_render/grid_text_sheet.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "desktop/schematic_render/render_tools.h"
#include "schematic/run_value_labels.h"
#include "schematic/selection_edit.h"
#include "shell/prefs/preference_options.h"
#include "shell/sliders/schematic_sliders.h"
#include "shell/sliders/slider_change.h"

namespace orvx {
// Returns true whenever the click lay on a slider, even if no value was written. The list is
// walked to its end, so where sliders overlap each one under the point is set, and the last one
// set is the part left selected.
bool CCirWindowView::ClickComponentSlider(GridPoint client) {
  if (!valueSlidersShown || !valueSlidersShown()) return false;
  const int pane = input_.PaneFromPoint(client);
  if (pane < 0) return false;
  const GridPoint d = input_.PaneToDrawing(pane, client);
  CCirThread& c = document_->circuit;
  const int section = c.GetCurrentSectionOfView(pane), page = c.GetCurrentPageIndexOfView(pane);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool hit = false;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Sliders answer only on parts with macro instance 1 that lie on the section and page this
    // pane shows. The same area on another page must not react.
    if (item->kind != kItemComponent || item->place.macroInstance != 1 || item->place.section != section ||
        item->place.page != page)
      continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (!IsSliderComponent(part) || !c.IsComponentEnabled(item, section) || !IsLiveValueItem(c, *item))
      continue;
    const SliderRect r = ComponentSliderHitRect(part);
    // The edges belong to the slider: with left 10 and right 20, both x = 10 and x = 20 count as
    // hits.
    if (d.x < r.left || d.x > r.right || d.y < r.top || d.y > r.bottom) continue;
    hit = true;
    // Values written with defined names read in the shown run's context.
    CThread* context = SliderDisplayContext(*document_);
    // Must come before the value is set. PaintComponentSlider works out the slider's range from
    // the origin, so it is noted while the part still holds its value from before this click.
    KeepComponentSliderOrigin(*document_, context, part);
    const double value =
        ComponentSliderValueAtPoint(*document_, context, part, d.x, d.y, SchematicSliderPercent(*document_));
    // Only a result of 1 moves the selection, calls valueSliderChanged and repaints. With another
    // result the click still counts as a hit.
    if (SetComponentSliderValue(*document_, context, part, value, true) == 1) {
      // The page's selection is cleared first and the part marked after it. In the other order the
      // part would lose its own mark.
      c.SetSelection(section, page, 1 | 2 | 8, false);
      part->style.flags |= kStyleSelected;
      if (valueSliderChanged) valueSliderChanged();
      update();
    }
  }
  QApplication::restoreOverrideCursor();
  return hit;
}

void CCirWindowView::PaintComponentSlider(CDrawContext& ctx, const ComponentItem& item) {
  if (!ctx.dc || !valueSlidersShown || !valueSlidersShown() || !IsSliderComponent(&item)) return;
  // A part the run leaves out (excluded, or on a page not shown) has no
  // live value to slide.
  if (!IsLiveValueItem(document_->circuit, item)) return;
  // The cast is there for the slider helpers' parameters. The item came in as const and must stay
  // unwritten, since a repaint can happen at any moment.
  auto& part = const_cast<ComponentItem&>(item);
  // Read without writing: painting never changes the part.
  CThread* context = SliderDisplayContext(*document_);
  const SliderRange range = ComponentSliderRange(ComponentSliderOrigin(nullptr, context, &part));
  const double value = ComponentSliderValue(nullptr, context, &part);
  const SliderTrack track = ComponentSliderTrack(&part);
  // The track goes first because the filled thumb rectangle is drawn over it.
  ctx.dc->MoveTo(track.x1, track.y1);
  ctx.dc->LineTo(track.x2, track.y2);
  const SliderRect thumb = ComponentSliderThumb(&part, range, value);
  const BrushSpec old = ctx.dc->SelectBrush(render::SolidBrush(0xC0C0C0));  // the button face
  ctx.dc->Rectangle(RectI{thumb.left, thumb.top, thumb.right, thumb.bottom});
  // The brush that was selected before goes back, so what is painted next does not take the
  // thumb's colour.
  ctx.dc->SelectBrush(old);
}

// Finds the selected picture whose resize corner lies near the point. The list is read from tail
// to head, so of two pictures with the same corner the one later in the list is taken. A hit also
// stores the picture's aspect ratio, which ResizePicture relies on.
DrawingItem* CCirWindowView::PictureHandleAt(int pane, GridPoint drawing) {
  CCirThread& c = document_->circuit;
  // The distance is compared in drawing units, so the constant is scaled by the pane's zoom
  // factor. The cast drops the fraction.
  const int tolerance = static_cast<int>(kHandleTolerance * input_.PaneScale(pane));
  for (CNode* n = c.items.tail; n; n = n->prev) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject ||
        static_cast<GraphicObjectItem*>(item)->objectType != kObjectPicture)
      continue;
    if (!(item->style.flags & kStyleSelected) || item->place.macroInstance != model_.level ||
        item->place.section != c.GetCurrentSectionOfView(pane) ||
        item->place.page != c.GetCurrentPageIndexOfView(pane))
      continue;
    // A picture may be stored with its end before its start, so the corner is the larger of each
    // pair: x = 300 and endX = 100 put the handle at 300.
    const int x = std::max(item->x, item->endX), y = std::max(item->y, item->endY);
    if (std::abs(drawing.x - x) > tolerance || std::abs(drawing.y - y) > tolerance) continue;
    const int w = std::abs(item->endX - item->x), h = std::abs(item->endY - item->y);
    // Height over width: a picture 200 wide and 100 high gives 0.5. A picture with no width or no
    // height gives 0, which ResizePicture takes as no ratio to keep.
    pointer_.pictureAspect = w > 0 && h > 0 ? static_cast<double>(h) / w : 0;
    return item;
  }
  return nullptr;
}

// The top left corner stays fixed and the opposite one follows the mouse. Dragging past the fixed
// corner does not flip the picture, it stops at a size of 1. Afterwards x and y are always the
// smaller coordinates.
void CCirWindowView::ResizePicture(DrawingItem* picture, int, GridPoint drawing) {
  auto* object = static_cast<GraphicObjectItem*>(picture);
  const int left = std::min(object->x, object->endX), top = std::min(object->y, object->endY);
  int width = std::max(1, drawing.x - left), height = std::max(1, drawing.y - top);
  // The width leads and the height follows from the ratio stored when the handle was found: ratio
  // 0.5 and width 301 give 150.5, rounded to 151. Taking the ratio from the current size at each
  // step would let such roundings add up during a drag.
  if (object->keepAspectRatio && pointer_.pictureAspect > 0)
    height = std::max(1, static_cast<int>(std::lround(width * pointer_.pictureAspect)));
  object->x = left, object->y = top;
  object->endX = left + width, object->endY = top + height;
  // The corners have moved, so bounds worked out earlier no longer fit and are marked for renewal.
  object->boundsDirty = 1;
  document_->DocumentChanged();
  RefreshView(kHintRepaintWhileTracking);
}

// A tool without a shape entry is ignored. For the others only the tracking begins here, and no
// object is added yet.
void CCirWindowView::StartGraphicObject(int tool, GridPoint drawing, int pane) {
  ShapeToolStart start;
  if (!ShapeToolStartOf(tool, &start)) return;
  input_.StartShape(start.shapeKind, static_cast<int>(start.trackerFlags), pane, drawing);
  update();
}

namespace {

// The window's side of the animated parts: a switch is clicked anywhere on
// its part; the meter's buttons are its labels where they were drawn.
class WindowAnimationHost : public IAnimatedPartsHost {
 public:
  WindowAnimationHost(CCirWindowView& window, bool running, int pane)
      : window_(window), running_(running), pane_(pane) {}
  // The meter's autoscale state follows its button.
  ~WindowAnimationHost() override {
    // The click may have toggled autoscaleState in the buttons handed out, so it is copied to the
    // meter when the host goes out of scope, whichever way the caller returns. Without buttons
    // handed out meter_ is null and nothing is written.
    if (meter_) meter_->autoscale = buttons_.autoscaleState;
  }
  int AnalysisKind() override {
    // Without a callback the answer is -1.
    return window_.animation.analysisKind ? window_.animation.analysisKind() : -1;
  }
  bool RunActive() override { return running_; }
  bool DynamicAnalysisMode() override { return ViewHost().DynamicAnalysisMode(); }
  bool SwitchArea(const ComponentItem* part, Rect* area) override {
    *area = GetBoundingRect(const_cast<ComponentItem*>(part));
    // The area's far edges belong to it.
    ++area->right, ++area->bottom;
    return true;
  }
  // The meter's labels where its painter last drew them (device units),
  // taken to the pane's page units; none before the meter was drawn.
  MeterButtons* MeterButtonsOf(ComponentItem* part) override {
    MeterState* meter = LiveStateOf<MeterState>(part);
    if (!meter || pane_ < 0) return nullptr;
    // This array and the page array below are paired by index, so both must list the five buttons
    // in the same order.
    const LiveRect* drawn[5] = {&meter->digitalRect, &meter->analogRect, &meter->voltsRect, &meter->ampsRect,
                                &meter->autoscaleRect};
    Rect* page[5] = {&buttons_.digital, &buttons_.analog, &buttons_.volts, &buttons_.amps,
                     &buttons_.autoscale};
    bool any = false;
    for (int i = 0; i < 5; ++i) {
      *page[i] = Rect{0, 0, 0, 0};
      // A label that was not drawn keeps the zero rectangle just assigned, so no area from an
      // earlier call is left in the reused member.
      if (drawn[i]->Empty()) continue;
      any = true;
      // Both corners are converted separately and then sorted, so the result has left <= right and
      // top <= bottom whatever the conversion does to their order.
      const GridPoint a = window_.Input().PaneToDrawing(pane_, {drawn[i]->left, drawn[i]->top});
      const GridPoint b = window_.Input().PaneToDrawing(pane_, {drawn[i]->right, drawn[i]->bottom});
      *page[i] = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    if (!any) return nullptr;
    buttons_.autoscaleState = meter->autoscale;
    meter_ = meter;
    // The pointer leads into this host and is valid only while the host lives.
    return &buttons_;
  }
  void Redraw(ComponentItem*) override { window_.RefreshView(kHintRepaintEdit); }
  void ApplySwitchToRun(ComponentItem* part) override {
    if (running_ && window_.animation.applySwitchToRun) window_.animation.applySwitchToRun(part);
  }
  bool ScheduleDigitalSwitch(ComponentItem* part, int level, int strength) override {
    // False means that the switch was not scheduled: no run is going on, no callback is set, or
    // the callback declined.
    return running_ && window_.animation.scheduleDigitalSwitch &&
           window_.animation.scheduleDigitalSwitch(part, level, strength);
  }
  void CircuitEdited() override {
    if (window_.animation.circuitEdited) window_.animation.circuitEdited();
  }
  bool DynamicRunShown() override {
    return window_.animation.dynamicRunShown && window_.animation.dynamicRunShown();
  }
  bool AutomaticRerun() override {
    return window_.animation.automaticRerun && window_.animation.automaticRerun();
  }
  void Rerun() override {
    if (window_.animation.rerun) window_.animation.rerun();
    window_.update();
  }

 private:
  CCirWindowView& window_;
  bool running_;
  int pane_;
  MeterButtons buttons_;
  // Set only once MeterButtonsOf has handed out buttons. The destructor uses it to know whether
  // there is a state to write back.
  MeterState* meter_ = nullptr;
};

}  // namespace

// Tries the targets in a fixed order: an animated part first, then a component, a grid text, the
// bus, graphic and wire dialogs, and last an attribute text. True means that the double click was
// used up.
bool CCirWindowView::DoubleClickObject(GridPoint client) {
  if (!document_) return false;
  // Animated parts react only with the select tool and on the top level. If the part does not take
  // the click, control falls through to the ordinary editing below.
  if (document_->tool == kCmdSelect && model_.level == 1) {
    const ViewHit part = input_.HitTest(client, kHitComponentsOnly, false);
    const int pane = input_.PaneFromPoint(client);
    auto* item = part.kind == 1 ? static_cast<DrawingItem*>(part.object) : nullptr;
    if (item && item->kind == kItemComponent && pane >= 0) {
      WindowAnimationHost host(*this, RunInProgress(), pane);
      if (ClickAnimatedPart(*document_, static_cast<ComponentItem*>(item), input_.PaneToDrawing(pane, client),
                            host))
        return true;
    }
  }
  // Stands after the animated parts on purpose: switches and meter buttons work while a run goes
  // on, but no dialog may open then.
  if (RunInProgress()) return false;
  const ViewHit hit = input_.HitTest(client, kHitAttributes, false);
  if (hit.kind == 1 && hit.object && static_cast<DrawingItem*>(hit.object)->kind == kItemComponent) {
    EditComponent(static_cast<ComponentItem*>(hit.object));
    return true;
  }
  if (hit.kind == 2 && hit.object) {
    // With Alt held the text is edited where it stands; else in its sheet.
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier)
      InPlaceEditor()->BeginTextEdit(static_cast<GridTextItem*>(hit.object));
    else
      EditGridText(static_cast<GridTextItem*>(hit.object));
    return true;
  }
  if (hit.kind == 1 && hit.object && model_.level <= 1) {
    auto* item = static_cast<DrawingItem*>(hit.object);
    if (item->kind == kItemBus) {
      DefineBus(static_cast<BusItem*>(item), true, true);
      return true;
    }
    if (item->kind == kItemGraphicObject &&
        static_cast<GraphicObjectItem*>(item)->objectType == kObjectTitleBlock) {
      EditTitleBlock(static_cast<GraphicObjectItem*>(item));
      return true;
    }
    // The picture editor is an optional callback. Without it this branch is passed over and the
    // object is still tried as an element below.
    if (item->kind == kItemGraphicObject &&
        static_cast<GraphicObjectItem*>(item)->objectType == kObjectPicture && editPicture) {
      editPicture(static_cast<GraphicObjectItem*>(item));
      return true;
    }
    if (item->kind == kItemGraphicObject &&
        ElementTemplate(static_cast<GraphicObjectItem*>(item)->objectType)) {
      EditElement(static_cast<GraphicObjectItem*>(item));
      return true;
    }
    if (item->kind == kItemWire) {
      const int pane = input_.PaneFromPoint(client);
      const GridPoint drawing = input_.PaneToDrawing(pane < 0 ? 0 : pane, client);
      // Drawing units become grid steps of 8, rounded to the nearest: x = 20 gives 24 / 8 = 3, x =
      // 19 gives 23 / 8 = 2. A point outside the panes is converted with pane 0.
      DefineWire(static_cast<WireItem*>(item), {(drawing.x + 4) / 8, (drawing.y + 4) / 8});
      return true;
    }
  }
  if (hit.kind != 10 || !hit.object) return false;
  EditAttributeValue(static_cast<AttributeNode*>(hit.object));
  return true;
}

// Only the attribute node is passed in, so its owner is found by searching the attribute list of
// each item. An attribute found nowhere, or one whose owner is neither a component nor a graphic
// object, is not edited.
void CCirWindowView::EditAttributeValue(AttributeNode* attribute) {
  if (!document_ || !attribute) return;
  // The attribute's part or graphic object.
  DrawingItem* owner = nullptr;
  for (CNode* n = document_->circuit.items.head; n && !owner; n = n->next)
    for (CNode* a = static_cast<DrawingItem*>(n)->attributes.head; a; a = a->next)
      if (a == attribute) {
        owner = static_cast<DrawingItem*>(n);
        break;
      }
  if (!owner || (owner->kind != kItemComponent && owner->kind != kItemGraphicObject)) return;
  const ComponentDef* def =
      owner->kind == kItemComponent ? static_cast<ComponentItem*>(owner)->definition : nullptr;
  // Graphic objects and parts without a definition get -1, which matches none of the types tested
  // below.
  const int type = def ? def->type : -1;
  InPlaceEditor()->BeginAttributeEdit(owner, attribute, type == 11 || type == 30 || type == 117);
}

// The editor is made on first use and then reused, so until then inPlaceEdit_ is null.
CInPlaceTextEdit* CCirWindowView::InPlaceEditor() {
  if (!inPlaceEdit_) inPlaceEdit_ = new CInPlaceTextEdit(this);
  return inPlaceEdit_;
}

// The namespace is needed: inside the class the plain name would find this member and not the free
// function.
void CCirWindowView::EndInPlaceTextEdit() { orvx::EndInPlaceTextEdit(inPlaceEdit_); }

bool CCirWindowView::DefineNewBus(BusItem* bus) { return DefineBus(bus, false, false) == kIdOk; }

// Returns the dialog's result, and anything but OK leaves before the document is marked as
// changed. A bus being newly placed comes through DefineNewBus, without an undo step or a repaint.
int CCirWindowView::DefineBus(BusItem* bus, bool undo, bool redraw) {
  if (!document_ || !bus) return kIdCancel;
  // Read before the dialog opens, because the shift below compares the placement before and after
  // the edit.
  const int placement = bus->nodePlacement;
  CBusDlg dialog(document_, bus, undo, this);
  const int result = dialog.DoModal();
  if (result != kIdOk) return result;
  // The dialog says which bus to go on with, so the pointer passed in is not used after this.
  bus = dialog.Bus();
  CCirThread& c = document_->circuit;
  c.NotePartNumber(bus);
  document_->DocumentChanged();
  const GridPoint shift = BusPlacementShift(*bus, placement);
  bus->x += shift.x, bus->y += shift.y;
  // Must follow the move above, which can carry the bus to coordinates below zero.
  ShiftIntoPositive(*document_);
  if (redraw) RefreshView(66568);
  return result;
}

void CCirWindowView::DefineWire(WireItem* wire, GridPoint grid) {
  if (!document_ || !wire) return;
  CDefineWireDlg dialog(document_, wire, grid, this);
  if (dialog.DoModal() != kIdOk) return;
  RefreshView(66600);
}

// The dialog works on the block itself, so its changes can be shown while it is open. Cancel
// therefore has to put everything back from the saved copy.
void CCirWindowView::EditTitleBlock(GraphicObjectItem* block) {
  if (!document_ || !block) return;
  // The working copy: what the dialog may change.
  GraphicObjectItem saved{};
  InitStandAloneItem(&saved, kItemGraphicObject);
  saved.objectType = kObjectTitleBlock;
  // The copy is made before the undo step and the dialog, so running out of memory here leaves the
  // block and the undo list untouched.
  if (CopyTitleBlockSettings(&saved, *block) != 0) {
    DestroyStandAloneItem(&saved);
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, document_->pathName.c_str());
    return;
  }
  // The corners are kept apart from the settings copy and are put back by hand on cancel.
  const Rect corners{block->x, block->y, block->endX, block->endY};
  const void* before = document_->CurrentUndoRecord();
  document_->SaveObjectUndo(block, "Change Title Block");
  // Comparing the current record before and after shows whether a step was really added. Without
  // this test, cancelling could drop an earlier step that belongs to another edit.
  const bool stepSaved = document_->CurrentUndoRecord() != before;
  CTitleBlockPropDlg dialog(block, titleBlockShapes, this);
  dialog.refresh = [this] { RefreshView(kHintRepaintEdit); };
  const int result = dialog.DoModal();
  if (result == kIdOk) {
    document_->DocumentChanged();
  } else {
    if (stepSaved) document_->DropLastUndo(0);
    CopyTitleBlockSettings(block, saved);
    block->x = corners.left, block->y = corners.top, block->endX = corners.right,
    block->endY = corners.bottom;
    block->boundsDirty = 1;
  }
  DestroyStandAloneItem(&saved);
  // After a cancel a repaint is needed only if something had been applied and shown.
  if (result == kIdOk || dialog.Applied()) RefreshView(kHintRepaintEdit);
}

bool CCirWindowView::CurrentPageIsSchematic() const {
  if (!document_) return false;
  const CircuitPage* page = document_->circuit.GetCurrentPageOfView(model_.currentPane);
  return page && !IsTextPageType(page->Type);
}

void CCirWindowView::EditDocumentProperties() {
  if (!document_) return;
  OpenCircuitPropertySheet(document_, this);
  RefreshView(kHintRepaintEdit);
}

void CCirWindowView::EditGraphicDefaults() {
  if (document_) EditCircuitGraphicDefaults(*document_, this);
}

// Opens the editor that fits a new object, in the same order as a double click: title block,
// picture, element. An object of another type gets no dialog.
void CCirWindowView::EditNewObject(GraphicObjectItem* object) {
  if (!object) return;
  if (object->objectType == kObjectTitleBlock)
    EditTitleBlock(object);
  else if (object->objectType == kObjectPicture && editPicture)
    editPicture(object);
  else if (ElementTemplate(object->objectType))
    EditElement(object);
}

// Returns 1 only when the dialog closed with OK and had changes. A cancel, a wrong object type or
// a failed backup gives 0.
int CCirWindowView::EditElement(GraphicObjectItem* object) {
  if (!document_ || !object || !ElementTemplate(object->objectType)) return 0;
  // The backup: what the editor may change.
  GraphicObjectItem saved{};
  InitStandAloneItem(&saved, kItemGraphicObject);
  saved.style = object->style;
  saved.displayFlags = object->displayFlags;
  saved.checked = object->checked;
  if (CopyAttributes(&saved, object) != 0) {
    DestroyStandAloneItem(&saved);
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, document_->pathName.c_str());
    return 0;
  }
  // Puts back the style, flags, check state and attributes. It serves both OK, to give the undo
  // step its proper starting state, and a cancel after Apply.
  auto restore = [&] {
    object->style = saved.style;
    object->displayFlags = saved.displayFlags;
    object->checked = saved.checked;
    CopyAttributes(object, &saved);
    object->boundsDirty = 1;
  };
  CEditElementDlg dialog(object, this);
  dialog.refresh = [this] { RefreshView(kHintRepaintEdit); };
  const int result = dialog.DoModal();
  int changed = 0;
  if (result == kIdOk && dialog.Changed()) {
    // The step holds the object as it was before any Apply.
    restore();
    document_->SaveObjectUndo(object, "Change Object");
    dialog.ApplyToObject();
    // The next object drawn on the circuit starts in this one's style.
    GraphicStyle& next = document_->fileSettings.defaultObjectPen;
    next.lineColor = object->style.borderColour;
    next.fillColor = object->style.fillColour;
    // The weight is limited before it is narrowed to a byte: 0 becomes 1 and 25 becomes 10.
    next.width = static_cast<std::uint8_t>(std::clamp<int>(object->style.weight, 1, 10));
    next.pattern = object->style.pattern;
    next.fillPattern = object->style.fillPattern;
    document_->DocumentChanged();
    changed = 1;
  } else if (dialog.Applied()) {
    restore();
  }
  DestroyStandAloneItem(&saved);
  if (changed || dialog.Applied()) RefreshView(kHintRepaintEdit);
  return changed;
}

void CCirWindowView::EditComponent(ComponentItem* item) {
  // Jumpers have nothing to edit; inside a subcircuit's level and while a
  // run goes on parts are not edited.
  if (!item || !item->definition || item->definition->type == kRowJumper || model_.level > 1 ||
      RunInProgress())
    return;
  EditAttributes(item);
}

// Runs the attribute dialog for one part and returns its result, or 1 if there is no document or
// part or a dialog is already open. One undo step covers the whole opening, including other parts
// written back while the dialog moved between them.
int CCirWindowView::EditAttributes(ComponentItem* item, int redrawMode, bool noUndo) {
  if (!document_ || !item || attributeDialogOpen_) return 1;
  const bool wasModified = document_->modified;
  const void* before = document_->CurrentUndoRecord();
  if (!noUndo) document_->SaveUndo(kAttributeChangeUndo);
  // As for the title block, a cancel may drop a step only if this call added one.
  const bool stepSaved = document_->CurrentUndoRecord() != before;
  // Set before any callback or dialog runs, so that a second call arriving meanwhile returns at
  // the check above.
  attributeDialogOpen_ = true;
  // Generation for the dialog (its model names) runs in the dialog's mode,
  // and the limits dialog does not stay open beside it.
  SetAttributeDialogOpen(true);
  if (attributeDialog.opening) attributeDialog.opening(item);
  int result = kIdCancel;
  int written = 0;
  {
    CGetParametersDlg dialog(document_, item, nullptr, redrawMode, noUndo, this);
    dialog.runInProgress = [this] { return RunInProgress(); };
    dialog.libraryModelNames = attributeDialog.libraryModelNames;
    dialog.withModelContext = attributeDialog.withModelContext;
    dialog.findModelParameter = attributeDialog.findModelParameter;
    dialog.chooseIbisModel = attributeDialog.chooseIbisModel;
    dialog.opampSupplies = attributeDialog.opampSupplies;
    dialog.packages = attributeDialog.packages;
    dialog.waveformFiles = attributeDialog.waveformFiles;
    dialog.meterWrittenBack = attributeDialog.meterWrittenBack;
    dialog.refreshCircuit = [this] { RefreshView(kHintRepaintEdit); };
    dialog.webSearchPattern = attributeDialog.webSearchPattern;
    dialog.openLink = attributeDialog.openLink;
    dialog.playWavFile = attributeDialog.playWavFile;
    dialog.shapeTakesFill = attributeDialog.shapeTakesFill;
    dialog.askFitReport = attributeDialog.askFitReport;
    dialog.showItemInView = [this](ComponentItem* shown) {
      ShowItemInView(shown);
      RefreshView(kHintRepaintEdit);
    };
    // A callback, when set, runs the dialog in place of DoModal, and its result is treated in the
    // same way.
    result =
        attributeDialog.runAttributeDialog ? attributeDialog.runAttributeDialog(dialog) : dialog.DoModal();
    // A model the grid wrote before another model was named is in the
    // circuit already, as are parts a go-to step wrote back.
    written = dialog.Session().WrittenBack() + dialog.Session().GridWrites();
  }
  attributeDialogOpen_ = false;
  SetAttributeDialogOpen(false);
  if (result != kIdOk) {
    // Go-to steps wrote earlier parts back, or the grid a model: the one
    // step of this opening takes them back too. Nothing written: the step
    // just goes.
    if (stepSaved) document_->DropLastUndo(written > 0 ? 1 : 0);
    // A cancel also brings back the modified mark from before the opening, so a document that was
    // unmodified does not ask to be saved for it.
    document_->modified = wasModified;
  } else {
    document_->DocumentChanged();
  }
  // Called after OK and cancel alike, once the open marks are cleared, so each opening call is
  // matched by one closed call.
  if (attributeDialog.closed) attributeDialog.closed();
  RefreshView(kHintRepaintEdit);
  return result;
}

void CCirWindowView::ShowItemInView(ComponentItem* item) {
  if (!item) return;
  // The page is chosen first, because the loop below compares each pane's current section and page
  // with the part's.
  model_.SelectPage(item->place.section, item->place.page);
  CCirThread& c = document_->circuit;
  // The part comes to the middle of what the dialog leaves of each pane
  // that shows its page.
  const QWidget* dialog = QApplication::activeModalWidget();
  const QRect covered = dialog ? dialog->frameGeometry() : QRect();
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const Rect& a = input_.paneRects[pane];
    if (IsEmptyRect(a) || c.GetCurrentSectionOfView(pane) != item->place.section ||
        c.GetCurrentPageIndexOfView(pane) != item->place.page)
      continue;
    // The dialog's frame is in screen coordinates, so the pane's corner is taken there too before
    // the two are compared. Without a modal dialog the covered area is empty.
    const QPoint topLeft = mapToGlobal(QPoint(a.left, a.top));
    const PointXY at = ScrollBesideDialog({topLeft.x(), topLeft.y(), a.right - a.left, a.bottom - a.top},
                                          {covered.x(), covered.y(), covered.width(), covered.height()},
                                          input_.PaneScale(pane), item->x, item->y);
    input_.ScrollPane(pane, at.x, at.y);
    UpdatePaneScrollBars(pane);
  }
  // The part the dialog edits now is the one drawn highlighted.
  for (CNode* n = c.items.head; n; n = n->next) static_cast<DrawingItem*>(n)->style.flags &= ~kStyleSelected;
  for (CNode* n = c.gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->style.flags &= ~kStyleSelected;
  item->style.flags |= kStyleSelected;
  update();
}

void CCirWindowView::PlaceText(int tool, GridPoint grid) { AddGridText(grid, tool == kCmdFlag); }

// The grid position counts steps of 8 drawing units, so grid x = 5 opens the sheet for x = 40.
// Nothing is added while a run goes on.
void CCirWindowView::AddGridText(GridPoint grid, bool flag) {
  if (!document_ || RunInProgress()) return;
  const int pane = model_.currentPane;
  CGridTextSheet sheet(this, document_, nullptr, true, grid.x * 8, grid.y * 8, flag, pane, model_.level);
  sheet.buildCommand = buildCommand;
  const int result = runTextSheet ? runTextSheet(sheet) : sheet.DoModal();
  if (result != 1) return;
  // AddTexts gets this function to adjust a text's position: with node snap on, it moves to a
  // connection point if one is found, else it stays where it is.
  const int added = sheet.AddTexts([this, pane](int* x, int* y) {
    if (Services::RunPreferences().NodeSnap() == 0) return;
    GridPoint at{*x, *y};
    if (input_.SnapToConnectionPoint(pane, &at)) *x = at.x, *y = at.y;
  });
  if (added <= 0) return;
  RefreshView(kHintRepaintEdit);
  // The tool returns to select only after a text was really added, so a cancelled sheet leaves the
  // text tool active.
  if (Preferences().cirSelectMode) input_.SetToolMode(kCmdSelect);
}

// The sheet opens on an existing text at its own position, and the marker flag decides whether it
// is shown as a flag. The view is repainted whatever the sheet returns.
void CCirWindowView::EditGridText(GridTextItem* text) {
  if (!document_ || !text) return;
  CGridTextSheet sheet(this, document_, text, false, text->x, text->y,
                       (text->flags & kGridTextFlagMarker) != 0, model_.currentPane, model_.level);
  sheet.buildCommand = buildCommand;
  runTextSheet ? runTextSheet(sheet) : sheet.DoModal();
  RefreshView(kHintRepaintEdit);
}

}  // namespace orvx

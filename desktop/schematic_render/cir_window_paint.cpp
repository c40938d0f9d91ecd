// The circuit window's painting: the panes through CCirDrawView, what a
// drag shows on top of them, the highlighted object, the placement preview
// and the cross-hair; the run-value labels beside the parts.
#include <QPainter>
#include <algorithm>
#include <utility>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/item_bounds.h"
#include "circuit/page_commands.h"
#include "circuit/pane_geometry.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "engine/gen/generation_services.h"
#include "engine/snap/pin_snap.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "plots/plot2d/dynamic_display.h"
#include "schematic/animated_parts.h"
#include "schematic/rename_components.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_prop_sheet.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/component_selector_dlg.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "schematic/run_value_labels.h"
#include "schematic/selection_edit.h"
#include "shell/sliders/schematic_sliders.h"

namespace orvx {
namespace {

// Rect leaves out its right and bottom edges, while a QRect built from two corner points includes
// both, hence the minus one: Rect{10, 0, 27, 17} gets the corners (10, 0) and (26, 16), 17 pixels
// each way.
QRect BoxOf(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

// ---- painting --------------------------------------------------------------

void CCirWindowView::paintEvent(QPaintEvent*) {
  // Paints from the bottom up: background, panes, splitter boxes, drag, highlight box, placement
  // preview, cross-hair. The order matters because the last two invert what lies beneath them and
  // need the finished picture.
  QPainter qp(this);
  qp.fillRect(rect(), palette().color(QPalette::Button));
  CCirThread& c = document_->circuit;
  // A run's macro level is drawn from the run's lists, which hold the
  // instances' parts after the schematic's own.
  const CCirThread& drawn = model_.LevelSource() && model_.level > 1 ? *model_.LevelSource() : c;
  // The painter is handed its item and text ranges anew at each paint, so a list edited since the
  // last one leaves no old head or tail behind.
  painter_->paintFirstItem = painter_->allFirstItem = static_cast<DrawingItem*>(drawn.items.head);
  painter_->paintLastItem = painter_->allLastItem = static_cast<DrawingItem*>(drawn.items.tail);
  painter_->paintFirstText = painter_->allFirstText = static_cast<GridTextItem*>(drawn.gridTexts.head);
  painter_->paintLastText = painter_->allLastText = static_cast<GridTextItem*>(drawn.gridTexts.tail);
  // The folder is the path up to its last slash, without the slash: "a/b/c.cir" gives "a/b". A
  // path with no slash gives an empty folder.
  const std::size_t slash = document_->pathName.find_last_of('/');
  painter_->options.pictureFolder =
      slash == std::string::npos ? std::string() : document_->pathName.substr(0, slash);
  // The selection rectangle a band left stands on its page with its eight
  // handles (the painter draws it over the page's objects).
  const DocRect& selection = document_->selectionRect;
  painter_->options.box.rect = RectI{selection.left, selection.top, selection.right, selection.bottom};
  painter_->options.box.section = document_->selectionSection;
  painter_->options.box.page = document_->selectionPage;
  {
    // The page painter sets its own mapping and clip; the overlays below
    // draw in client pixels again.
    qp.save();
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    CircuitPage* shownText = nullptr;
    QRect shownTextPane;
    for (int p = 0; p < kPaneCount; ++p) {
      const Rect& a = input_.paneRects[p];
      if (IsEmptyRect(a)) continue;
      CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(p) : nullptr;
      if (!page || page->Type != kPageSchematic) {
        qp.fillRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top), Qt::white);
        // The current pane's text page first, else the first one shown.
        if (page && IsTextPageType(page->Type) && (!shownText || p == model_.currentPane)) {
          // With text pages in panes 0 and 1 and pane 1 current, pane 0 is taken first and then
          // replaced. If pane 0 is current, pane 1 does not displace it.
          shownText = page;
          shownTextPane = QRect(a.left, a.top, a.right - a.left, a.bottom - a.top);
        }
        continue;
      }
      // The printed sheets' outlines, when the document shows them.
      SchematicPaintOptions& o = painter_->options;
      const CircuitFileSettings& shown = document_->fileSettings;
      o.showNodes = shown.show[0] != 0;
      o.showVoltages = shown.show[1] != 0;
      // Node values stored by a recompute of a dynamic mode.
      o.runValues = document_->runValuesShown[0] != 0;
      o.showPins = shown.show[5] != 0;
      o.showConnWarn = shown.show[6] != 0;
      o.showCompText = shown.show[8] != 0;
      o.showGridText = shown.show[9] != 0;
      o.gridType = shown.layout.gridType;
      o.gridUser = shown.layout.gridUser;
      o.graphPaperStep = shown.layout.graphPaper;
      o.title = shown.titleBlock;
      // Read from the settings again for each pane, because the size lookup below may have turned
      // the border off for the pane before.
      o.borderMode = document_->fileSettings.titleBlockBorder;
      o.pageWidth = o.pageHeight = 0;
      // pageSheetSize is an optional callback. Without it, or when it reports failure, there is no
      // sheet size to draw with, so the border is switched off for this pane.
      if (o.borderMode != kBorderNone &&
          (!pageSheetSize || !pageSheetSize(c.GetCurrentSectionOfView(p), c.GetCurrentPageIndexOfView(p),
                                            &o.pageWidth, &o.pageHeight)))
        o.borderMode = kBorderNone;
      PanePainter pp;
      pp.Init(&ctx, painter_.get(), p);
      pp.updateRect = pp.paneRect;
      painter_->PaintPane(pp);
    }
    // Called at each paint, also with a null page and an empty rectangle when no pane shows a text
    // page, so the receiver can tell that the last one is gone.
    if (textPageShown) textPageShown(shownText, shownTextPane);
  }
  qp.restore();
  qp.setViewTransformEnabled(false);
  qp.setClipping(false);
  qp.resetTransform();
  // The splitter boxes of the axes not split yet.
  const SplitterLayout layout = Splitters();
  // An axis counts as unsplit when its split is zero or lies beyond the client area. With a client
  // 800 wide, splitX 0 or 900 asks for the box, and 400 gives an empty rectangle that the loop
  // skips.
  for (const Rect& box :
       {layout.splitX == 0 || layout.splitX > input_.client.right ? VerticalSplitterBox(layout)
                                                                  : Rect{0, 0, 0, 0},
        layout.splitY == 0 || layout.splitY > input_.client.bottom ? HorizontalSplitterBox(layout)
                                                                   : Rect{0, 0, 0, 0}}) {
    if (IsEmptyRect(box)) continue;
    qp.fillRect(BoxOf(box), palette().color(QPalette::Dark));
  }
  // What a drag shows, drawn on top of the panes.
  const InputTracker& t = input_.tracker;
  QPen dashed(Qt::black, 1, Qt::DashLine);
  if (t.active) {
    const int state = document_->tracking;
    if (state == kMouseSplitHorizontal || state == kMouseSplitVertical || state == kMouseSplitBoth) {
      qp.setPen(QPen(Qt::darkGray, kSplitterWidth));
      // A splitter drag's end is used as client pixels as it stands, whereas the pane drags below
      // hold drawing coordinates and are converted first. The bits are tested apart, so a state
      // with both draws both lines.
      if (state & 2048) qp.drawLine(t.end.x, 0, t.end.x, height());
      if (state & 1024) qp.drawLine(0, t.end.y, width(), t.end.y);
    } else if (t.pane >= 0) {
      const Rect& a = input_.paneRects[t.pane];
      qp.setClipRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top));
      // Converted at each paint, so the start stays on its spot of the drawing when the pane
      // scrolls during the drag.
      const GridPoint s = input_.DrawingToPane(t.pane, t.start), e = input_.DrawingToPane(t.pane, t.end);
      if (state == kMouseWire) {
        // The connections the wire would make: the node highlight colour.
        qp.setPen(QPen(QColor(0xFF, 0xFF, 0x00), 2));
        for (GridPoint m : wireMarks) {
          const GridPoint q = input_.DrawingToPane(t.pane, m);
          // A square centred on the point: q at (100, 50) gives the corner (97, 47) and sides of 6
          // pixels.
          qp.drawRect(q.x - 3, q.y - 3, 6, 6);
        }
        qp.setPen(QPen(Qt::blue, 1));
        if (t.mode == kTrackerWireDiagonal) {
          qp.drawLine(s.x, s.y, e.x, e.y);
        } else {
          const GridPoint c = input_.DrawingToPane(t.pane, WireBendCorner(t));
          qp.drawLine(s.x, s.y, c.x, c.y);
          qp.drawLine(c.x, c.y, e.x, e.y);
        }
      } else {
        qp.setPen(dashed);
        qp.setBrush(Qt::NoBrush);
        // A drag may run up or to the left, so the corners are sorted: start (50, 40) and end (20,
        // 60) give the box (20, 40) to (50, 60). The line shape keeps the unsorted ends, because
        // sorting would turn a rising line into a falling one.
        const QRect box(QPoint(std::min(s.x, e.x), std::min(s.y, e.y)),
                        QPoint(std::max(s.x, e.x), std::max(s.y, e.y)));
        if (state == kMouseTracker && input_.shapeType == 1)
          qp.drawLine(s.x, s.y, e.x, e.y);
        else if (state == kMouseTracker && input_.shapeType == 2)
          qp.drawEllipse(box);
        else
          qp.drawRect(box);
      }
      qp.setClipping(false);
    }
  }
  // The highlighted object: a box around it.
  if (hover_.highlighted && document_->tracking == 0) {
    // The list is searched for the highlighted pointer before anything is read through it, so an
    // object that has left the list, or is no drawing item, gets no box.
    for (CNode* n = c.items.head; n; n = n->next) {
      if (n != hover_.highlighted) continue;
      auto* item = static_cast<DrawingItem*>(n);
      // Several panes can show the item's page at once; each of them gets its own box at its own
      // scroll position and zoom.
      for (int p = 0; p < kPaneCount; ++p) {
        const Rect& a = input_.paneRects[p];
        if (IsEmptyRect(a) || item->place.section != c.GetCurrentSectionOfView(p) ||
            item->place.page != c.GetCurrentPageIndexOfView(p))
          continue;
        const Rect b = GetBoundingRect(item);
        const GridPoint s = input_.DrawingToPane(p, {b.left, b.top}),
                        e = input_.DrawingToPane(p, {b.right, b.bottom});
        qp.setClipRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top));
        qp.setPen(QPen(QColor(0, 160, 255), 1));
        qp.setBrush(Qt::NoBrush);
        qp.drawRect(QRect(QPoint(s.x - 2, s.y - 2), QPoint(e.x + 2, e.y + 2)));
      }
    }
    qp.setClipping(false);
  }
  PaintPlacementPreview(qp);
  // The cross-hair: inverted dotted lines, so they show on any colour.
  if (cross_.point.x() >= 0 && cross_.pane >= 0 && CrossHairOn() && cross_.suspended == 0) {
    const Rect& a = input_.paneRects[cross_.pane];
    qp.setClipRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top));
    // XOR with white flips each colour channel: yellow turns blue, white turns black. SourceOver
    // is set again afterwards so that nothing drawn later through qp is inverted.
    qp.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    qp.setPen(QPen(Qt::white, 1, Qt::DotLine));
    qp.drawLine(a.left, cross_.point.y(), a.right, cross_.point.y());
    qp.drawLine(cross_.point.x(), a.top, cross_.point.x(), a.bottom);
    qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    qp.setClipping(false);
  }
}

// The placement preview: the part COMP would place, drawn where a click
// would drop it (the shape without its texts) in inverting mode over the
// page, so that it stays readable on any colour.
void CCirWindowView::PaintPlacementPreview(QPainter& qp) {
  // The test of previewPane has to come first, because it is also the index into paneRects at the
  // end of the condition.
  if (input_.previewPane < 0 || document_->tracking != 0 || document_->tool != kCmdComponent || !chosenPart ||
      !chosenPart->shape || IsEmptyRect(input_.paneRects[input_.previewPane]))
    return;
  CCirThread& c = document_->circuit;
  const int p = input_.previewPane;
  CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(p) : nullptr;
  if (!page || page->Type != kPageSchematic) return;
  CNodeList made;
  // The part lives in a list of its own, so the document's items stay untouched. The early returns
  // come before the painter is changed and have nothing to put back.
  made.Init();
  auto* part = static_cast<ComponentItem*>(AllocateItemRecord(made, kItemComponent));
  if (!part) return;
  made.freeCallback = FreeDrawingItem;
  made.AddTail(part);  // freed with the list below
  part->style = ItemStyle{nullptr, ColorDefault, ColorDefault, 1, 0, 0, 0, 0};
  part->definition = chosenPart;
  // Grid steps become drawing units, 8 to a step: grid 5 lands at 40.
  part->x = input_.previewGrid.x * 8;
  part->y = input_.previewGrid.y * 8;
  part->place.section = c.GetCurrentSectionOfView(p);
  part->place.page = c.GetCurrentPageIndexOfView(p);
  part->place.macroInstance = model_.level;
  part->boundsDirty = 1;
  CCirDrawView& painter = *painter_;
  DrawingItem* const firstItem = painter.paintFirstItem;
  DrawingItem* const lastItem = painter.paintLastItem;
  GridTextItem* const firstText = painter.paintFirstText;
  GridTextItem* const lastText = painter.paintLastText;
  const int mode = painter.paintMode;
  // First and last are the same record and the text range is null, so this pass draws the one part
  // without the page's own objects.
  painter.paintFirstItem = painter.paintLastItem = part;
  painter.paintFirstText = painter.paintLastText = nullptr;
  painter.paintMode = kPaintXor;
  {
    qp.save();
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    PanePainter pp;
    pp.Init(&ctx, &painter, p);
    pp.updateRect = pp.paneRect;
    painter.PaintPane(pp);
    qp.restore();
  }
  // Put back before FreeAll, because the ranges would otherwise still point at the freed part.
  // paintEvent and the preview share this painter.
  painter.paintFirstItem = firstItem;
  painter.paintLastItem = lastItem;
  painter.paintFirstText = firstText;
  painter.paintLastText = lastText;
  painter.paintMode = mode;
  made.FreeAll();
}

// Reached from the painter through WindowDrawView. It draws the cached labels of one page and
// records where each one stood, which HitTestRunValueLabel reads later.
void CCirWindowView::PaintRunValueLabels(CCirDrawView& painter, PanePainter& p) {
  const std::int32_t* show = document_->fileSettings.show;
  if (!p.ctx || !p.page || (!show[2] && !show[3] && !show[4]) || !runValues.source || !runValues.serial)
    return;
  const int serial = runValues.serial();
  if (serial < 0) return;  // no run values
  const int kind = runValues.analysisKind ? runValues.analysisKind() : 0;
  // The cache covers one run and one section. A new serial or another section rebuilds it with
  // empty rectangles and drops the drag, whose index belonged to the old list.
  if (serial != labels_.serial || p.sectionIndex != labels_.section) {
    labels_.shown = BuildRunValueLabels(*document_, p.sectionIndex, kind, *runValues.source);
    labels_.serial = serial, labels_.section = p.sectionIndex;
    labels_.rects.assign(labels_.shown.size(), RectI{});
    labels_.drag = -1;
  }
  RunValueDisplay display;
  display.current = show[2] != 0, display.power = show[3] != 0, display.condition = show[4] != 0;
  display.mode = document_->fileSettings.layout.displayMeasure;
  display.analysisKind = kind;
  if (runValues.dynamicAC && runValues.dynamicAC()) {
    display.dynamicAC = true;
    display.format = runValues.format;
  }
  for (std::size_t i = 0; i < labels_.shown.size(); ++i) {
    const RunValueLabel& label = labels_.shown[i];
    const ComponentItem* part = label.part;
    // Labels of the section's other pages are passed over and keep their last rectangle, so the
    // hit test has to compare pages itself. The slot test guards the read of offsetRecords below.
    if (part->place.page != p.pageIndex || label.slot >= part->offsetRecordCount) continue;
    const std::string text = RunValueLabelText(label, display);
    // Emptied before the text is tested: a label with nothing to show must not answer a press at
    // its former place.
    labels_.rects[i] = RectI{};
    if (text.empty()) continue;
    // Entries 3 and 4 are the label's offset from its anchor: anchor x 100 with record[3] at 12
    // puts the text at 112. MoveRunValueLabel writes the same two entries.
    const std::int32_t* record = part->offsetRecords[label.slot].values;
    FontDesc font =
        (label.flags & kLabelCurrent) ? p.page->display.currentFont : p.page->display.powerConditionFont;
    // Drawn in page units: where it stands is what a press on it is tested
    // against.
    painter.DrawValueLabel(*p.ctx, p.page, text.c_str(),
                           {label.anchor.x + record[3], label.anchor.y + record[4]}, font, RectI{},
                           &labels_.rects[i], nullptr, (part->style.flags & kStyleSelected) != 0);
  }
}

// Fills the same cache from outside a paint. A following paint with this serial and section uses
// these labels as they are instead of building its own.
void CCirWindowView::TakeRunValueLabels(int section, int kind, int serial) {
  if (!runValues.source) return;
  labels_.shown = BuildRunValueLabels(*document_, section, kind, *runValues.source);
  labels_.serial = serial, labels_.section = section;
  labels_.rects.assign(labels_.shown.size(), RectI{});
  labels_.drag = -1;
}

bool CCirWindowView::RunValueLabelsShown() const {
  const std::int32_t* show = document_->fileSettings.show;
  return (show[2] || show[3] || show[4]) && runValues.source && runValues.serial && runValues.serial() >= 0;
}

// The pane is written even when no label is hit. The result is an index into labels_.shown, as
// MoveRunValueLabel takes it, and holds until the labels are rebuilt.
int CCirWindowView::HitTestRunValueLabel(GridPoint client, int* pane) {
  *pane = input_.PaneFromPoint(client);
  if (*pane < 0 || model_.level != 1 || !RunValueLabelsShown()) return -1;
  CCirThread& c = document_->circuit;
  // The rectangles belong to the section the cache was built for; a pane showing another section
  // has none to test.
  if (c.sectionCount <= 0 || c.GetCurrentSectionOfView(*pane) != labels_.section) return -1;
  const int page = c.GetCurrentPageIndexOfView(*pane);
  const GridPoint at = input_.PaneToDrawing(*pane, client);
  // The label drawn last is found first.
  for (std::size_t i = labels_.shown.size(); i-- > 0;) {
    const RectI& r = i < labels_.rects.size() ? labels_.rects[i] : RectI{};
    if (labels_.shown[i].part->place.page != page || r.right <= r.left) continue;
    // The left and top edges count, the right and bottom ones do not: a rectangle from 10 to 20
    // takes x from 10 to 19.
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void CCirWindowView::MoveRunValueLabel(int label, int pane, GridPoint client) {
  // The index comes from an earlier hit test, and the labels may have been rebuilt or switched off
  // since, so it is checked again.
  if (label < 0 || label >= static_cast<int>(labels_.shown.size()) || !RunValueLabelsShown()) return;
  const RunValueLabel& l = labels_.shown[static_cast<std::size_t>(label)];
  if (l.slot >= l.part->offsetRecordCount) return;
  const GridPoint at = input_.PaneToDrawing(pane, client);
  std::int32_t* record = l.part->offsetRecords[l.slot].values;
  // A pointer still at the same drawing position leaves the document unmodified. Otherwise an
  // anchor at x 100 and a pointer at x 130 store the offset 30.
  if (record[3] == at.x - l.anchor.x && record[4] == at.y - l.anchor.y) return;
  record[3] = at.x - l.anchor.x;
  record[4] = at.y - l.anchor.y;
  // The offset is kept with the part in the file.
  document_->modified = true;
  RefreshView(kHintRepaintEdit);
}

}  // namespace orvx

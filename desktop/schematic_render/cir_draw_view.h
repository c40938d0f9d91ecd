// The painting side of a circuit window: the state every drawing routine of
// a page reads (paint mode, item filter, zoom, cull rectangle, paint tools),
// the pane geometry, the fixed layer order of a pane's paint, the colours of
// an item for its state, the box region, highlight boxes, pin dots and the
// printed-page outlines. The layers themselves (grid, wires, components,
// graphic objects, texts, overlays) are virtual steps that their own
// drawing code provides.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "circuit/cir_view.h"
#include "desktop/gui/offscreen_dc.h"
#include "desktop/schematic_render/handles.h"
#include "desktop/schematic_render/pane_painter.h"

namespace orvx {

// Where a window's panes lie: its client area, the split positions, the
// scroll-bar width and what shows besides.
struct PaneGeometry {
  RectI client;
  int splitX = 0, splitY = 0;
  bool canSplit = true;
  int scrollBarWidth = 17;
  int sectionCount = 1;  // two or more show the section tab strip
  bool iconic = false;
};

// Pane rectangle in client pixels; empty when the pane does not exist.
RectI PaneRectOf(const PaneGeometry& geometry, int pane);
// The text view's single pane.
RectI TextPaneRectOf(const PaneGeometry& geometry, int pane);

// The document box region (left -1: none) and the page it lies on.
struct BoxRegion {
  RectI rect{-1, 0, -1, 0};
  int section = 0, page = 0;
};

// What painting reads of the document, the main frame and the command line.
struct SchematicPaintOptions {
  int borderMode = kBorderNone;  // BORDER / BORDERONE
  int title = 0;                 // TITLE
  bool locked = false;           // protected and opened without its password
  BoxRegion box;
  bool printRectSlot = false;    // painted into a rectangle of a print layout
  bool printBackground = false;  // print option 12543
  bool printBlackWhite = false;  // print option 12544
  bool printGreyScale = false;   // print option 12545
  bool printLiveOnly = false;    // print option 12537, read by the item layers
  bool selectionAsFilledBox = false;
  bool quiet = false;  // the batch option "/QUIET"
  bool dynamicACDisplay = false;
  // The folder picture names are looked up in first: the document's.
  std::string pictureFolder;
  // Zoom of printed output (the page's print scale) and the size of one
  // printed page in drawing units for display-like mappings; 0: unknown.
  double printScale = 1.0;
  int pageWidth = 0, pageHeight = 0;
  // What the document shows (its display switches and grid).
  bool showNodes = false;     // NODE
  bool showVoltages = false;  // NODEV
  bool showPins = true;       // PIN
  bool showConnWarn = true;   // CONNWARN
  bool showCompText = true;   // COMPTEXT
  bool showGridText = true;   // GRIDTEXT
  int gridType = 17421;       // GRID_NONE .. GRAPH_PAPER
  int gridUser = 10;          // the user bold step
  int graphPaperStep = 6;
  bool runValues = false;  // the circuit holds run values
  bool analysisCurrent = false;
  // The display copy of the digital node states (first entry -1 until a
  // run's display step fills it) and whether the run shows them.
  std::vector<std::uint16_t> digitalStates;
  bool animateDigital = false;
  int editOperationPending = 0;
};

// Print options of the page-print dialog.
inline constexpr int kPrintOptionBackground = 12543;
inline constexpr int kPrintOptionBlackWhite = 12544;
inline constexpr int kPrintOptionGreyScale = 12545;
// Printing leaves out items that are not live.
inline constexpr int kPrintOptionLiveOnly = 12537;

// SetPaintFlags bits.
inline constexpr int kPaintFlagOutlineToggle = 128;
inline constexpr int kPaintFlagIgnoreItemFlags = 4;
inline constexpr int kPaintFlagNoBox = 0x10;
inline constexpr int kPaintFlagSelected = 1;
inline constexpr int kPaintFlagUnselected = 2;

// Item flags read for state colours.
inline constexpr std::uint16_t kItemSelected = 0x1;
inline constexpr std::uint16_t kItemDigitalPath = 0x20;
inline constexpr std::uint16_t kItemNodeHighlight = 0x80;
inline constexpr std::uint16_t kItemHidden = 0x200;
inline constexpr std::uint16_t kItemSearchHit = 0x400;

// The pens and brushes of an item loop, recreated only when the colour
// changes.
struct ItemToolCache {
  // Nothing selected yet: no colour matches.
  ColorValue penColour = 0xFFFFFFFF;
  ColorValue brushColour = 0xFFFFFFFF;
  ColorValue requestedPen = 0, requestedBrush = 0;
  PenSpec savedPen;
  BrushSpec savedBrush;
  bool penSaved = false, brushSaved = false;
  bool penDefaulted = false, brushDefaulted = false;
};

// The printed page in drawing units: the device size times screen pixels
// per inch times the scale over the printer's pixels per inch.
void GetPrintPageSize(const CDrawContext& ctx, double scale, int* width, int* height);

// True while a pane is painted (between the two SetupPaintTools calls).
bool IsPaintingSchematic();

class IShapeRenderer;
class IRichEditTarget;
struct FontCache;

class CCirDrawView : public IOffscreenView {
 public:
  CCirDrawView() = default;
  ~CCirDrawView() override = default;

  // The headless half of the window; null for a painter without a window
  // (page bitmaps and previews fill the painter themselves).
  CCirView* model = nullptr;
  PaneGeometry geometry;
  SchematicPaintOptions options;

  // Painting state.
  int paintMode = kPaintNormal;
  unsigned filterMask = 0, filterValue = 0;
  bool ignoreItemFlags = false;
  bool boxSwitch = true;
  bool outlineOnly = false;
  bool textsOnly = false;
  bool directPaint = false;
  bool dragTracking = false;
  DrawingItem* paintFirstItem = nullptr;
  DrawingItem* paintLastItem = nullptr;
  GridTextItem* paintFirstText = nullptr;
  GridTextItem* paintLastText = nullptr;
  // The circuit's whole lists, painted when a picture background needs all.
  DrawingItem* allFirstItem = nullptr;
  DrawingItem* allLastItem = nullptr;
  GridTextItem* allFirstText = nullptr;
  GridTextItem* allLastText = nullptr;
  // The document whose file the text macros of title blocks name.
  const CDoc* macroDocument = nullptr;
  double currentZoom = 1.0;
  RectI visibleRect, cullRect;
  int displayMapping = 1;
  // Paint tools.
  ColorValue selectionColour = 0, anchorColour = 0, boxColour = 0, paperColour = 0xFFFFFF;
  PenSpec selectionPen, paperPen;
  BrushSpec selectionBrush, paperBrush;
  // Where pattern brushes of this paint start their cells: minus the
  // painter's origin, so patterns stay put on the page while it scrolls.
  int brushOriginX = 0, brushOriginY = 0;
  // The colour a highlighted node's members are drawn in.
  ColorValue nodeHighlightColour = 0x00FFFF;

  // Pane geometry; a view that cannot be split has pane 0 only.
  virtual RectI GetPaneRect(int pane) const { return PaneRectOf(geometry, pane); }
  ColorValue BackgroundColor(const CDrawContext& ctx, int option) const override;

  void PaintPane(PanePainter& painter);
  void SetPaintFlags(int flags);
  void SetupPaintTools(CDrawContext& ctx, int flag, CircuitPage* page);
  // One printed page in drawing units at (0, 0) (one-page mode: the pane's
  // visible area at the painter's origin).
  RectI GetPrintPageRect(CDrawContext& ctx, const PanePainter& painter);
  void DrawPageTiles(CDrawContext& ctx, PanePainter& painter, bool force, bool pictures);
  TitleBlockPlacementList& TitleBlocksOf(const CircuitPage* page) { return titleBlocks_[page]; }

  // Colours of an item for its state, as every item loop asks them.
  ColorValue GetItemColor(const PanePainter& painter, CDrawContext& ctx, const DrawingItem& item,
                          std::uint16_t itemFlags, bool stateFlag, ColorValue colour,
                          ColorValue defaultColour, bool useDefault, bool* defaultUsed);
  void SelectItemTools(const PanePainter& painter, CDrawContext& ctx, const DrawingItem& item,
                       std::uint16_t itemFlags, ItemToolCache& cache, bool stateFlag);
  // Puts back the pen and brush an item loop replaced.
  void ReleaseItemTools(CDrawContext& ctx, ItemToolCache& cache);
  void SetMappedTextColor(CDrawContext& ctx, ColorValue colour);
  // Colours of a text object for its state; returns which colours a rich
  // text must override (0, kRichTextColour, kRichBackColour or both).
  std::uint32_t GetTextColors(const PanePainter& painter, CDrawContext& ctx, ColorValue* text,
                              ColorValue* border, ColorValue* fill, std::uint16_t itemFlags,
                              ColorValue textColour, ColorValue borderColour, ColorValue fillColour,
                              bool dynamic, int warningNode);

  // Marks.
  void DrawSelectionBox(CDrawContext& ctx, const RectI& box);
  void DrawSelectionHighlight(CDrawContext& ctx, const RectI& rect, std::uint16_t flags);
  void DrawPinDot(CDrawContext& ctx, int x, int y, bool square);
  void DrawAnchorArc(CDrawContext& ctx, int x, int y);

  // The layers, in the order PaintPane calls them. Pass 1 of wires, buses
  // and components draws only the highlight boxes of selected items.
  // The page's title blocks take the values their fields show on it.
  void ExpandTitleBlocks(PanePainter& p);
  virtual void DrawGrid(PanePainter& p);
  virtual void DrawWires(PanePainter& p, int pass);
  virtual void DrawBuses(PanePainter& p, int pass);
  virtual void DrawComponents(PanePainter& p, int pass);
  virtual void DrawGraphicObjects(PanePainter& p);
  virtual void DrawGridTexts(PanePainter& p);
  virtual void DrawNodeOverlays(PanePainter& p);
  virtual void DrawPinMarkers(PanePainter& p);
  virtual void DrawNodeTexts(PanePainter& p);
  virtual void DrawRunValueLabels(PanePainter&) {}

  // Pieces of the layers.
  void DrawConnectionDots(CDrawContext& ctx, PanePainter& p);
  void DrawPinTexts(PanePainter& p, CDrawContext& ctx, ComponentItem& item, std::uint16_t flags);
  void DrawBusPinNames(PanePainter& p, CDrawContext& ctx, BusItem& item, std::uint16_t flags);
  void DrawAttributeTexts(PanePainter& p, CDrawContext& ctx, DrawingItem& item, FontCache& cache, int pass);
  void DrawAutoMacroBox(CDrawContext& ctx, ComponentItem& item);
  void DrawAutoMacroBody(CDrawContext& ctx, ComponentItem& item);
  // The mark of a part bound to a parameter slider; the slider service
  // draws it (none headless).
  virtual void DrawSliderMark(CDrawContext& /*ctx*/, const ComponentItem& /*item*/) {}
  // The rich-edit control rich grid texts render through; null: their plain
  // text is drawn.
  IRichEditTarget* richEdit = nullptr;
  // A full repaint is needed because highlighted boxes lost their flag.
  bool fullRepaintNeeded = false;
  void DrawGridText(PanePainter& p, CDrawContext& ctx, GridTextItem& text, std::uint16_t flags);
  // 0 when an earlier selected wire on the same line covers this one.
  int IsWireCovered(const PanePainter& p, const WireItem& wire) const;
  bool IsRectVisible(const RectI& r) const {
    return cullRect.right >= r.left && cullRect.bottom >= r.top && r.right >= cullRect.left &&
           r.bottom >= cullRect.top;
  }
  // Flags (0x80) every wire, bus and grid text of the picked node.
  void HighlightNode(CircuitSection* sections, int sectionCount, int section, int node, int nodeKey,
                     DrawingItem* picked, int busLine, DrawingItem* firstItem, GridTextItem* firstText);
  // What draws shapes; null: the headless renderer, which draws frames.
  IShapeRenderer* shapes = nullptr;
  // The anchor object of the view (first selected item met) and the text
  // under the pointer.
  const void* anchorObject = nullptr;
  const GridTextItem* hoveredText = nullptr;
  // Hints of the last refresh HighlightNode asked for.
  int lastRefreshHints = 0;
  int CurrentLevel() const;
  // Colour of a part's pin texts; false when they are not drawn.
  bool PinTextColour(const PanePainter& p, CDrawContext& ctx, const DrawingItem& item, std::uint16_t flags,
                     ColorValue* out);
  void DrawPinText(PanePainter& p, CDrawContext& ctx, const std::string& text, RectI rect,
                   std::uint8_t fontStyle);
  // The package pin name of a part's pin; false when it has none.
  virtual bool PackagePinName(const ComponentItem& /*item*/, int /*pin*/, std::string* /*out*/) const {
    return false;
  }
  // Draws an icon of the program's resources with its top-left at (x, y).
  virtual void DrawProgramIcon(CDrawContext& ctx, int icon, int x, int y, bool inverted);
  // A run-value label beside a pin; with a hit point, 1 when the point lies
  // in the label (nothing drawn).
  int DrawValueLabel(CDrawContext& ctx, CircuitPage* page, const char* text, PointI at, FontDesc& font,
                     const RectI& given, RectI* out, const PointI* hit, bool selected);
  int lastFontHeight = 0;
  // Node labels: texts and rectangles of one label, the box, and the labels
  // of a section and of grid texts that name nodes.
  void GetNodeLabelRects(CDrawContext& ctx, const PanePainter& p, const SchematicNode& node, int number,
                         const LogFont& numberFont, const LogFont& voltageFont, RectI* numberRect,
                         RectI* voltageRect, std::string* numberText, std::string* voltageText);
  void DrawLabelBox(CDrawContext& ctx, const SchematicNode& node, const RectI& rect);
  void DrawNodeLabels(CDrawContext& ctx, PanePainter& p);
  void DrawGridTextNodeLabels(CDrawContext& ctx, PanePainter& p);
  // Run values of nodes; null: the values stored in the node table.
  INodeValueSource* nodeValues = nullptr;
  // Rectangles of the node labels drawn on the last painted page.
  std::vector<RectI> labelRects;
  // Auto-macro boxes shown whether or not their part is selected.
  bool showAutoMacroBoxes = false;

  // What the window answers: whether the update rectangle shows in it.
  virtual bool IsUpdateVisible(const RectI& update) const { return !update.Empty(); }
  // An item counts as live (not disabled or hidden, on an enabled schematic
  // page).
  virtual bool IsLiveItem(const DrawingItem& item, const CircuitPage* page) const;
  // A run warning that names a component gives its text colour.
  virtual bool WarningColourOf(const DrawingItem& /*item*/, ColorValue* /*colour*/) const { return false; }
  // A run warning that names a node gives text, fill and border colours.
  virtual bool NodeWarningColours(int /*node*/, ColorValue* /*text*/, ColorValue* /*fill*/,
                                  ColorValue* /*border*/) const {
    return false;
  }
  // Whether an item is drawn with the built-in auto-macro shape.
  virtual bool IsAutoMacroItem(const DrawingItem& item) const;

 private:
  void PaintLayers(PanePainter& painter);
  CircuitPage* currentPage_ = nullptr;
  PenSpec itemPen_;
  BrushSpec itemBrush_;
  PenSpec savedPen_;
  BrushSpec savedBrush_;
  int savedBkMode_ = kBkOpaque;
  std::map<const CircuitPage*, TitleBlockPlacementList> titleBlocks_;
};

}  // namespace orvx

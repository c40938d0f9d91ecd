// The circuit window's view on the window framework: up to four panes with
// their page tab bars and scroll bars, the splitter between them, painting
// through CCirDrawView, refreshes planned by PlanRefresh, the zoom commands,
// and mouse and wheel input handed to CircuitViewInput. What a drag shows
// (rubber band, wire, split line, placement preview) is drawn inside the
// paint, never by inverting pixels outside it.
#pragma once

#include <QWidget>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "circuit/cir_view.h"
#include "circuit/pane_geometry.h"
#include "core/commands/command_handlers.h"
#include "schematic/circuit_input.h"
#include "schematic/hover_info.h"
#include "schematic/model_dialogs/attribute_edit_session.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/cir_tab_bar.h"
#include "desktop/schematic_render/title_block_dlg.h"
#include "schematic/run_value_labels.h"

class QMenu;
class QPainter;
class QScrollBar;

namespace orvx {

class CCirWindowCommands;
class CGetParametersDlg;
class CGridTextSheet;
class CRichTextTarget;

class CCirDoc;

class CInPlaceTextEdit;

class CCirWindowView : public QWidget, public ICircuitInputHost, public ICircuitViewHost, public IHoverHost {
 public:
  explicit CCirWindowView(CCirDoc* document, QWidget* parent = nullptr);
  ~CCirWindowView() override;

  CCirDoc* Document() const { return document_; }
  CCirView& Model() { return model_; }
  CircuitViewInput& Input() { return input_; }
  CCirDrawView& Painter() { return *painter_; }

  // The part COMP places (null: none).
  const ComponentDef* chosenPart = nullptr;
  // The "Component Cursor" preference: while a part is ready to place, its
  // outline follows the mouse instead of the component cursor.
  std::function<bool()> componentCursor = [] { return true; };
  // The hints of the last refresh, and how many refreshes asked for a paint.
  int lastRefreshHints = 0;
  int paintRequests = 0;

  // Pane rectangles (client pixels) of the drawing area, its scroll bars
  // and its tab bar; empty for a pane not shown.
  Rect PaneArea(int pane) const { return input_.paneRects[pane]; }
  QScrollBar* HorizontalBar(int pane) const { return bars_.horizontal[pane]; }
  QScrollBar* VerticalBar(int pane) const { return bars_.vertical[pane]; }
  CCirTabBar* TabBar(int pane) const { return bars_.tabs[pane]; }
  // What the hover step last wrote to the status pane and as the prompt,
  // and the object it highlights.
  std::string statusText, promptText;
  const void* Highlighted() const { return hover_.highlighted; }
  // Run values the hover texts show (null: none).
  IHoverValues* hoverValues = nullptr;
  // The popup menu the last right click opened; null when none.
  QMenu* LastPopup() const { return menus_.popup.get(); }

  // The commands the window acts on itself, one registration each (what
  // runs, when it is enabled or checked, a menu text of its own): the tool
  // modes, TOGGLEMODE and PROBETOGGLEMODE, ZOOMIN and ZOOMOUT about the
  // current pane's centre, the page, selection and schematic commands, the
  // attribute and property dialogs, Edit Item.
  CommandHandlers& Commands() { return commands_; }
  const CommandHandlers& Commands() const { return commands_; }
  // Runs a registered command (a greyed one does nothing) after an edit in
  // place was ended; other ids go to commandSink (false when nothing took
  // the command).
  bool OnCommand(int id);
  std::function<bool(int)> commandSink;
  // The placement preview (COMP) or the hover state catches up with the
  // mouse where it last moved over the window, without waiting for it to
  // move again; nothing when the mouse is not over the window.
  void FollowMouse();
  // The digital path tools' clicks: paths from first (to second, or none).
  std::function<void(DrawingItem* first, DrawingItem* second)> digitalTraceSink;
  void ShowDigitalTrace(DrawingItem* first, DrawingItem* second) override {
    if (digitalTraceSink) digitalTraceSink(first, second);
  }
  // Runs the text property sheet of a new or double-clicked grid text or
  // flag and returns its result (1 OK); by default the sheet is shown.
  std::function<int(CGridTextSheet& sheet)> runTextSheet;
  // The command builder the text sheets offer (BUILD_COMMAND on their text
  // page): edits RTF; see CTextSheet::buildCommand.
  std::function<bool(QWidget* parent, std::string& rtf, bool& formatted)> buildCommand;
  // One printed sheet of a page in drawing units (section, page, width,
  // height), for the page borders the document's border option shows;
  // false when there is no printer to tell it. Without it no borders show.
  std::function<bool(int, int, int*, int*)> pageSheetSize;
  // The property dialog of a double-clicked picture object; its result
  // (1 OK). Without it a picture has no dialog.
  std::function<int(GraphicObjectItem* picture)> editPicture;
  // The TEXT or FLAG tool's click at a grid point: the sheet of a new text,
  // on OK the array of texts it asks for.
  void AddGridText(GridPoint grid, bool flag);
  // A double-clicked attribute text: edited where it stands (multi-line
  // for the SPICE sources and the stimulus generator).
  void EditAttributeValue(AttributeNode* attribute);
  // A double-clicked grid text or flag: its sheet writes it back itself.
  void EditGridText(GridTextItem* text);
  // The in-place text editor of the view (made on first use), and the end
  // of an open edit (committed) before anything else changes the view.
  CInPlaceTextEdit* InPlaceEditor();
  void EndInPlaceTextEdit();
  // Edits a part in the attribute dialog: one undo step "Attribute Change"
  // for the whole opening, dropped again (and the circuit restored) on any
  // result but OK. The dialog's result (1 OK).
  int EditAttributes(ComponentItem* item, int redrawMode = 0, bool noUndo = false);
  // A part double-clicked or chosen with Edit Item: its attribute dialog,
  // but for jumpers, inside a subcircuit's level and during a run.
  void EditComponent(ComponentItem* item);
  // What the attribute dialog of a part asks of the layers above.
  struct AttributeDialogHooks {
    // The model names of a model type in the circuit's libraries (model type,
    // section), for the attribute dialog's model list.
    std::function<std::vector<std::string>(int, int)> libraryModelNames;
    // Runs a step with the model context of a section (the attribute
    // dialog's parameter grid).
    std::function<void(int, const std::function<void(CThread&)>&)> withModelContext;
    // The op-amp supplies the attribute dialog's OK adds.
    OpampSupplyServices opampSupplies;
    // The find model parameter dialog the attribute dialog's Find... runs.
    std::function<int(QWidget* parent, int modelType)> findModelParameter;
    // The IBIS model chooser of the attribute dialog's IBIS buffer parts.
    std::function<bool(QWidget* parent, int pinSet, IbisModelChoice* choice)> chooseIbisModel;
    // What the package libraries tell the attribute dialog of a part.
    PackageLookup packages;
    // What the waveform files of the data folders tell the dialog of a source.
    WaveformFileLookup waveformFiles;
    // The web search pattern and the shell's opening of a link, for the
    // attribute dialog's link.
    std::function<std::string()> webSearchPattern;
    std::function<void(const std::string& link)> openLink;
    // Plays a WAV file source's file for the attribute dialog's Play.
    std::function<void(const std::string& file)> playWavFile;
    // Run as the attribute dialog opens on a part (the part's definition is
    // placed next; the limits dialog closes) and after it closed.
    std::function<void(ComponentItem* item)> opening;
    std::function<void()> closed;
    // A meter the dialog wrote back takes its display values again.
    std::function<void(ComponentItem& meter)> meterWrittenBack;
    // Shows a standard-value fit's report for the attribute dialog; true
    // takes it.
    std::function<bool(const std::string& report)> askFitReport;
    // The part's shape can be filled; none: every part's can.
    std::function<bool(const ComponentItem&)> shapeTakesFill;
    // Runs the attribute dialog instead of its modal loop (tests); its result.
    std::function<int(CGetParametersDlg& dialog)> runAttributeDialog;
  } attributeDialog;
  // HELP, INFO and LINK on the object clicked in those modes.
  std::function<void(int tool, const ViewHit& hit)> objectAction;
  bool AttributeDialogOpen() override { return attributeDialogOpen_; }
  // Brings a part into the middle of the current pane when the pane shows
  // its page, selected alone.
  void ShowItemInView(ComponentItem* item);
  // Shows a hierarchy level (1 the circuit itself) through the view's
  // ShowLevel: the window title names the instance; a subcircuit shows a
  // single pane. False when the level did not change.
  bool ShowLevel(int level, int keepPictures = 0);
  CCirTabBar* SectionTabBar(int pane) const { return bars_.sectionTabs[pane]; }
  // Lays the panes, tab bars and scroll bars out for the split positions.
  void LayoutPanes() override;
  // After pages were added: widens a pane's page tab area to what its tabs
  // need when that ends inside the pane's horizontal scroll bar. True when
  // an area was widened.
  bool FitPageTabAreas();
  // What the circuit host asks of the registrations by group. The page and
  // section commands (PAGEADD, PAGEADDTEXT, PAGEDEL, ADDSECTION): whether
  // one can act now (false for other ids).
  bool PageCommandEnabled(int id) const;
  // Step, Mirror, Rotate, Flip X, Flip Y, Clear Cut Wires and the renames:
  // whether an id is one; whether one (or another selection edit such as
  // Make Macro) can act now.
  static bool IsSelectionCommand(int id);
  bool SelectionCommandEnabled(int id) const;
  // The schematic commands (display switches, grids, the fit and split
  // layouts, alignment, colour and font, disable and enable, the flags, the
  // next object, the navigation keys): whether an id is one, and the state
  // of one or of ZOOMIN and ZOOMOUT (text: a menu text of its own, or left
  // empty). False for other ids.
  static bool IsSchematicCommand(int id);
  bool UpdateSchematicCommand(int id, bool* enabled, bool* checked, std::string* text);
  // The flags under GOTOFLAG's button: one entry per flag (22000 + i); the
  // pane showing now is where the one chosen is shown.
  void ShowFlagMenu(QPoint global);
  // Runs the flags dialog instead of its modal loop (tests): the flag
  // chosen from the labels, -1 none.
  std::function<int(const std::vector<std::string>& labels)> chooseFlag;
  // Runs the font sheet of FONT instead of its modal loop (tests): true
  // when the font was changed.
  std::function<bool(FontDesc* font)> chooseFont;
  // The menu a drop-down button of the window bar opened last; null none.
  QMenu* LastDropDown() const { return menus_.dropDown.get(); }
  // SELNEXT's search rectangle; every left-button press empties it.
  Rect nextSearchRect{0, 0, 0, 0};
  // The cursor the window shows at a client point (an id of edit_cursors.h).
  int CursorAt(QPoint at, Qt::KeyboardModifiers modifiers) const;

  // ---- the cross-hair: dotted lines across a pane through the grid point
  // under the mouse, while the document's Cross switch is on and the window
  // has the focus; a 55 ms watch takes them away once the mouse has left.
  void TrackCrossHair(QPoint at);
  void HideCrossHair();
  void SuspendCrossHair(bool hide);
  void ResumeCrossHair();
  // Where the lines cross (x < 0: none drawn) and the watch's tick.
  QPoint CrossHairPoint() const { return cross_.point; }
  bool CrossHairWatched() const;
  void OnCrossHairTimer();
  // ---- a drag's auto-scroll: every 500 ms while a drag runs, a mouse
  // resting outside the current pane moves the track on, so the pane
  // scrolls toward it.
  void StartDragAutoScroll();
  void StopDragAutoScroll();
  bool DragAutoScrollRunning() const;
  void OnDragAutoScrollTimer();

  // ---- what the mouse asks of the window
  bool RunInProgress() override;
  bool HasWindow() override { return true; }
  // The ends of a wire being drawn that land on a connection point are
  // marked until the next move.
  void MarkWireConnections(int pane, GridPoint a, GridPoint b) override;
  // The default printer, asked once per drag of a printed-area edge.
  bool QueryPrinter(TrackPrinterMetrics* metrics) override;
  std::vector<TitleBlockPlace> TitleBlockPlaces(const CircuitPage* page) override;
  std::vector<GridPoint> wireMarks;
  bool ModalDialogOpen() override;
  // The probe tool's clicks go to the probe plot (plots/probe/probe_mode.h).
  bool ProbeSetUp() override;
  bool ProbeRunActive() override;
  bool ProbeDisplayBusy() override;
  void ForwardProbeClick(const MouseKeys& keys, GridPoint drawing, int pane, const ViewHit& hit) override;
  void TakeFocus() override { setFocus(); }
  void Refresh(int hints) override { RefreshView(hints); }
  void SplitChanged() override;
  // A double-click on an empty place opens the document's property sheet.
  void OpenPropertySheet() override { EditDocumentProperties(); }
  // After Undo or Redo swapped the drawing, pages and split with the step.
  void StepRestored();
  void PaneMoved(int pane) override { UpdatePaneScrollBars(pane); }
  void ShowPopup(const std::vector<PopupEntry>& menu, GridPoint client) override;
  const ComponentDef* ChosenPart() override { return chosenPart; }
  bool PlacementPreviewOn() override { return true; }
  // The main frame's rubber-band preference; unset: off.
  std::function<bool()> rubberBanding;
  // Value sliders are drawn and take clicks ("Show Slider" on, sliders
  // live); a slider changed the circuit (the analysis follows).
  std::function<bool()> valueSlidersShown;
  std::function<void()> valueSliderChanged;
  // Each paint tells which pane shows a Text or Info page and where (the
  // page, or null when no pane shows one), so that the window layer lays
  // that page's editor over it.
  std::function<void(CircuitPage* page, QRect pane)> textPageShown;
  bool RubberBandOn() override { return rubberBanding && rubberBanding(); }
  void StartGraphicObject(int tool, GridPoint drawing, int pane) override;
  void PlaceText(int tool, GridPoint grid) override;
  void ObjectAction(int tool, const ViewHit& hit) override {
    if (objectAction) objectAction(tool, hit);
  }
  // A double click on an animated part in select mode flips its switch or
  // presses its meter button (also during a run); else one on an attribute
  // text of a part edits its value, one on the part itself opens the
  // attribute dialog.
  bool DoubleClickObject(GridPoint client) override;
  // A freshly placed bus is defined in the bus dialog (its own "Add Bus"
  // step is taken back on Cancel); false when the user cancels.
  bool DefineNewBus(BusItem* bus) override;
  // The bus dialog; with undo the change is one step, with redraw the
  // window repaints. The dialog's result (1 OK).
  int DefineBus(BusItem* bus, bool undo, bool redraw);
  // The Define Wire (or Define Bus for a bus wire) dialog of a wire
  // double-clicked at a grid point.
  void DefineWire(WireItem* wire, GridPoint grid);
  // The title-block library the property dialog of a title block lists.
  TitleBlockShapes titleBlockShapes;
  // A double-clicked title block's property dialog on a working copy: OK
  // keeps the changes, anything else puts the block back.
  void EditTitleBlock(GraphicObjectItem* block);
  // A double-clicked drawn object in its element editor: OK with a change is
  // one "Change Object" step; Cancel after Apply puts the object back. 1
  // when the object changed.
  int EditElement(GraphicObjectItem* object);
  void EditNewObject(GraphicObjectItem* object) override;
  // "Graphic Objects": the properties the document's new objects start from.
  void EditGraphicDefaults();
  // The document's property sheet (PROPERTY on a schematic page).
  void EditDocumentProperties();
  bool CurrentPageIsSchematic() const;
  // The run-value labels beside the parts (CURRENT, POWER, CONDITIN): the
  // values of the last run, a number that changes with every run (-1: no
  // run values) and the run's analysis kind. Unset: no labels.
  struct RunValueServices {
    IRunValueSource* source = nullptr;
    std::function<int()> serial;
    std::function<int()> analysisKind;
    // Dynamic AC is shown: the values are complex and take the format.
    std::function<bool()> dynamicAC;
    std::string (*format)(std::complex<double> value) = nullptr;
  } runValues;
  // Draws the labels of the painted pane (rebuilt after each run).
  void PaintRunValueLabels(CCirDrawView& painter, PanePainter& p);
  // What the last rebuild gave.
  const std::vector<RunValueLabel>& RunValueLabels() const { return labels_.shown; }
  // Rebuilds the labels of a section now, while the values are at hand (a
  // dynamic mode's recompute frees them afterwards); serial is what the
  // source's serial gives until the next recompute.
  void TakeRunValueLabels(int section, int kind, int serial);
  // The label under a window point (its index among RunValueLabels, the
  // last drawn first) and the point's pane; -1 when none is shown there.
  int HitTestRunValueLabel(GridPoint client, int* pane);
  // Drags a label: its top-left goes to the point (its offset from its
  // anchor is kept with the part).
  void MoveRunValueLabel(int label, int pane, GridPoint client);
  // What the animated parts ask of the analysis and the run (see
  // schematic/animated_parts.h); unset: no analysis is open, the run takes
  // no live change and nothing runs again.
  struct AnimationServices {
    std::function<int()> analysisKind;
    std::function<bool()> dynamicRunShown;
    std::function<bool()> automaticRerun;
    std::function<void(bool on)> setAutomaticRerun;
    std::function<void()> rerun;
    std::function<void()> circuitEdited;
    std::function<bool(ComponentItem*, int level, int strength)> scheduleDigitalSwitch;
    std::function<void(ComponentItem*)> applySwitchToRun;
  } animation;
  bool CanUndo() override;
  int RedoState() override;
  bool CanPaste() override;
  // The named clipboard list's entries a schematic pastes.
  std::vector<std::string> ClipboardListNames() override;
  // A selected picture is resized by its bottom-right corner.
  DrawingItem* PictureHandleAt(int pane, GridPoint drawing) override;
  // The value sliders of simple parts: a press or a drag on one applies
  // the value at the point.
  bool ValueSliderAt(GridPoint client) override { return ClickComponentSlider(client); }
  void MoveValueSlider(GridPoint client) override { ClickComponentSlider(client); }
  // 1 when a part's slider took the point.
  bool ClickComponentSlider(GridPoint client);
  // Draws the part's slider while they are shown.
  void PaintComponentSlider(CDrawContext& ctx, const ComponentItem& part);
  void ResizePicture(DrawingItem* picture, int pane, GridPoint drawing) override;

  // ---- what the hover step asks
  void SetStatusText(int, const std::string& text) override { statusText = text; }
  void SetPromptText(const std::string& text) override { promptText = text; }
  void RefreshHover(int hints, const void*) override { RefreshView(hints); }
  void DrawNodeHighlight(const HoverInfo& found) override;

  // ---- what the headless view asks
  void InvalidatePane(int) override { update(); }
  void InvalidatePaneTabBars(int pane) override;
  void ScrollPageTabs(int pane, int page) override;
  // A drawing item, grid text or node entry of the circuit that lies
  // outside the pane is brought to its middle.
  void ScrollToItem(int pane, const void* item) override;
  void UpdatePaneScrollBars(int pane) override;
  void RefreshView(int hints) override;
  void CancelTracking() override;
  // Before the window is copied as it shows: no hover highlight, placement
  // preview or drag in the picture.
  void ClearFeedbackForCapture();
  void FocusView() override { setFocus(); }
  void SetViewTitle(const std::string& title) override;
  void ReloadPictures() override { update(); }
  // The text a subcircuit level's Text page shows, from where its run found
  // the definition (the view whose instances are shown, the level).
  std::function<bool(const CCirView& view, int level, std::string* text)> instanceText;
  bool ReloadInstanceText(int level, std::string* text) override {
    return instanceText && instanceText(model_, level, text);
  }
  // The text document a subcircuit level whose text comes from no file
  // gets (the view, the level, the source's name as its title); its
  // context, null when none was made.
  std::function<CCirThread*(const CCirView& view, int level, const char* title)> instanceDocument;
  CCirThread* NewInstanceTextDocument(int level, const char* title) override {
    return instanceDocument ? instanceDocument(model_, level, title) : nullptr;
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void PaintPlacementPreview(QPainter& qp);
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Each pane's page and section tab bars and its scroll bars; laying is
  // set while the layout moves the bars (their changes are not the user's).
  struct PaneBars {
    CCirTabBar* tabs[kPaneCount] = {};
    CCirTabBar* sectionTabs[kPaneCount] = {};
    QScrollBar* horizontal[kPaneCount] = {};
    QScrollBar* vertical[kPaneCount] = {};
    bool laying = false;
    QSize laidOutSize;  // the size of the last layout (a real resize ends a drag)
  } bars_;
  // The mouse: where it last moved over the window (x < 0 once it has
  // left), a right-button pan (the pan cursor shows), the drag's auto-scroll
  // watch, and a picture's height / width when its resize began.
  struct Pointer {
    QPoint last{-1, -1};
    bool panning = false;
    class QTimer* dragTimer = nullptr;
    double pictureAspect = 0;
  } pointer_;
  // The cross-hair: where the lines cross (x < 0 none) in which pane, how
  // many suspensions hold it off, and its watch.
  struct CrossHair {
    QPoint point{-1, -1};
    int pane = -1;
    int suspended = 0;
    class QTimer* timer = nullptr;
  } cross_;
  // The menus the window opened last (the right-click menu, a bar button's
  // drop-down) and the pane a flag chosen from GOTOFLAG's drop-down shows in.
  struct Menus {
    std::unique_ptr<QMenu> popup;
    std::unique_ptr<QMenu> dropDown;
    int flagPane = -1;
  } menus_;
  // The run-value labels of the last rebuild (the run's serial and the
  // section they were built for), where each was last drawn (page units),
  // and the label a press is dragging (-1 none) in its pane.
  struct RunLabels {
    std::vector<RunValueLabel> shown;
    int serial = -1, section = -1;
    std::vector<RectI> rects;
    int drag = -1, dragPane = -1;
  } labels_;
  // The default printer a drag of a printed-area edge asked at its press.
  struct PrinterQuery {
    bool known = false, found = false;
    TrackPrinterMetrics metrics;
  } printer_;
  // The groups the circuit host asks about (IsSchematicCommand ...).
  enum class CommandGroup { kWindow, kPage, kSelection, kSchematic };
  static CommandGroup GroupOf(int id);
  static std::unordered_map<int, CommandGroup>& Groups();
  // Registers a command of a group.
  void Register(CommandGroup group, int id, CommandHandler handler);
  // Makes the command set and registers the window's commands, once.
  void InstallCommands();
  CommandHandlers commands_;
  // The registrations and the work of the window's commands.
  friend class CCirWindowCommands;
  std::unique_ptr<CCirWindowCommands> commandSet_;
  CInPlaceTextEdit* inPlaceEdit_ = nullptr;
  bool RunValueLabelsShown() const;
  SplitterLayout Splitters() const;
  CCirDoc* document_;
  CCirView model_;
  std::unique_ptr<CCirDrawView> painter_;
  // Renders the page's formatted grid texts.
  std::unique_ptr<CRichTextTarget> richText_;
  CircuitViewInput input_;
  void ApplyCursor(QPoint at, Qt::KeyboardModifiers modifiers);
  bool CrossHairOn() const;
  bool SubcircuitShown() const;
  HoverFeedback hover_;
  bool attributeDialogOpen_ = false;
};

}  // namespace orvx

/*
 * Gives document windows their shared behaviour: the current tool, command routing and enabling,
 * background colour, off-screen drawing and the links between view, frame and document. Commands
 * go through DispatchCommand and their states through DispatchUpdate, in the same order, ending in
 * one table of shared commands. Tool, undo list and selection live in the document, while
 * questions about runs, clipboard and macro levels go to the host returned by ViewHost. Drawing
 * outside a paint lands in a back buffer, which paintEvent copies before it calls OnDraw.
 * OnDestroy cuts the links when a view goes.
 */
#include "desktop/gui/mdi_view.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <new>

#include "core/commands/command_ids.h"
#include "core/log/verbose_log.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/virtual_keys.h"

namespace orvx {
namespace {

// The frame sets this around opening a drop-down and clears it afterwards, so code running in
// between can tell that the command came from the tool bar. Each thread has its own copy.
thread_local bool commandFromToolbar = false;

// Kinds whose documents are analysis windows for the edit rules.
bool IsAnalysis(const CDoc* doc) { return doc && ViewHost().IsAnalysisDocument(doc); }

// A paused run does not block; callers that must refuse during a paused run too ask RunInProgress
// directly.
bool RunBlocks() {
  IViewHost& host = ViewHost();
  return host.RunInProgress() && !host.RunPaused();
}

// The label of a drawing-order step: the command's menu text up to its tab,
// without any "...".
std::string OrderLabel(int command) {
  // "Colour...\tCtrl+K" becomes "Colour". The tab is cut first, so dots in the shortcut part never
  // matter, and the loop ends once no three dots in a row are left.
  std::string text = ViewHost().MainMenuText(command);
  if (const auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  for (auto dots = text.find("..."); dots != std::string::npos; dots = text.find("...")) text.erase(dots, 3);
  return text;
}

}  // namespace

// SetToolMode lets only these tools through inside a macro level, and UpdateToolCommand enables by
// the same test, so the two stay in step.
bool IsMacroLevelTool(int tool) {
  return tool == kCmdHelp || tool == kCmdPanelComponentInfo || tool == kCmdProbe || tool == kCmdLink;
}

// Lets the kCmdGraphic button show as checked while one of the shapes from its menu is the current
// tool.
bool IsShapeTool(int tool) {
  for (const int shape : {kCmdLine, kCmdEllipse, kCmdRect, kCmdDiam, kCmdArc, kCmdLeftBrk, kCmdRightBrk,
                          kCmdBothBrk, kCmdPie, kCmdPictureTool, kCmdPolyClosedTool})
    if (tool == shape) return true;
  return false;
}

bool IsToolCommand(int id) {
  return std::find(std::begin(kToolModes), std::end(kToolModes), id) != std::end(kToolModes);
}

// OnToolCommand returns on these without touching the document's tool.
bool IsAnalysisViewTool(int tool) {
  switch (tool) {
    case kCmdScale:
    case kCmdCursor:
    case kCmdMeasureH:
    case kCmdMeasureV:
    case kCmdTag:
    case kToolTag2:
    case kCmdPTag:
      return true;
    default:
      return false;
  }
}

namespace {
bool windowClassRegistered = false;
}

void RegisterViewWindowClass() { windowClassRegistered = true; }
void UnregisterViewWindowClass() { windowClassRegistered = false; }
bool ViewWindowClassRegistered() { return windowClassRegistered; }

// Strong focus takes the keyboard by click as well as by Tab, and tracking delivers mouse moves
// with no button held.
CMDIView::CMDIView(CDoc* document, QWidget* parent) : QWidget(parent), document_(document) {
  setObjectName(kViewWindowClass);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

// If OnDestroy has run before, document_ is already null and this call stops early.
CMDIView::~CMDIView() { OnDestroy(); }

// Returns 0 on success and -1 on failure. A secondary view gets neither the text helper nor a tool
// bar.
int CMDIView::OnCreate() {
  if (secondary) return 0;
  IViewHost& host = ViewHost();
  switch (kind) {
    case kKindCircuit:
    case kKindPlot2D:
    case kKindMonteCarlo:
    case kKindPlot3D:
    case kKindFilterDesigner:
    case kKindPerformance:
    case kKindFFT: {
      // The nothrow form turns a failed allocation into a null pointer, reported as -1. The view
      // is the parent and so owns the helper.
      auto* helper = new (std::nothrow) QTextEdit(this);
      if (!helper) {
        VerboseLog("Failed to create the rtf\n");
        return -1;
      }
      helper->hide();
      // A QRect made from two corners includes both, while the constant's right and bottom lie
      // just outside: left 0 and right 10 must give a width of 10, hence the - 1.
      helper->setGeometry(QRect(QPoint(kTextHelperRect.left, kTextHelperRect.top),
                                QPoint(kTextHelperRect.right - 1, kTextHelperRect.bottom - 1)));
      helper->setProperty("controlId", kTextHelperId);
      textHelper = helper;
      break;
    }
    default:
      break;
  }
  // An embedded 3D plot and the kinds on the next line succeed without a tool bar; for the
  // remaining kinds a tool bar that can't be built fails the creation.
  if (kind == kKindPlot3D && host.EmbeddedPlot(document_)) return 0;
  if (kind == kKindPlot2D || kind == kKindThumbnail || kind == kKindDialogPlotView) return 0;
  return host.BuildKindToolbar(this) ? 0 : -1;
}

// Unlinks the view from its frame and document. If the document has the panel-grid flag and
// another view is active, that view takes over both places, and the host is told of the pair. A
// secondary view leaves the document as it is.
void CMDIView::OnDestroy() {
  CDoc* doc = secondary ? nullptr : document_;
  document_ = nullptr;
  if (frame && frame->view == this) frame->view = nullptr;
  if (!doc) return;
  CMDIView* replacement = nullptr;
  if (doc->view == this) doc->view = nullptr;
  if ((doc->flags & kDocPanelGrid) && doc->activeViewSlot && *doc->activeViewSlot &&
      *doc->activeViewSlot != this) {
    replacement = *doc->activeViewSlot;
    doc->view = replacement;
    // The frame's pointer was cleared above if it named this view. It now gets the replacement,
    // and the replacement is linked back, so both directions agree.
    if (frame) {
      frame->view = replacement;
      replacement->frame = frame;
    }
  }
  // A slot that still holds this view is given up for the document's own view field, so the dying
  // view can't be reached through it.
  if (doc->activeViewSlot && *doc->activeViewSlot == this) doc->activeViewSlot = &doc->view;
  ViewHost().ViewDestroyed(this, replacement);
}

bool CMDIView::IsCommandFromToolbar() { return commandFromToolbar; }
void CMDIView::SetCommandFromToolbar(bool on) { commandFromToolbar = on; }

// Climbs to the nearest enclosing frame and finds the button whose object name is the command
// number in decimal. The result is its lower left corner on the screen, where a menu can drop
// down. Without a frame or a visible button it is the cursor position.
QPoint CMDIView::ToolButtonCorner(int command) const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (dynamic_cast<CMDIFrame*>(w)) {
      if (auto* button = w->findChild<QToolButton*>(QString::number(command)); button && button->isVisible())
        return button->mapToGlobal(QPoint(0, button->height()));
      break;
    }
  return QCursor::pos();
}

bool CMDIView::ShowsTextPage() const {
  if (!frame) return false;
  return kind == kKindSpiceText || (kind == kKindCircuit && ViewHost().ShowsTextPage(this));
}

// Decides the resting tool of a view: probe for a circuit view in probe mode, select otherwise.
// SetToolMode and ToggleMode both rely on it.
bool CMDIView::ProbeHome() const { return IsCircuitView() && ViewHost().ProbeMode(); }

// ---- tools

void CMDIView::SetToolMode(int tool) {
  CDoc* doc = document_;
  if (!doc) return;
  IViewHost& host = ViewHost();
  const int old = doc->tool;
  if (tool != old) {
    // Inside a macro level a tool that isn't allowed there is replaced, not refused, so the tool
    // stored at the end may differ from the one asked for.
    if ((kind == kKindCircuit || kind == kKindSpiceText) && host.InMacroLevel(this) &&
        !IsMacroLevelTool(tool))
      tool = host.ProbeMode() ? kCmdProbe : kCmdPanelComponentInfo;
    // Only a tool other than the resting one is remembered, which is what lets ToggleMode swap
    // back. Going from line to select stores line; toggling then returns to line, and leaving
    // select on the way does not overwrite it.
    const int home = ProbeHome() ? kCmdProbe : kCmdSelect;
    if (old != home) doc->previousTool = old;
  }
  // True only when the cursor tool is entered or left. The new tool is stored before the call, so
  // the host finds it in the document already.
  if ((tool == kCmdCursor) != (old == kCmdCursor)) {
    doc->tool = tool;
    host.CursorToolChanged(this);
  }
  doc->tool = tool;
  host.UpdateModePane();
}

void CMDIView::OnToolCommand(int tool) {
  // An edit open in a circuit view is committed first, even for the tools that return just below.
  if (IsCircuitView()) CommitInPlaceEdit();
  if (IsAnalysisViewTool(tool)) return;  // the analysis views handle these
  switch (tool) {
    // This button opens the menu of shapes and is no tool mode itself, so the current tool stays
    // until a shape is picked.
    case kCmdGraphic:
      ShowShapeMenu();
      return;
    default:
      SetToolMode(tool);
  }
}

void CMDIView::ToggleMode() {
  CDoc* doc = document_;
  if (!doc) return;
  if (ProbeHome()) {
    // A previousTool of 0 means none is remembered; the probe then stays the tool. The select
    // branch below falls back in the same way.
    SetToolMode(doc->tool == kCmdProbe && doc->previousTool ? doc->previousTool : kCmdProbe);
    return;
  }
  if (doc->tool == kCmdSelect)
    SetToolMode(doc->previousTool ? doc->previousTool : kCmdSelect);
  else
    SetToolMode(kCmdSelect);
}

void CMDIView::UpdateToolCommand(CmdUIState& cmd) {
  IViewHost& host = ViewHost();
  CDoc* doc = document_;
  const int id = cmd.id;
  bool analysisNoData = false;
  // The first case that holds decides. The macro level comes before the run test, so inside one a
  // run does not disable the allowed tools. The document's own list of tool commands is asked only
  // when none of the special cases applies.
  if (host.PathDelayDialogOpen() || !doc) {
    cmd.enabled = false;
  } else if (IsCircuitView() && host.InMacroLevel(this)) {
    cmd.enabled = IsMacroLevelTool(id) || host.DynamicAnalysisMode();
  } else if (RunBlocks()) {
    cmd.enabled = false;
  } else if (IsAnalysis(doc) && id != kCmdSelect && !host.HasPointData(doc)) {
    cmd.enabled = false;
    analysisNoData = true;
  } else {
    cmd.enabled =
        std::find(doc->toolCommands.begin(), doc->toolCommands.end(), id) != doc->toolCommands.end();
  }
  // These can only switch a command off: the probe needs probe mode, and the two kCmdDigTrc
  // commands need it to be off.
  if (cmd.enabled && IsCircuitView()) {
    if (id == kCmdProbe && !host.ProbeMode()) cmd.enabled = false;
    if ((id == kCmdDigTrc || id == kCmdDigTrc2) && host.ProbeMode()) cmd.enabled = false;
  }
  // For a popup entry this replaces the whole result above; only the model library kind or an
  // analysis window without point data turns it off.
  if (cmd.popupEntry) cmd.enabled = !(kind == kKindModelLibrary || analysisNoData);
  const int current = doc ? doc->tool : 0;
  // With a shape tool such as kCmdRect current, both that command and kCmdGraphic show as checked.
  // Without a document current is 0.
  cmd.checked = id == kCmdGraphic ? IsShapeTool(current) && current != kCmdGraphic : id == current;
}

void CMDIView::OnViewKeyDown(int key, int /*repeat*/, int /*flags*/) {
  // 27 is the virtual-key code of Escape. SetToolMode may still replace select with another tool
  // inside a macro level.
  if (key == 27) SetToolMode(kCmdSelect);
}

void CMDIView::EnablePopupMenuItem(CmdUIState& cmd) {
  if (cmd.popupEntry) cmd.enabled = true;
}

// ---- edit state and commands

EditState CMDIView::ComputeEditState() {
  EditState state;
  CDoc* doc = document_;
  if (!doc) return state;
  IViewHost& host = ViewHost();
  const bool textPage = host.ShowsTextPage(this) || kind == kKindSpiceText;
  const bool macro = host.InMacroLevel(this);
  // Circuit pages and analysis windows are judged by selected objects and by objects on the
  // clipboard, text pages by their text selection and clipboard text. An analysis window without
  // plot records keeps the default state.
  if ((IsCircuitView() && !textPage) || IsAnalysis(doc)) {
    if (IsCircuitView() && !macro) {
      state.selection = doc->CountSelected(3, nullptr) != 0;
      state.paste = host.ClipboardHasObjects(this);
    } else if (IsAnalysis(doc) && host.HasPlotRecords(doc)) {
      state.selection = doc->CountSelected(4, nullptr) != 0;
      state.paste = host.ClipboardHasObjects(this);
    }
  } else if (textPage) {
    state.paste = host.ClipboardHasText();
    state.selection = host.TextPageHasSelection(this);
  }
  // A macro level wipes what was found above, text page included. The count below is taken
  // afterwards, so it still holds inside a macro level.
  if (IsCircuitView() && macro) state = EditState{};
  if (kind != kKindSpiceText && kind != kKindModelLibrary && kind != kKindWatch)
    state.selectedCount = doc->CountSelected(IsAnalysis(doc) ? 4 : 11, nullptr);
  return state;
}

// A run blocks undo even while paused, unlike in RunBlocks. A record of kind 0 counts as nothing
// to undo, and an analysis window needs its plot records.
bool CMDIView::CanUndo() const {
  CDoc* doc = document_;
  if (!doc || ViewHost().RunInProgress()) return false;
  const UndoRecord* record = doc->CurrentUndoRecord();
  if (!record || record->recordKind == 0) return false;
  return !IsAnalysis(doc) || ViewHost().HasPlotRecords(doc);
}

bool CMDIView::CanRedo() const {
  CDoc* doc = document_;
  if (!doc || ViewHost().RunInProgress()) return false;
  // The step to redo is the one after the current record. With records A and B and A current it is
  // B; with no current record it is the head of the list, A.
  const auto* record =
      static_cast<const UndoRecord*>(doc->currentUndo ? doc->currentUndo->next : doc->undoList.head);
  if (!record || record->recordKind == 0) return false;
  return !IsAnalysis(doc) || ViewHost().HasPlotRecords(doc);
}

// Closes at once through the frame's closeEvent, which may refuse.
void CMDIView::CloseFrame(CMDIView* view) {
  if (view && view->frame) view->frame->close();
}

void CMDIView::PostCloseFrame(CMDIView* view) {
  if (!view || !view->frame) return;
  // The close runs when control is back in the event loop, so a caller inside the view can finish
  // first. Qt drops the queued call if the frame is destroyed before then.
  QMetaObject::invokeMethod(view->frame, "close", Qt::QueuedConnection);
}

void CMDIView::ChangeDrawingOrder(int command) {
  CDoc* doc = document_;
  if (!doc) return;
  int kinds = 0;
  if (IsCircuitView() && !ViewHost().InMacroLevel(this))
    kinds = 3;
  else if (IsAnalysis(doc) && ViewHost().HasPlotRecords(doc))
    kinds = 4;
  // Exactly one object must be selected, the same test that enables the menu items in
  // SharedCommands.
  if (!kinds || doc->CountSelected(kinds, nullptr) != 1) return;
  // Saved before the change so that the undo step can bring the old order back; its label is the
  // command's menu text.
  doc->SaveUndo(OrderLabel(command).c_str());
  // One call serves both commands, with 2 for kCmdToFront and 1 for the other.
  doc->BringSelectionToFront(command == kCmdToFront ? 2 : 1);
  doc->NotifyChanged();
  RefreshView(kHintDrawingOrder);
}

// A command goes to the view's registered handlers, then to its own switch
// (views not moved over yet), then to the commands every view shares, so
// that a view's own handling of a shared command wins.
bool CMDIView::DispatchCommand(int id) { return commands_.Run(id) || OnCommand(id) || OnViewCommand(id); }

bool CMDIView::QueryRegistered(CmdUIState& cmd) const {
  CommandState state;
  if (!commands_.Query(cmd.id, &state)) return false;
  cmd.enabled = state.enabled;
  cmd.checked = state.checked;
  // An empty text leaves the item's label as it was.
  if (!state.text.empty()) cmd.text = state.text;
  return true;
}

bool CMDIView::DispatchUpdate(CmdUIState& cmd) {
  // Asks in the order DispatchCommand runs, so the state shown comes from the same level that
  // would handle the command.
  return QueryRegistered(cmd) || UpdateCommand(cmd) || UpdateViewCommand(cmd);
}

bool CMDIView::OnViewCommand(int id) {
  const auto& shared = SharedCommands();
  const auto it = shared.find(id);
  // An entry with an empty function counts as not handled. UpdateViewCommand does the same, which
  // is how a command can run here while its state is decided elsewhere.
  if (it == shared.end() || !it->second.run) return false;
  it->second.run(*this, id);
  return true;
}

bool CMDIView::UpdateViewCommand(CmdUIState& cmd) {
  const auto& shared = SharedCommands();
  const auto it = shared.find(cmd.id);
  if (it == shared.end() || !it->second.update) return false;
  it->second.update(*this, cmd);
  return true;
}

// The shared commands. A routed command is run once its update said it is
// enabled; a derived view that passes one on runs it as it is.
const std::unordered_map<int, CMDIView::SharedCommand>& CMDIView::SharedCommands() {
  // Built on the first call and shared by every view, so the handlers get the view as an argument
  // and must not capture one.
  static const std::unordered_map<int, SharedCommand> commands = [] {
    std::unordered_map<int, SharedCommand> c;
    using Run = std::function<void(CMDIView&, int)>;
    using Update = std::function<void(CMDIView&, CmdUIState&)>;
    const auto on = [&c](std::initializer_list<int> ids, const Run& run, const Update& update) {
      // A later registration of the same id replaces the earlier one, so the order of the calls
      // below matters if an id appears twice.
      for (const int id : ids) c[id] = {run, update};
    };
    // Dynamic analysis mode lifts the block of a run, but not that of the path-delay dialog.
    const auto printBlocked = [] {
      IViewHost& host = ViewHost();
      return host.PathDelayDialogOpen() || (RunBlocks() && !host.DynamicAnalysisMode());
    };
    for (const int tool : kToolModes)
      on(
          {tool}, [](CMDIView& v, int id) { v.OnToolCommand(id); },
          [](CMDIView& v, CmdUIState& cmd) { v.UpdateToolCommand(cmd); });
    // Cut, copy and clear share this rule: something must be selected.
    const Update selection = [](CMDIView& v, CmdUIState& cmd) {
      cmd.enabled = v.ComputeEditState().selection;
    };
    on(
        {kCmdCut}, [](CMDIView& v, int) { v.Cut(1); }, selection);
    on(
        {kCmdCopy}, [](CMDIView& v, int) { v.Copy(); }, selection);
    on(
        {kCmdClear},
        [](CMDIView& v, int) {
          // Override cursors stack in Qt, so each one set needs exactly one restore.
          QGuiApplication::setOverrideCursor(Qt::WaitCursor);
          v.Clear();
          QGuiApplication::restoreOverrideCursor();
        },
        selection);
    on(
        {kCmdPaste}, [](CMDIView& v, int) { v.Paste(); },
        [](CMDIView& v, CmdUIState& cmd) { cmd.enabled = v.ComputeEditState().paste; });
    on(
        {kCmdPasteImage}, [](CMDIView& v, int) { v.PasteImage(); },
        [](CMDIView& v, CmdUIState& cmd) {
          IViewHost& host = ViewHost();
          CDoc* doc = v.document_;
          // Refused during a run even when paused. After that an analysis window needs plot
          // records, a circuit or text view must not be showing its text page, and other kinds are
          // refused.
          bool ok = !host.RunInProgress() && doc && host.ClipboardHasPicture();
          if (ok && IsAnalysis(doc))
            ok = host.HasPlotRecords(doc);
          else if (ok && (v.kind == kKindCircuit || v.kind == kKindSpiceText))
            ok = !v.ShowsTextPage();
          else if (ok)
            ok = false;
          cmd.enabled = ok;
        });
    on(
        {kCmdSelectAll}, [](CMDIView& v, int) { v.SelectAll(); },
        [](CMDIView& v, CmdUIState& cmd) {
          IViewHost& host = ViewHost();
          CDoc* doc = v.document_;
          // A circuit view showing its text page fails the first test and, unless it counts as
          // analysis, ends at the last one, where having text is enough.
          bool ok = false;
          if (doc && v.IsCircuitView() && !host.ShowsTextPage(&v))
            ok = !host.InMacroLevel(&v) && host.HasAnyObject(&v);
          else if (doc && IsAnalysis(doc))
            ok = host.HasPlotRecords(doc) && host.HasAnyObject(&v);
          else if (doc)
            ok = host.TextPageHasText(&v);
          cmd.enabled = ok;
        });
    // Their menu items name the step they take back or do again.
    const Update undoRedo = [](CMDIView& v, CmdUIState& cmd) {
      IViewHost& host = ViewHost();
      CDoc* doc = v.document_;
      const bool undo = cmd.id == kCmdUndo;
      // The state is set for every caller; the label is built only for a menu, so a tool-bar
      // button keeps its own text.
      cmd.enabled = undo ? v.CanUndo() : v.CanRedo();
      if (!cmd.fromMenu) return;
      const UndoRecord* record = nullptr;
      if (doc) {
        record = undo ? doc->CurrentUndoRecord()
                      : static_cast<const UndoRecord*>(doc->currentUndo ? doc->currentUndo->next
                                                                        : doc->undoList.head);
      }
      // A record labelled Move gives "&Undo Move". A missing label leaves just the verb, and the
      // shortcut is appended in either case, also after "Can't Undo".
      if (cmd.enabled && record)
        cmd.text = std::string(undo ? "&Undo " : "&Redo ") + (record->label ? record->label : "");
      else
        cmd.text = undo ? "Can't Undo" : "Can't Redo";
      cmd.text += host.ShortcutText(cmd.id);
    };
    on(
        {kCmdUndo},
        [](CMDIView& v, int) {
          if (v.document_) v.document_->Undo();
        },
        undoRedo);
    on(
        {kCmdRedo},
        [](CMDIView& v, int) {
          if (v.document_) v.document_->UndoRedoCommand(0);
        },
        undoRedo);
    on(
        {kCmdFileClose},
        [](CMDIView& v, int) {
          if (ViewHost().MainWindowExists()) CloseFrame(&v);
        },
        [](CMDIView&, CmdUIState& cmd) {
          // The same two conditions as CMDIFrame::MayClose, so the item is disabled whenever the
          // frame would refuse.
          cmd.enabled = !ViewHost().ModelProgramBusy() && !ViewHost().PathDelayDialogOpen();
        });
    // The views' documents save themselves; the command is theirs to enable.
    on(
        {kCmdFileSave}, [](CMDIView&, int) {}, [](CMDIView&, CmdUIState&) {});
    const Update print = [printBlocked](CMDIView& v, CmdUIState& cmd) {
      cmd.enabled = v.kind != kKindModelLibrary && v.kind != kKindModelProgram && !printBlocked();
    };
    on(
        {kCmdPrint}, [](CMDIView& v, int) { v.Print(); }, print);
    on(
        {kCmdPrintWindow}, [](CMDIView& v, int) { v.PrintWindow(); }, print);
    on(
        {kCmdPrintPreview}, [](CMDIView& v, int) { ViewHost().PrintPreview(&v); },
        [printBlocked](CMDIView& v, CmdUIState& cmd) {
          CDoc* doc = v.document_;
          // The cast to unsigned makes this a plain test of the top bit of the flags.
          cmd.enabled = doc && (static_cast<std::uint32_t>(doc->flags) & 0x80000000u) && !printBlocked();
        });
    on(
        {kCmdClipboardBitmap}, [](CMDIView& v, int) { ViewHost().CopyBitmapToClipboard(&v, 0); },
        [](CMDIView&, CmdUIState& cmd) { cmd.enabled = true; });
    on(
        {kCmdClipboardBitmapSelect}, [](CMDIView& v, int) { ViewHost().CopyBitmapToClipboard(&v, 1); },
        [](CMDIView& v, CmdUIState& cmd) {
          // A left edge of -1 stands for no selection rectangle.
          cmd.enabled = v.document_ && v.document_->selectionRect.left != -1;
        });
    on(
        {kCmdClipboardWmf, kCmdPictureFile, kCmdClipboardEmf},
        [](CMDIView& v, int id) { ViewHost().ExportPicture(&v, id); },
        [](CMDIView& v, CmdUIState& cmd) {
          const int k = v.kind;
          const bool kindOk = k == kKindCircuit || k == kKindPlot2D || k == kKindMonteCarlo ||
                              k == kKindPlot3D || k == kKindPerformance || k == kKindFFT;
          cmd.enabled = kindOk && !v.ShowsTextPage();
        });
    on(
        {kCmdProperty}, [](CMDIView& v, int) { v.OnProperties(); },
        [](CMDIView& v, CmdUIState& cmd) { v.EnablePopupMenuItem(cmd); });
    on(
        {kCmdToFront, kCmdToBack}, [](CMDIView& v, int id) { v.ChangeDrawingOrder(id); },
        [](CMDIView& v, CmdUIState& cmd) {
          IViewHost& host = ViewHost();
          CDoc* doc = v.document_;
          // This choice mirrors ChangeDrawingOrder and must change with it. A nonzero kinds also
          // proves that doc is not null before it is used.
          int kinds = 0;
          if (doc && v.IsCircuitView() && !host.InMacroLevel(&v))
            kinds = 3;
          else if (doc && IsAnalysis(doc) && host.HasPlotRecords(doc))
            kinds = 4;
          cmd.enabled = kinds && doc->CountSelected(kinds, nullptr) == 1;
        });
    // The mode switch has no state of its own to show: its update is the
    // window's or the main window's.
    on(
        {kCmdToggleMode}, [](CMDIView& v, int) { v.ToggleMode(); }, nullptr);
    return c;
  }();
  return commands;
}

// ---- drawing services

QRect CMDIView::GetDrawRect(const CDrawContext* context) const {
  // The first source that applies wins: a fixed size, the document's fixed page, the page of a
  // non-display device, then the widget itself.
  if (fixedSize) return QRect(0, 0, fixedWidth, fixedHeight);
  if (document_ && document_->fixedPageRect) {
    const DocRect& r = *document_->fixedPageRect;
    // The page's right and bottom lie just outside it, while QRect includes its corner, hence the
    // - 1.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  }
  if (context && context->dc && context->deviceKind != kDeviceRasterDisplay) {
    // An enhanced metafile that reports display technology is measured by the widget, like the
    // screen, not by device capabilities.
    if (!(context->dc->IsEnhancedMetafileDC() && context->dc->Technology() == kDeviceRasterDisplay))
      return QRect(0, 0, context->dc->DeviceCaps(kCapHorzRes), context->dc->DeviceCaps(kCapVertRes));
  }
  return rect();
}

void CMDIView::GetDrawSize(const CDrawContext* context, int* width, int* height) const {
  const QRect r = GetDrawRect(context);
  if (width) *width = r.width();
  if (height) *height = r.height();
}

// Colour is used outright for a display target that isn't monochrome, and a missing context counts
// as one. Anything else, a document with a fixed page included, follows the host's
// print-background setting.
bool CMDIView::UseColor(const CDrawContext* context) const {
  const bool displayBound =
      !context || !context->dc || context->deviceKind == kDeviceRasterDisplay ||
      (context->dc->IsEnhancedMetafileDC() && context->dc->Technology() == kDeviceRasterDisplay);
  const bool colour = !context || !context->monochrome;
  if (displayBound && colour && !(document_ && document_->fixedPageRect)) return true;
  return ViewHost().PrintBackground();
}

std::uint32_t CMDIView::GetBkColor(const CDrawContext* context, const FontDesc* pageBackground) const {
  // Without colour the background is white, whatever the document or page asks for.
  if (!UseColor(context)) return 0xffffff;
  ColorValue colour = document_ ? static_cast<ColorValue>(document_->BkColor()) : 0xffffff;
  // In circuit and text views a page's own background wins over the document's colour.
  if (pageBackground && (kind == kKindCircuit || kind == kKindSpiceText)) colour = pageBackground->colour;
  return context ? static_cast<std::uint32_t>(context->MapColor(colour, false))
                 : static_cast<std::uint32_t>(colour);
}

ViewDrawDC::ViewDrawDC(CMDIView* view, bool realizePalette) : view_(view) {
  // Drawing goes to the view's back buffer, not to the screen. The buffer is remade and filled
  // with the background only when its size differs from the view's; otherwise earlier drawing
  // stays and new output adds to it.
  QImage& buffer = view->BackBuffer();
  if (buffer.size() != view->size()) {
    buffer = QImage(view->size(), QImage::Format_RGB32);
    buffer.fill(ToQColor(static_cast<ColorValue>(view->GetBkColor(nullptr))));
  }
  // The three objects build on each other: device on painter, context on device. Qt allows one
  // active painter per image, so a view can have only one of these objects at a time.
  painter_ = std::make_unique<QPainter>(&buffer);
  device_ = std::make_unique<CPainterDC>(painter_.get());
  context_ = std::make_unique<CDrawContext>(device_.get());
  if (realizePalette) context_->RealizePalette();
}

ViewDrawDC::~ViewDrawDC() {
  // Taken down in reverse order, since each object uses the next. The update then schedules the
  // paint that shows the buffer, so the view must outlive this object.
  context_.reset();
  device_.reset();
  painter_.reset();
  view_->update();
}

std::unique_ptr<ViewDrawDC> CMDIView::GetDrawDC() {
  // A painter can't work on an empty image, so a view without area yields null and callers must
  // test for it.
  if (width() <= 0 || height() <= 0) return nullptr;
  return std::make_unique<ViewDrawDC>(this, true);
}

std::unique_ptr<ViewDrawDC> CMDIView::GetDCInfo() {
  if (width() <= 0 || height() <= 0) return nullptr;
  // Differs from GetDrawDC only in not realizing the palette; it too draws into the back buffer
  // and causes a repaint when released.
  return std::make_unique<ViewDrawDC>(this, false);
}

// ---- messages

bool CMDIView::event(QEvent* e) {
  // The message travels as a Qt user event whose type is offset by kMsgActivateFrame. Returning
  // true ends its handling here.
  if (e->type() == QEvent::Type(QEvent::User + kMsgActivateFrame)) {
    ActivateFrame();
    return true;
  }
  return QWidget::event(e);
}

void CMDIView::keyPressEvent(QKeyEvent* e) {
  // The views work with virtual-key codes: the low byte of the stored code.
  OnViewKeyDown(HotKeyCodeFromQtKey(e->key(), Qt::NoModifier) & 0xff, e->isAutoRepeat() ? 1 : 0, 0);
  // The base class ignores the key, so it also goes on to the parent widget.
  QWidget::keyPressEvent(e);
}

void CMDIView::paintEvent(QPaintEvent* e) {
  // Kept so that drawing code can tell which part is being repainted.
  updateRect = e->rect();
  // Circuit and text views paint every pixel themselves; the others start
  // from the background colour.
  if (kind != kKindCircuit && kind != kKindSpiceText) {
    // This painter ends with its block, before another one is opened on the same widget; the one
    // below does likewise before OnDraw.
    QPainter painter(this);
    painter.fillRect(e->rect(), ToQColor(static_cast<ColorValue>(GetBkColor(nullptr))));
  }
  // The buffer covers the background and OnDraw paints over both, so this order must stay.
  if (!backBuffer_.isNull()) {
    QPainter painter(this);
    painter.drawImage(e->rect(), backBuffer_, e->rect());
  }
  OnDraw();
}

void CMDIView::mousePressEvent(QMouseEvent* e) {
  // The document's kind counts here, not the view's own.
  if ((e->button() == Qt::LeftButton || e->button() == Qt::RightButton) && document_ &&
      document_->kind == kKindCircuit)
    ViewHost().ClearSliderMarks(this);
  QWidget::mousePressEvent(e);
}

void CMDIView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    rightDragging = 0;
    // The mouse grab is kept while another button is still held.
    if (e->buttons() == Qt::NoButton) releaseMouse();
  }
  QWidget::mouseReleaseEvent(e);
}

// Works out the part of a window to copy as a picture. Returns 0 with the area in client
// coordinates, or kErrNothingToCapture with *area left untouched.
int WindowCaptureArea(const WindowCaptureFacts& facts, RectI* area) {
  RectI a = facts.client;
  if (facts.useSelection) {
    const RectI& s = facts.selection;
    // The selection is cut to the client area; one that lies outside it or is empty ends here.
    a = {std::max(s.left, a.left), std::max(s.top, a.top), std::min(s.right, a.right),
         std::min(s.bottom, a.bottom)};
    if (a.left >= a.right || a.top >= a.bottom) return kErrNothingToCapture;
  }
  const PointI at = facts.clientOnScreen;
  // From here on the values are screen coordinates, as the frame's bottom and the virtual screen
  // need; the offset is taken off again at the end.
  a = {a.left + at.x, a.top + at.y, a.right + at.x, a.bottom + at.y};
  // Two pixels are added on the left, top and right, while the bottom is replaced by that of the
  // frame's client area.
  if (facts.widenToFrame) a = {a.left - 2, a.top - 2, a.right + 2, facts.frameClientBottom};
  // A selection in a circuit window is not trimmed. Otherwise a bar 17 pixels high takes 16 off
  // the bottom.
  if (facts.textWindow || (facts.circuitWindow && !facts.useSelection)) {
    // The scroll bars are not part of the picture; nor are the section tabs.
    a.bottom -= facts.hScrollHeight - 1;
    a.right -= facts.vScrollWidth - 1;
    // With two or more sections the bottom loses the scroll bar width plus 2 as well: 19 more for
    // a width of 17.
    if (facts.circuitWindow && facts.sections >= 2) a.bottom -= facts.vScrollWidth + 2;
  }
  const RectI& v = facts.virtualScreen;
  // With the client's left at screen x 1500, a width of 800 and a virtual screen ending at 1920,
  // the right edge 2300 becomes 1920 and is returned as 420.
  a = {std::max(a.left, v.left), std::max(a.top, v.top), std::min(a.right, v.right),
       std::min(a.bottom, v.bottom)};
  // An area wholly off the virtual screen comes out with a negative size and is refused.
  if (a.right - a.left < 0 || a.bottom - a.top < 0) return kErrNothingToCapture;
  *area = {a.left - at.x, a.top - at.y, a.right - at.x, a.bottom - at.y};
  return 0;
}

}  // namespace orvx

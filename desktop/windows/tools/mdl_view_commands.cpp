// The model program window's commands (each registered once), its dialogs
// and its Model menu.
#include "desktop/windows/tools/mdl_view.h"
#include "desktop/windows/tools/mdl_view_parts.h"
#include "core/errors/result_codes.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include "catalog/model_types.h"
#include "circuit/edit_cursors.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/path_groups.h"
#include "core/lists/doc_list.h"
#include "core/math/guarded_math.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/did_you_know.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/virtual_keys.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_operations.h"
#include "tools/model/mdl_run_host.h"
#include "shell/documents/document_factory.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/tools/mdl_dialogs.h"
#include "desktop/windows/tools/mdl_engine.h"
#include "desktop/windows/tools/mdl_limits_dlg.h"
#include "desktop/windows/tools/mdl_part_files_command.h"
#include "desktop/windows/tools/mdl_prop_sheet.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/tools/optimize_options_dlg.h"

namespace orvx {

using namespace mdl_view_parts;

// ------------------------------------------------------------------- commands

bool CMDLView::EditCommand(int id, CmdUIState* update) {
  // False means the id is not an edit command. For its own ids the method returns true even when
  // nothing can be done, so a caller can tell "not mine" from "taken, no effect".
  if (id != kCmdUndo && id != kCmdRedo && id != kCmdCut && id != kCmdCopy && id != kCmdPaste &&
      id != kCmdClear && id != kCmdSelectAll)
    return false;
  // The focus widget belongs to the whole application, so a line edit in another window or panel
  // can hold it. The ancestor test drops such a field, and the command then acts on this window's
  // own fields alone.
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (edit && !isAncestorOf(edit)) edit = nullptr;
  const bool input = Accepting() && edit;
  const bool selection = edit && edit->hasSelectedText();
  if (update) {
    // Redo reports enabled even with no field focused, though running it changes nothing. The
    // other ids need a focused field and a window that accepts input: Undo also needs something to
    // undo, Copy and Clear a selection, Paste text on the clipboard. The edit pointer is read only
    // behind input, which is true only for a non-null pointer.
    update->enabled = id == kCmdRedo || (input && (id == kCmdSelectAll || id == kCmdCut ||
                                                (id == kCmdUndo && edit->isUndoAvailable()) ||
                                                ((id == kCmdCopy || id == kCmdClear) && selection) ||
                                                (id == kCmdPaste && ClipboardHasText())));
    return true;
  }
  if (!input) return true;
  if (id == kCmdUndo) edit->undo();
  if (id == kCmdCut) edit->cut();
  if (id == kCmdCopy) edit->copy();
  if (id == kCmdPaste) edit->paste();
  if (id == kCmdClear) edit->del();
  if (id == kCmdSelectAll) {
    edit->selectAll();
    // Moving the cursor drops the selection just made, so the selectAll() that follows is what
    // leaves the whole text selected.
    edit->setCursorPosition(edit->text().size());
    edit->selectAll();
  }
  return true;
}

// The library commands: the fitted parts written as models, macros or
// subcircuits into a library, and with the dialog's box as placeable parts.
bool CMDLView::PartFileCommandEnabled() {
  // RunFit raises busy_ and sets the run lock to 0 for the length of a fit, so these commands are
  // off until both are back, whatever the document itself says.
  return MdlPartFileCommandReady(Model()) && !busy_ && engine_->runLock == 1;
}

// The model document and the file document around it keep separate modified states. Whatever the
// command changed in the model is carried over to the file document here, before the fields are
// filled again.
void CMDLView::CreatePartFilesCommand(int id) {
  RunMdlPartFileCommand(this, Model(), doc_->pathName, id);
  if (Model().modified) doc_->SetModified(1, 1);
  ShowPart(true, true);
}

// Runs the one fit that matches the id, between two mirrored blocks: the first takes the window
// out of use, the second gives it back. The engine is called directly, so the method returns when
// the fit is over. An id that matches none of the six just passes through both blocks and redraws.
void CMDLView::RunFit(int id) {
  CMDLDoc& doc = Model();
  MdlRunHost& host = GetMdlRunHost();
  // The flag goes up before the cursor is updated, because the cursor depends on whether this
  // window is fitting. The same order holds at the end: busy_ goes down first, or the wait cursor
  // would stay.
  busy_ = true;
  UpdateModeCursor();
  engine_->SetRunLock(0);
  // Cleared before the fit as well as after it, so a stop asked for during one run is not still
  // set when the next begins.
  host.SetStopFlag(false);
  if (id == kCmdMdlInitPart) engine_->InitPart();
  if (id == kCmdMdlOptimizePart) engine_->OptimizePart();
  if (id == kCmdMdlInitPartAllGraphs) engine_->InitPartAllGraphs();
  if (id == kCmdMdlOptimizePartAllGraphs) engine_->OptimizePartAllGraphs();
  if (id == kCmdMdlInitAllParts) engine_->InitAllParts();
  if (id == kCmdMdlOptimizeAll) engine_->OptimizeAllParts(doc_->pathName);
  engine_->SetRunLock(1);
  host.SetStopFlag(false);
  busy_ = false;
  UpdateModeCursor();
  if (doc.modified) doc_->SetModified(1, 1);
  // Set before the redraw: repaint() runs the paint event before it returns, so a flag set later
  // would miss it.
  evaluateOnPaint_ = true;
  ShowPart(true, true);
  repaint();
}

// The common end of the commands that add or delete a part. The pointer is taken by value, so a
// caller may pass Model().currentPart itself although the first statement clears that field.
void CMDLView::PartListChanged(MdlPart* current) {
  // Shown as a newly selected part, whatever the document made current.
  Model().currentPart = nullptr;
  SelectPart(current);
  Changed();
  Services::Windows().RefreshPanels(kPanelDocumentTabs | kPanelModel);
}

// ----------------------------------------------------------------- dialogs

void CMDLView::EvaluateAndRedraw() {
  // The evaluation uses the engine's work vector as it stands, so a caller can change values there
  // and see their effect. The parameter fields are filled last, after the evaluation and the
  // immediate repaint.
  ActingScope acting(this);
  engine_->errorComputed = true;
  engine_->EvaluateCurrentGraph();
  evaluateOnPaint_ = true;
  repaint();
  ShowParameterValues();
}

// The row count may have changed, so the grid goes back to its top: with firstRow_ at 0 its 15
// rows show data rows 0 to 14. Layout mode 3 comes before ShowPart, so the cells are laid out for
// the new first row before they are filled.
void CMDLView::DataChanged() {
  Changed();
  firstRow_ = 0;
  evaluateOnPaint_ = true;
  LayoutControls(width(), height(), 3);
  ShowPart(true, true);
}

// After a deletion the part on show may be gone, so the document's current part is selected
// afresh. After parts were copied in, the current part stays and a full layout is enough, with no
// evaluation asked of ShowPart.
void CMDLView::PartsChanged(bool deleted) {
  Changed();
  if (deleted) {
    SelectPart(Model().currentPart);
    return;
  }
  evaluateOnPaint_ = true;
  LayoutControls(width(), height(), 1);
  ShowPart(true, false);
}

void CMDLView::OnProperties() {
  if (!Accepting()) return;
  CMDLPropSheet sheet(this);
  sheet.DoModal();
}

// The new-part dialog calls this back while it is open, through the lambdas below, so the acting
// scope is opened for each call and ends with it.
std::vector<std::string> CMDLView::CircuitCurves(const std::string& circuit, int analysis) {
  ActingScope acting(this);
  return MdlCurveEntries(*engine_, circuit, analysis);
}

// The request carries the answer out of the dialog. Its command starts as the user part; a
// negative one on return means there is nothing to make, a template entry loads a template, and
// any other value is taken as a part type.
void CMDLView::NewPartFromDialog() {
  NewPartRequest request;
  request.command = kCmdMdlUser;
  CMDLNewPartDlg dialog(this, request, [this](const std::string& c, int a) { return CircuitCurves(c, a); });
  if (dialog.DoModal() != kIdOk || request.command < 0) return;
  CMDLDoc& doc = Model();
  // The distance from the first template id is the template's index: kCmdMdlTemplateEntry + 3
  // loads template 3. A result of 0 means it was loaded as the last part of the document, which is
  // why the part at PartCount() - 1 is shown.
  if (request.command >= kCmdMdlTemplateEntry && request.command < kCmdMdlTemplateEntry + 10) {
    if (MdlLoadTemplatePart(doc, request.command - kCmdMdlTemplateEntry) == 0)
      PartListChanged(doc.Part(doc.PartCount() - 1));
    return;
  }
  ActingScope acting(this);
  // A user part starts with a graph made from the dialog's texts, so that graph is built first and
  // handed over with the type. The other types need the command alone.
  if (request.command == kCmdMdlUser) {
    MdlGraph first;
    first.InitSlots(true);
    first.name = request.graphName;
    first.circuitFile = request.circuitFile;
    first.analysisIndex = request.analysis;
    first.xText = request.xText;
    first.yText = request.yText;
    engine_->SetPartType(kCmdMdlUser, &first);
    GetMdlRunHost().ShowTip(6806);
  } else {
    engine_->SetPartType(request.command);
  }
  PartListChanged(doc.currentPart);
}

// Adding and editing share the dialog and everything after it. Editing prefills the request from
// the current graph; adding leaves the request's defaults and appends a graph once the dialog is
// accepted, so a cancelled dialog leaves the part as it was.
void CMDLView::AddOrEditGraph(bool edit) {
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!part || (edit && !graph)) return;
  NewPartRequest request;
  request.addGraph = 1;
  if (edit) {
    request.graphName = graph->name;
    request.circuitFile = graph->circuitFile;
    request.analysis = graph->analysisIndex;
    request.xText = graph->xText;
    request.yText = graph->yText;
  }
  CMDLNewPartDlg dialog(this, request, [this](const std::string& c, int a) { return CircuitCurves(c, a); });
  if (dialog.DoModal() != kIdOk) return;
  if (!edit) {
    // Tested before the list grows: the window has a fixed array of kMdlMaxGraphs titles and as
    // many menu ids, so a further graph would have neither.
    if (part->graphCount >= kMdlMaxGraphs) return;
    // In the one-at-a-time mode the other graphs are hidden first, which leaves the new one as the
    // single graph shown.
    if (doc.oneAtATime)
      for (MdlGraph& g : part->graphs) g.shown = 0;
    // Growing the vector can move its elements, so a pointer taken earlier is no longer good and
    // graph is set again from back(). The count is kept by hand beside the vector: with two graphs
    // the new one gets index 2, the count becomes 3 and index 2 becomes current.
    part->graphs.emplace_back();
    graph = &part->graphs.back();
    graph->InitSlots(true);
    ++part->graphCount;
    graph->shown = 1;
    doc.currentGraph[part->type] = part->graphCount - 1;
  }
  graph->name = request.graphName;
  // Works on the current graph, so an added graph has to be made current above before its circuit
  // is set.
  SetTestCircuitFile(request.circuitFile);
  // SetTestCircuitFile leaves the stored name alone when the new one differs just in case. This
  // assignment takes over the text exactly as typed, a change of case included.
  graph->circuitFile = request.circuitFile;
  graph->analysisIndex = request.analysis;
  graph->xText = request.xText;
  graph->yText = request.yText;
  // A failed allocation is reported but does not end the command: the graph keeps its new texts
  // and is still shown.
  if (graph->AllocateData() != 0) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
  // Rebuilt once the graph and its circuit are in place, since both the list of graphs and the
  // slots behind the shared parameters may have changed.
  part->BuildSharedParameterIndex();
  Changed();
  evaluateOnPaint_ = true;
  LayoutControls(width(), height(), 1);
  ShowPart(true, true);
}

void CMDLView::ManualScale() {
  MdlGraph* graph = CurrentGraph();
  if (!graph) return;
  // The dialog edits a copy: the scale is still automatic while it is up,
  // and a repaint as it closes evaluated the graph again and wrote the
  // automatic ranges over the typed ones. Shown again with the typed texts
  // until the ranges are good or the user cancels.
  MdlGraph edited = *graph;
  // The copy lives outside the loop, so each new dialog opens with the texts typed last. Cancel
  // leaves through the return, before anything has been written to the graph.
  for (;;) {
    CMDLManualScaleDlg dialog(this, edited);
    if (dialog.DoModal() != kIdOk) return;
    if (MdlManualRangesGood(edited, edited.rangeTexts)) break;
    ReportText(nullptr, 0, "Error...bad ranges");
  }
  // Asked for again because events are handled while a modal dialog is up, and the pointer from
  // before it may no longer be the current graph.
  graph = CurrentGraph();
  if (!graph) return;
  // Just the four range texts are copied back, not the whole edited graph, so anything else that
  // changed in the graph meanwhile is kept. Manual scaling is switched on after the ranges have
  // passed the test.
  for (int i = 0; i < 4; ++i) graph->rangeTexts[i] = edited.rangeTexts[i];
  graph->manualScale = 1;
  ShowPart(true, true);
}

// Gathers what the window shows, captions and fields alike, and hands it to one of two writers.
// The captions are read from the controls, so the export carries the wording the user sees for
// this part.
void CMDLView::ExportData() {
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!part || !graph) return;
  CMDLExportDlg dialog(this, doc, doc_->pathName);
  if (dialog.DoModal() != kIdOk) return;
  MdlExportTexts texts;
  texts.documentPath = doc_->pathName;
  texts.typeText = deviceCaption_->text().toStdString();
  for (int i = 0; i < 4; ++i) texts.headerCaptions[i] = headerLabels_[i]->text().toStdString();
  texts.analysisCaption = analysisGroup_->title().toStdString();
  texts.circuitCaption = circuitGroup_->title().toStdString();
  // Only indexes 0 to 2 have a name, in resources 13980 to 13982: index 1 loads 13981. For any
  // other index the name is left at its default.
  if (graph->analysisIndex >= 0 && graph->analysisIndex <= 2) {
    char name[64];
    texts.analysisName = LoadResString(name, sizeof name, 13980 + graph->analysisIndex);
  }
  texts.parameterCaption = paramGroup_->title().toStdString();
  texts.conditionCaption = measGroup_->title().toStdString();
  std::string labels[3], fields[3];
  MdlConditionFields(*engine_, labels, fields);
  for (int i = 0; i < 3; ++i) {
    texts.conditionLabels[i] = labels[i];
    texts.conditionTexts[i] = fields[i];
  }
  // One position runs through the whole loop: each call receives the same variable, so the slots
  // have to be visited in ascending order. Name and value are added together, which keeps the two
  // lists matched index by index.
  int position = 0;
  const int g = doc.currentGraph[part->type];
  for (int j = 0; j < doc.fieldCount && j < kMdlMaxSlots; ++j) {
    texts.parameterNames.push_back(part->GetParameterName(g, j));
    texts.parameterTexts.push_back(MdlSlotValueText(*engine_, j, &position));
  }
  // Target 2 writes a workbook with three columns when columnKind is 3 and two otherwise. Every
  // other target goes to the document's export file with its separator.
  if (doc.exportTarget == 2)
    WriteMdlExportWorkbook(part->name, MdlExportRows(*part, *graph, texts), graph->columnKind == 3 ? 3 : 2);
  else
    ExportMdlGraphData(*part, *graph, texts, doc.exportFile, doc.exportSeparator);
}

void CMDLView::SpecialPaste() {
  MdlGraph* graph = CurrentGraph();
  if (!graph) return;
  std::string text;
  GetClipboardText(&text);
  // The text is made to end in a line break: "1 2" becomes "1 2\r\n", and an empty clipboard gives
  // one empty line. The empty test comes first because back() may not be called on an empty
  // string.
  if (text.empty() || text.back() != '\n') text += "\r\n";
  CTextImportDlg dialog(this, text);
  if (dialog.DoModal() != kIdOk) return;
  // The settings are taken from RememberedTextImport(), not from the dialog object. On a code
  // other than 0 the error is reported and DataChanged is skipped, so the grid keeps its place and
  // the document is not marked as modified here.
  if (const int code = PasteMdlGraphText(Model(), *graph, text, RememberedTextImport()); code != 0) {
    ReportMessage(nullptr, 0, "E", code);
    return;
  }
  DataChanged();
}

void CMDLView::EditOptimizerSettings(bool global) {
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  MdlGraph* graph = CurrentGraph();
  // The global settings need neither a part nor a graph, so this branch comes before the test for
  // them. It saves the settings, applies them to every open model document and shows the parts in
  // their windows again.
  if (global) {
    COptimizerSettingsDlg dialog(this, GlobalMdlSettings(), "Global", true, true);
    if (dialog.DoModal() != kIdOk) return;
    WriteLimitsFile();
    std::vector<CMDLDoc*> documents;
    std::vector<CMDLView*> views;
    // The list holds documents of all kinds; the cast picks out the model ones. A document without
    // a model view still gets the settings, it is just not redrawn.
    for (CDoc* open = GetOpenDocumentList().head; open; open = open->nextDoc)
      if (auto* model = dynamic_cast<CMDLFileDoc*>(open)) {
        documents.push_back(&model->model);
        if (auto* view = dynamic_cast<CMDLView*>(model->view)) views.push_back(view);
      }
    // When no model document is found in the open list, the settings are still applied to this
    // window's own. For the same reason this view is shown once more after the loop, as it may not
    // be among the collected ones.
    if (documents.empty()) documents.push_back(&doc);
    ApplyGlobalMdlSettings(documents);
    for (CMDLView* view : views) view->ShowPart(true, false);
    ShowPart(true, false);
    return;
  }
  if (!part || !graph) return;
  const int g = doc.currentGraph[part->type];
  constexpr int kMethodLM = 2;
  // The global dialog passes true in this place; here it depends on the graph, as MethodApplies
  // answers for this part type and graph index.
  COptimizerSettingsDlg dialog(this, graph->settings, graph->name,
                               graph->MethodApplies(kMethodLM, part->type, g), true);
  if (dialog.DoModal() != kIdOk) return;
  ApplyLocalMdlSettings(*graph);
  Changed();
  ShowPart(true, false);
}

// Every command the window handles is registered here once: what it does,
// and (through the model program's rule table) when it is enabled or
// checked. A command the rules hold off (a fit holds the window) is ignored.
void CMDLView::InstallCommands() {
  CommandHandlers& commands = Commands();
  // The window's line edits take the edit commands while one has the focus.
  commands.On(
      {kCmdUndo, kCmdRedo, kCmdCut, kCmdCopy, kCmdPaste, kCmdClear, kCmdSelectAll},
      [this](int id) { EditCommand(id, nullptr); },
      [this](int id) {
        // The query goes through the same method as the command: given a state, EditCommand fills
        // in enabled and returns before it touches the field.
        CmdUIState state;
        state.id = id;
        EditCommand(id, &state);
        return state.enabled;
      });
  // One handler serves three ids: the up key moves backward, the down key and the edit command
  // both move forward.
  commands.On({kCmdCursorKeyUp, kCmdCursorKeyDown, kCmdEditItem},
              [this](int id) { MoveDataCellFocus(id != kCmdCursorKeyUp); });
  commands.On(
      {kCmdMdlCreatePart, kCmdMdlCreateAllParts, kCmdMdlToSpice},
      [this](int id) {
        ActingScope acting(this);
        CreatePartFilesCommand(id);
      },
      [this](int) { return PartFileCommandEnabled(); });
  // The base class is named on purpose. This class's own OnCommand looks in the registered
  // commands first, would find this handler again and would recurse without end.
  commands.On(
      kCmdProperty, [this] { CIOView::OnCommand(kCmdProperty); }, [this] { return Accepting(); });

  // The commands of the rule table: enabled and checked as the rules say.
  auto rule = [this](int id) {
    // The state is built anew at each query, so the answer follows the window as it is now. The
    // clipboard is asked for the special paste alone.
    MdlWindowState state = WindowState();
    if (id == kCmdMdlSpecialPaste) state.clipboardText = ClipboardHasText();
    return MdlCommandRule(Model(), state, id);
  };
  // Registers one rule-table command: its action runs inside an acting scope, and its enabled and
  // checked states are read from the rule when they are asked for. A command without a rule yields
  // no state and so counts as disabled and unchecked. The handlers hold copies of run and rule,
  // because these locals are gone once this method returns.
  auto on = [this, rule](int id, std::function<void()> run) {
    Commands().On(id, CommandHandler{[this, run] {
                                       ActingScope acting(this);
                                       run();
                                     },
                                     [rule, id] {
                                       const auto state = rule(id);
                                       return state && state->enabled;
                                     },
                                     [rule, id] {
                                       const auto state = rule(id);
                                       return state && state->checked;
                                     },
                                     {}});
  };
  // Reaches the helper by reference, which is fine because it is called only while this method
  // runs. Each stored action gets its own copy of the id.
  auto onEach = [&on](std::initializer_list<int> ids, std::function<void(int)> run) {
    for (const int id : ids) on(id, [run, id] { run(id); });
  };
  // A new first row and all of the layout, or the layout of the graphs.
  auto resetView = [this] {
    firstRow_ = 0;
    evaluateOnPaint_ = true;
    LayoutControls(width(), height(), 3);
    ShowPart(true, true);
  };
  // Leaves firstRow_ alone, unlike resetView: the data grid keeps its scroll position while the
  // panes are arranged anew.
  auto relayout = [this] {
    evaluateOnPaint_ = true;
    LayoutControls(width(), height(), 1);
    ShowPart(true, true);
  };
  auto index = [this] { return Model().IndexOfPart(Model().currentPart); };

  on(kCmdMdlFirstPart, [this] { SelectPart(Model().Part(0)); });
  on(kCmdMdlPrevPart, [this, index] { SelectPart(Model().Part(index() - 1)); });
  on(kCmdMdlNextPart, [this, index] { SelectPart(Model().Part(index() + 1)); });
  on(kCmdMdlLastPart, [this] { SelectPart(Model().Part(Model().PartCount() - 1)); });
  on(kCmdMdlSort, [this] {
    SortMdlParts(Model());
    Changed();
    SelectPart(Model().Part(0));
    Services::Windows().RefreshPanels(kPanelDocumentTabs | kPanelModel);
  });
  on(kCmdMdlDeletePart, [this] {
    DeleteCurrentMdlPart(Model());
    PartListChanged(Model().currentPart);
  });
  on(kCmdMdlAddMenu, [this] {
    // The tool button's menu of the part types.
    QMenu menu(this);
    // A chosen entry is dispatched through a queued connection with this view as receiver, so the
    // command runs after exec() has returned and does not depend on this local menu still
    // existing.
    for (const int type : kMdlPartTypeCommands) AddMenuCommand(&menu, type);
    AddMenuCommand(&menu, kCmdMdlUser);
    AddMenuCommand(&menu, kCmdMdlTemplateLib);
    // It opens under the tool bar's button; without the button nothing.
    QToolButton* button = nullptr;
    // The tool button is recognised by its object name, which is the command's number as text.
    // Hidden buttons are passed over, and if several match the last one found is used.
    if (frame)
      for (QToolButton* b : frame->findChildren<QToolButton*>())
        if (b->objectName() == QString::number(kCmdMdlAddMenu) && b->isVisible()) button = b;
    if (button) menu.exec(button->mapToGlobal(button->rect().bottomLeft()));
  });
  on(kCmdMdlDefault, [this] { RunParameterLimitsDialog(this); });
  on(kCmdMdlMerge, [this] {
    CMDLDoc& doc = Model();
    std::string file;
    if (BrowseForFileOfType(this, 1, file, 10124, "Merge", nullptr) != 1 || file.empty()) return;
    // Noted before the merge, which may itself set a current part. If there was none before, the
    // field is cleared again so that SelectPart treats the merged part as newly selected, as
    // PartListChanged does.
    const bool hadPart = doc.currentPart != nullptr;
    if (MergeMdlFile(doc, file, doc_->pathName) == 0) {
      Changed();
      MdlPart* current = doc.currentPart;
      if (!hadPart) doc.currentPart = nullptr;
      SelectPart(current);
      Services::Windows().RefreshPanels(kPanelDocumentTabs | kPanelModel);
    }
  });
  on(kCmdMdlDeleteGraph, [this, relayout] {
    CMDLDoc& doc = Model();
    MdlPart* part = doc.currentPart;
    const int g = doc.currentGraph[part->type];
    if (g < 0 || g >= part->graphCount) return;
    // The count is kept by hand beside the vector, so both change together. If none of the
    // remaining graphs is shown, graph 0 is shown and made current: of three graphs with only
    // graph 1 shown, deleting it leaves two hidden ones, and the first appears. When the last
    // graph goes, nothing is selected.
    part->graphs.erase(part->graphs.begin() + g);
    --part->graphCount;
    if (!doc.SelectFirstShownGraph() && part->graphCount > 0) {
      part->graphs[0].shown = 1;
      doc.currentGraph[part->type] = 0;
    }
    part->BuildSharedParameterIndex();
    relayout();
  });
  on(kCmdMdlSavePartToTemplateLib, [this] {
    if (AddMdlPartToTemplates(*Model().currentPart, doc_->pathName)) WriteLimitsFile();
  });
  onEach({kCmdMdlFirstGraph, kCmdMdlLastGraph}, [this, resetView](int id) {
    CMDLDoc& doc = Model();
    MdlPart* part = doc.currentPart;
    doc.currentGraph[part->type] = id == kCmdMdlFirstGraph ? 0 : part->graphCount - 1;
    doc.ShowOnlyCurrentGraph();
    resetView();
  });
  onEach({kCmdMdlPrevGraph, kCmdMdlNextGraph}, [this, resetView](int id) {
    CMDLDoc& doc = Model();
    MdlPart* part = doc.currentPart;
    const int step = id == kCmdMdlPrevGraph ? -1 : 1;
    int g = doc.currentGraph[part->type];
    // With a single graph shown, the step replaces it by its neighbour. With several shown, the
    // panes stay and only the current graph moves to the next shown one. With graphs 0 and 3 shown
    // and 0 current, Next passes over 1 and 2 and stops at 3; a further Next runs off the end and
    // leaves 3 current.
    if (engine_->CountShownGraphs() == 1) {
      doc.currentGraph[part->type] = g + step;
      doc.ShowOnlyCurrentGraph();
    } else {
      for (g += step; g >= 0 && g < part->graphCount; g += step)
        if (const std::int32_t* f = ShownFlagOf(doc, *part, g); f && *f) break;
      if (g >= 0 && g < part->graphCount) doc.currentGraph[part->type] = g;
    }
    resetView();
  });
  on(kCmdMdlAllGraphs, [this, relayout] {
    CMDLDoc& doc = Model();
    MdlPart* part = doc.currentPart;
    for (int g = 0; g < part->graphCount; ++g)
      if (std::int32_t* f = ShownFlagOf(doc, *part, g)) *f = 1;
    // The mode has to end here, since it stands for a single shown graph and all of them have just
    // been switched on.
    doc.oneAtATime = 0;
    Changed();
    relayout();
  });
  on(kCmdMdlOneAtATime, [this, relayout] {
    CMDLDoc& doc = Model();
    doc.oneAtATime = doc.oneAtATime ? 0 : 1;
    // Switching the mode on hides every graph but the current one and needs a new layout.
    // Switching it off leaves the shown graphs as they are, so there is nothing to lay out.
    if (doc.oneAtATime) {
      doc.ShowOnlyCurrentGraph();
      relayout();
    }
    Changed();
  });
  on(kCmdMdlAutoScale, [this] {
    if (MdlGraph* graph = CurrentGraph()) graph->manualScale = 0;
    ShowPart(true, true);
  });
  on(kCmdMdlDeleteData, [this] {
    MdlGraph* graph = CurrentGraph();
    if (graph && DeleteMdlDataRow(*graph, selectedRow_)) {
      // selectedRow_ counts data rows, not grid rows. The deleted row's number is dropped, and if
      // a cell still has the focus the row it now shows is selected: with firstRow_ 10 and the
      // focus in grid row 4, data row 14.
      selectedRow_ = -1;
      ShowPart(true, false);
      if (QWidget* focus = QApplication::focusWidget())
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < kMdlRows; ++r)
            if (Cell(c, r) == focus) selectedRow_ = firstRow_ + r;
    }
  });
  on(kCmdMdlChangePolarity, [this] {
    if (ChangeMdlPolarity(Model(), *Model().currentPart)) Changed();
    ShowPart(true, true);
  });
  on(kCmdMdlChangeCoreUnits, [this] {
    if (ChangeMdlCoreUnits(Model(), *Model().currentPart)) Changed();
    FillDataCells();
    ShowPart(true, true);
  });
  onEach({kCmdMdlInitPart, kCmdMdlOptimizePart, kCmdMdlInitPartAllGraphs, kCmdMdlOptimizePartAllGraphs,
          kCmdMdlInitAllParts, kCmdMdlOptimizeAll},
         [this](int id) { RunFit(id); });
  on(kCmdMdlStep, [this] {
    CMDLStepDlg dialog(this);
    dialog.DoModal();
  });
  on(kCmdMdlFind, [this] {
    CMDLFindDlg dialog(this);
    // The result is a pointer to a part, so it is selected only if the document still lists that
    // part.
    if (dialog.DoModal() == kIdOk && dialog.Result() && Model().IndexOfPart(dialog.Result()) >= 0)
      SelectPart(dialog.Result());
  });
  on(kCmdMdlPartsList, [this] {
    CMDLPartsListDlg dialog(this);
    dialog.DoModal();
    Services::Windows().RefreshPanels(kPanelDocumentTabs | kPanelModel);
  });
  on(kCmdMdlManualScale, [this] { ManualScale(); });
  on(kCmdMdlOrderGraph, [this, relayout] {
    CMDLChangeGraphOrderDlg dialog(this, *Model().currentPart);
    if (dialog.DoModal() == kIdOk) {
      Changed();
      relayout();
    }
  });
  on(kCmdMdlFillData, [this] {
    if (MdlGraph* graph = CurrentGraph()) {
      CMDLFillDlg dialog(this, *graph);
      dialog.DoModal();
    }
  });
  onEach({kCmdMdlTemplateLib, kCmdMdlEditTemplateLib}, [this](int id) {
    CMDLDoc& doc = Model();
    // Accepting the dialog does not by itself mean that a part was added. The count from before
    // tells: if it has grown, the last part is the new one and becomes current.
    const int parts = doc.PartCount();
    CMDLTemplateDlg dialog(this, id == kCmdMdlEditTemplateLib ? 1 : 0);
    if (dialog.DoModal() != kIdOk) return;
    if (id == kCmdMdlEditTemplateLib) WriteLimitsFile();
    if (doc.PartCount() > parts) PartListChanged(doc.Part(doc.PartCount() - 1));
  });
  on(kCmdMdlUser, [this] { NewPartFromDialog(); });
  onEach({kCmdMdlAddGraph, kCmdMdlEditGraph}, [this](int id) { AddOrEditGraph(id == kCmdMdlEditGraph); });
  on(kCmdMdlExport, [this] { ExportData(); });
  on(kCmdMdlImport, [this] {
    // The engine side runs the import and calls back for its input; the lambda shows the dialog,
    // and false from it means the user cancelled. Afterwards the model's modified flag is carried
    // over to the file document.
    MdlRunImport(*engine_, [this](std::string* file, bool* append) {
      CMDLImportDlg dialog(this);
      if (dialog.DoModal() != kIdOk) return false;
      *file = dialog.File();
      *append = dialog.Append();
      return true;
    });
    if (Model().modified) doc_->SetModified(1, 1);
  });
  on(kCmdMdlSpecialPaste, [this] { SpecialPaste(); });
  onEach({kCmdMdlGs, kCmdMdlLs}, [this](int id) { EditOptimizerSettings(id == kCmdMdlGs); });
  onEach({kCmdMdlLocalAllGraphs, kCmdMdlLocalSameGraph, kCmdMdlLogAllGraphs, kCmdMdlLogSameGraphs}, [this](int id) {
    if (!CurrentGraph()) return;
    // Two flags describe the four commands: which setting is copied (log or local) and how far
    // (all graphs or the same graph). kCmdMdlLogAllGraphs gives true and true,
    // kCmdMdlLocalSameGraph false and false.
    CopyMdlGraphFlag(Model(), id == kCmdMdlLogAllGraphs || id == kCmdMdlLogSameGraphs,
                     id == kCmdMdlLocalAllGraphs || id == kCmdMdlLogAllGraphs);
    Changed();
  });
  // The Model menu's entries of the graphs, the templates and the part types.
  for (int g = 0; g < kMdlMaxGraphs; ++g)
    on(kCmdMdlGraphEntry + g, [this, relayout, g] {
      if (!Model().currentPart || !Accepting()) return;
      ToggleMdlGraphShown(Model(), g);
      relayout();
    });
  for (int t = 0; t < kMdlTemplateEntries; ++t)
    on(kCmdMdlTemplateEntry + t, [this, t] {
      if (MdlLoadTemplatePart(Model(), t) == 0) PartListChanged(Model().Part(Model().PartCount() - 1));
    });
  for (const int type : kMdlPartTypeCommands)
    on(type, [this, type] {
      engine_->SetPartType(type);
      PartListChanged(Model().currentPart);
    });
}

// ------------------------------------------------------------------- menu

void CMDLView::showEvent(QShowEvent* event) {
  CIOView::showEvent(event);
  QMdiArea* area = frame ? frame->mdiArea() : nullptr;
  // A window can be shown many times, and each connection would add another call per activation.
  // The flag is set only once an area exists, so a first show without one leaves the work to a
  // later show.
  if (!area || activationWatched_) return;
  activationWatched_ = true;
  connect(area, &QMdiArea::subWindowActivated, this,
          [this](QMdiSubWindow* window) { ShowModelMenu(window && window == frame); });
  // The signal tells of later changes only. If the window is already the active one, the menu has
  // to be put up here.
  ShowModelMenu(area->activeSubWindow() == frame);
}

// May be called repeatedly with the same value: a menu already in a living bar is not inserted
// twice. If the bar has been destroyed, the guarded pointer is null and the menu goes into the
// present main bar instead.
void CMDLView::ShowModelMenu(bool shown) {
  if (!shown) {
    if (modelMenuAction_ && menuBar_) menuBar_->removeAction(modelMenuAction_);
    modelMenuAction_ = nullptr;
    return;
  }
  QMenuBar* bar = MainMenuBar();
  if (!bar || (modelMenuAction_ && menuBar_)) return;
  menuBar_ = bar;
  if (!modelMenu_) {
    // Made once and without a parent. The bar does not take ownership, so hiding removes just the
    // title and the same menu is inserted again at the next activation.
    modelMenu_ = new QMenu("&Model");
    connect(modelMenu_, &QMenu::aboutToShow, this, [this] { FillModelMenu(modelMenu_); });
  }
  // Before Help, the last title.
  const QList<QAction*> titles = bar->actions();
  modelMenuAction_ = titles.isEmpty() ? bar->addMenu(modelMenu_) : bar->insertMenu(titles.last(), modelMenu_);
}

// Asks for the command's state through the usual update dispatch, so the entry follows the same
// rules as elsewhere. The state is a snapshot taken as the entry is made, which is why the menus
// are filled each time they open.
void CMDLView::AddMenuCommand(QMenu* menu, int id, const std::string& text) {
  CmdUIState state;
  state.id = id;
  state.fromMenu = true;
  DispatchUpdate(state);
  const std::string label = text.empty() ? CommandMenuText(id) : text;
  QAction* action = menu->addAction(QString::fromStdString(label));
  action->setEnabled(state.enabled);
  // Only the graph entries and the one-at-a-time entry can carry a check mark; for other commands
  // a checked state would not show.
  const bool graphEntry = id >= kCmdMdlGraphEntry && id < kCmdMdlGraphEntry + kMdlMaxGraphs;
  action->setCheckable(graphEntry || id == kCmdMdlOneAtATime);
  action->setChecked(state.checked);
  // Queued, so the command runs from the event loop after the menu's own handling is done. The
  // action may be deleted by then, so the lambda carries the id and nothing of the menu.
  connect(
      action, &QAction::triggered, this, [this, id] { DispatchCommand(id); }, Qt::QueuedConnection);
}

void CMDLView::FillModelMenu(QMenu* menu) {
  menu->clear();
  // The part types, then the templates (each, or the template dialog when
  // there are more than ten).
  QMenu* types = menu->addMenu("&Add Part");
  // The submenu is filled when it opens itself, so its template entries match the list at that
  // moment.
  connect(types, &QMenu::aboutToShow, this, [this, types] {
    types->clear();
    for (const int id : kMdlPartTypeCommands) AddMenuCommand(types, id);
    AddMenuCommand(types, kCmdMdlUser);
    const std::vector<MdlTemplate>& templates = MdlTemplateList();
    if (templates.empty()) return;
    types->addSeparator();
    if (templates.size() > 10) {
      AddMenuCommand(types, kCmdMdlTemplateLib);
      return;
    }
    // The offset added to the first template id is the index in the list, the same one its
    // registered handler passes to MdlLoadTemplatePart. The label is the template's own name, as
    // the id has no fixed text.
    for (std::size_t i = 0; i < templates.size(); ++i)
      AddMenuCommand(types, kCmdMdlTemplateEntry + static_cast<int>(i), templates[i].name);
  });
  for (int id : {kCmdMdlFirstPart, kCmdMdlPrevPart, kCmdMdlNextPart, kCmdMdlLastPart, kCmdMdlPartsList,
                 kCmdMdlFind, kCmdMdlSort, kCmdMdlMerge, kCmdMdlDeletePart, kCmdMdlSavePartToTemplateLib,
                 kCmdMdlTemplateLib, kCmdMdlEditTemplateLib})
    AddMenuCommand(menu, id);
  menu->addSeparator();
  // The graph list: checked while shown.
  if (const MdlPart* part = Model().currentPart)
    for (int g = 0; g < part->graphCount && g < kMdlMaxGraphs; ++g)
      AddMenuCommand(menu, kCmdMdlGraphEntry + g,
                     GetGraphMenuName(*part, part->graphs[static_cast<std::size_t>(g)]));
  for (int id : {kCmdMdlAllGraphs, kCmdMdlOneAtATime, kCmdMdlFirstGraph, kCmdMdlPrevGraph, kCmdMdlNextGraph,
                 kCmdMdlLastGraph, kCmdMdlAddGraph, kCmdMdlEditGraph, kCmdMdlOrderGraph, kCmdMdlDeleteGraph})
    AddMenuCommand(menu, id);
  menu->addSeparator();
  for (int id : {kCmdMdlInitPart, kCmdMdlOptimizePart, kCmdMdlInitPartAllGraphs, kCmdMdlOptimizePartAllGraphs,
                 kCmdMdlInitAllParts, kCmdMdlOptimizeAll})
    AddMenuCommand(menu, id);
  menu->addSeparator();
  for (int id :
       {kCmdMdlAutoScale, kCmdMdlManualScale, kCmdMdlFillData, kCmdMdlSpecialPaste, kCmdMdlImport,
        kCmdMdlDeleteData, kCmdMdlStep, kCmdMdlChangePolarity, kCmdMdlChangeCoreUnits, kCmdMdlExport})
    AddMenuCommand(menu, id);
  menu->addSeparator();
  for (int id : {kCmdMdlGs, kCmdMdlLs}) AddMenuCommand(menu, id);
  AddMenuCommand(menu, kCmdProperty, "&Properties...");
  menu->addSeparator();
  for (int id : {kCmdMdlLocalAllGraphs, kCmdMdlLocalSameGraph, kCmdMdlLogAllGraphs, kCmdMdlLogSameGraphs})
    AddMenuCommand(menu, id);
}

}  // namespace orvx

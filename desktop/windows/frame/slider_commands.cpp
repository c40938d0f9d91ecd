/*
 * Ties the slider records of the open documents to their bars and to the analysis. Commands first
 * look for the target document and then for its current list, and do nothing when either is
 * missing. A record holds its bar in its window member; the bar is made on first need and hidden
 * rather than destroyed when its list is no longer current. A timer runs SyncBars, which swaps the
 * bars when a document's current list changes. Value changes enter at SliderAfterChange, and
 * finished runs come back through RefreshAfterRun; both put follow-up work on the event loop.
 */
#include "desktop/windows/frame/slider_commands.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>

#include "circuit/cir_thread.h"
#include "core/commands/command_handlers.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/run_controls.h"
#include "schematic/ctwindow/text_document.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/sliders/schematic_sliders.h"
#include "shell/sliders/slider_change.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/frame/slider_bar.h"
#include "desktop/windows/frame/slider_dlg.h"
#include "desktop/windows/dialogs/windows_dlg.h"

namespace orvx {

namespace {

// Compares the pointer without following it, so it may be asked about a document that has been
// closed meanwhile.
bool IsOpen(const CDoc* document) {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc == document) return true;
  return false;
}

// Returns the first host view found among the application's widgets, or null when no view shows
// the document.
CCirHostView* HostViewOf(const CCirDoc& document) {
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* view = dynamic_cast<CCirHostView*>(widget))
      if (view->CircuitDocument() == &document) return view;
  return nullptr;
}

// Points into the document's own lists, so adding through the result changes the document. Null
// when the document takes no sliders or has no current list.
std::vector<std::unique_ptr<SliderRecord>>* CurrentList(CDoc* document) {
  if (!IsSliderDocument(document)) return nullptr;
  const int kind = CurrentSliderList(*document);
  return kind >= 0 ? &DocumentSliders(*document)[kind] : nullptr;
}

bool BarVisible(const SliderRecord& record) {
  // The window is held as an untyped pointer. The cast relies on SliderBarOf being what fills it,
  // with a CSliderFloats.
  auto* bar = static_cast<CSliderFloats*>(record.window.get());
  return bar && bar->isVisible();
}

// The Slider Windows dialog's rows: the sliders of one list.
class SliderListSource final : public IWindowListSource {
 public:
  SliderListSource(CDoc& document, int list) : document_(document), list_(list) {}
  // Each row carries its slider's index in the list. After a deletion the later ones move down, so
  // rows fetched earlier no longer match: once row 1 of three is gone, the former row 2 is row 1.
  std::vector<WindowRow> Rows() override {
    std::vector<WindowRow> rows;
    auto& sliders = DocumentSliders(document_)[list_];
    for (std::size_t i = 0; i < sliders.size(); ++i)
      rows.push_back(SliderWindowRow(static_cast<int>(i), sliders[i]->Link));
    return rows;
  }
  void Activate(const WindowRow& row) override { Show(row); }
  void Save(WindowRow&) override {}
  void Close(const WindowRow& row) override {
    SliderRecord* s = At(row);
    if (!s) return;
    auto* bar = static_cast<CSliderFloats*>(s->window.get());
    if (!bar || !bar->isVisible()) return;
    // Captured while the bar is still visible. Clearing the show flag then keeps the bar away when
    // the whole list is shown again.
    bar->CapturePlacement();
    s->show = 0;
    bar->hide();
  }
  void Delete(const WindowRow& row) override {
    auto& sliders = DocumentSliders(document_)[list_];
    if (row.slider < 0 || row.slider >= static_cast<int>(sliders.size())) return;
    // Erasing the record also lets go of its hold on the bar, whose deleter removes the window, so
    // the bar needs no hiding first.
    sliders.erase(sliders.begin() + row.slider);
    MarkSlidersChanged(&document_);
  }
  void Show(const WindowRow& row) override {
    if (At(row)) ShowSliders(document_, list_, row.slider);
  }

 private:
  // Null for an index outside the list, such as one from a row that outlived its slider.
  SliderRecord* At(const WindowRow& row) {
    auto& sliders = DocumentSliders(document_)[list_];
    return row.slider >= 0 && row.slider < static_cast<int>(sliders.size())
               ? sliders[static_cast<std::size_t>(row.slider)].get()
               : nullptr;
  }
  CDoc& document_;
  int list_;
};

void AddSlider() {
  CDoc* document = SliderTargetDocument();
  auto* list = CurrentList(document);
  if (!list) return;
  std::unique_ptr<SliderRecord> slider = NewSlider(document);
  // The dialog works on a record that is not yet in the list, so cancelling leaves the document as
  // it was.
  if (!RunSliderDialog(MainFrame(), *slider)) return;  // the new slider goes
  // The list holds pointers, so this reference stays good when the list grows.
  SliderRecord& record = *list->emplace_back(std::move(slider));
  MarkSlidersChanged(document);
  CSliderFloats* bar = SliderBarOf(record, true);
  if (!bar) {
    // Without a bar the new record is taken out again, so the list does not keep a slider that
    // failed to appear.
    list->pop_back();
    return;
  }
  bar->show();
  record.show = 1;
  // Has to follow show(): Bind leaves a hidden bar without a value.
  bar->Bind();
  record.focus = 1;
  bar->Control()->setFocus();
}

void SliderWindows() {
  CDoc* document = SliderTargetDocument();
  if (!CurrentList(document)) return;
  // Fixes the list for the whole of the modal dialog, and is declared before it so that it
  // outlives it.
  SliderListSource source(*document, CurrentSliderList(*document));
  CWindowsDlg dialog(WindowListMode::kSliders, source, MainFrame());
  dialog.DoModal();
}

// Add Slider on a pop-down: not for a text in dynamic mode (its dynamic
// solution is a schematic's).
bool PopupAddEnabled() {
  if (!SliderCommandEnabled(kCmdSliderAdd, nullptr)) return false;
  return !(ViewHost().DynamicAnalysisMode() && SliderText(SliderTargetDocument()));
}

void PopDown() {
  QWidget* button = nullptr;
  // The buttons are found by their object name, which is the command id. Several may exist, so
  // only a visible one is used to place the menu.
  for (QToolButton* b : MainFrame()->findChildren<QToolButton*>(QString::number(kCmdSliderPopDown)))
    if (b->isVisible()) button = b;
  QMenu menu(MainFrame());
  menu.setObjectName("Sliders");
  for (const auto& [id, text] : SliderPopDownItems()) {
    // The id 0 stands for a separator in the list SliderPopDownItems returns.
    if (id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(text));
    action->setObjectName(QString::number(id));
    bool checked = false;
    action->setEnabled(id == kCmdSliderAdd ? PopupAddEnabled() : SliderCommandEnabled(id, &checked));
    // Only items that are checked become checkable, so the others show no empty check box.
    action->setCheckable(checked);
    action->setChecked(checked);
    const int command = id;
    QObject::connect(action, &QAction::triggered, [command] {
      // Runs through the main window's command table, so a menu pick takes the same way as the
      // command given elsewhere.
      if (MainFrame()) MainFrame()->Commands().Run(command);
    });
  }
  // Under its button when the bar shows it, else at the pointer.
  menu.exec(button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos());
}

// Switches one slider between shown and hidden. The index is tested against the current list,
// which may hold fewer sliders than there are menu commands.
void SliderItem(int index) {
  CDoc* document = SliderTargetDocument();
  auto* list = CurrentList(document);
  if (!list || index >= static_cast<int>(list->size())) return;
  SliderRecord& record = *(*list)[static_cast<std::size_t>(index)];
  if (BarVisible(record)) {
    // Its show flag stays set; the bar goes.
    static_cast<CSliderFloats*>(record.window.get())->hide();
    return;
  }
  ShowSliders(*document, CurrentSliderList(*document), index);
}

// Which list each document showed last (its analysis changed when not).
std::map<const CDoc*, int>& ShownLists() {
  static std::map<const CDoc*, int> shown;
  return shown;
}

// Compares each open document's current list with the one recorded last time and acts only on a
// difference. Going from list 0 to list 2 hides the bars of 0 and shows those of 2 whose show flag
// is set. A document seen for the first time counts as -1, so nothing is hidden and its list is
// simply shown.
void SyncBars() {
  std::map<const CDoc*, int>& shown = ShownLists();
  std::map<const CDoc*, int> now;
  for (CDoc* document = GetOpenDocumentList().head; document; document = document->nextDoc) {
    if (!IsSliderDocument(document) || !ExistingDocumentSliders(*document)) continue;
    const int list = CurrentSliderList(*document);
    const auto before = shown.find(document);
    const int was = before == shown.end() ? -1 : before->second;
    if (was != list) {
      // Lists from kSliderListDynamicAC on keep their show flags; for the others the flag follows
      // what is visible at this moment.
      if (was >= 0) HideSliders(*document, was, was >= kSliderListDynamicAC);
      if (list >= 0) ShowSliders(*document, list, -1);
    }
    now[document] = list;
  }
  // Replacing the whole map drops documents that are no longer open, so a later document at the
  // same address starts fresh.
  shown = std::move(now);
}

// The work is queued to the application object's thread, where the widgets live, and runs once
// control is back in its event loop. The document may be closed by then, so it is looked up again
// before use.
void RefreshAfterRun(CCTDoc& circuit) {
  if (!qApp) return;
  // A schematic's sliders are its own, a text's the text's.
  CDoc* document = nullptr;
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(&circuit))
    document = &run->Schematic();
  else if (SliderText(&circuit))
    document = &circuit;
  if (!document) return;
  QMetaObject::invokeMethod(
      qApp,
      [document] {
        if (!IsOpen(document)) return;
        // Before the rebinding, because that covers visible bars only: the bars of a newly current
        // list have to be on screen first.
        SyncBars();
        RebindCurrentSliders(*document);
      },
      Qt::QueuedConnection);
}

}  // namespace

CDoc* SliderTargetDocument() {
  // The analysis's circuit is found among the open schematics by its run
  // document, or is an open text (the pointer is compared, never followed).
  if (const CCTDoc* analysed = CurrentAnalysis().circuitDocument;
      analysed && CurrentAnalysis().currentKind >= 0)
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
      if (auto* schematic = dynamic_cast<CCirDoc*>(doc);
          schematic && ExistingSchematicRunDocument(*schematic) == analysed)
        return schematic;
      if (doc == analysed && SliderText(doc)) return doc;
    }
  // With no analysis current, or its circuit not found among the open documents, the active view's
  // document decides. The result is null when that one takes no sliders.
  CMDIView* view = GetActiveView();
  CDoc* active = view ? view->Document() : nullptr;
  return IsSliderDocument(active) ? active : nullptr;
}

// Answers both the enabled and the checked state. The checked flag is cleared first, so it is
// defined for every id; just the items of single sliders can set it, when their bar is visible.
bool SliderCommandEnabled(int id, bool* checked) {
  if (checked) *checked = false;
  CDoc* document = SliderTargetDocument();
  auto* list = CurrentList(document);
  switch (id) {
    case kCmdSliderPopDown:
      return CurrentAnalysis().currentKind >= 0 || ViewHost().DynamicAnalysisMode();
    case kCmdSliderAdd:
      return list != nullptr;
    case kCmdSliderWindows:
      return list && !list->empty();
    default: {
      // The items' ids run on from kCmdSliderFirst, so the distance from it is the index: the
      // first id plus 2 is the third slider. An id outside the list is disabled.
      const int index = id - kCmdSliderFirst;
      if (!list || index < 0 || index >= static_cast<int>(list->size())) return false;
      if (checked) *checked = BarVisible(*(*list)[static_cast<std::size_t>(index)]);
      return true;
    }
  }
}

void RegisterSliderCommands(CommandHandlers& commands) {
  // Each one acts only while it can, and the main window shows what it did.
  const auto on = [&commands](int id, std::function<void()> run) {
    commands.On(id, {.run =
                         [run = std::move(run)] {
                           run();
                           // The main window is asked for again after the command has run instead
                           // of being held from before it.
                           if (MainFrame()) MainFrame()->update();
                         },
                     .enabled = [id] { return SliderCommandEnabled(id, nullptr); },
                     .checked =
                         [id] {
                           bool shown = false;
                           SliderCommandEnabled(id, &shown);
                           return shown;
                         }});
  };
  // The pop-down's items, one for each slider it can list; the commands
  // after them, as the eleventh item's id is Slider Windows' own.
  for (int i = 0; i < kMaxSliderMenuItems; ++i) on(kCmdSliderFirst + i, [i] { SliderItem(i); });
  on(kCmdSliderAdd, AddSlider);
  on(kCmdSliderWindows, SliderWindows);
  on(kCmdSliderPopDown, PopDown);
}

std::vector<std::pair<int, std::string>> SliderPopDownItems() {
  std::vector<std::pair<int, std::string>> items;
  for (int id : {kCmdSliderAdd, kCmdSliderWindows}) {
    std::string text = CommandMenuText(id);
    // A menu text carries its shortcut after a tab; the pop-down shows only the part before it.
    if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
    items.emplace_back(id, text);
  }
  auto* list = CurrentList(SliderTargetDocument());
  // When no slider can be added from the pop-down, the single sliders are left out as well and
  // just the two commands remain.
  if (!list || list->empty() || !PopupAddEnabled()) return items;
  items.emplace_back(0, "");
  for (std::size_t i = 0; i < list->size() && i < kMaxSliderMenuItems; ++i)
    items.emplace_back(kCmdSliderFirst + static_cast<int>(i), (*list)[i]->Link);
  return items;
}

// Returns the record's bar, making it first when create is set. Null means there is no bar yet, no
// main window, or that the bar could not be created, so callers have to test it.
CSliderFloats* SliderBarOf(SliderRecord& record, bool create) {
  if (auto* bar = static_cast<CSliderFloats*>(record.window.get())) return bar;
  if (!create || !MainFrame()) return nullptr;
  auto* bar = new CSliderFloats(MainFrame(), record);
  if (!bar->CreateBar()) {
    delete bar;
    return nullptr;
  }
  // Two owners can destroy the bar: the record, and Qt through the main window. The guard turns
  // null when Qt deletes it first, so the deleter then does nothing instead of deleting it twice.
  QPointer<CSliderFloats> guard(bar);
  record.window = std::shared_ptr<void>(bar, [guard](void*) {
    if (guard) delete guard.data();
  });
  return bar;
}

// A value of n from 0 up shows that one slider whatever its flag says; a negative n shows those
// whose show flag is set. Bars already visible stay where they are and are only bound again.
void ShowSliders(CDoc& document, int list, int n) {
  if (list < 0 || list >= kSliderListCount) return;
  auto& sliders = DocumentSliders(document)[list];
  // The placements as kept: bars moved by the docking below capture anew.
  std::vector<std::pair<CSliderFloats*, BarPlacement>> restored;
  for (std::size_t i = 0; i < sliders.size(); ++i) {
    SliderRecord& record = *sliders[i];
    if (n >= 0 ? static_cast<int>(i) != n : !record.show) continue;
    // Copied before the bar is made or shown, as a visible bar writes its place into the record
    // each time it moves.
    const BarPlacement kept = record.placement;
    CSliderFloats* bar = SliderBarOf(record, true);
    if (!bar) continue;
    if (!bar->isVisible()) {
      bar->RestorePlacement();
      bar->show();
      restored.emplace_back(bar, kept);
    }
    record.show = 1;
    bar->Bind();
  }
  // Shown together, bars of one side take their kept order along it.
  if (n < 0) CSliderFloats::DockInPlacementOrder(restored);
}

// With keepFlags a visible bar is marked to be shown and a hidden one keeps its flag. Without it
// the flag becomes the present visibility, so a bar the user closed stays away the next time the
// list is shown. Records that never had a bar are passed over with their flag unchanged.
void HideSliders(CDoc& document, int list, bool keepFlags) {
  if (list < 0 || list >= kSliderListCount) return;
  for (const auto& slider : DocumentSliders(document)[list]) {
    auto* bar = static_cast<CSliderFloats*>(slider->window.get());
    if (!bar) continue;
    // The place is captured, and the visibility read, before hide() changes what the window
    // reports.
    if (bar->CapturePlacement()) MarkSlidersChanged(&document);
    const bool visible = bar->isVisible();
    if (!keepFlags) slider->show = visible ? 1 : 0;
    if (visible) {
      if (keepFlags) slider->show = 1;
      bar->hide();
    }
  }
}

void RebindCurrentSliders(CDoc& document) {
  auto* list = CurrentList(&document);
  if (!list) return;
  for (const auto& slider : *list)
    if (auto* bar = static_cast<CSliderFloats*>(slider->window.get()); bar && bar->isVisible()) bar->Bind();
}

// Goes through all lists of the document, not just the current one, but only if they exist
// already.
void ClearSliderFocus(CDoc& document) {
  if (SliderLists* lists = ExistingDocumentSliders(document))
    for (auto& list : lists->lists)
      for (auto& slider : list) slider->focus = 0;
}

void SetSliderPrompt(const SliderRecord& record) { Services::Status().SetPrompt("Slider: " + record.Link); }

// The general part of the test in CSliderFloats::CanAct, without the check for a distortion
// analysis's source, as no single slider is meant here.
bool SlidersLive() {
  if (ViewHost().RunInProgress()) return false;
  const CG2DDoc* plot = CurrentAnalysis().currentKind >= 0 ? CurrentAnalysis().plotDocument : nullptr;
  if (plot && plot->optimizerRun) return false;
  return ViewHost().DynamicAnalysisMode() || CurrentAnalysis().currentKind >= 0 ||
         RunFlags().editReRun.load() != 0;
}

bool SliderBarFocused() { return dynamic_cast<CSliderCtrl2*>(QApplication::focusWidget()) != nullptr; }

namespace {

// A text's edit goes to its analysis at once: its circuit is made again
// from the new text (so that the run and the sliders see what the text now
// says), then the analysis shown runs again when the user asked for that on
// edits; otherwise the plot keeps its points. A failure empties the plot.
// Reading the text starts the analysis's limits afresh from its
// statements, but while its windows are open they show what counts (they
// go back into the text when the windows close): rows and limits stay.
void TextAfterChange(CCTDoc& text) {
  // The model-library search reads the text afresh.
  if (auto* deck = dynamic_cast<CTxtDoc*>(&text)) deck->textChanged = 1;
  if (text.view) ViewHost().OnCircuitEdited(text.view, 0);
  auto* plot = dynamic_cast<CAnalysisLimitsDoc*>(CurrentAnalysis().plotDocument);
  // Stops unless this very text is the circuit being analysed and its plot is a limits document;
  // in dynamic mode the edit was already passed on above.
  if (ViewHost().DynamicAnalysisMode() || CurrentAnalysis().circuitDocument != &text || !plot) return;
  CThread* zero = GetDocThread(&text);
  if (!zero) return;
  // Copies, not references: PrepareNextCase reads the statements again and replaces these
  // settings.
  const PlotRowArray rows = plot->rows;
  const std::array<std::string, kMaxLimitFields> limits = plot->limitStrings;
  const auto operatingPoint = plot->transientRun.operatingPoint;
  const auto operatingPointOnly = plot->transientRun.operatingPointOnly;
  // Raised only while the circuit is prepared. The sliders' Live and CanAct read the same flag, so
  // leaving it set would make them look live with no analysis current.
  RunFlags().editReRun = 1;
  const bool failed = plot->PrepareNextCase(zero) != 0;
  RunFlags().editReRun = 0;
  // Put back before the result is looked at, so the settings survive a failed preparation too.
  plot->rows = rows;
  plot->limitStrings = limits;
  plot->transientRun.operatingPoint = operatingPoint;
  plot->transientRun.operatingPointOnly = operatingPointOnly;
  if (failed) {
    if (plot->HasPointData()) {
      // Points of the old circuit would no longer match the text, so the plot is emptied and then
      // redrawn.
      plot->runCount = 0;
      plot->FreeAnalysisData();
    }
    if (plot->view && LifecycleHooks().invalidateView) LifecycleHooks().invalidateView(*plot);
    return;
  }
  // A timer of zero starts the run after the present mouse or key handler has returned, not inside
  // it.
  if (Preferences().dynamicAutoRun && plot->view && !plot->optimizerRun)
    QTimer::singleShot(0, qApp, [] { RunPlotWindowCommand(kCmdRunPlot); });
}

}  // namespace

// Called after a slider's value has been written. A text and a schematic take different ways from
// here, and a document that is neither is left alone.
void SliderAfterChange(CDoc& target) {
  if (CCTDoc* text = SliderText(&target)) {
    TextAfterChange(*text);
    return;
  }
  CCirDoc* schematic = SliderSchematic(&target);
  if (!schematic) return;
  CCirDoc& document = *schematic;
  CCirHostView* view = HostViewOf(document);
  // The edit goes to the analysis: in dynamic mode its solution is
  // recomputed; the analysis shown runs again when the user asked for
  // that on edits.
  if (view) ViewHost().OnCircuitEdited(view, 0);
  CSchematicRunDoc* run = ExistingSchematicRunDocument(document);
  // The run follows only if the current analysis belongs to this schematic's own run document; a
  // slider of another schematic does not restart it.
  if (!ViewHost().DynamicAnalysisMode() && run && CurrentAnalysis().circuitDocument == run &&
      Preferences().dynamicAutoRun)
    QTimer::singleShot(0, qApp, [] { RunPlotWindowCommand(kCmdRunPlot); });
  if (view && view->Window() && !ViewHost().DynamicAnalysisMode()) view->Window()->update();
}

// Returns false when the sliders are not live or no value moved, so the caller can tell whether
// the key did anything.
bool SliderArrowKey(CCirDoc& document, bool up) {
  if (!SlidersLive()) return false;
  const bool changed =
      NudgeSelectedSliders(document, SliderDisplayContext(document), up, SchematicSliderPercent(document),
                           SliderDefaults().showSlider != 0);
  if (changed) SliderAfterChange(document);
  return changed;
}

void InstallSliderBars() {
  LifecycleHooks().refreshSliders = RefreshAfterRun;
  // The static pointer keeps repeated calls from starting a second timer. The application object
  // owns the timer, and a change of list is noticed at the next tick, about a fifth of a second
  // later at most while the event loop is free.
  static QTimer* watch = nullptr;
  if (!watch && qApp) {
    watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] { SyncBars(); });
    watch->start(200);
  }
}

}  // namespace orvx

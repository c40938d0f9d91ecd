#include "shell/prefs/slider_preferences.h"

#include "desktop/windows/frame/slider_commands.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/make_macro_dlg.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <complex>
#include <functional>
#include <memory>
#include <new>

#include <string>
#include <utility>
#include <vector>
#include "circuit/cir_thread.h"
#include "circuit/circuit_services.h"
#include "circuit/component_library.h"
#include "circuit/file/circuit_file.h"
#include "circuit/node_numbering.h"
#include "circuit/page_commands.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/errors/result_codes.h"
#include "core/profile/edit_command_ids.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "digital/stimulus.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/watch_breakpoints.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/gen/couplings.h"
#include "engine/gen/dialog_definitions.h"
#include "engine/gen/display_parts.h"
#include "engine/gen/generate.h"
#include "engine/gen/model_library_services.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/input_dialogs.h"
#include "desktop/gui/printing.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/virtual_keys.h"
#include "plots/limits/limits_dialog.h"
#include "plots/performance/performance_doc.h"
#include "plots/plot2d/dynamic_mode.h"
#include "plots/plot2d/run_controls.h"
#include "desktop/plot_view/distortion_labels.h"
#include "desktop/plot_view/performance_output_dlg.h"
#include "plots/waveforms/user_file_writer.h"
#include "plots/waveforms/wav_writer.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/make_macro.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_object.h"
#include "schematic/library/title_blocks.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/component_selector_dlg.h"
#include "desktop/schematic_render/graphic_defaults_dlg.h"
#include "desktop/schematic_render/page_bitmap.h"
#include "schematic/selection_edit.h"
#include "schematic/standard_values/fit_command.h"
#include "schematic/textwindow/open_text_document.h"
#include "shell/bars/button_images.h"
#include "shell/documents/ct_view_rules.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "shell/main_window/menu_builders.h"
#include "shell/main_window/pcb_netlist_choice.h"
#include "desktop/windows/analysis/analysis_print_layout_dlg.h"
#include "desktop/windows/tools/bill_of_materials_dlg.h"
#include "desktop/windows/documents/circuit_clipboard_commands.h"
#include "desktop/windows/dialogs/command_builder_dlg.h"
#include "desktop/windows/analysis/distortion_numeric_output_page.h"
#include "desktop/windows/frame/document_tab_strip.h"
#include "desktop/windows/analysis/dynamic_modes.h"
#include "desktop/windows/analysis/fft_window.h"
#include "desktop/windows/dialogs/find_model_parameter_dlg.h"
#include "desktop/windows/tools/fit_standard_values_dlg.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/tools/ibis_dlg.h"
#include "desktop/windows/documents/item_navigation.h"
#include "desktop/windows/documents/lbr_window.h"
#include "desktop/windows/documents/library_shape_renderer.h"
#include "desktop/windows/documents/localize_schematic.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
#include "desktop/windows/tools/mdl_window.h"
#include "desktop/windows/dialogs/old_file_dialogs.h"
#include "desktop/windows/documents/page_print_dlg.h"
#include "desktop/windows/analysis/path_delay_open.h"
#include "desktop/windows/tools/pcb_netlist_command.h"
#include "desktop/windows/analysis/performance_sheet.h"
#include "desktop/windows/analysis/performance_window.h"
#include "desktop/windows/documents/picture_dlg.h"
#include "desktop/windows/documents/picture_paste.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/analysis/probe_windows.h"
#include "desktop/windows/documents/rename_after_generation.h"
#include "desktop/windows/dialogs/schematic_find_dlg.h"
#include "desktop/windows/documents/schematic_print.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/tools/spice_export_command.h"
#include "desktop/windows/tools/spice_export_dlg.h"
#include "desktop/windows/analysis/state_variables_owner.h"
#include "desktop/windows/documents/text_edit_view.h"
#include "desktop/windows/documents/text_view.h"
#include "desktop/windows/tools/tolerance_schematic.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {
namespace {

DocumentWindowService g_service;
// The text request and list dialogs the documents' commands ask through.
WindowSmallDialogs g_smallDialogs;
// The refresh after the whole circuit changed.
constexpr int kFitRefreshHints = 65592;
TextPageEditorFactory g_editors;

CMDIFrame* FrameOf(CMDIView* view) { return view ? view->frame : nullptr; }

// The circuit window's frame: a modified circuit is offered for saving
// before its window closes (Cancel, or a save that fails, keeps it).
class CCirFrame : public CMDIFrame {
 protected:
  void closeEvent(QCloseEvent* event) override {
    auto* host = dynamic_cast<CCirHostView*>(view);
    CCirDoc* doc = host ? host->CircuitDocument() : nullptr;
    // A run works on the schematic's parts: it is stopped, and the window
    // stays until it has ended.
    if (host && host->RunUnderWay()) {
      DeferCloseWhileRunning(this, host->RunDocument());
      event->ignore();
      return;
    }
    if (doc && doc->modified && MayClose()) {
      const int answer = AskToSaveCircuitChanges(doc->pathName);
      if (answer == 0 || (answer == 1 && !SaveCircuitWindow(*host))) {
        event->ignore();
        return;
      }
      doc->modified = false;  // decided: the window must not ask again
    }
    if (doc) EndAnalysisOfClosingWindow(ExistingSchematicRunDocument(*doc));
    CMDIFrame::closeEvent(event);
  }
};

}  // namespace

namespace {

// A part of a digital type: one of its pins is digital.
bool IsDigitalComponent(const DrawingItem* item) {
  if (!item || item->kind != kItemComponent) return false;
  // The definition's pins: a part not numbered yet has no nodes.
  const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
  const int pins = def ? def->PinCount() : item->nodeCount;
  for (int pin = 0; pin < pins; ++pin)
    if (IsDigitalPin(item, pin)) return true;
  return false;
}

// A document window takes the place its document stored (kept inside the
// document area), or fills the area when none is stored. A window made
// while the main window is still hidden has no area to fit yet: it is
// placed when the area is first shown, since a sub-window shown into a
// hidden area stays collapsed to its title bar.
class DeferredPlacement : public QObject {
 public:
  DeferredPlacement(QMdiArea* area, CMDIView* view, const WindowPlacement& stored)
      : QObject(area), view_(view), stored_(stored) {
    area->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      QPointer<CMDIView> view = view_;
      // After the area's own layout of the show.
      QTimer::singleShot(0, watched, [view, stored = stored_] {
        if (view) PlaceDocumentFrame(*view, &stored);
      });
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<CMDIView> view_;
  WindowPlacement stored_;
};

void PlaceDocumentFrameNow(CMDIView& view, const WindowPlacement* stored) {
  CMDIFrame* frame = FrameOf(&view);
  if (!frame) return;
  if (stored && stored->length == kWindowPlacementLength && stored->left != stored->right) {
    WindowPlacement placement = *stored;
    view.RestoreFramePlacement(&placement, 1, 0);
  } else {
    frame->showMaximized();
    if (QMdiArea* mdi = frame->mdiArea()) {
      mdi->setActiveSubWindow(frame);
      // It fills the area restored too: its place before showing was the
      // bare title bar the area gives a new window.
      frame->normalRect = mdi->viewport()->rect();
    }
  }
  view.setFocus();
}

}  // namespace

void PlaceDocumentFrame(CMDIView& view, const WindowPlacement* stored) {
  CMDIFrame* frame = FrameOf(&view);
  QMdiArea* area = frame ? frame->mdiArea() : nullptr;
  if (area && !area->isVisible()) {
    new DeferredPlacement(area, &view, stored ? *stored : WindowPlacement{});
    // Until then it is listed like any open window.
    frame->showMaximized();
    area->setActiveSubWindow(frame);
    return;
  }
  PlaceDocumentFrameNow(view, stored);
}

void PlaceCircuitFrame(CCirHostView& host) {
  CCirDoc* doc = host.CircuitDocument();
  PlaceDocumentFrame(host, doc ? &doc->fileSettings.circuitPlacement : nullptr);
}

TitleBlockShapes TitleBlockLibraryShapes() {
  TitleBlockShapes shapes;
  shapes.names = [] {
    std::vector<std::string> names;
    for (const auto& library : TitleBlockLibraries().libraries)
      for (const auto& shape : library->shapes) names.push_back(shape->name);
    return names;
  };
  shapes.fields = [](const std::string& name) -> std::optional<std::vector<std::string>> {
    const ShapeDef* shape = name.empty() ? nullptr : FindShapeDef(TitleBlockLibraries(), name.c_str());
    if (!shape) return std::nullopt;
    return CollectShapeFields(*shape);
  };
  shapes.size = [](const std::string& name, int* width, int* height) {
    const ShapeDef* shape = name.empty() ? nullptr : FindShapeDef(TitleBlockLibraries(), name.c_str());
    if (!shape) return false;
    *width = shape->frame.right - shape->frame.left;
    *height = shape->frame.bottom - shape->frame.top;
    return true;
  };
  return shapes;
}
// The values of the schematic's last run, as its expressions name them:
// I(R1), IB(Q1) ... for pin currents, PD, PG and PS for powers. The run
// keeps last values only, so every display mode shows them.

class CCirHostView::RunValues : public IRunValueSource {
 public:
  explicit RunValues(CCirHostView& host) : host_(host) {}
  bool PartValues(const ComponentItem* part, RunValueBlock* dissipated, RunValueBlock* stored,
                  RunValueBlock* generated, int* condition) override {
    *condition = 0;
    const std::string name = GetAttributeText(part, kAttrIdPart);
    if (name.empty()) return false;
    const bool any = Evaluate("PD(" + name + ")", dissipated);
    if (Evaluate("PS(" + name + ")", stored) | Evaluate("PG(" + name + ")", generated) | any) return true;
    // A transformer stores what goes into its two windings.
    RunValueBlock current, first, second;
    if (!WindingValues(part, 0, &current, &first) || !WindingValues(part, 1, &current, &second)) return false;
    stored->last = stored->lastDynamicAC = first.last + second.last;
    stored->rms = stored->average = stored->peak = stored->last.real();
    return true;
  }
  bool PinCurrent(const ComponentItem* part, const char* current, RunValueBlock* value) override {
    return Evaluate(std::string(current) + "(" + GetAttributeText(part, kAttrIdPart) + ")", value);
  }
  // A transformer's windings as the run's first context left them.
  bool WindingValues(const ComponentItem* part, int winding, RunValueBlock* current,
                     RunValueBlock* stored) override {
    CCTDoc* run = host_.circuit_ ? SchematicRunDocumentOf(*host_.circuit_) : nullptr;
    CThread* context = run ? GetDocThread(run) : nullptr;
    const int kind = CurrentAnalysis().currentKind;
    std::complex<double> i, p;
    if (!context || !TransformerWindingValues(*context, part, winding,
                                              kind == kAnalysisAC || kind == kAnalysisStability, &i, &p))
      return false;
    current->last = current->lastDynamicAC = i;
    current->rms = current->average = current->peak = i.real();
    stored->last = stored->lastDynamicAC = p;
    stored->rms = stored->average = stored->peak = p.real();
    return true;
  }
  // Changes with every run of this schematic's analysis; -1 while none has
  // values to show.
  int Serial() const {
    const CurrentAnalysisState& analysis = CurrentAnalysis();
    // A dynamic mode's recompute took its labels while its values were at hand.
    if (host_.circuit_ && analysis.currentKind < 0) {
      if (const int dynamic = DynamicValuesSerial(*host_.circuit_); dynamic >= 0) return dynamic;
    }
    CCTDoc* run = host_.circuit_ ? SchematicRunDocumentOf(*host_.circuit_) : nullptr;
    if (!run || analysis.currentKind < 0 || analysis.circuitDocument != run || !analysis.plotDocument ||
        RunFlags().runActive.load())
      return -1;
    return analysis.plotDocument->finishedRuns > 0 ? analysis.plotDocument->finishedRuns : -1;
  }

 private:
  bool Evaluate(const std::string& text, RunValueBlock* block) {
    CCTDoc* run = host_.circuit_ ? SchematicRunDocumentOf(*host_.circuit_) : nullptr;
    double re = 0, im = 0;
    if (!EvaluateRunValue(run, CurrentAnalysis().currentKind, text, &re, &im)) return false;
    block->last = block->lastDynamicAC = {re, im};
    block->rms = block->average = block->peak = re;
    return true;
  }
  CCirHostView& host_;
};

CCirHostView::CCirHostView(CCirDoc* document, bool ownsDocument, QWidget* parent)
    : CMDIView(document, parent), circuit_(document), owns_(ownsDocument) {
  kind = kKindCircuit;
  window_ = new CCirWindowView(document, this);
  window_->Painter().shapes = &TheLibraryShapeRenderer();  // parts drawn from their library shapes
  window_->titleBlockShapes = TitleBlockLibraryShapes();
  setFocusProxy(window_);
  window_->commandSink = [this](int id) { return OnWindowCommand(id); };
  // A pane showing a Text or Info page shows that page's editor.
  window_->textPageShown = [this](CircuitPage* page, QRect pane) { ShowTextPage(page, pane); };
  window_->pageSheetSize = [this](int section, int page, int* width, int* height) {
    // The sheets cover what the page holds now.
    MeasurePageExtent(*circuit_, window_->Model().level, section, page);
    return GetPageSheetSize(*this, section, page, false, width, height);
  };
  window_->editPicture = [this](GraphicObjectItem* picture) {
    return picture ? EditPicture(*circuit_, *picture, window_->Painter().options.pictureFolder, this,
                                 [this] { window_->RefreshView(kHintRepaintEdit); })
                   : kIdCancel;
  };
  window_->buildCommand = [this](QWidget* parent, std::string& rtf, bool& formatted) {
    return RunBuildCommandOnText(*this, parent, rtf, formatted);
  };
  // The attribute dialog learns of a part's package from the package
  // libraries.
  window_->attributeDialog.packages.hasPinMap = [](const ComponentItem& item) {
    const PackageDef* package = FindPackageForItem(&item);
    return package && !package->Pins.empty();
  };
  // A package fits a part made for its definition, or for an equal
  // definition (type, pins and data) named as the part's model.
  const auto fits = [](const PackageDef& package, const ComponentItem& item) {
    const ComponentDef* own = item.definition;
    const ComponentDef* def = package.Component;
    if (!def || !own) return false;
    if (def == own) return true;
    return def->type == own->type && def->pins.size() == own->pins.size() && def->data1 == own->data1 &&
           def->data2 == own->data2 && str_equal_nocase(def->name, GetAttributeText(&item, kAttrIdModel));
  };
  window_->attributeDialog.packages.names = [fits](const ComponentItem& item) {
    std::vector<std::string> names;
    for (int i = 0; i < PackageLibraryCount(); ++i)
      if (const PackageLibrary* library = GetPackageLibrary(i))
        for (const auto& package : library->packages)
          if (package && fits(*package, item)) names.push_back(package->Name);
    return names;
  };
  window_->attributeDialog.packages.derive = [fits](const ComponentItem& item) -> std::string {
    for (int i = 0; i < PackageLibraryCount(); ++i)
      if (const PackageLibrary* library = GetPackageLibrary(i))
        for (const auto& package : library->packages)
          if (package && package->IsDefault && fits(*package, item)) return package->Name;
    return {};
  };
  window_->attributeDialog.packages.gates = [](const ComponentItem& item) {
    std::vector<std::string> gates;
    const PackageDef* package = FindPackageForItem(&item);
    if (!package || package->Component != item.definition) return gates;
    for (const PackagePin& pin : package->Pins)
      if (pin.Gate != 0) gates.emplace_back(1, pin.Gate);
    return gates;
  };
  // The attribute dialog's fit shows its report as the fit command does.
  window_->attributeDialog.askFitReport = [this](const std::string& report) {
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    CCombinationAskDlg ask(parent, report);
    return ask.DoModal() == kIdOk;
  };
  // A part's Fill button is live when its shape is the automatic macro box
  // or has an element that can be filled and is.
  window_->attributeDialog.shapeTakesFill = [](const ComponentItem& item) {
    if (item.definition && str_equal_nocase(item.definition->shapeName, kAutoMacroShapeName)) return true;
    const ComponentShape* shape = item.chosenShape  ? item.chosenShape
                                  : item.definition ? item.definition->shape
                                                    : nullptr;
    const auto* def = dynamic_cast<const ShapeDef*>(shape);
    if (!def) return false;
    for (const ShapeObject& object : def->objects)
      if (object.kind != kKindCurrent && static_cast<ColorValue>(object.fColor) != ColorNone &&
          IsFillableKind(object.kind))
        return true;
    return false;
  };
  // The attribute dialog lists the models its libraries hold through the
  // schematic's run document, whose context reads them.
  // The circuit's own models come from its section made ready for
  // generation, so a .MODEL of the text area is listed before any run.
  window_->attributeDialog.libraryModelNames = [this](int modelType,
                                                      int section) -> std::vector<std::string> {
    CSchematicRunDoc* run = circuit_ ? SchematicRunDocumentOf(*circuit_) : nullptr;
    CThread* context = run ? GetDocThread(run) : nullptr;
    if (!context) return {};
    std::vector<std::string> names = ListLibraryModelNames(*context, modelType, section);
    // The run's context reads the schematic as it is now, then its section;
    // what that generation added goes again before the dialog edits.
    if (RunUnderWay() || ViewHost().RunInProgress() || run->Busy() || run->TakeSchematic() != 0) return names;
    if (SelectSectionForGenerate(*context, section) == 0)
      for (std::string& name : ListCircuitModelNames(*context, modelType))
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return str_equal_nocase(n, name); }))
          names.push_back(std::move(name));
    run->ForgetBorrowedLists();
    return names;
  };
  // The parameter grid finds the part's model the same way: in the
  // circuit's own statements (its section generated for the dialog), then
  // in the libraries.
  // OK on a LEVEL 3 op-amp adds its supplies while the preference is on,
  // and says so while its warning is.
  window_->attributeDialog.opampSupplies.enabled = [] { return Preferences().addOpampSupplies != 0; };
  window_->attributeDialog.opampSupplies.warn = [] {
    int& warning = Preferences().warnings[kWarnOpampPower];
    if (warning) ReportMessage(nullptr, 0, "SCE", 64, &warning, kMsgOpampPowerAdded);
  };
  window_->attributeDialog.findModelParameter = [](QWidget* parent, int modelType) {
    CFindModelParameterDlg dialog(parent, modelType);
    return dialog.DoModal() == kIdOk ? dialog.ChosenParameter() : -1;
  };
  // An IBIS buffer part takes one pin of an IBIS file at one corner.
  window_->attributeDialog.chooseIbisModel = [](QWidget*, int pinSet, IbisModelChoice* choice) {
    std::vector<std::string> subcircuits;
    CIbisTranslatorDlg dialog(pinSet, &subcircuits);
    if (dialog.DoModal() != kIdOk) return false;
    *choice = {dialog.LastBufferName(), dialog.ResultText(1), dialog.ResultText(0), dialog.ResultText(2),
               std::move(subcircuits)};
    return true;
  };
  window_->attributeDialog.withModelContext = [this](int section, const std::function<void(CThread&)>& step) {
    CSchematicRunDoc* run = circuit_ ? SchematicRunDocumentOf(*circuit_) : nullptr;
    CThread* context = run ? GetDocThread(run) : nullptr;
    if (!context) return;
    if (RunUnderWay() || ViewHost().RunInProgress() || run->Busy() || run->TakeSchematic() != 0) return;
    // The schematic's grid-text definitions too: a value or stimulus that
    // names one resolves as it does in a run.
    if (SelectSectionForGenerate(*context, section) == 0 && ReadGridTextDefinitions(*context, section) == 0)
      step(*context);
    run->ForgetBorrowedLists();
  };
  // A user or WAV file source's choices come from the data folders' files.
  window_->attributeDialog.waveformFiles.files = [](int componentType) {
    std::vector<std::string> files;
    ListWaveformFiles(nullptr, componentType, &files, nullptr);
    return files;
  };
  // A file is looked for beside the circuit first, through its run context.
  const auto runContext = [this]() -> CThread* {
    CSchematicRunDoc* run = circuit_ ? SchematicRunDocumentOf(*circuit_) : nullptr;
    return run ? GetDocThread(run) : nullptr;
  };
  window_->attributeDialog.waveformFiles.userWaveforms = [runContext](const std::string& file) {
    std::vector<std::string> names;
    WaveformMenuTarget target;
    target.combo = &names;
    ListUserFileWaveforms(runContext(), file, target);
    return names;
  };
  window_->attributeDialog.waveformFiles.wavChannels = [runContext](const std::string& file) {
    std::vector<std::string> channels;
    WaveformMenuTarget target;
    target.combo = &channels;
    ListWavChannels(runContext(), file, target);
    return channels;
  };
  // A meter's SCALE is a suffix the run's context evaluates; a bad one is
  // reported when the dialog writes it back.
  window_->attributeDialog.meterWrittenBack = [runContext](ComponentItem& meter) {
    if (CThread* context = runContext()) ReadMeterDisplay(*context, meter);
  };
  // A WAV file source's Play sounds its file as the waveform player does.
  window_->attributeDialog.playWavFile = [runContext](const std::string& file) {
    PlayWavFile(runContext(), file);
  };
  // The part the attribute dialog edits is what the schematic places next;
  // the dialog never shares the screen with the limits dialog, and a live
  // (dynamic) analysis waits while it is open: the dialog's edits would
  // otherwise start runs of a circuit half written back.
  // The analysis kind current at the opening comes back at the close, even
  // when the dialog's own runs made another one current; an analysis of
  // this circuit gets the circuit and its plot document back as its target
  // when no circuit's output is current any more (a part's plot in the
  // dialog lets go of the target), never taking it from another circuit.
  struct HeldAnalysis {
    int plotDynamicMode = kNoDynamicMode;
    int dynamicMode = kNoDynamicMode;
    int kind = kAnalysisKindNone;
    CCTDoc* circuit = nullptr;
    int section = 0;
  };
  auto held = std::make_shared<HeldAnalysis>();
  window_->attributeDialog.opening = [held](ComponentItem* item) {
    ComponentDef* def = item && item->definition ? FindComponentDef(item->definition->name.c_str()) : nullptr;
    if (def) CurrentPlacementComp() = def;
    CloseAnalysisLimitsDlg();
    CurrentAnalysisState& analysis = CurrentAnalysis();
    *held = {CurrentDynamicMode(), analysis.dynamicMode, analysis.currentKind, analysis.circuitDocument,
             item ? item->place.section : 0};
    SetCurrentDynamicMode(kNoDynamicMode);
    analysis.dynamicMode = kNoDynamicMode;
  };
  window_->attributeDialog.closed = [this, held] {
    SetCurrentDynamicMode(held->plotDynamicMode);
    CurrentAnalysisState& analysis = CurrentAnalysis();
    analysis.dynamicMode = held->dynamicMode;
    analysis.currentKind = held->kind;
    CSchematicRunDoc* run = circuit_ ? SchematicRunDocumentOf(*circuit_) : nullptr;
    if (held->kind != kAnalysisKindNone && analysis.dynamicMode < 0 && !analysis.circuitDocument && run &&
        held->circuit == run)
      run->SetAnalysisTarget(held->section, held->kind);
    *held = HeldAnalysis{};
    ValidatePlacementComponent();
    SetPanelsObject(CurrentPlacementComp());
  };
  // A switch flipped or a meter button pressed outside a run shows at once:
  // the shown analysis of this circuit runs again (START) under the
  // automatic re-run preference.
  runValues_ = std::make_unique<RunValues>(*this);
  window_->runValues.source = runValues_.get();
  window_->runValues.serial = [this] { return runValues_->Serial(); };
  window_->runValues.analysisKind = [] { return CurrentAnalysis().currentKind; };
  window_->runValues.dynamicAC = [] { return CurrentDynamicMode() == kDynamicAC; };
  window_->runValues.format = &FormatDynamicACValue;
  window_->animation.analysisKind = [] { return CurrentAnalysis().currentKind; };
  window_->animation.dynamicRunShown = [this] {
    const CurrentAnalysisState& analysis = CurrentAnalysis();
    return analysis.currentKind >= 0 && analysis.dynamicMode < 0 && analysis.plotDocument &&
           analysis.plotDocument->view && analysis.circuitDocument &&
           analysis.circuitDocument == SchematicRunDocumentOf(*circuit_);
  };
  window_->animation.automaticRerun = [] { return Preferences().dynamicAutoRun != 0; };
  window_->animation.setAutomaticRerun = [](bool on) { Preferences().dynamicAutoRun = on ? 1 : 0; };
  window_->animation.rerun = [] { RunPlotWindowCommand(kCmdRunPlot); };
  window_->animation.circuitEdited = [this] { ViewHost().OnCircuitEdited(this, 0); };
  // A switch flipped during a run of this schematic: its contact resistors
  // change in every context of the run. Worker threads are parked at their
  // waiting point meanwhile, so each sees the new values whole from its next
  // iteration on; a run on this thread is between two points here.
  window_->animation.applySwitchToRun = [this](ComponentItem* part) {
    CCTDoc* run = circuit_ ? SchematicRunDocumentOf(*circuit_) : nullptr;
    const CurrentAnalysisState& analysis = CurrentAnalysis();
    if (!run || !part || analysis.circuitDocument != run || !run->threads) return;
    CG2DDoc* plot = analysis.plotDocument;
    // A run the user paused stays paused.
    const bool held = plot && plot->holdFlag.load() != 0;
    if (plot) plot->PauseRunThreads();
    for (int i = 0; i < run->threadsInUse && i < run->threadCapacity; ++i)
      if (CThread* context = run->threads[i]) ApplySwitchStateToRun(*context, *part);
    if (plot && !held) plot->ResumeRunThreads();
  };
  window_->instanceText = [](const CCirView& view, int level, std::string* text) {
    return InstanceDefinitionText(view.LevelSource() ? view.LevelSource() : view.circuit, level, *text);
  };
  window_->instanceDocument = [this](const CCirView& view, int level, const char* title) {
    return LevelTextDocument(view, level, title);
  };
  // A digital switch flipped during a run: its output node changes from the
  // run's present time on, in every context of the run that keeps events
  // (AC, DC and stability runs keep none), the run threads parked meanwhile.
  window_->animation.scheduleDigitalSwitch = [this](ComponentItem* part, int level, int strength) {
    CCTDoc* run = circuit_ ? SchematicRunDocumentOf(*circuit_) : nullptr;
    const CurrentAnalysisState& analysis = CurrentAnalysis();
    if (!run || !part || analysis.circuitDocument != run || !run->threads) return false;
    CG2DDoc* plot = analysis.plotDocument;
    const bool held = plot && plot->holdFlag.load() != 0;
    if (plot) plot->PauseRunThreads();
    bool scheduled = false;
    for (int i = 0; i < run->threadsInUse && i < run->threadCapacity; ++i)
      if (CThread* context = run->threads[i])
        scheduled = ScheduleDigitalSwitchEvent(*context, part, level, strength) || scheduled;
    if (plot && !held) plot->ResumeRunThreads();
    return scheduled;
  };
  // The model type's link searches the web by the preferences' pattern.
  window_->attributeDialog.webSearchPattern = [] { return Preferences().defaultFileLink; };
  window_->componentCursor = [] { return Preferences().componentCursor != 0; };
  window_->rubberBanding = [] { return Preferences().cirRubberBanding != 0; };
  window_->valueSlidersShown = [] { return SliderDefaults().showSlider != 0 && SlidersLive(); };
  window_->valueSliderChanged = [this] {
    if (circuit_) SliderAfterChange(*circuit_);
  };
  window_->attributeDialog.openLink = [](const std::string& link) { OpenCheckedLink(link); };
  window_->objectAction = [this](int tool, const ViewHit& hit) {
    if (tool == kCmdHelp)
      ShowItemHelp(hit);
    else if (tool == kCmdPanelComponentInfo)
      OpenItemDefinition(circuit_, hit);
    else if (tool == kCmdLink)
      OpenItemLink(hit);
  };
  window_->digitalTraceSink = [this](DrawingItem* first, DrawingItem* second) {
    // Only digital parts start or end a path, and only while no run is on.
    if (RunUnderWay() || ViewHost().RunInProgress() || !IsDigitalComponent(first) ||
        (second && !IsDigitalComponent(second)))
      return;
    OpenPathDelayDialog(*this, first, second);
  };
  // The commands the window owns, each with its run and its state. A
  // command greyed here does nothing, whichever way it came.
  const auto open = [this] { return circuit_ && window_ && !RunUnderWay(); };
  const auto editable = [this, open] {
    return open() && !ViewHost().RunInProgress() && !ViewHost().InMacroLevel(this);
  };
  CommandHandlers& c = Commands();
  // Up a level while an analysis is on and the window shows a macro level.
  c.On(
      kCmdUpLevel,
      [this] {
        CCirView& view = window_->Model();
        if (const int parent = view.ParentLevel()) {
          if (view.LevelSource())
            view.ShowSourceLevel(view.LevelSource(), parent);
          else
            window_->ShowLevel(parent);
        }
      },
      [this] {
        CSchematicRunDoc* run = circuit_ ? ExistingSchematicRunDocument(*circuit_) : nullptr;
        const bool analysed = (run && CurrentAnalysis().circuitDocument == run) ||
                              ViewHost().CurrentAnalysisView() != nullptr || ViewHost().RunInProgress();
        return window_ && window_->Model().level > 1 && analysed;
      });
  c.On(
      kCmdFileSave, [this] { SaveCircuitWindow(*this); }, open);
  c.On(
      kCmdFileSaveAs, [this] { SaveCircuitWindowAs(*this); }, open);
  // Read again from the file: the window is replaced by a fresh one.
  c.On(
      kCmdFileRevert,
      [this] {
        const std::string path = circuit_->pathName;
        circuit_->modified = false;
        if (CMDIFrame* frame = FrameOf(this)) frame->close();
        OpenCircuitWindow(path);
      },
      [this, open] { return open() && !untitled && circuit_->modified && !circuit_->pathName.empty(); });
  // The title block's border on each page or on one; turned on without a
  // printer, the user is told, and it goes off again.
  for (const auto& [command, mode] :
       {std::pair{kCmdBorder, kBorderEach}, std::pair{kCmdBorderSingle, kBorderOne}})
    c.On(command,
         {.run =
              [this, mode = mode] {
                circuit_->fileSettings.titleBlockBorder =
                    circuit_->fileSettings.titleBlockBorder == mode ? kBorderNone : mode;
                if (circuit_->fileSettings.titleBlockBorder != kBorderNone &&
                    circuit_->circuit.sectionCount > 0) {
                  const int pane = window_->Model().currentPane;
                  int w = 0, h = 0;
                  GetPageSheetSize(*this, circuit_->circuit.GetCurrentSectionOfView(pane),
                                   circuit_->circuit.GetCurrentPageIndexOfView(pane), true, &w, &h);
                }
                circuit_->modified = true;
                window_->update();
              },
          .enabled = open,
          .checked = [this,
                      mode = mode] { return circuit_ && circuit_->fileSettings.titleBlockBorder == mode; }});
  // Undo and Redo name the step they take back or do again.
  for (const bool undo : {true, false}) {
    const auto can = [this, editable, undo] {
      return editable() && (undo ? circuit_->CanUndo() : circuit_->CanRedo());
    };
    c.On(undo ? kCmdUndo : kCmdRedo,
         {.run =
              [this, undo] {
                ClearPageSheetSizes(*circuit_);
                circuit_->UndoRedoCommand(undo ? 1 : 0);
                if (CSchematicRunDoc* run = ExistingSchematicRunDocument(*circuit_)) run->SchematicRestored();
                circuit_->DocumentChanged();
                window_->StepRestored();
                window_->RefreshView(kHintRefreshAll);
              },
          .enabled = can,
          .text =
              [this, can, undo] {
                std::string text = can() ? (undo ? circuit_->UndoMenuText() : circuit_->RedoMenuText()) : "";
                if (text.empty()) text = undo ? "Can't Undo" : "Can't Redo";
                return FormatMenuText(undo ? kCmdUndo : kCmdRedo, "%s", text.c_str());
              }});
  }
  c.On(
      kCmdClear,
      [this] {
        ClearDynamicTextOnDelete(*this);
        if (circuit_->DeleteSelection(1) > 0) circuit_->DocumentChanged();
        window_->RefreshView(kHintRefreshAll);
      },
      [this, editable] { return editable() && circuit_->CountSelected(11, nullptr) > 0; });
  c.On(
      kCmdSelectAll,
      [this] {
        circuit_->SetSelection(0, 0, 11, true);
        window_->RefreshView(kHintRefreshAll);
      },
      editable);
  c.On(
      kCmdMakeMacro, [this] { RunMakeMacro(*this); },
      [this, editable] {
        return editable() && window_->SelectionCommandEnabled(kCmdMakeMacro) &&
               !ViewHost().DynamicAnalysisMode() && CanMakeMacro(*circuit_);
      });
  c.On(
      kCmdCopyPageAsBitmap, [this] { CopyPageAsBitmap(*window_); },
      [this, open] { return open() && CanRenderPageToBitmap(*window_); });
  c.On(
      kCmdPrintPreview, [this] { PrintPreview(); },
      [open] { return open() && !PrintJobRunning() && !ViewHost().PathDelayDialogOpen(); });
  c.On(
      kCmdPrintSelectionBox, [this] { PrintSchematic(*this, -1, -1, 1); },
      [this, open] { return open() && !PrintJobRunning() && PrintBoxEnabled(*this); });
}

bool CCirHostView::OnWindowCommand(int id) {
  if (!circuit_ || RunUnderWay()) return false;
  if (id == kCmdPathDelayAll) {
    // Not while an analysis of the document is shown live.
    if (!ViewHost().DynamicAnalysisMode()) OpenPathDelayDialog(*this, nullptr, nullptr);
    return true;
  }
  if (id == kCmdTolerances) {
    OnTolerances();
    return true;
  }
  if (id == kCmdBuildCommand) {
    if (!ViewHost().RunInProgress()) RunBuildCommand(*this);
    return true;
  }
  if (id == kCmdBillOfMaterials) {
    if (IsBillOfMaterialsEnabled(ViewHost().RunInProgress(), circuit_->pathName)) RunBillOfMaterials(*this);
    return true;
  }
  if (id == kCmdLocalize) {
    if (!ViewHost().RunInProgress() && !ViewHost().InMacroLevel(this) && LocalizeSchematic(*circuit_)) {
      window_->LayoutPanes();  // a page the command added gets its tab
      window_->RefreshView(kFitRefreshHints);
    }
    return true;
  }
  if (id == kSchematicFindTemplate || id == kCmdRepeat) {
    CSchematicFindDlg::OnFindCommand(*this, id == kSchematicFindTemplate);
    return true;
  }
  if (id == kCmdPcbNetlist) {
    if (IsPcbNetlistEnabled()) RunPcbNetlist(*this);
    return true;
  }
  if (id == kSpiceExportTemplate) {
    if (IsSpiceExportEnabled()) RunSpiceExportCommand(*this);
    return true;
  }
  if (id == kCmdFileOldSave) {
    OnFileOldSave(circuit_);
    return true;
  }
  if (id == kCmdFilePassword) {
    if (!IsFilePasswordEnabled(ViewHost().RunInProgress(), CurrentToolDialog() != nullptr,
                               ViewHost().DynamicAnalysisMode()))
      return true;
    bool close = false;
    OnFilePassword(circuit_, &close);
    // Protected on disk: the window closes once the command has returned.
    if (CMDIFrame* frame = close ? FrameOf(this) : nullptr)
      QTimer::singleShot(0, frame, [frame] { frame->close(); });
    return true;
  }
  if (!OnCircuitFitCommand(id, *circuit_, this)) return false;
  window_->LayoutPanes();  // a page the command added gets its tab
  window_->RefreshView(kFitRefreshHints);
  return true;
}

namespace {

bool IsSchematicWindowCommand(int id) {
  return id == kCmdPathDelayAll || id == kCmdTolerances || id == kCmdFileOldSave || id == kCmdFilePassword ||
         id == kCmdFit || id == kSchematicFindTemplate || id == kCmdRepeat;
}

bool IsPageCommand(int id) {
  return id == kCmdAddSchematicPage || id == kCmdAddTextPage || id == kCmdDeletePage || id == kCmdAddSection;
}

}  // namespace

bool CCirHostView::OnCommand(int id) {
  // Callers that still ask the window itself reach its registrations too.
  if (Commands().Run(id)) return true;
  CmdUIState state;
  state.id = id;
  // A command the update greys does nothing, whichever way it came.
  if (UpdateCommand(state) && !state.enabled) return true;
  if (id == kCmdCut) ClearDynamicTextOnDelete(*this);
  if (IsCircuitClipboardCommand(id)) {
    RunCircuitClipboardCommand(*this, id);
    return true;
  }
  if (IsToolCommand(id)) {
    SetToolMode(id);
    return true;
  }
  if (window_ && window_->OnCommand(id)) return true;
  return OnViewCommand(id);
}

bool CCirHostView::UpdateCommand(CmdUIState& cmd) {
  if (CommandState state; Commands().Query(cmd.id, &state)) {
    cmd.enabled = state.enabled;
    cmd.checked = state.checked;
    if (cmd.fromMenu && !state.text.empty()) cmd.text = state.text;
    return true;
  }
  const bool open = circuit_ && window_ && !RunUnderWay();
  const bool editable = open && !ViewHost().RunInProgress() && !ViewHost().InMacroLevel(this);
  switch (cmd.id) {
    case kCmdEditItem:  // Enter: the window edits the one selected object
      cmd.enabled = editable;
      return true;
    case kCmdPrint:
    case kCmdPrintWindow:
      cmd.enabled = open && !PrintJobRunning() && !ViewHost().PathDelayDialogOpen();
      return true;
    default:
      break;
  }
  if (IsCircuitClipboardCommand(cmd.id)) {
    cmd.enabled = open && CircuitClipboardCommandEnabled(*this, cmd.id, editable);
    return true;
  }
  if (window_ &&
      (CCirWindowView::IsSchematicCommand(cmd.id) || cmd.id == kCmdZoomIn || cmd.id == kCmdZoomOut)) {
    bool enabled = false, checked = false;
    std::string text;
    window_->UpdateSchematicCommand(cmd.id, &enabled, &checked, cmd.fromMenu ? &text : nullptr);
    cmd.enabled = open && enabled;
    cmd.checked = checked;
    if (!text.empty()) cmd.text = FormatMenuText(cmd.id, "%s", text.c_str());
    return true;
  }
  if (cmd.id == kCmdBuildCommand || cmd.id == kCmdLocalize) {
    cmd.enabled = editable;
    return true;
  }
  if (cmd.id == kCmdBillOfMaterials) {
    cmd.enabled = open && IsBillOfMaterialsEnabled(ViewHost().RunInProgress(), circuit_->pathName);
    return true;
  }
  if (cmd.id == kCmdPcbNetlist) {
    cmd.enabled = open && IsPcbNetlistEnabled();
    return true;
  }
  if (cmd.id == kSpiceExportTemplate) {
    cmd.enabled = open && IsSpiceExportEnabled();
    return true;
  }
  // The component selector and the fit to standard values work on the
  // circuit itself, never during a run.
  if (cmd.id == kCmdAttDisp || cmd.id == kCmdFit) {
    cmd.enabled = open && !ViewHost().InMacroLevel(this) && !ViewHost().RunInProgress();
    return true;
  }
  if (cmd.id == kCmdPathDelayAll) {
    // Nodes are numbered only when a run or a trace needs them, so a part
    // or a wire in the section stands for its nodes.
    bool nodes = false;
    if (open) {
      const int section = circuit_->circuit.GetActiveSectionIndex();
      for (CNode* n = circuit_->circuit.items.head; n && !nodes; n = n->next) {
        const auto* item = static_cast<const DrawingItem*>(n);
        nodes = (item->kind == kItemComponent || item->kind == kItemWire) && item->place.section == section;
      }
    }
    cmd.enabled = nodes && !ViewHost().DynamicAnalysisMode();
    return true;
  }
  if (IsSchematicWindowCommand(cmd.id)) {
    cmd.enabled = open;
    return true;
  }
  if (IsPageCommand(cmd.id)) {
    cmd.enabled = open && !ViewHost().InMacroLevel(this) && window_->PageCommandEnabled(cmd.id);
    return true;
  }
  if (CCirWindowView::IsSelectionCommand(cmd.id)) {
    cmd.enabled = editable && window_->SelectionCommandEnabled(cmd.id);
    return true;
  }
  if (cmd.id == kCmdGraphicProperties) {
    cmd.enabled = open;
    return true;
  }
  // On a schematic page the document's property sheet; a Text or Info
  // page keeps the view's own.
  if (cmd.id == kCmdProperty && open && window_->CurrentPageIsSchematic()) {
    cmd.enabled = true;
    return true;
  }
  return UpdateViewCommand(cmd);
}

void CCirHostView::Print() {
  if (!circuit_ || !window_) return;
  if (Services::DocumentFiles().AutoRunActive() || AnyPageMarkedForPrint(*circuit_)) {
    PrintSchematic(*this, -1, -1, 0);
    window_->update();
    return;
  }
  PrintPreview();
}

void CCirHostView::PasteImage() { PasteImageIntoCircuit(*this); }

void CCirHostView::PrintWindow() {
  if (!circuit_ || !window_ || circuit_->circuit.sectionCount <= 0) return;
  const int pane = window_->Model().currentPane;
  PrintSchematic(*this, circuit_->circuit.GetCurrentSectionOfView(pane),
                 circuit_->circuit.GetCurrentPageIndexOfView(pane), 0);
}

void CCirHostView::PrintPreview() {
  if (!circuit_ || !window_ || circuit_->circuit.sectionCount <= 0) return;
  // During an analysis the schematic shares the sheet with its plots.
  if (CurrentAnalysis().currentKind >= 0) {
    RunAnalysisPrintLayout();
    return;
  }
  const int pane = window_->Model().currentPane;
  CPagePrintDlg dialog(circuit_, this, circuit_->circuit.GetCurrentSectionOfView(pane),
                       circuit_->circuit.GetCurrentPageIndexOfView(pane));
  const int result = dialog.DoModal();
  // The scales may have changed: the page borders follow them.
  ClearPageSheetSizes(*circuit_);
  if (result == 1) window_->update();
}

int CCirHostView::OnTolerances() {
  if (!circuit_ || RunUnderWay()) return 2;
  int result = 2;
  {
    SchematicToleranceCircuit circuit(*circuit_);
    result = EditTolerances(circuit);
  }
  window_->RefreshView(kFitRefreshHints);
  return result;
}

void CCirHostView::ShowTextPage(CircuitPage* page, QRect pane) {
  auto* editor = page ? dynamic_cast<TextPageEditor*>(page->textWindow) : nullptr;
  if (!editor) {
    if (pageEditor_) pageEditor_->hide();
    return;
  }
  if (page != editedPage_ || !pageEditor_ || pageEditor_->Editor() != editor) {
    delete pageEditor_;
    pageEditor_ = new TextEditView(editor, window_);
    pageEditor_->setObjectName(QStringLiteral("CircuitTextPage"));
    CCirDoc* doc = circuit_;
    pageEditor_->canUndo = [doc] { return doc && doc->CanUndo(); };
    pageEditor_->canRedo = [doc] { return doc && doc->CanRedo(); };
    pageEditor_->undo = [this] { OnCommand(kCmdUndo); };
    pageEditor_->redo = [this] { OnCommand(kCmdRedo); };
    pageEditor_->toolMode = [doc] { return doc ? doc->tool : 0; };
    // In probe mode a click on a name of the page's netlist lines plots it,
    // as in a SPICE text window.
    pageEditor_->probeMode = [] { return ProbeModeActive(); };
    pageEditor_->probeClick = [doc, page](int keys) { return ProbeTextPageClick(doc, page, keys); };
    // INFO on a statement of the page opens what it names.
    pageEditor_->lineInfo = [doc, editor](int line) {
      if (doc) InfoFromCircuitTextLine(*doc, editor->buffer, line);
    };
    // An edit of the page is an edit of the circuit.
    pageEditor_->circuitEdited = [doc] {
      if (doc) doc->DocumentChanged();
    };
    editedPage_ = page;
  }
  if (pageEditor_->geometry() != pane) pageEditor_->setGeometry(pane);
  if (!pageEditor_->isVisible()) {
    pageEditor_->show();
    pageEditor_->setFocus();
  }
}

CCirThread* CCirHostView::LevelTextDocument(const CCirView& view, int level, const char* title) {
  std::string text;
  if (!InstanceDefinitionText(view.LevelSource() ? view.LevelSource() : view.circuit, level, text)) text.clear();
  const std::string name = title ? title : "";
  // A level of the same source shown again (another instance, a later run)
  // takes the document it had, its text as this run found it.
  CTxtDoc* document = nullptr;
  for (CDoc* d = levelTexts_.head; d && !document; d = d->nextDoc)
    if (d->title == name) document = dynamic_cast<CTxtDoc*>(d);
  if (!document) {
    document = new (std::nothrow) CTxtDoc();
    if (!document) return nullptr;
    if (!document->OnNewDocument()) {
      delete document;
      return nullptr;
    }
    // It has no window and no file; it belongs to the circuit and to the
    // document its analyses run on.
    document->flags |= kDocWindowlessText;
    document->ownerDocument = ExistingSchematicRunDocument(*circuit_);
    document->title = name;
    document->modified = false;
    DocListAdd(&levelTexts_, document);
  }
  CCirThread* context = ContextCircuit(GetDocThread(document));
  CircuitPage* page = context ? context->GetPage(0, 0) : nullptr;
  if (!page) return nullptr;
  char* stored = str_dup(text.c_str());
  if (!stored) return nullptr;
  if (page->ownsData) str_free(&page->pageData);
  page->pageData = stored;
  page->ownsData = true;
  return context;
}

CCirHostView::~CCirHostView() {
  ClosePathDelayDialogOf(*this);  // it holds the circuit generated from this window
  if (levelTexts_.head && circuit_) {
    // The instances that were shown with these documents outlive the
    // window: they let go of them first.
    std::vector<CCirThread*> holders{&circuit_->circuit};
    if (CSchematicRunDoc* run = ExistingSchematicRunDocument(*circuit_); run && run->threads)
      for (int i = 0; i < run->threadCapacity; ++i)
        if (run->threads[i]) holders.push_back(ContextCircuit(run->threads[i]));
    for (CDoc* d = levelTexts_.head; d; d = d->nextDoc) {
      const CCirThread* context = ContextCircuit(GetDocThread(dynamic_cast<CCTDoc*>(d)));
      for (CCirThread* holder : holders)
        for (int i = 0; holder->instances && i < holder->instanceCount; ++i)
          if (holder->instances[i].textContext == context) holder->instances[i].textContext = nullptr;
    }
  }
  while (CDoc* text = levelTexts_.head) {
    DocListRemove(&levelTexts_, text);
    CloseAndDeleteDocument(text);
  }
  delete pageEditor_;  // it shows a page of the document
  pageEditor_ = nullptr;
  if (circuit_) CloseStateVariablesEditorOf(ExistingSchematicRunDocument(*circuit_));
  delete window_;  // it draws the document, so it goes first
  window_ = nullptr;
  // The run document stays with the schematic: it must not keep pointing
  // at this window once it is gone.
  if (CSchematicRunDoc* run = circuit_ ? ExistingSchematicRunDocument(*circuit_) : nullptr;
      run && run->view == this)
    run->view = nullptr;
  // The view's detaching reads the document, so it runs while the document
  // is still there; the base destructor's second call then has nothing left.
  OnDestroy();
  if (!circuit_) return;
  if (circuit_->view == this) circuit_->view = nullptr;
  if (owns_) {
    if (circuit_->homeList) DocListRemove(circuit_->homeList, circuit_);
    CloseAndDeleteDocument(circuit_);
  }
}

CSchematicRunDoc* CCirHostView::RunDocument() {
  CSchematicRunDoc* run = circuit_ ? SchematicRunDocumentOf(*circuit_) : nullptr;
  // Its analyses open their windows beside this one and give the place
  // back to it.
  if (run) run->view = this;
  return run;
}

void CCirHostView::SetToolMode(int tool) {
  if (!window_) return;
  if (tool == kCmdComponent && CurrentPlacementComp()) window_->chosenPart = CurrentPlacementComp();
  window_->OnCommand(tool);
  // The part to place shows at the mouse at once.
  if (tool == kCmdComponent) window_->FollowMouse();
}

ComponentDef* ToolComponentDef(int commandId) {
  if (!IsComponentButton(commandId)) return nullptr;
  const std::string& name =
      ComponentButtonNames()[static_cast<std::size_t>(commandId - kFirstComponentButton)];
  return name.empty() ? nullptr : FindComponentDef(name.c_str());
}

bool CCirHostView::PlaceToolComponent(int commandId) {
  if (!IsComponentButton(commandId)) return false;
  ComponentDef* def = ToolComponentDef(commandId);
  if (!def || !window_ || RunUnderWay()) return true;
  CurrentPlacementComp() = def;
  SetToolMode(kCmdComponent);
  window_->setFocus();
  return true;
}

void CCirHostView::keyPressEvent(QKeyEvent* event) {
  const std::uint16_t code = HotKeyCodeFromQtKey(event->key(), event->modifiers());
  if (code != 0) {
    const std::vector<CommandDef>& rows = CommandTable();
    for (int i = 0; i < kComponentButtonCount; ++i) {
      const int row = FindCommandRow(kFirstComponentButton + i);
      if (row < 0) continue;
      const CommandDef& r = rows[static_cast<std::size_t>(row)];
      if (r.key1 != code && r.key2 != code) continue;
      PlaceToolComponent(kFirstComponentButton + i);
      event->accept();
      return;
    }
  }
  CMDIView::keyPressEvent(event);
}

bool CCirHostView::RunUnderWay() const {
  CSchematicRunDoc* run = circuit_ ? ExistingSchematicRunDocument(*circuit_) : nullptr;
  return run && run->Busy();
}

void CCirHostView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  if (window_) window_->setGeometry(rect());
}

void CCirHostView::focusInEvent(QFocusEvent* event) {
  CMDIView::focusInEvent(event);
  if (window_) window_->setFocus();
}

CMDIView* DocumentWindowService::CreateFrameWindow(CDoc* document, const char* title) {
  if (!document) return nullptr;
  QMdiArea* mdi = ViewHost().MdiClient();
  CMDIFrame* frame = nullptr;
  CMDIView* view = nullptr;
  if (auto* text = dynamic_cast<CTxtDoc*>(document)) {
    frame = new (std::nothrow) CTxtFrame;
    if (frame) view = new (std::nothrow) CTxtView(text);
  } else if (auto* circuit = dynamic_cast<CCirDoc*>(document)) {
    frame = new (std::nothrow) CCirFrame;
    if (frame) view = new (std::nothrow) CCirHostView(circuit, false);
  } else if (auto* plot = dynamic_cast<CG2DDoc*>(document); plot && plot->kind == kKindPlot2D) {
    frame = new (std::nothrow) CPlotFrame;
    if (frame) view = new (std::nothrow) CPlotHostView(plot);
  } else if (auto* fft = dynamic_cast<CFFTDoc*>(document)) {
    frame = new (std::nothrow) CFFTFrame;
    if (frame) view = new (std::nothrow) CFFTView(fft);
  } else if (MakeModelProgramFrame(document, &frame, &view)) {
  } else if (MakeLibraryFrame(document, &frame, &view)) {
  } else if (auto* graph = dynamic_cast<CG3DDoc*>(document)) {
    frame = new (std::nothrow) CG3DFrame;
    if (frame) view = new (std::nothrow) CG3DView(graph);
  } else if (auto* histogram = dynamic_cast<CMCDoc*>(document)) {
    frame = new (std::nothrow) CMCFrame;
    if (frame) view = new (std::nothrow) CMCView(histogram);
  } else if (auto* performance = dynamic_cast<CPMDoc*>(document)) {
    frame = new (std::nothrow) CPMFrame;
    if (frame) view = new (std::nothrow) CPMView(performance);
  } else {
    frame = new (std::nothrow) CMDIFrame;
    if (frame) view = new (std::nothrow) CMDIView(document);
  }
  if (!frame || !view) {
    delete frame;
    return nullptr;
  }
  frame->kind = view->kind = document->kind;
  // A plot document is its circuit's: it outlives its window.
  if (!dynamic_cast<CCirHostView*>(view) && !dynamic_cast<CPlotHostView*>(view)) {
    // The window's end is its document's end, unless the frame was closed
    // with the document kept (which takes it out of the open list).
    QObject::connect(view, &QObject::destroyed, [document] {
      if (!IsDocumentOpen(document) || document->view) return;
      DocListRemove(document->homeList, document);
      CloseAndDeleteDocument(document);
    });
  }
  frame->AttachView(view);
  if (mdi) mdi->addSubWindow(frame);
  if (!document->homeList) DocListAdd(&GetOpenDocumentList(), document);
  document->view = view;
  if (title && *title) frame->setWindowTitle(QString::fromUtf8(title));
  return view;
}

void DocumentWindowService::ActivateFrame(CMDIView* view) {
  CMDIFrame* frame = FrameOf(view);
  if (!frame) return;
  if (frame->isHidden()) frame->showMaximized();
  if (QMdiArea* mdi = frame->mdiArea()) mdi->setActiveSubWindow(frame);
  view->setFocus();
}

void DocumentWindowService::RestoreFramePlacement(CMDIView* view, int, int) {
  if (CMDIFrame* frame = FrameOf(view); frame && frame->isHidden()) frame->showMaximized();
}

void DocumentWindowService::FillBackground(CMDIView* view) {
  if (view) view->update();
}

void DocumentWindowService::CloseFrameKeepDocument(CMDIView* view) {
  if (!view) return;
  CDoc* doc = view->Document();
  if (auto* circuit = dynamic_cast<CCirHostView*>(view)) circuit->KeepDocument();
  // The plot's window draws its document: it goes while the document is there.
  if (auto* plot = dynamic_cast<CPlotHostView*>(view)) plot->DropDocument();
  if (doc) {
    if (doc->homeList) DocListRemove(doc->homeList, doc);
    if (doc->view == view) doc->view = nullptr;
  }
  view->SetDocument(nullptr);
  if (CMDIFrame* frame = FrameOf(view)) {
    frame->hide();
    frame->deleteLater();
  }
  RefreshDocumentTabs(0);
}

void DocumentWindowService::ForgetDocument(CDoc* document) {
  if (!document) return;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* view = dynamic_cast<CMDIView*>(widget); view && view->Document() == document) {
      if (document->view == view) document->view = nullptr;
      view->SetDocument(nullptr);
    }
}

bool DocumentWindowService::IsPartlyVisible(CMDIView* view) {
  CMDIFrame* frame = FrameOf(view);
  if (!frame || !frame->mdiArea()) return true;
  QMdiSubWindow* active = frame->mdiArea()->activeSubWindow();
  return !active || active == frame || !active->isMaximized();
}

void DocumentWindowService::RepaintNow(CMDIView* view) {
  if (view) view->repaint();
}

namespace {

// Worker threads never touch a widget: their calls run on the window thread.
bool PostedToWindowThread(std::function<void()> call) {
  if (!qApp || QThread::currentThread() == qApp->thread()) return false;
  QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  return true;
}

}  // namespace

void DocumentWindowService::RefreshPanels(int mask) {
  if (!PostedToWindowThread([mask] { orvx::RefreshPanels(mask); })) orvx::RefreshPanels(mask);
}

void DocumentWindowService::RefreshDocumentTabs(int onlyWhenChanged) {
  orvx::RefreshDocumentTabs(onlyWhenChanged);
}

void DocumentWindowService::RefreshModelProgramPanel() {
  if (PostedToWindowThread([this] { RefreshModelProgramPanel(); })) return;
  // The Model tab goes with the last model-program document.
  if (CPanelBar* bar = ThePanelBar(); bar && bar->isVisible()) ShowPanelTabs(1);
  orvx::RefreshPanels(kPanelModel);
}

void DocumentWindowService::InvalidatePanels(int mask) {
  if (!PostedToWindowThread([mask] { orvx::InvalidatePanels(mask); })) orvx::InvalidatePanels(mask);
}

void DocumentWindowService::SetPanelsObject(const void* definition) {
  const auto* def = static_cast<const ComponentDef*>(definition);
  if (!PostedToWindowThread([def] { orvx::SetPanelsObject(def); })) orvx::SetPanelsObject(def);
}

bool DocumentWindowService::ShowFullPathsInTitle() { return Preferences().fullPathsInTitle != 0; }

void DocumentWindowService::SetViewTitle(CMDIView* view, std::string_view text) {
  if (!view) return;
  const QString title = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  view->setWindowTitle(title);
  if (CMDIFrame* frame = FrameOf(view)) frame->setWindowTitle(title);
}

void DocumentWindowService::ShowToolButton(CDoc* document, int command, bool show) {
  CMDIView* view = document ? document->view : nullptr;
  if (CWindowToolBar* bar = view ? WindowToolBarOf(view->frame) : nullptr)
    bar->SetButtonHidden(command, !show);
}

void DocumentWindowService::RedrawView(CMDIView* view) {
  if (auto* circuit = dynamic_cast<CCirHostView*>(view); circuit && circuit->Window())
    circuit->Window()->update();
  else if (view)
    view->update();
}

CMDIView* OpenCircuitWindow(const std::string& path, int* result) {
  int code = 0;
  CCirDoc* doc = OpenCircuitDocument(path.c_str(), 0, &code);
  if (result) *result = code;
  if (!doc && code == kErrUnknownVersion) {
    // Not a schematic of a known version: a SPICE deck named ".cir", which
    // opens (and runs) as a text document.
    CTxtDoc* text = OpenTextDocument(path.c_str(), kOpenTextShowFrame, &code, nullptr);
    if (result) *result = code;
    return text ? text->view : nullptr;
  }
  if (!doc) return nullptr;
  auto* host = dynamic_cast<CCirHostView*>(CreateFrameAndView(doc, path.c_str()));
  if (!host) {
    // No window to live in: the document goes again.
    if (doc->homeList) DocListRemove(doc->homeList, doc);
    CloseAndDeleteDocument(doc);
    if (result) *result = kErrOutOfMemory;
    return nullptr;
  }
  host->OwnDocument();  // the window closes it from now on
  PlaceCircuitFrame(*host);
  return host;
}

CMDIView* NewCircuitWindow(const std::string& untitledName) {
  CCirDoc* doc = NewCircuitDocument();
  auto* host = doc ? dynamic_cast<CCirHostView*>(CreateFrameAndView(doc, untitledName.c_str())) : nullptr;
  if (!host) {
    if (doc) {
      if (doc->homeList) DocListRemove(doc->homeList, doc);
      CloseAndDeleteDocument(doc);
    }
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, untitledName.c_str());
    return nullptr;
  }
  doc->pathName = untitledName;
  host->OwnDocument();
  host->untitled = true;
  PlaceDocumentFrame(*host, nullptr);  // a new circuit has no place yet
  return host;
}

namespace {

bool SaveCircuitWindowTo(CCirHostView& view, const std::string& path) {
  CCirDoc* doc = view.CircuitDocument();
  if (!doc) return false;
  // The file keeps where its window is, for the next opening.
  view.GetFramePlacement(&doc->fileSettings.circuitPlacement);
  StoreFFTWindows(*doc);
  StoreMonteCarloWindows(*doc);
  StoreGraph3DWindows(*doc);
  StorePerformanceWindows(*doc);
  const int code = SaveCircuitFileCurrent(doc, path.c_str(), 0);
  if (code) {
    if (code != kErrAlreadyReported) ReportMessage(nullptr, 0, "E", code, path.c_str());
    return false;
  }
  if (path != doc->pathName) {
    doc->pathName = path;
    doc->SetTitle(path.c_str());
    g_service.SetViewTitle(&view, doc->title);
  }
  view.untitled = false;
  return true;
}

}  // namespace

bool SaveCircuitWindow(CCirHostView& view) {
  CCirDoc* doc = view.CircuitDocument();
  if (!doc) return false;
  std::string path = doc->pathName;
  if (view.untitled || path.empty()) {
    path = AskCircuitSaveName(path);
    if (path.empty()) return false;
  }
  return SaveCircuitWindowTo(view, path);
}

bool SaveCircuitWindowAs(CCirHostView& view) {
  CCirDoc* doc = view.CircuitDocument();
  if (!doc) return false;
  const std::string path = AskCircuitSaveName(doc->pathName);
  return !path.empty() && SaveCircuitWindowTo(view, path);
}

namespace {

// The read flags of File Open's preview: quiet, no analysis windows, not
// among the recent files, and a protected file refused rather than asked
// for its password. A file only looked at takes none of its parts or
// shapes into the import libraries either: that is for opening it.
constexpr std::uint32_t kOpenPreviewFlags = 0x4984 | kOpenNoImport;

// File Open's preview: the chosen circuit read as a document of its own and
// drawn by a circuit view inside the dialog, which owns the document and
// closes it with itself.
class CircuitFilePreview : public IFilePreviewHost {
 public:
  QWidget* OpenCircuitPreview(const std::string& path, QWidget* parent, int* code) override {
    int result = 0;
    CCirDoc* doc = OpenCircuitDocument(path.c_str(), kOpenPreviewFlags, &result);
    if (code) *code = result;
    if (!doc) return nullptr;
    auto* view = new (std::nothrow) CCirHostView(doc, true, parent);
    if (!view) {
      CloseAndDeleteDocument(doc);
      return nullptr;
    }
    return view;
  }
  void ClosePreview(QWidget* view) override {
    // A preview never asks to save what a click in it changed.
    if (auto* circuit = dynamic_cast<CCirHostView*>(view))
      if (CCirDoc* doc = circuit->CircuitDocument()) doc->modified = false;
    delete view;
  }
};
CircuitFilePreview g_preview;

}  // namespace

void InstallDocumentWindows() {
  SetFilePreviewHost(&g_preview);
  CircuitServices::SetTextEdits(&g_editors);
  CircuitServices::Environment().promptFilePassword = AskFilePassword;
  InstallTextDocumentTemplate();
  SetDocumentTemplate(kKindPerformance, []() -> CDoc* { return new (std::nothrow) CPMDoc(); });
  SetPerformanceViewStepsHook(&PerformanceViewSteps);
  InstallFFTWindows();
  InstallMonteCarloWindows();
  InstallGraph3DWindows();
  InstallPerformanceOutputDialog();
  // A distortion plot's numeric output is set up and written from its sheet.
  PerformanceOutputHooks hooks = GetPerformanceOutputHooks();
  hooks.showProperties = [](CPMDoc& plot, int startPage) {
    ShowDistortionPlotProperties(QApplication::activeWindow(), plot, startPage);
  };
  hooks.openDocument = OpenPerformanceOutputText;
  hooks.forgetDocument = ForgetPerformanceDocument;
  SetPerformanceOutputHooks(hooks);
  InstallDistortionLabels();
  InstallOldFileDialogs();
  Services::SetWindows(&g_service);
  Services::SetDialogs(&g_smallDialogs);
  InstallRenameAfterGeneration();
  InstallPcbNetlistServices();
  InstallSpiceExportServices();
}

void UninstallDocumentWindows() {
  SetFilePreviewHost(nullptr);
  UninstallRenameAfterGeneration();
  UninstallPcbNetlistServices();
  UninstallSpiceExportServices();
  if (&Services::Dialogs() == &g_smallDialogs) Services::SetDialogs(nullptr);
  Services::SetWindows(nullptr);
  UninstallOldFileDialogs();
  ClearDocumentTemplates();
  SetPerformanceViewStepsHook(nullptr);
  // Plots that go after this still unlink their text windows.
  PerformanceOutputHooks kept;
  kept.forgetDocument = ForgetPerformanceDocument;
  SetPerformanceOutputHooks(kept);
  CircuitServices::SetTextEdits(nullptr);
  CircuitServices::Environment().promptFilePassword = nullptr;
}

}  // namespace orvx

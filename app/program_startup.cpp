#include "app/program_startup.h"

#include <algorithm>
#include <memory>

#include "app/filter_circuits.h"
#include "app/run_text_names.h"
#include "catalog/model_types.h"
#include "circuit/analog_led_type.h"
#include "circuit/attributes.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/password_protection.h"
#include "circuit/file/result_windows.h"
#include "core/commands/command_table.h"
#include "core/folders/command_switches.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/utilities/time_texts.h"
#include "devices/common/preparation.h"
#include "devices/inductor/inductor.h"
#include "devices/nport/nport.h"
#include "devices/sources/independent_sources.h"
#include "digital/converters.h"
#include "digital/digital_run.h"
#include "digital/state_variables_file.h"
#include "engine/analysis/ac/noise.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/dc_sweep_lookup.h"
#include "engine/analysis/documents/op_methods_section.h"
#include "engine/analysis/documents/page_header.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stability.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/worst_case_rows.h"
#include "engine/analysis/transfer_function_client.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/expr_binding.h"
#include "engine/context/measure_statement.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/expansion.h"
#include "engine/gen/expression_compile.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/info_listing.h"
#include "engine/gen/model_library_services.h"
#include "engine/gen/poly_expansion.h"
#include "engine/gen/sources.h"
#include "engine/gen/type_table.h"
#include "engine/run/run_utilities.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/curves/branch_titles.h"
#include "plots/distortion/distortion_output_record.h"
#include "plots/distortion/distortion_run.h"
#include "plots/fourier/fourier_processing.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"
#include "plots/limits/stability_plots.h"
#include "plots/limits/warning_conditions.h"
#include "plots/measurements/measurement_outputs.h"
#include "plots/measurements/measurements_section.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/printed_curves.h"
#include "plots/performance/performance_context.h"
#include "plots/performance/performance_doc.h"
#include "plots/plot2d/live_plotting.h"
#include "plots/plot2d/thin_plot_data.h"
#include "plots/plot2d/waveform_buffer_curves.h"
#include "plots/waveforms/wav_writer.h"
#include "plots/waveforms/waveform_import.h"
#include "schematic/bus_label.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/ctwindow/text_find.h"
#include "schematic/model_dialogs/attribute_change.h"
#include "schematic/model_dialogs/attribute_presets.h"
#include "schematic/standard_values/combination_settings.h"
#include "schematic/standard_values/fit_command.h"
#include "schematic/wire_cleanup.h"
#include "tools/filters/filter_design.h"
#include "tools/ibis/ibis_translator.h"
#include "tools/models/library_service.h"
#include "tools/optimizer/optimize_documents.h"
#include "tools/optimizer/optimizer_session.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/netlist_writer.h"
#include "tools/spice_export/part_lines.h"
#include "shell/bars/button_images.h"
#include "shell/documents/paste_generation.h"
#include "shell/documents/schematic_run.h"
#include "shell/documents/text_macros.h"
#include "shell/prefs/preference_options.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/sanity_limits.h"
#include "shell/sliders/slider_record.h"

namespace orvx {

namespace {

// The state-variables file keeps the magnetic cores' six history values,
// and the couplings' update derives the windings' fields from them after a
// read.
void InstallStateFileFamilies() {
  StateFileFamilyHooks& hooks = StateFileHooks();
  hooks.historyCount = [](CThread& t) { return CoreHistoryCount(t); };
  hooks.saveHistory = [](CThread& t, int device, double values[6]) {
    TransferCoreHistory(t, device, values, 0);
  };
  hooks.restoreHistory = [](CThread& t, int device, const double values[6]) {
    double copy[6];
    std::copy(values, values + 6, copy);
    TransferCoreHistory(t, device, copy, 1);
  };
  hooks.setupAfterRead = [](CThread& t) {
    ShiftCoreStates(t.loadContext, 2);  // the present values from the restored ones
    return UpdateCoreMutuals(t);
  };
}

}  // namespace

namespace {

// The analysis documents' title blocks name their circuit's file, date ...
class DocumentTextMacros : public ITextMacroSource {
 public:
  void ExpandTitleBlock(CDoc* circuitDoc, std::string& text) override {
    text = ExpandDocumentMacros(text, circuitDoc);
  }
};

// The Info page lists what the switches of the circuit or text document
// the context runs for ask for; a context of no such document lists as the
// listing does by itself.
const InfoPageFlags* InfoSwitchesOf(const CThread& context) {
  CCTDoc* owner = context.ownerDocument;
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(owner)) return &run->Schematic().infoPageFlags;
  if (auto* text = dynamic_cast<CTxtDoc*>(owner)) return &text->infoPageFlags;
  return nullptr;
}

void InstallInfoPageSwitches() {
  InfoListingHooks hooks = SetInfoListingHooks({});
  hooks.options = [](CThread& context) {
    InfoListingOptions options;
    const InfoPageFlags* switches = InfoSwitchesOf(context);
    if (!switches) return options;
    auto on = [switches](InfoPageFlag flag) { return (*switches)[flag] != 0; };
    options.listing = on(kInfoPageShown);
    options.warnings = on(kInfoPageWarnings);
    options.systemInformation = on(kInfoPageSystem);
    options.definitions = on(kInfoPageDefines);
    options.arrays = on(kInfoPageArray);
    options.models = on(kInfoPageModel);
    options.measurements = on(kInfoPageMeasure);
    options.instances = on(kInfoPageMacroSubckt);
    options.listAll = on(kInfoPageNotUsed);
    options.componentCounts = on(kInfoPageComponentCounts);
    return options;
  };
  // A schematic runs on a copy of its drawing whose pages have no editor:
  // the listing goes to the Info page the schematic's window shows.
  hooks.infoEditor = [](CThread& context, int section) -> CTxtEdit* {
    auto* run = dynamic_cast<CSchematicRunDoc*>(context.ownerDocument);
    if (!run) return nullptr;
    const CCirThread& drawn = run->Schematic().circuit;
    CircuitPage* page = drawn.GetPage(section, drawn.FindInfoPage(1, section));
    return page ? page->textWindow : nullptr;
  };
  SetInfoListingHooks(std::move(hooks));
}

}  // namespace

void InstallProgramServices() {
  InitModelTypeTable();
  PrepareModelTables();
  InstallExprContextLookup();
  RegisterSpiceReaders();
  InstallModelLibraryServices();
  InstallInfoListing();
  InstallInfoPageSwitches();
  InstallExpansionHandlers();
  InstallGenerationCalls();
  InstallSourceHandlers();
  InstallSourceSwitchLineHandlers();
  InstallOpampAndPolyHandlers();
  InstallPostExpansionPasses();
  InstallMeasurementPasses();
  InstallDeviceFamilies();
  InstallDigitalEngine();
  InstallRunPreferences();
  InstallRunMemoryReport();
  InstallStateFileFamilies();
  // The analog DAC load takes its codes from the digital inputs in the
  // operating point.
  SetDacCodeRefresh(RefreshDacCode);
  InstallSteppingServices();
  InstallMonteCarloServices();
  InstallDCSweepServices();
  // A DC run's titles name the second sweep variable's value of the branch.
  SetDCSweepTitleExpander(
      [](CG2DDoc& doc, const BranchTitleState&, CThread* context, std::string& text, bool allBranches,
         bool multiLine, bool) { SetDCSource2Macros(doc, context, text, allBranches, multiLine, false); });
  InstallNoiseAnalysis();
  InstallStabilityRun();
  InstallStabilityPlots();
  InstallCurveFitLinks();
  InstallNumericOutputWriters();
  InstallLivePlotting();
  InstallPerformanceFunctions();
  InstallPerformanceDocuments();
  InstallMeasurementOutputs();
  RegisterMeasurementsSection();
  InstallWarningConditions();
  InstallQuietStartLimits();
  InstallDistortionRuns();            // after the quiet start's limits, which it extends
  InstallTemporarySchematicCopies();  // the noise run's copy of a schematic
  InstallPasteGeneration();           // a paste's definitions from the generated sections
  InstallRunTextNames();              // Rename Components reaches the analyses' texts
  InstallThinPlotData();
  InstallWaveformBuffers();
  InstallBufferCurveSources();
  InstallFourierProcessing();
  InstallWaveformFileWriters();
  InstallImportTargetsReader();  // files as the optimizer's and model program's targets
  InstallModelLibraryReader();
  InstallSanityChecks();
  InstallTransferFunctionPasses();
  InstallCircuitToleranceEntries();
  InstallNumericDigitsPass();
  InstallWireCleanUp();
  // The text macros of titles, headers and footers are the schematic
  // editor's: numeric-output headers and the analysis title blocks expand
  // them for their documents.
  SetDocumentMacroExpander(
      [](CG2DDoc* document, const std::string& text) { return ExpandDocumentMacros(text, document); });
  static DocumentTextMacros documentMacros;
  SetTextMacroSource(&documentMacros);
  // A bus read from a file names its lines by its label, quietly.
  SetBusLabelReader([](BusItem* bus) {
    const char* label = GetAttributeText(bus, LookupAttributeIndex("LABEL"));
    if (label && *label) ParseBusLabel(bus, false);
  });
  RegisterSliderSection();
  RegisterOPMethodsSection();
  // A schematic's operating-point method lists are its run document's (the
  // runs use them); one is made for a file being read, none for a write.
  SetOPMethodListsResolver([](CircuitFileContext& file) -> OPMethodList* {
    if (auto* document = dynamic_cast<CCTDoc*>(file.document)) return document->opMethods;
    if (!file.cirDoc) return nullptr;
    CSchematicRunDoc* run =
        file.Writing() ? ExistingSchematicRunDocument(*file.cirDoc) : SchematicRunDocumentOf(*file.cirDoc);
    return run ? run->opMethods : nullptr;
  });
  InstallProtectedFileCipher();
  RegisterOptimizeSection();
  // A stepped case generated again while an optimization runs has its goals
  // compiled for the new circuit.
  LifecycleHooks().checkOptimizerExpressions = CheckOptimizeExpressions;
  SetOptimizerLimitsRestorer(RestoreRunningOptimizerLimits);
  // A schematic's [Limits] and [WaveForm] sections belong to the plot
  // documents of its run document, made while the file is read.
  RegisterLimitsSections();
  SetLimitsDocResolver([](CCirDoc* circuit, int kind) -> CAnalysisLimitsDoc* {
    if (!circuit || kind < 0 || kind >= 8) return nullptr;
    CSchematicRunDoc* run = SchematicRunDocumentOf(*circuit);
    return run ? dynamic_cast<CAnalysisLimitsDoc*>(run->analysisDocs[kind]) : nullptr;
  });
  // A distortion plot's numeric-output settings live in the schematic's
  // performance-window record of its analysis kind (the first one).
  SetDistortionRecordResolver([](CCTDoc& circuit, int kind, bool make) -> PerformanceWindow* {
    auto* run = dynamic_cast<CSchematicRunDoc*>(&circuit);
    if (!run || kind < 0 || kind >= kResultAnalysisKinds) return nullptr;
    auto& windows = ResultWindowsOf(run->Schematic()).performance[kind];
    if (windows.empty() && make) {
      auto window = std::make_unique<PerformanceWindow>();
      window->analysisKind = kind;
      MakeDistortionTables(*window);
      windows.push_back(std::move(window));
    }
    return windows.empty() ? nullptr : windows.front().get();
  });
  RegisterSettingsSection(
      kCombinationsSection, [](SettingsFileContext& file) { return SettingsCombinationsSection(file); },
      ResetCombinationsSettings);
  // The text pages' search options; the factory defaults empty the histories.
  RegisterSettingsSection(
      kSearchTextSection, [](SettingsFileContext& file) { return ExchangeSearchOptions(file); },
      [] {
        TextSearch().wholeWord = TextSearch().allTextPages = TextSearch().searchUp = 0;
        ClearFindHistory();
      });
  // The change-on-other-parts dialog's sort order and window.
  RegisterSettingsSection(
      kAttChangeSection,
      [](SettingsFileContext& file) { return ExchangeAttChangeSection(file, AttChangeRemembered()); },
      [] { AttChangeRemembered() = AttChangeSettings(); });
  // The attribute dialog's waveform and stimulus presets.
  RegisterSettingsSection(
      "AttSettings", [](SettingsFileContext& file) { return ExchangeWaveformPresets(file, file.mode == 1); },
      [] {
        RestoreSourcePresets(kPresetBlockVoltageSource, -1);
        RestoreSourcePresets(1, -1);
      });
  RegisterSettingsSection(
      "AttStimSettings", [](SettingsFileContext& file) { return ExchangeStimulusPresets(file, file.mode == 1); },
      [] { RestoreStimulusPresets(-1); });
  // The analog LED types; another installation's are merged in.
  RegisterSettingsSection(
      kAnalogLedTypesSection,
      [](SettingsFileContext& file) { return AnalogLedTypesSection(file, file.importMode); },
      [] { SetDefaultLedTypes(AnalogLedTypes()); });
  InstallStandardValueSnapping();  // a part's FSV file snaps its value in runs
  SetNPortLineWriter(ExpandNPortDevice);  // the SPICE export writes N-ports as their expansion
  // The filter designer's standard-value pass fits with the same fitters.
  SetFilterValueFitter(
      [](CThread& circuit, int kind, bool combinations, int mode, StandardValueKindFit* fit) {
        FitRun run(&circuit, combinations, mode != 0);
        FitKindParts(FitterOfKind(kind), run);
        fit->matched = run.matchedParts;
        fit->unmatched = run.unmatchedValues;
        fit->largestErrorPercent = run.largestError;
        fit->notes = run.report;
        for (const PartCount& entry : run.partList.Entries()) {
          fit->values.emplace_back(entry.text, entry.count);
          fit->total += entry.count;
        }
        return 0;
      });
  // Generated filter circuits carry their analyses into their plot
  // documents and files, and new ones take the NEW command's names.
  InstallFilterCircuitServices();
  // The IBIS translator's remembered files and options.
  RegisterSettingsSection(
      "IBIS", [](SettingsFileContext& file) { return ExchangeIbisSection(file, IbisRemembered()); },
      [] { IbisRemembered() = IbisSettings(); });
  // The SPICE export keeps its options in the settings file. The load runs
  // the defaults just before it reads the file, so they are the start-up
  // defaults (.Options on); the header names the profile's company and user.
  RegisterSettingsSection(
      "ToSpice",
      [](SettingsFileContext& file) { return ExchangeSpiceExportSection(file, SpiceExportSettings()); },
      [] { SetSpiceExportStartupDefaults(SpiceExportSettings()); });
  SetSpiceExportCircuitSource([](CThread& context) {
    SpiceExportCircuit circuit;
    // A schematic's analyses are those of its run document's drawing.
    if (auto* run = dynamic_cast<CSchematicRunDoc*>(context.ownerDocument))
      circuit.limits = ExportLimitsOfCircuit(&run->Schematic());
    circuit.company = Settings().companyName;
    circuit.user = Settings().userName;
    circuit.dateStamp = FormatDateTimeStamp(false, 100);
    TakeGeneratedMeasuresAndTimePoints(context, circuit);
    return circuit;
  });
  // The command table before the settings name commands by keyword. The
  // tool bars' tables are the desktop's to fill when it starts: the settings
  // fill the bars they name, and a batch shows none.
  InstallCommandTable();
  InstallButtonImageSources();
}

bool TakeNumericOutputSwitch(CommandArgs& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool bare = str_equal_nocase(arg, "/NOF");
    const bool joined = arg.size() > 5 && str_equal_nocase(arg.substr(0, 5), "/NOF=");
    if (!bare && !joined) continue;
    std::string path = joined ? arg.substr(5) : std::string();
    std::size_t last = i;
    // The path is the next argument unless that is another switch (a '/'
    // token without a second '/': "/home/x/out.txt" is a path).
    if (bare && i + 1 < args.size()) {
      const std::string& next = args[i + 1];
      const bool isSwitch = !next.empty() && next[0] == '/' && next.find('/', 1) == std::string::npos;
      if (!next.empty() && !isSwitch) path = args[last = i + 1];
    }
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    if (path.empty()) {
      ReportMessage(nullptr, 0, "sE", 'E', 10150, "/NOF needs the path of the numeric output file");
      return false;
    }
    SetNumericOutputOverride(path);
    return true;
  }
  return true;
}

}  // namespace orvx

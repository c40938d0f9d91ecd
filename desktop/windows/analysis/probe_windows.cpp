/*
 * Connects the probe logic to the desktop: it builds the probe menus for each analysis kind,
 * routes probe commands, and turns clicks in text windows and text pages into probes.
 * InstallProbeWindows hands over the host object and the hooks through which the probe code
 * reaches windows, prompts and editors, and UninstallProbeWindows takes them back. The probe
 * document is looked up again on each call rather than stored here, so a command acts on whichever
 * document is current at that moment. The quantity tables feed the menus, the labels and the step
 * to the next Y quantity, so a change to their ids or order shows in all three.
 */
#include "desktop/windows/analysis/probe_windows.h"

#include <algorithm>

#include "catalog/component_type.h"
#include "circuit/cir_view.h"
#include "circuit/drawing_item.h"
#include "core/commands/command_handlers.h"
#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "engine/analysis/documents/probe_text.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_gestures.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/analysis_menus.h"
#include "plots/plot2d/run_controls.h"
#include "plots/probe/probe_mode.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/schematic_run.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/menu_builders.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/text_view.h"

// Qt last: its keyword macros would rewrite the engine headers.
#include <QWidget>

namespace orvx {
namespace {

// The id serves both as the menu command and as the lookup key. The label is kept bare, without an
// axis, because the menu adds "Y: " or "X: " itself while ProbeMenuLabel returns it as it stands.
struct Quantity {
  int id;
  const char* label;
};

// Table order is also the stepping order of NextYMenuItem. The axes use separate ids for the same
// quantity, such as 16008 for Y voltage and 16021 for X voltage, so an id alone tells which axis
// is meant.
constexpr Quantity kTransientY[] = {{16008, "Voltage"},     {16009, "Current"},    {16010, "Energy"},
                                    {16011, "Power"},       {16012, "Resistance"}, {16013, "Charge"},
                                    {16014, "Capacitance"}, {16015, "Flux"},       {16016, "Inductance"},
                                    {16017, "B Field"},     {16018, "H Field"},    {16019, "Time"},
                                    {16001, "Other..."}};
constexpr Quantity kTransientX[] = {{16032, "Time"},        {16021, "Voltage"},    {16022, "Current"},
                                    {16023, "Energy"},      {16024, "Power"},      {16025, "Resistance"},
                                    {16026, "Charge"},      {16027, "Capacitance"}, {16028, "Flux"},
                                    {16029, "Inductance"},  {16030, "B Field"},    {16031, "H Field"}};
constexpr Quantity kAcY[] = {{16008, "Voltage"},      {16009, "Current"},      {16011, "Power"},
                             {16033, "Admittance"},   {16034, "Impedance"},    {16035, "Input Noise"},
                             {16036, "Output Noise"}, {16037, "Frequency"},    {16001, "Other..."}};
constexpr Quantity kAcX[] = {{16050, "Frequency"},  {16021, "Voltage"},      {16022, "Current"},
                             {16024, "Power"},      {16046, "Admittance"},   {16047, "Impedance"},
                             {16048, "Input Noise"}, {16049, "Output Noise"}};
constexpr Quantity kDcY[] = {{16008, "Voltage"}, {16009, "Current"}, {16011, "Power"}, {16001, "Other..."}};
constexpr Quantity kDcX[] = {{16021, "Voltage"}, {16022, "Current"}, {16024, "Power"}};
// These functions are offered for AC only. ProbeMenuLabel does not search them, so looking up
// 16039 there gives an empty string.
constexpr Quantity kYFunctions[] = {{16038, "Magnitude"}, {16039, "dB"},   {16040, "Phase"},
                                    {16041, "Group Delay"}, {16042, "Real"}, {16043, "Imaginary"}};
constexpr Quantity kXFunctions[] = {{16051, "Magnitude"}, {16052, "dB"},   {16053, "Phase"},
                                    {16054, "Group Delay"}, {16055, "Real"}, {16056, "Imaginary"}};

// Kind 1 selects AC, 2 selects DC, and any other value falls back to the transient table. The span
// refers to an array of static lifetime, so callers may keep it.
std::span<const Quantity> YQuantities(int kind) {
  if (kind == 1) return kAcY;
  if (kind == 2) return kDcY;
  return kTransientY;
}
std::span<const Quantity> XQuantities(int kind) {
  if (kind == 1) return kAcX;
  if (kind == 2) return kDcX;
  return kTransientX;
}

void Separator(MenuModel& m) { m.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator}); }

// The option and quantity menus are indexed by analysis kind: 0 transient, 1 AC, 2 DC. The main
// menu is shared by the three kinds.
struct ProbeMenus {
  MenuModel main;
  MenuModel options[3];
  MenuModel quantities[3];
};

// Built once, on the first call, and kept until the program ends. ProbeMenuModel can therefore
// hand out plain pointers into this object, and a change made through one of them is seen by every
// later caller.
ProbeMenus& Menus() {
  static ProbeMenus menus = [] {
    ProbeMenus m;
    AppendMenuItem(m.main, 0, kCmdRunPlot, "&Run");
    AppendMenuItem(m.main, 0, kCmdPausePlotView, "&Pause");
    AppendMenuItem(m.main, 0, kCmdStopPlot, "&Stop\tEsc");
    Separator(m.main);
    AppendMenuItem(m.main, 0, kCmdProbeAddExpression, "Add &Expression...");
    AppendMenuItem(m.main, 0, kCmdProbeDeletePlots, "&Delete Probe Plot...");
    AppendMenuItem(m.main, 0, kCmdDeleteAllProbePlots, "Delete &All Plots");
    Separator(m.main);
    AppendMenuItem(m.main, 0, kCmdProbeSeparate, "Separate &Analog and Digital");
    Separator(m.main);
    AppendMenuItem(m.main, 0, kCmdOpenLimits, "&Limits...\tF9");
    for (int kind = 0; kind < 3; ++kind) {
      MenuModel& o = m.options[kind];
      AppendMenuItem(o, 0, kProbeTraceOne, "&One Trace");
      AppendMenuItem(o, 0, kProbeTraceMany, "&Many Traces");
      Separator(o);
      AppendMenuItem(o, 0, kProbeSaveAll, "Save &All");
      AppendMenuItem(o, 0, kProbeSaveVandI, "Save &V and I Only");
      Separator(o);
      AppendMenuItem(o, 0, kCmdProbeGroupAutomatic, "Automatic &Graph Group");
      // Group g maps to kProbeGroupFirst + g - 1, so group 1 is the first id and group 9 is eight
      // above it. Those nine ids must stay consecutive. The digit after the ampersand is the
      // entry's keyboard mnemonic.
      for (int g = 1; g <= 9; ++g) AppendMenuItem(o, 0, kProbeGroupFirst + g - 1, "Graph Group &" + std::to_string(g));
      Separator(o);
      AppendMenuItem(o, 0, kProbeYLinear, "Y Axis &Linear");
      AppendMenuItem(o, 0, kProbeYLog, "Y Axis L&og");
      AppendMenuItem(o, 0, kProbeXLinear, "X Axis &Linear");
      AppendMenuItem(o, 0, kProbeXLog, "X Axis L&og");
      // One flat list, as the next click reads it: Y, then X, then the AC
      // functions.
      MenuModel& q = m.quantities[kind];
      for (const Quantity& y : YQuantities(kind)) AppendMenuItem(q, 0, y.id, std::string("Y: ") + y.label);
      Separator(q);
      for (const Quantity& x : XQuantities(kind)) AppendMenuItem(q, 0, x.id, std::string("X: ") + x.label);
      if (kind == 1) {
        Separator(q);
        for (const Quantity& f : kYFunctions) AppendMenuItem(q, 0, f.id, std::string("Y: ") + f.label);
        Separator(q);
        for (const Quantity& f : kXFunctions) AppendMenuItem(q, 0, f.id, std::string("X: ") + f.label);
      }
      Separator(q);
      AppendMenuItem(q, 0, kCmdToggleMode, "&Next Y Quantity");
    }
    return m;
  }();
  return menus;
}

// Gives the window of the document that owns the probe document, or null when there is no probe
// document, no owner or no open view. Callers must test the result.
CMDIView* CircuitViewOf() {
  CAnalysisLimitsDoc* doc = ProbeDocument();
  return doc && doc->ownerDoc ? doc->ownerDoc->view : nullptr;
}

// The probe logic's way to the windows. Apart from the macro option it holds no state: each call
// works from the document passed in or from the current probe document.
class DesktopProbeHost : public ProbeWindowHost {
 public:
  void RefreshModePane() override { Services::Status().SetPrompt(""); }
  void SetProbeTool(bool on) override {
    if (CMDIView* view = CircuitViewOf()) view->SetToolMode(on ? kCmdProbe : kCmdSelect);
  }
  int NextYMenuItem(int id) override {
    const int kind = CurrentAnalysis().currentKind;
    std::span<const Quantity> y = YQuantities(kind);
    // Stopping at i + 1 < size keeps y[i + 1] inside the table, so the last entry yields 0, as
    // does an id that is not listed. In DC, 16009 leads to 16011, 16011 to 16001, and 16001 to 0.
    for (std::size_t i = 0; i + 1 < y.size(); ++i)
      if (y[i].id == id) return y[i + 1].id;
    return 0;
  }
  void RedrawPlots(CG2DDoc& doc) override {
    // The hook is optional; when it is not set, the redraw request is dropped silently.
    if (LifecycleHooks().invalidateView) LifecycleHooks().invalidateView(doc);
  }
  void ClosePlotWindow(CG2DDoc& doc) override {
    if (doc.view && doc.view->frame) doc.view->frame->close();
  }
  void SetPrompt(int id) override {
    Services::Status().SetPrompt(id ? Services::Strings().GetString(id) : std::string());
  }
  void RaisePlotWindow(CG2DDoc& doc) override { RedrawPlots(doc); }
  bool OpenMacrosOnProbe() override { return openMacros_; }
  // The level comes from the run's context, whose instances the window
  // borrows while it shows one of them (as Info does during a run).
  bool ShowMacroLevel(CG2DDoc& doc, DrawingItem* part) override {
    // The cast gives null both for a missing view and for a view of another type, so the single
    // test below covers the two cases.
    auto* host = dynamic_cast<CCirHostView*>(CircuitViewOf());
    CThread* context = doc.ownerDoc ? GetDocThread(doc.ownerDoc) : nullptr;
    if (!host || !host->Window() || !context) return false;
    CCirView& view = host->Window()->Model();
    // The part is searched for in the circuit the window shows now: the borrowed level source if
    // there is one, otherwise the run's context. The level found is then opened from the run's
    // context in either case.
    const CCirThread& shown = view.LevelSource() ? *view.LevelSource() : *context;
    const int level = FindInstanceOwnedBy(shown, part);
    // Level 0 means no instance was found for the part; the && then skips the view call and the
    // result is false.
    return level && view.ShowSourceLevel(context, level);
  }

 private:
  // The main window's option to open macros on probing; nothing switches
  // it off, so a click on a macro part opens it.
  bool openMacros_ = true;
};
DesktopProbeHost g_host;

// True when the run's circuit holds at least one part of each sort. A part whose type row has
// digitalKind 1 counts as digital and any other value as analog, so a circuit with only one sort,
// or with no parts, gives false.
bool AnalogAndDigital(CG2DDoc& doc) {
  CThread* c = doc.ownerDoc ? GetDocThread(doc.ownerDoc) : nullptr;
  if (!c) return false;
  bool analog = false, digital = false;
  for (const CNode* n = c->items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    // The kind must be checked before the cast to ComponentItem, since the list also holds items
    // that are not components. Parts without a definition, or with type 0, count for neither side.
    if (item->kind != kItemComponent) continue;
    const auto* part = static_cast<const ComponentItem*>(item);
    if (!part->definition || part->definition->type == 0) continue;
    (ComponentTypeRow(part->definition->type).digitalKind == 1 ? digital : analog) = true;
  }
  return analog && digital;
}

}  // namespace

// Option and quantity menus take three consecutive ids each, the offset from the base being the
// analysis kind: kMenuProbeToolsBase + 1 gives the AC quantities. An id outside these ranges gives
// null. The menus stay owned by Menus().
MenuModel* ProbeMenuModel(int id) {
  ProbeMenus& m = Menus();
  if (id == kMenuProbeMain) return &m.main;
  if (id >= kMenuProbeOptionsBase && id < kMenuProbeOptionsBase + 3) return &m.options[id - kMenuProbeOptionsBase];
  if (id >= kMenuProbeToolsBase && id < kMenuProbeToolsBase + 3) return &m.quantities[id - kMenuProbeToolsBase];
  return nullptr;
}

// The answer depends on the current analysis kind: 16010 is "Energy" in transient analysis but
// gives an empty string in AC and DC, whose tables lack it.
std::string ProbeMenuLabel(int id) {
  const int kind = CurrentAnalysis().currentKind;
  for (std::span<const Quantity> list : {YQuantities(kind), XQuantities(kind)})
    for (const Quantity& q : list)
      if (q.id == id) return q.label;
  return {};
}

std::string CurrentProbeModeText() {
  if (!ProbeDocument()) return {};
  return ProbeModeText(CurrentAnalysis().currentKind, ProbeMenuLabel);
}

namespace {

// The probe commands, each registered once: run on the probe document,
// enabled (never while a run goes on) and checked by the probe rules.
const CommandHandlers& ProbeCommands() {
  static const CommandHandlers commands = [] {
    CommandHandlers c;
    // Evaluated anew at each query, so the run flag and the circuit's mix of parts are current.
    // The handlers below copy this lambda and the id, as they outlive this function's locals.
    // Without a probe document the mixed-circuit argument is simply false.
    const auto state = [](int id) {
      CAnalysisLimitsDoc* doc = ProbeDocument();
      return ProbeCommandState(id, RunFlags().runActive.load() != 0, doc && AnalogAndDigital(*doc));
    };
    for (const int id : ProbeCommandIds())
      c.On(id, {.run =
                    [id] {
                      if (CAnalysisLimitsDoc* doc = ProbeDocument()) OnProbeCommand(*doc, id);
                    },
                .enabled = [state, id] { return state(id).enabled; },
                .checked = [state, id] { return state(id).checked; }});
    return c;
  }();
  return commands;
}

}  // namespace

bool RouteProbeCommand(int id) { return ProbeDocument() && ProbeCommands().Run(id); }

// On false, enabled and checked are left untouched, so the caller must not read them. The run
// argument is ignored because the state lambda reads the run flag itself.
bool ProbeCommandUpdateOf(int id, bool /*runInProgress*/, bool* enabled, bool* checked) {
  CommandState state;
  if (!ProbeDocument() || !ProbeCommands().Query(id, &state)) return false;
  *enabled = state.enabled;
  *checked = state.checked;
  return true;
}

bool ProbeModeActive() { return ProbeDocument() != nullptr; }

// A text document is probed with section and page both 0, whereas a schematic's text page passes
// its real position.
bool ProbeTextWindowClick(CCTDoc* document, int mouseFlags) {
  return ProbeSpiceText(document, mouseFlags, 0, 0) != 0;
}

bool ProbeTextPageClick(CCirDoc* schematic, const CircuitPage* shown, int mouseFlags) {
  // The schematic's run document probes: its context holds the schematic's
  // pages at the same places.
  CSchematicRunDoc* run = schematic && shown ? ExistingSchematicRunDocument(*schematic) : nullptr;
  if (!run) return false;
  const CCirThread& drawn = schematic->circuit;
  // The page is recognised by its address, not its name, and its section and page numbers then
  // address the same place in the run document. A page that does not belong to this schematic
  // falls through to false.
  for (int section = 0; section < drawn.GetSectionCount(); ++section)
    for (int page = 0; page < drawn.GetPageCount(section); ++page)
      if (drawn.GetPage(section, page) == shown) return ProbeSpiceText(run, mouseFlags, section, page) != 0;
  return false;
}

// Passes the address of a static object and fills the shared hook table in place. The hooks
// capture nothing, so they stay valid whatever windows open or close later.
void InstallProbeWindows() {
  SetProbeHost(&g_host);
  ProbeTextHooks& text = ProbeHooks();
  // The caret of the text window's editor showing the document.
  // A SPICE text window's editor, or the editor of a circuit's own text
  // page that its window shows.
  text.caret = [](CCTDoc& document, int section, int page, int* line, int* column) {
    auto* view = dynamic_cast<CTxtView*>(document.view);
    TextPageEditor* editor = view ? view->CurrentEditor() : nullptr;
    // The circuit route is tried only when the document's view is not a text view. A page that
    // does not exist, or has no text editor open, leaves the editor null.
    if (auto* run = view ? nullptr : dynamic_cast<CSchematicRunDoc*>(&document)) {
      CircuitPage* shown = run->Schematic().circuit.GetPage(section, page);
      editor = shown ? dynamic_cast<TextPageEditor*>(shown->textWindow) : nullptr;
    }
    // Without an editor the outputs stay unset. Otherwise the column is the caret's distance from
    // the start of its line: a caret at 57 in a line starting at 50 gives column 7.
    if (!editor) return false;
    TextBuffer& buffer = editor->buffer;
    *line = buffer.LineFromChar(buffer.caret);
    *column = static_cast<int>(buffer.caret - buffer.LineIndex(*line));
    return true;
  };
  // Decided by the plot's own analysis kind, not by the current analysis.
  text.placeFreeProbe = [](CG2DDoc& plot) { return IsNoiseProbe(plot.analysisKind); };
  text.addProbe = [](CG2DDoc& plot, const std::string& head, const std::string& word, int isHead, int flags,
                     const std::string& statement) {
    // Plots that are not analysis limits documents are ignored. The Shift and Control bits are
    // unpacked from the mouse flags here, so ProbeTextClick receives plain booleans.
    if (auto* doc = dynamic_cast<CAnalysisLimitsDoc*>(&plot))
      ProbeTextClick(*doc, head, word, isHead, (flags & kMkShift) != 0, (flags & kMkControl) != 0, statement);
  };
  // When the settings are read with a document context, the section is skipped, so the program's
  // probe settings are left as they were.
  RegisterSettingsSection(
      "Probe", [](SettingsFileContext& file) { return file.documentContext ? file.SkipSection() : ProbeSettingsSection(file); },
      ResetProbeSettings);
}

// Resets the host to null and replaces the hooks with default ones, so later probe code no longer
// reaches the functions installed above.
void UninstallProbeWindows() {
  SetProbeHost(nullptr);
  ProbeHooks() = ProbeTextHooks{};
}

}  // namespace orvx

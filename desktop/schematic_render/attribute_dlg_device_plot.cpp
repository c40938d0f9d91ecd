// The attribute dialog's device plot: the plot kinds a part offers, the
// part as the plot runs it, its limits and the device plot frame it
// opens or refreshes.

#include <QComboBox>
#include <algorithm>
#include <cmath>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/file/analysis_settings.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/define_table.h"
#include "engine/run/run_utilities.h"
#include "expr/analysis_type.h"
#include "expr/eval/calculate_text.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"
#include "schematic/model_dialogs/model_filter.h"
#include "schematic/model_dialogs/statement_text.h"
#include "desktop/schematic_render/attribute_change_dlg.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/attribute_dlg_parts.h"
#include "desktop/schematic_render/device_plot_dlg.h"
#include "desktop/schematic_render/led_color_dlg.h"

namespace orvx {

using namespace attribute_dlg;

namespace {

std::string AttributeString(const ComponentItem& item, AttributeId id) {
  const char* text = GetAttributeText(&item, id);
  return text ? text : "";
}

}  // namespace

CDevicePlotDlg* CGetParametersDlg::PlotFrame() const { return plotFrame_; }

void CGetParametersDlg::FillPlotKinds() {
  const bool was = filling_;
  filling_ = true;
  plotKinds_->blockSignals(true);
  plotKinds_->clear();
  if (CurrentAnalysisType() < 0)
    for (const std::string& kind : DevicePlotKinds(session_->ComponentType())) plotKinds_->addItem(Q(kind));
  if (plotKinds_->count()) plotKinds_->setCurrentIndex(0);
  plotKinds_->blockSignals(false);
  filling_ = was;
  // Shown where a test circuit can run the part's plots; the fit and Play
  // buttons of other types sit in the same place.
  bool runnable = false;
  for (int k = 0; k < plotKinds_->count(); ++k) runnable = runnable || DevicePlotCanRun(PlotPart(), k);
  const bool shown = runnable && GetDevicePlotRunner() != nullptr;
  plotKinds_->setVisible(shown);
  plotButton_->setVisible(shown);
  plotKinds_->setEnabled(plotKinds_->count() > 0);
  UpdatePlotButton();
}

void CGetParametersDlg::UpdatePlotButton() {
  const int kind = plotKinds_->currentIndex();
  plotButton_->setEnabled(kind >= 0 && DevicePlotCanRun(PlotPart(), kind));
}

DevicePlotPart CGetParametersDlg::PlotPart(bool substituted) const {
  const AttributeEditSession& s = *session_;
  DevicePlotPart p;
  p.componentType = s.ComponentType();
  p.part = AttributeString(s.Work(), kAttrIdPart);
  // A resistor, inductor or capacitor keeps its value in an attribute of
  // its own.
  const int type = p.componentType;
  const AttributeId valueId = type == 2   ? kAttrIdResistance
                              : type == 3 ? kAttrIdInductance
                              : type == 4 ? kAttrIdCapacitance
                                          : kAttrIdValue;
  p.value = AttributeString(s.Work(), valueId);
  // The test circuit has none of the circuit's definitions: a value that
  // names one gets the definition's value, so the plot is the part's own.
  if (substituted && withModelContext && !p.value.empty()) {
    withModelContext(s.Work().place.section, [&](CThread& context) {
      int code = 0;
      const std::string value = GetPartAttribute(context, &s.Work(), valueId, &code);
      if (code == 0 && !value.empty()) p.value = value;
    });
  }
  // CopyPartAttributes: the part's own attributes for the families that
  // copy them onto their test part. Model and file names are taken as they
  // stand, the others with the circuit's definitions expanded; a core's
  // text ends at its first blank or comma.
  {
    const ComponentItem& item = s.Work();
    if (item.definition) p.definitionName = item.definition->name;
    for (CNode* n = item.attributes.head; n; n = n->next) {
      const auto* a = static_cast<const AttributeNode*>(n);
      if (a->identity == 0 || a->identity >= kAttrIdStdLast || !a->value) continue;
      const char* name = GetAttributeName(a->identity);
      if (!name || !*name) continue;
      std::string text = a->value;
      const bool asItStands = a->identity >= 3 && a->identity <= 7;
      if (substituted && !asItStands && withModelContext && !text.empty()) {
        withModelContext(item.place.section, [&](CThread& context) {
          // Expanded, not evaluated: a function source's expression of
          // time would evaluate to its value at time 0.
          int code = 0;
          const std::string value = GetPartText(context, &item, a->identity, &code);
          if (code == 0 && !value.empty()) text = value;
        });
      }
      if (type == 123) text = text.substr(0, text.find_first_of(" ,"));
      // A stimulus' COMMAND names a .define the test circuit does not have:
      // the test part gets the stimulus itself, the text area's.
      // Its definitions are expanded as the real part's are.
      if (type == kRowStim && a->identity == kAttrIdCommand) {
        text = StimulusBody(s.StatementText());
        if (substituted && withModelContext && !text.empty())
          withModelContext(item.place.section, [&](CThread& context) {
            int code = 0;
            const std::string out = ExpandTextAtPart(context, &item, text, &code);
            if (code == 0 && !out.empty()) text = out;
          });
      }
      if (!text.empty()) p.copiedAttributes.emplace_back(name, text);
    }
  }
  // CopyCircuitDefines: the definitions of the part's circuit section (its
  // top level and the part's own scope), one ".define" line each.
  if (substituted && withModelContext)
    withModelContext(s.Work().place.section,
                     [&](CThread& context) { p.circuitDefines = DefinitionLinesAtPart(context, &s.Work()); });
  // A user or WAV source plays its file: the plot spans what the file holds.
  if (substituted && withModelContext && (type == kDevicePlotUserSource || type == kDevicePlotWavSource))
    withModelContext(s.Work().place.section, [&](CThread& context) {
      double range = 0;
      p.sourceFileFailed = !SourceFileTimeRange(context, type, p.copiedAttributes, &range);
      if (!p.sourceFileFailed) p.sourceTimeRange = range;
    });
  // A digital source's plot starts as the circuit's own transient run does:
  // its plot document's switch, or the file's where none is open. Function
  // and digital sources' plots span the circuit's own time range and step.
  if (CCirDoc* circuit = s.Document()) {
    if (const CAnalysisLimitsDoc* tran = LimitsDocOf(circuit, kAnalysisTransient)) {
      p.circuitOperPoint = tran->transientRun.operatingPoint != 0;
      for (int n = 0; n < GetLimitFieldCount(kAnalysisTransient); ++n) {
        const std::string& text = tran->limitStrings[static_cast<std::size_t>(n)];
        if (str_equal_nocase(GetLimitFieldName(kAnalysisTransient, n), "TRange"))
          p.circuitTRange = text;
        else if (str_equal_nocase(GetLimitFieldName(kAnalysisTransient, n), "TStep"))
          p.circuitTStep = text;
      }
    } else if (const AnalysisSettings* settings = circuit->Analysis(kAnalysisTransient))
      p.circuitOperPoint = settings->run.operPoint != 0;
  }
  if (s.HasModel()) {
    p.modelName = AttributeString(s.Work(), s.ModelAttribute());
    const ModelGrid& grid = s.Grid();
    if (grid.Held() && !p.modelName.empty()) {
      // An op-amp's offset voltage (its seventh parameter) times its gain
      // would drive the open-loop test circuit into its rails: the plot's
      // statement gives it 0.
      constexpr int kOpampOffset = 6;
      if (type == 19 && grid.Count() > kOpampOffset) {
        ModelGrid test = grid;
        test.texts[kOpampOffset] = "0";
        if (static_cast<int>(test.given.size()) > kOpampOffset) test.given[kOpampOffset] = 1;
        p.modelText = ModelGridStatement(test);
      } else {
        p.modelText = ModelGridStatement(grid);
      }
    }
    if (grid.Held()) {
      const int level = ModelParamIndex(grid.modelType, "LEVEL");
      if (level >= 0 && level < grid.Count()) p.levelText = grid.texts[static_cast<std::size_t>(level)];
      // The diode's reverse plot reaches from below its breakdown voltage
      // to past the drop its series resistance gives at the breakdown
      // current: the values the model compiles to, a field left undefined
      // taking the type's default.
      if (type == 5) {
        auto value = [&grid](const char* name) {
          const int i = ModelParamIndex(grid.modelType, name);
          if (i < 0 || i >= grid.Count()) return 0.0;
          const std::string& text = grid.texts[static_cast<std::size_t>(i)];
          const CalculatedValue v = CalculateText(text);
          if (text.empty() || str_equal_nocase(text, "undefined") || v.code != 0 || !std::isfinite(v.value.re))
            return NewModelValue(grid.modelType, i, true);
          return v.value.re;
        };
        p.bv = value("BV");
        p.rs = value("RS");
        p.ibv = value("IBV");
      }
    }
  }
  return p;
}

void CGetParametersDlg::OnPlot() {
  const int kind = plotKinds_->currentIndex();
  if (kind < 0 || !GetDevicePlotRunner() || Running() || plotBusy_) return;
  CommitValueBox();
  // A plot asked for afresh wants its default limits, unless the limits
  // dialog is open to edit them.
  plotSlots_.Selected(kind, limitsDialog_ != nullptr);
  RefreshDevicePlot();
}

std::string* CGetParametersDlg::PlotLimitStrings(int analysis) const {
  if (!plotFrame_ || analysis < 0 || analysis > 2) return nullptr;
  auto* document =
      dynamic_cast<CAnalysisLimitsDoc*>(plotFrame_->Documents().documents[static_cast<std::size_t>(analysis)]);
  return document ? document->limitStrings.data() : nullptr;
}

void CGetParametersDlg::OnPlotKindChange() {
  const int entry = plotKinds_->currentIndex();
  if (entry < 0 || plotBusy_) return;
  // The entry's limits of its last run come back into its plot document.
  const int ran = plotSlots_.kinds[static_cast<std::size_t>(std::max(0, std::min(entry, 3)))];
  if (std::string* strings = PlotLimitStrings(ran)) plotSlots_.Restore(entry, strings, DevicePlotSlots::kTexts);
  const bool reopen = limitsDialog_ != nullptr;
  if (reopen) limitsDialog_->EndDialog(kIdCancel);
  OnPlot();
  if (reopen) QMetaObject::invokeMethod(this, [this] { OnPlotLimits(); }, Qt::QueuedConnection);
}

void CGetParametersDlg::RefreshDevicePlot() {
  const int kind = plotKinds_->currentIndex();
  const DevicePlotRunner& run = GetDevicePlotRunner();
  if (kind < 0 || !run || plotBusy_) return;
  const bool fresh = plotSlots_.Fresh(kind);
  // The analysis kind of the set-up picks the plot document whose limits
  // it keeps.
  const int analysis = BuildDevicePlotSetup(PlotPart(), kind, true).analysisKind;
  // Its limit texts as the last run used them or the limits dialog edited
  // them (none before the kind's first run; a fresh plot drops them).
  std::array<std::string, DevicePlotSlots::kTexts> limits;
  if (const std::string* strings = fresh ? nullptr : PlotLimitStrings(analysis))
    std::copy(strings, strings + DevicePlotSlots::kTexts, limits.begin());
  // The DC plot document's first sweep range is field 2.
  DevicePlotSetup setup =
      BuildDevicePlotSetup(PlotPart(true), kind, fresh, analysis == kDevicePlotDC ? limits[2] : "");
  if (!fresh) KeepDevicePlotLimits(setup, limits.data(), DevicePlotSlots::kTexts);
  plotBusy_ = true;
  if (limitsDialog_) limitsDialog_->UpdateLimitsDialog(false);
  // No model text: the part is named and the empty test circuit clears the
  // plot; a refused diode range is told before its corrected run.
  if (setup.message == kMsgDevicePlotNoModel) {
    // Told over the plot (over the dialog before the plot is first shown).
    constexpr int kErrorOk = 0x10;
    QWidget* owner = plotFrame_ ? static_cast<QWidget*>(plotFrame_) : this;
    ReportMessage(nullptr, 0, "PSE", WindowOf(owner), kErrorOk, setup.message,
                  AttributeString(session_->Work(), kAttrIdPart).c_str());
  }
  else if (setup.message)
    ReportMessage(nullptr, 0, "E", setup.message);
  std::vector<DevicePlotCurve> curves;
  std::shared_ptr<DevicePlotKept> kept;
  // The frame comes first: its plot documents, one per analysis kind, are
  // kept for its life and each run plots into its kind's. It shows once
  // its first run is over.
  bool frameMade = false;
  if (!plotFrame_) {
    CDevicePlotDlg::ResetCurveStyles();
    plotFrame_ = new CDevicePlotDlg(this);
    plotFrame_->openLimits = [this] { OnPlotLimits(); };
    plotFrame_->stopsOnly = [this] {
      if (plotBusy_) RunKeyboard().stopFlag = 1;
      return plotBusy_;
    };
    frameMade = true;
  }
  // The shown run's test circuit closes before the next run opens its own.
  plotFrame_->SelectPlotDocument(setup.analysisKind);
  RunKeyboard().stopFlag = 0;
  if (!setup.noRun && run(setup, &curves, &kept, &plotFrame_->Documents()) != 0) {
    curves.clear();
    kept.reset();
  }
  if (!setup.noRun) {
    // The document keeps the limits the run used; a field the set-up
    // leaves alone shows the analysis' own default.
    DevicePlotLimitStrings(setup, limits.data(), DevicePlotSlots::kTexts);
    for (int i = 0; i < DevicePlotSlots::kTexts && i < GetLimitFieldCount(setup.analysisKind); ++i)
      if (limits[static_cast<std::size_t>(i)].empty())
        limits[static_cast<std::size_t>(i)] = GetLimitFieldDefault(nullptr, setup.analysisKind, i);
    if (std::string* strings = PlotLimitStrings(setup.analysisKind)) std::copy(limits.begin(), limits.end(), strings);
  }
  if (!curves.empty()) plotSlots_.Ran(kind, setup.analysisKind, limits.data(), DevicePlotSlots::kTexts);
  if (frameMade) {
    plotFrame_->show();
    // Showing a dialog may centre it on its parent after its own placing.
    plotFrame_->PlaceBesideParent();
  }
  // The list shows the impedance plot's name cut short; the plot is titled
  // in full.
  std::string plotTitle = plotKinds_->currentText().toStdString();
  if (plotTitle == "Impedance vs. F") plotTitle = "Impedance vs. Frequency";
  // The title's macros as the run expanded them; none without curves.
  const std::string suffix = curves.empty() ? std::string() : curves.front().titleSuffix;
  plotFrame_->ShowPlot(setup.analysisKind, plotTitle + suffix, std::move(kept));
  plotFrame_->raise();
  plotBusy_ = false;
  if (limitsDialog_) {
    limitsDialog_->lockRanges = setup.lockRangeEdits;
    limitsDialog_->UpdateLimitsDialog(!Running());
    limitsDialog_->FillFields();
  }
}

void CGetParametersDlg::OnPlotLimits() {
  if (!plotFrame_ || limitsDialog_ || plotKinds_->currentIndex() < 0) return;
  const int kind = plotKinds_->currentIndex();
  const DevicePlotSetup shown = BuildDevicePlotSetup(PlotPart(), kind, true);
  const int analysis = shown.analysisKind;
  if (analysis < 0 || analysis > 2) return;
  std::string* strings = PlotLimitStrings(analysis);
  if (!strings) return;
  CAttLimitsDlg dialog(analysis, strings, plotFrame_);
  dialog.lockRanges = shown.lockRangeEdits;
  dialog.running = [this] { return Running() || plotBusy_; };
  dialog.apply = [this] { RefreshDevicePlot(); };
  dialog.defaults = [this] {
    plotSlots_.needsDefaults[static_cast<std::size_t>(std::min(plotKinds_->currentIndex(), 3))] = true;
    RefreshDevicePlot();
  };
  limitsDialog_ = &dialog;
  dialog.DoModal();
  limitsDialog_ = nullptr;
}

}  // namespace orvx

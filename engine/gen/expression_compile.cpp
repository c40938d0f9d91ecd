/*
 * Compiles the expression texts that expansion left on device records into lists the run can
 * evaluate, and prepares derivatives for function sources. CompileValueExpression is the core: a
 * text ends as a plain constant or as a compiled list owned by its holder, and failures go to a
 * running result that keeps the first code. Function sources are compiled early with probes
 * inserted, then again by CompileDeviceExpressions, which reads those probes.
 * PrepareFunctionDerivatives comes last, because it walks the compiled lists to find the equations
 * they read. InstallPostExpansionPasses registers these steps as generation passes.
 */
#include "engine/gen/expression_compile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "catalog/analysis_kinds.h"
#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"
#include "engine/gen/couplings.h"
#include "engine/gen/device_fixups.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/sources.h"
#include "engine/gen/topology_checks.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

constexpr std::uint64_t kAttrIdDerivative = 86;
// Usage bits of circuit quantities: volts, amperes, charge, capacitance,
// flux, henries, ohms, energy, power and conductance.
constexpr std::uint64_t kCircuitQuantityBits =
    0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x10000 | 0x20000 | 0x40000000000ULL;
// Symbol flag of operations that cannot be differentiated algebraically;
// opcode 43 is differentiated all the same.
constexpr std::uint32_t kSymbolNotDifferentiable = 0x200000;
constexpr int kOpDifferentiableAnyway = 43;

// Derivative building is plugged in at run time. Both pointers may be null, so each user loads its
// pointer once into a local and tests that copy before the call.
std::atomic<decltype(DerivativeServices::differentiateText)> g_differentiate{nullptr};
std::atomic<decltype(DerivativeServices::buildPartialDerivative)> g_partial{nullptr};

void DeleteCompiled(CRPNHeader* header) { delete header; }

// Stability analysis counts as AC here, so it also gets the frequency expressions compiled.
bool IsAcType(const CThread& context) {
  return context.analysisKind == kAnalysisAC || context.analysisKind == kAnalysisStability;
}
bool IsTransientType(const CThread& context) {
  return context.analysisKind == kAnalysisTransient || context.analysisKind == kAnalysisHmDistortion ||
         context.analysisKind == kAnalysisImDistortion;
}

bool Collecting() { return Services::ReportHost().IsErrorWindowCollecting(); }

// The compile may go on: no earlier error, or errors are collected (and
// memory did not run out).
bool MayGoOn(int result) { return result == 0 || (result != kErrOutOfMemory && Collecting()); }

// The first failure wins: later codes don't replace it, even when compiling goes on to collect
// more errors.
void Keep(int* result, int code) {
  if (*result == 0) *result = code;
}

// The single constant a compiled list holds, when that is all it holds.
bool SingleConstant(const CRPNHeader& header, double* value) {
  const RPNNode* node = header.first;
  if (!node || node->op != kOpConstant || !header.branches.empty() || !header.preSubs.empty()) return false;
  // Only end markers may follow the constant; any other node means there is still something to
  // compute.
  for (const RPNNode* n = node->next; n; n = n->next)
    if (n->op != kOpEnd) return false;
  *value = node->value.re;
  return true;
}

// Compiles text into a new header; null with *code set on failure.
std::unique_ptr<CRPNHeader> Compile(CThread& context, std::string_view text, DrawingItem* part, int mode,
                                    bool ac, bool quiet, bool insertProbes, int* code, int level = -1,
                                    bool partPatterns = false, bool readProbes = false,
                                    bool collectReferences = false) {
  std::unique_ptr<CRPNHeader> header(new (std::nothrow) CRPNHeader);
  if (!header) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  CExpr e(&context);
  e.Init(0, context.ownerDocument, text, header.get(), mode, 0x800);
  // An explicit level decides the macro instance that names are resolved in, then the part's own
  // instance; with neither it is 1.
  e.macroIndex = level >= 0 ? level : part ? part->place.macroInstance : 1;
  e.partPatterns = partPatterns;
  e.collectReferences = collectReferences;
  e.item = part;
  e.acType = ac;
  e.quiet = quiet;
  e.insertProbes = insertProbes;
  e.readProbes = readProbes;
  const int rc = e.setuprpn();
  e.Reset();
  // Every failure but lack of memory is folded into kErrAlreadyReported, so callers have just two
  // cases to tell apart. The partly built header is freed by its unique_ptr.
  if (rc != 0) {
    *code = rc == kErrOutOfMemory ? kErrOutOfMemory : kErrAlreadyReported;
    return nullptr;
  }
  *code = 0;
  return header;
}

// A mode of 0 or more is taken as given. A negative one becomes the bit of the running analysis,
// so kind 3 gives 1 << 3 = 8; kinds outside the range give 0, and the limit of 31 keeps the shift
// within a positive int.
int ModeOf(const CThread& context, int mode) {
  if (mode >= 0) return mode;
  return context.analysisKind >= kAnalysisTransient && context.analysisKind < 31 ? 1 << context.analysisKind
                                                                                 : 0;
}

// The value text of a resistor, capacitor or inductor: its first field
// when that was no constant.
std::string ValueText(const PassiveInstance& instance) {
  return instance.expressionValue ? instance.valueText.str() : std::string();
}

// Compiles the value text and, for AC-type runs, the frequency text of a resistor, capacitor or
// inductor. Returns non-zero when the value has to be re-evaluated; errors travel through result
// instead.
int CompilePassive(CThread& context, CDevice* device, ValuedDevice& valued, PassiveInstance& instance,
                   double* ownValue, int* result) {
  auto* passive = PassiveOf(device);
  // Starts from the present value, so a compile that returns early without touching constant
  // writes the same number back below.
  double constant = passive ? passive->value : 0;
  int reevaluate = 0;
  const std::string text = ValueText(instance);
  if (!text.empty()) {
    const int before = *result;
    reevaluate = CompileValueExpression(context, valued.expression, text, {device->part, false, &constant},
                                        result);
    // An unchanged result and no compiled list mean the text came down to a constant. The shared
    // value, the nominal value and the record's own copy must all receive it to stay in step.
    if (*result == before && !valued.expression.compiled && passive) {
      passive->value = passive->nominalValue = constant;
      if (ownValue) *ownValue = constant;
    }
  }
  if (IsAcType(context) && !instance.FrequencyValue().empty()) {
    CompileValueExpression(context, valued.MakeFrequencyExpression(), instance.FrequencyValue(),
                           {device->part, true, nullptr}, result);
    // Follows what was really compiled, so a text that failed leaves the flag at 0 rather than
    // pointing the run at a null list.
    valued.useFrequencyExpression = valued.FrequencyCompiled() ? 1 : 0;
  }
  return reevaluate;
}

std::string PartName(const CDevice& device) { return device.part ? CopyPartName(device.part) : std::string(); }

// True when one operation in the list, its branches or its sub-expressions carries the flag,
// searched recursively. Opcodes without a symbol record don't count against the list.
bool NotDifferentiable(const CRPNHeader& header) {
  for (const RPNNode* n = header.first; n; n = n->next) {
    if (n->op == kOpDifferentiableAnyway || n->op == kOpEnd) continue;
    const int record = OpcodeIndex(n->op);
    if (record >= 0 && (ExprSymbolAt(record).flags & kSymbolNotDifferentiable)) return true;
  }
  for (const auto& branch : header.branches)
    if (branch && NotDifferentiable(*branch)) return true;
  for (const auto& sub : header.preSubs)
    if (sub && NotDifferentiable(*sub)) return true;
  return false;
}

// Gives 0 for numeric, 1 for algebraic and 2 for zero derivatives. The circuit option sets the
// default; NFI and NFV parts may override it by their own attribute, where an empty or
// unrecognised word keeps the default.
int DerivativeModeOf(const CThread& context, const CFunctionSourceRecord& source) {
  int mode = context.options.NUMERIC_DERIVATIVE ? 0 : 1;
  const auto* part = static_cast<const ComponentItem*>(source.part);
  const int type = part && part->definition ? part->definition->type : 0;
  if (type == kTypeNfi || type == kTypeNfv) {
    const char* text = GetAttributeText(part, kAttrIdDerivative);
    const std::string_view word = text ? str_trim_blanks(text) : std::string_view();
    if (str_equal_nocase(word, "Algebraic"))
      mode = 1;
    else if (str_equal_nocase(word, "Numeric"))
      mode = 0;
    else if (str_equal_nocase(word, "Zero"))
      mode = 2;
  }
  return mode;
}

}  // namespace

// Passing null pointers withdraws the services: charge and flux texts are then left underived
// here, and function sources fall back to numeric derivatives.
void RegisterDerivativeServices(const DerivativeServices& services) {
  g_differentiate.store(services.differentiateText);
  g_partial.store(services.buildPartialDerivative);
}

DerivativeServices GetDerivativeServices() {
  DerivativeServices s;
  s.differentiateText = g_differentiate.load();
  s.buildPartialDerivative = g_partial.load();
  return s;
}

// Resetting the pointer after the delete makes a repeated call harmless. The holder's text stays.
void ClearCompiledExpression(RecordExpression& holder) {
  delete holder.compiled;
  holder.compiled = nullptr;
}

// Leaves a list in the holder, or a number in options.constant with the holder empty; callers tell
// the two apart by testing holder.compiled. The return value is no error code: it is 1 when the
// list must be re-evaluated, while failures go to result.
int CompileValueExpression(CThread& context, RecordExpression& holder, std::string_view text,
                           const ValueCompileOptions& options, int* result) {
  // Records free what generation compiled for them.
  RegisterExpressionRelease(&DeleteCompiled);
  const int kept = *result;
  // Blank text returns before anything is cleared, so the holder keeps what it had.
  if (str_trim_blanks(text).empty()) return 0;
  const GenerationState& g = context.generation;
  // After an earlier error nothing more is compiled unless errors are being collected, and never
  // once memory has run out. The holder is emptied so that no list of an older text survives.
  if ((kept != 0 && !Collecting()) || kept == kErrOutOfMemory || g.skipChecks) {
    ClearCompiledExpression(holder);
    return 0;
  }
  ClearCompiledExpression(holder);
  holder.text = text;
  // A netlist export needs the text only, which the line above has stored.
  if (g.netlistExport) return 0;
  // Tries plain evaluation first, so a text such as "2*5" becomes 10 without a compiled list. This
  // needs both a place for the number and a part; otherwise the full compile decides.
  if (options.constant && options.part) {
    double value[2] = {0, 0};
    const std::string copy(text);
    if (EvaluateTextConstant(&context, copy.c_str(), 0, value)) {
      *options.constant = value[0];
      return 0;
    }
  }
  int code = 0;
  std::unique_ptr<CRPNHeader> header =
      Compile(context, text, options.part, ModeOf(context, options.mode), options.ac, false,
              options.insertProbes, &code, -1, false, options.readProbes);
  if (!header) {
    Keep(result, code);
    return 0;
  }
  // Has to be read before release() below empties the unique_ptr.
  const int reevaluate = (header->featureFlags & kReevaluateBit) ? 1 : 0;
  double constant = 0;
  // The compiled form may still shrink to one constant. The header is then freed on return and the
  // holder stays empty, just as after the evaluation above.
  if (options.constant && SingleConstant(*header, &constant)) {
    *options.constant = constant;
    return reevaluate;
  }
  // From here the holder owns the list, and ClearCompiledExpression frees it.
  holder.compiled = header.release();
  return reevaluate;
}

// Compiles a text that belongs to no part and no holder; the caller owns the returned header. Null
// with code 0 means there was nothing to do (blank text or a netlist export), null with another
// code a failure. Constants are not folded: they come back as a list too.
CRPNHeader* CompileValueExpressionOf(CThread& context, std::string_view text, int level, bool partPatterns,
                                     int* code, bool collectReferences) {
  *code = 0;
  if (context.generation.netlistExport || str_trim_blanks(text).empty()) return nullptr;
  RegisterExpressionRelease(&DeleteCompiled);
  return Compile(context, text, nullptr, ModeOf(context, -1), false, false, false, code, level, partPatterns, false,
                 collectReferences)
      .release();
}

// A quiet trial compile whose result is thrown away. A text that fails to compile gives false, the
// same as one that uses a voltage, current or other circuit quantity.
bool CompilesWithoutCircuitQuantities(CThread& context, std::string_view text, DrawingItem* part) {
  int code = 0;
  std::unique_ptr<CRPNHeader> header = Compile(context, text, part, ModeOf(context, -1), false, true, false, &code);
  return header && !(header->featureFlags & kCircuitQuantityBits);
}

// Derives a capacitance as dQ/dV or an inductance as dFlux/dI by text. For part C1 and "2*V(C1)^2"
// the reference V(C1) is replaced to give "2*XXX^2", this is differentiated by XXX, and a result
// of "4*XXX" is turned back into "4*V(C1)". Returns 0 with valueText untouched when a value is
// already there, the charge or flux is blank, or the device has no part.
int DeriveValueFromChargeOrFlux(CThread& context, CDevice& device, std::string& valueText,
                                const std::string& chargeOrFlux, char letter, int message) {
  if (!valueText.empty() || str_trim_blanks(chargeOrFlux).empty() || !device.part) return 0;
  const std::string reference = str_upper_copy(std::string(1, letter) + "(" + PartName(device) + ")");
  // Blanks and tabs are dropped so that "V( C1 )" matches the reference, which is built without
  // any.
  std::string compact;
  for (char c : chargeOrFlux)
    if (c != ' ' && c != '\t') compact += c;
  // Replacing the reference by nothing serves as the test for its presence: an unchanged text
  // never mentions it, so there is no variable to differentiate by.
  if (ReplaceWholeToken(compact, reference, "") == compact) {
    ReportMessage(&context, 0, "NE", device.part, message, reference.c_str());
    return kErrAlreadyReported;
  }
  const auto differentiate = g_differentiate.load();
  if (!differentiate) return 0;  // the DDT source made at expansion carries the part
  // A placeholder name that occurs nowhere in the text, so putting the
  // reference back cannot touch a name of the user's.
  std::string placeholder = "XXX";
  // Tries XXX, XXX0, XXX1 and so on. The search runs on an upper-case copy, so a user's "xxx"
  // counts as a clash too.
  for (int n = 0; str_upper_copy(compact).find(placeholder) != std::string::npos; ++n)
    placeholder = "XXX" + std::to_string(n);
  const std::string substituted = ReplaceWholeToken(compact, reference, placeholder);
  std::string derivative;
  const int code = differentiate(context, substituted, placeholder, &derivative);
  if (code == kErrDerivativeMessage) {
    // The compiler's own message, shown as an error.
    if (derivative.size() < 2 || derivative[0] != '#') derivative.insert(0, "#E");
    ReportMessage(&context, 0, "N%SZ", device.part, derivative.c_str());
    return kErrAlreadyReported;
  }
  if (code == kErrNoDerivative) {
    ReportMessage(&context, 0, "NE", device.part, kMsgDerivedValue, PartName(device).c_str());
    return kErrAlreadyReported;
  }
  // Other codes are passed on without a message; valueText is still empty then.
  if (code) return code;
  valueText = ReplaceWholeToken(derivative, placeholder, reference);
  return 0;
}

// Sets 1.0 as the value of every parameter still in the expression state. Constant ones are
// skipped, so their state has to be right before the call.
int ApplyLossyLineParameters(CLossyLineRecord& line) {
  for (int i = 0; i < 4; ++i) {
    const int state = line.parameters[i].values[kLineStateSlot];
    if (state == kLineExpression) line.values[i] = 1.0;
    // A constant parameter's value is the line's value already.
  }
  return 0;
}

// Compiles one of the line's four parameters. Parameters in any state but kLineExpression are left
// alone, so a second call after folding to a constant does nothing.
int CompileLossyLineParameter(CThread& context, CLossyLineRecord& line, int index) {
  LineParameterRecord& parameter = line.parameters[index];
  if (parameter.values[kLineStateSlot] != kLineExpression) return 0;
  int result = 0;
  double constant = line.values[index];
  CompileValueExpression(context, parameter.expression, parameter.expression.text, {line.part, false, &constant},
                         &result);
  if (result) return result;
  if (!parameter.expression.compiled) {
    // The state must change before ApplyLossyLineParameters runs, or its loop would take this
    // parameter for an expression and overwrite the constant with 1.0.
    parameter.values[kLineStateSlot] = kLineConstant;
    line.values[index] = constant;
    return ApplyLossyLineParameters(line);
  }
  // Keeps only the frequency-dependence bits of the list's usage flags, so a non-zero value means
  // the parameter varies with frequency.
  parameter.values[kLineFlagsSlot] = static_cast<std::int32_t>(parameter.expression.compiled->featureFlags &
                                                               kLineFrequencyDependent);
  if (IsTransientType(context) && parameter.values[kLineFlagsSlot]) {
    int* warn = GenerationServices().WarningSwitch("TransmissionLine_FS");
    // The warning also appears when no switch exists for it; only a switch set to 0 silences it.
    if (!warn || *warn) ReportMessage(&context, 0, "CNE", warn, line.part, kMsgLineFrequencyDependent);
  }
  return 0;
}

// The early pass over function sources, which compiles with probe insertion and stops at the first
// error. No constant slot is passed, so even a constant text keeps a compiled list.
int CompileFunctionSourceExpressions(CThread& context) {
  if (context.generation.netlistExport) return 0;
  int result = 0;
  for (CDevice* d = context.families[kFamFunctionSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* source = static_cast<CFunctionSourceRecord*>(d);
    // CompileDeviceExpressions later compiles the same holder again; it frees this list first,
    // while the probes made here remain for it to read.
    CompileValueExpression(context, source->expression, source->expression.text,
                           {source->part, false, nullptr, -1, true}, &result);
    if (result) return result;
    if (IsAcType(context) && !source->frequencyExpression.empty()) {
      CompileValueExpression(context, source->acExpression, source->frequencyExpression,
                             {source->part, true, nullptr, -1, true}, &result);
      if (result) return result;
    }
  }
  // The measurements read now may name the probes those compiles made.
  for (int section = 0; section <= std::max(context.generation.macroInstanceCount, 0); ++section)
    if (const int code = GenerationServices().RunPass(context, GenPass::kReadMeasureDefinitionsEarly, section))
      return code;
  return 0;
}

// Compiles the expressions of all device families in turn. The result comes in with any earlier
// error and goes on through the loops, which don't stop at a failure: CompileValueExpression
// decides on each call whether work continues, so several errors can be gathered in one
// generation.
int CompileDeviceExpressions(CThread& context, int* result) {
  // The marks are cleared first because the loops below only ever set them; one left from an
  // earlier generation would otherwise persist.
  for (int family : {static_cast<int>(kFamResistor), static_cast<int>(kFamCapacitor),
                     static_cast<int>(kFamInductor), static_cast<int>(kFamLaplaceSource),
                     static_cast<int>(kFamFunctionSource), static_cast<int>(kFamSampleAndHold),
                     static_cast<int>(kFamTimer)})
    context.families[family].expressionDevices = 0;
  context.families[kFamSampleAndHold].secondExpressionDevices = 0;
  if (*result == 0) *result = GenerationServices().RunPass(context, GenPass::kCompileWarningConditions, 0);
  const bool ac = IsAcType(context);
  auto family = [&](int index) -> CDeviceHeader& { return context.families[index]; };
  // A flag, not a count: one device needing re-evaluation marks its whole family.
  auto mark = [&](int index, int reevaluate) {
    if (reevaluate) family(index).expressionDevices = 1;
  };

  // Function sources: transient, AC and noise expressions.
  for (CDevice* d = family(kFamFunctionSource).First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CFunctionSourceRecord*>(d);
    // Currents the early compile measured with probes are read from them.
    ValueCompileOptions options{s->part};
    options.readProbes = true;
    mark(kFamFunctionSource,
         CompileValueExpression(context, s->expression, s->expression.text, options, result));
    if (ac && !s->frequencyExpression.empty()) {
      options.ac = true;
      CompileValueExpression(context, s->acExpression, s->frequencyExpression, options, result);
      s->hasAcExpression = s->acExpression.compiled ? 1 : 0;
    }
    // Mode 0 is passed explicitly, so the noise text is compiled without the bit of the running
    // analysis, unlike the two compiles above.
    CompileValueExpression(context, s->noiseCompiled, s->noiseExpression, {s->part, false, nullptr, 0}, result);
  }
  // Laplace sources: only S, the frequency and constants.
  for (CDevice* d = family(kFamLaplaceSource).First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CLaplaceSourceRecord*>(d);
    mark(kFamLaplaceSource, CompileValueExpression(context, s->expression, s->expression.text, {s->part}, result));
    // Any usage bit outside the allowed set is refused, so a Laplace text that reads a node
    // voltage, for instance, is reported. The check needs the compiled list, as the usage bits
    // exist only there.
    if (s->expression.compiled && (s->expression.compiled->featureFlags & ~kLaplaceUsageBits)) {
      ReportMessage(&context, 0, "NE", s->part, kMsgLaplaceSymbols);
      Keep(result, kErrAlreadyReported);
    }
    if (!ac) continue;
    CompileValueExpression(context, s->acExpression, s->acExpression.text, {s->part, true}, result);
    if (s->acExpression.compiled && (s->acExpression.compiled->featureFlags & ~kLaplaceUsageBits)) {
      ReportMessage(&context, 0, "NE", s->part, kMsgLaplaceSymbols);
      Keep(result, kErrAlreadyReported);
    }
  }
  for (CDevice* d = family(kFamResistor).First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<CResistorRecord*>(d);
    mark(kFamResistor, CompilePassive(context, r, *r, r->instance, &r->resistance, result));
  }
  for (CDevice* d = family(kFamCapacitor).First(); d; d = CDeviceHeader::Next(d)) {
    auto* c = static_cast<CCapacitorRecord*>(d);
    // The charge text is used only when the capacitor has no value of its own, neither an
    // expression nor a text. This must come before CompilePassive, which then treats the derived
    // text like one the user wrote.
    if (MayGoOn(*result) && !c->instance.expressionValue && c->instance.valueText.empty()) {
      std::string derived;
      const int code = DeriveValueFromChargeOrFlux(context, *c, derived, c->instance.ChargeText(), 'V',
                                                   kMsgChargeWithoutVoltage);
      Keep(result, code);
      if (!code && !derived.empty()) {
        c->instance.valueText = derived;
        // Without this flag ValueText would return an empty string and the derived capacitance
        // would never be compiled.
        c->instance.expressionValue = 1;
      }
    }
    mark(kFamCapacitor, CompilePassive(context, c, *c, c->instance, &c->capacitance, result));
  }
  for (CDevice* d = family(kFamInductor).First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CInductorRecord*>(d);
    // The same for inductors, with flux in place of charge and the current as the variable.
    if (MayGoOn(*result) && !l->instance.expressionValue && l->instance.valueText.empty()) {
      std::string derived;
      const int code = DeriveValueFromChargeOrFlux(context, *l, derived, l->fluxText, 'I', kMsgFluxWithoutCurrent);
      Keep(result, code);
      if (!code && !derived.empty()) {
        l->instance.valueText = derived;
        l->instance.expressionValue = 1;
      }
    }
    // A converted inductor is the function source's now.
    if (l->companion) continue;
    mark(kFamInductor, CompilePassive(context, l, *l, l->instance, &l->inductance, result));
    // Starts from the stored flux, so a blank flux text, or one that fails, writes the old number
    // back; a constant text writes its value.
    double flux = l->flux;
    CompileValueExpression(context, l->fluxExpression, l->fluxText, {l->part, false, &flux}, result);
    if (!l->fluxExpression.compiled) l->flux = flux;
  }
  for (CDevice* d = family(kFamSampleAndHold).First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSampleHoldRecord*>(d);
    mark(kFamSampleAndHold,
         CompileValueExpression(context, s->expressions[0], s->expressions[0].text, {s->part}, result));
    // The second expression has its own family flag, so re-evaluating one doesn't force the other.
    if (CompileValueExpression(context, s->expressions[1], s->expressions[1].text, {s->part}, result))
      family(kFamSampleAndHold).secondExpressionDevices = 1;
  }
  // The stored coupling is passed as the constant slot: a constant text changes it directly, and a
  // compiled one leaves it as it was.
  for (CDevice* d = family(kFamCore).First(); d; d = CDeviceHeader::Next(d)) {
    auto* core = static_cast<CCoreRecord*>(d);
    CompileValueExpression(context, core->couplingExpression, core->couplingText,
                           {core->part, false, &core->storedCoupling}, result);
  }
  // PWL, user and WAV sources with a trigger.
  for (CDevice* d = family(kFamSpiceSource).First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = d->AsIndependentSource();
    if (!s || s->description.trigger.empty()) continue;
    CompileValueExpression(context, s->triggerExpression, s->description.trigger, {s->part}, result);
    // A trigger takes effect only when its list contains a sub-expression node; other trigger
    // texts are compiled but leave the source untriggered.
    if (s->triggerExpression.compiled && HasSubExpressionNode(*s->triggerExpression.compiled)) {
      s->triggered = 1;
      context.generation.triggerSources = 1;
    }
  }
  for (int index : {static_cast<int>(kFamUserSource), static_cast<int>(kFamWavSource)})
    for (CDevice* d = family(index).First(); d; d = CDeviceHeader::Next(d)) {
      auto* s = static_cast<CUserSourceRecord*>(d);
      CompileValueExpression(context, s->enable.expression, s->enableExpression, {s->part}, result);
      // The same test as for triggers above, here switching on the refresh of the enable
      // expression. Either kind of source raises the one shared triggerSources flag.
      if (s->enable.expression.compiled && HasSubExpressionNode(*s->enable.expression.compiled)) {
        s->enable.refresh = 1;
        context.generation.triggerSources = 1;
      }
    }
  for (CDevice* d = family(kFamMutualInductor).First(); d; d = CDeviceHeader::Next(d)) {
    auto* m = static_cast<CMutualInductorRecord*>(d);
    // Couplings without a text, and those that already have a coupling expression assigned, are
    // not compiled here.
    if (m->couplingText.empty() || m->couplingExpression) continue;
    double k = m->couplingValue;
    const int before = *result;
    CompileValueExpression(context, m->ownExpression, m->couplingText, {m->part, false, &k}, result);
    // An unchanged result together with an empty holder means the text gave a constant, so the
    // coupling can be marked as fixed.
    if (*result == before && !m->ownExpression.compiled) {
      m->couplingValue = k;
      m->constant = 1;
    }
  }
  for (CDevice* d = family(kFamTimer).First(); d; d = CDeviceHeader::Next(d)) {
    auto* t = static_cast<CTimerRecord*>(d);
    mark(kFamTimer, CompileValueExpression(context, t->expression, t->expression.text, {t->part}, result));
  }
  // Unlike the loops above, this one runs only without an earlier error and stops at the first new
  // one, because CompileLossyLineParameter starts each compile with a result of its own.
  if (*result == 0)
    for (CDevice* d = family(kFamLossyLine).First(); d && *result == 0; d = CDeviceHeader::Next(d)) {
      auto* line = static_cast<CLossyLineRecord*>(d);
      for (int i = 0; i < 4 && *result == 0; ++i) {
        // A parameter that has a text but still has state 0 is moved to the expression state
        // first; CompileLossyLineParameter would otherwise skip it.
        if (!line->parameters[i].expression.text.empty() && !line->parameters[i].values[kLineStateSlot])
          line->parameters[i].values[kLineStateSlot] = kLineExpression;
        *result = CompileLossyLineParameter(context, *line, i);
      }
    }
  return *result;
}

// Sets flags[i] for each equation i whose unknown the expression reads and returns how many were
// newly set. Flags already set don't count again, so recursion and repeated reads add nothing
// twice. The caller sizes flags to equationCount + 1, as index 0 is included.
int CollectReadEquations(const CThread& context, std::vector<int>& flags, const CRPNHeader& expression,
                         int equationCount) {
  int added = 0;
  const double* base = context.solution.empty() ? nullptr : context.solution.data();
  auto note = [&](std::int64_t index) {
    // Indices outside the equations or the flag vector are ignored, so a short vector loses
    // entries but is never written past its end.
    if (index < 0 || index > equationCount || static_cast<std::size_t>(index) >= flags.size()) return;
    if (!flags[static_cast<std::size_t>(index)]) {
      flags[static_cast<std::size_t>(index)] = 1;
      ++added;
    }
  };
  for (const RPNNode* n = expression.first; n; n = n->next) {
    if (n->op == kOpRealAddress && base && n->address) {
      const auto* address = static_cast<const double*>(n->address);
      // An address inside the solution vector is turned back into its equation number: base + 5 is
      // equation 5. Addresses elsewhere belong to other quantities and are skipped, as are all of
      // them while the solution is empty.
      if (address >= base && address < base + context.solution.size()) note(address - base);
    } else if (n->op == kOpNodeByIndex) {
      note(n->index);
    } else if (n->op == kOpBranch && n->index >= 0 &&
               static_cast<std::size_t>(n->index) < expression.branches.size() &&
               expression.branches[static_cast<std::size_t>(n->index)]) {
      // Branches are followed from the nodes that refer to them, so a branch no node uses adds
      // nothing; sub-expressions below are all searched.
      added += CollectReadEquations(context, flags, *expression.branches[static_cast<std::size_t>(n->index)],
                                    equationCount);
    }
  }
  for (const auto& sub : expression.preSubs)
    if (sub) added += CollectReadEquations(context, flags, *sub, equationCount);
  return added;
}

namespace {

// The currents an expression and its sub-expressions read as stored values.
void CollectStoredCurrents(const CRPNHeader& expression, std::vector<std::string>& out) {
  // The linear search keeps each current once, in the order first met, which is what limits the
  // warning to one per source and current.
  for (const std::string& text : expression.storedCurrents)
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  for (const auto& branch : expression.branches)
    if (branch) CollectStoredCurrents(*branch, out);
  for (const auto& sub : expression.preSubs)
    if (sub) CollectStoredCurrents(*sub, out);
}

// An AC-type run linearises a function source over the unknowns it reads: a
// current it reads as a stored value (one without a probe: a diode's, a
// transistor's pin current) keeps its operating-point value there, which the
// run says once per source and current rather than leave it out silently.
void WarnHeldCurrents(CThread& context) {
  for (CDevice* d = context.families[kFamFunctionSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CFunctionSourceRecord*>(d);
    if (s->derivativeMode == 2) continue;  // the source asked for no derivatives
    // The AC expression takes precedence when there is one, so the warning names the currents of
    // the expression that is linearised.
    const CRPNHeader* linearised = s->hasAcExpression ? s->acExpression.compiled : s->expression.compiled;
    if (!linearised) continue;
    std::vector<std::string> held;
    CollectStoredCurrents(*linearised, held);
    for (const std::string& text : held)
      ReportMessage(&context, 0, "NE", s->part, kMsgAcStoredCurrent, text.c_str());
  }
}

}  // namespace

// Lists for each function source the equations it depends on, with a derivative list for each when
// algebraic mode holds. The expressions must be compiled and the solution vector allocated
// beforehand, since addresses in the lists are matched against it. Old records are cleared first,
// so the pass can be repeated.
int PrepareFunctionDerivatives(CThread& context) {
  const int n = std::max(context.equationCount, 0);
  std::vector<int> flags;
  const auto partial = g_partial.load();
  try {
    for (CDevice* d = context.families[kFamFunctionSource].First(); d; d = CDeviceHeader::Next(d)) {
      auto* s = static_cast<CFunctionSourceRecord*>(d);
      s->partials.clear();
      s->derivativeMode = DerivativeModeOf(context, *s);
      // One operation without an algebraic derivative, in either the main or the AC expression,
      // moves the whole source to numeric derivatives.
      if (s->derivativeMode == 1 && ((s->expression.compiled && NotDifferentiable(*s->expression.compiled)) ||
                                     (s->acExpression.compiled && NotDifferentiable(*s->acExpression.compiled))))
        s->derivativeMode = 0;
      if (s->derivativeMode == 2 || !s->expression.compiled) continue;
      flags.assign(static_cast<std::size_t>(n) + 1, 0);
      // A source that reads no unknown, such as a constant one, gets no partial records.
      if (!CollectReadEquations(context, flags, *s->expression.compiled, n)) continue;
      for (int equation = 0; equation <= n; ++equation) {
        if (!flags[static_cast<std::size_t>(equation)]) continue;
        auto record = std::make_unique<CFunctionSourceRecord::PartialDerivative>();
        record->equation = equation;
        if (s->derivativeMode == 1) {
          // This starting code sends a missing service, or an equation beyond the solution vector,
          // down the same path as a derivative that can't be formed.
          int code = kErrNoDerivative;
          if (partial && static_cast<std::size_t>(equation) < context.solution.size()) {
            std::unique_ptr<CRPNHeader> target(new CRPNHeader);
            code = partial(context, *s->expression.compiled, *target,
                           &context.solution[static_cast<std::size_t>(equation)],
                           s->part ? s->part->place.macroInstance : 1);
            // The record takes ownership only on success; otherwise the unique_ptr frees the
            // unfinished target.
            if (code == 0) record->compiled.compiled = target.release();
          }
          if (code == kErrNoDerivative || code == kErrDerivativeMessage) {
            // The source does without algebraic derivatives: numeric ones
            // for every entry it reads.
            s->derivativeMode = 0;
            // Records already made keep their equation numbers and lose only their lists. If a
            // source reads equations 2, 5 and 9 and 5 fails, record 2 is stripped, and 5 and 9 are
            // added without lists because the mode is now 0.
            for (auto& done : s->partials) ClearCompiledExpression(done->compiled);
          } else if (code) {
            // Any other code is a real failure and ends the pass. The location is forced so that
            // the part is marked even outside an analysis.
            if (s->part) SetErrorLocation(context, s->part, nullptr, true);
            return code;
          }
        }
        s->partials.push_back(std::move(record));
      }
    }
    // A separate loop, because the equations of AC expressions are needed in every derivative
    // mode, including the sources that the loop above skips with continue. They are stored in
    // ascending order.
    for (CDevice* d = context.families[kFamFunctionSource].First(); d; d = CDeviceHeader::Next(d)) {
      auto* s = static_cast<CFunctionSourceRecord*>(d);
      s->acEquations.clear();
      if (!s->acExpression.compiled) continue;
      flags.assign(static_cast<std::size_t>(n) + 1, 0);
      CollectReadEquations(context, flags, *s->acExpression.compiled, n);
      for (int equation = 0; equation <= n; ++equation)
        if (flags[static_cast<std::size_t>(equation)]) s->acEquations.push_back(equation);
    }
    // Has to follow the first loop, which sets the derivativeMode that the warning tests.
    if (IsAcType(context)) WarnHeldCurrents(context);
  } catch (const std::bad_alloc&) {
    // The vectors and records above allocate with throwing calls; the exception is turned into the
    // result code that passes return.
    return kErrOutOfMemory;
  }
  return 0;
}

// Ties each pass number to its function. The integer a pass receives means different things: most
// lambdas ignore it, the voltage-loop and ground checks take a count, and the device compile takes
// the result so far.
void InstallPostExpansionPasses() {
  RegisterExpressionRelease(&DeleteCompiled);
  RegisterGenPass(GenPass::kConvertExpressionInductors, [](CThread& c, int) { return ConvertExpressionInductors(c); });
  RegisterGenPass(GenPass::kResolveCouplings, [](CThread& c, int) { return ResolveCouplings(c); });
  RegisterGenPass(GenPass::kConvertExpressionCapacitors,
                  [](CThread& c, int) { return ConvertExpressionCapacitors(c); });
  RegisterGenPass(GenPass::kCompileFunctionSourceExpressions,
                  [](CThread& c, int) { return CompileFunctionSourceExpressions(c); });
  RegisterGenPass(GenPass::kBindCurrentSwitches, [](CThread& c, int) { return BindCurrentSwitches(c); });
  RegisterGenPass(GenPass::kLinkLossyLines, [](CThread& c, int) { return LinkLossyLines(c); });
  RegisterGenPass(GenPass::kBindWDevices, [](CThread& c, int) { return BindWDevices(c); });
  RegisterGenPass(GenPass::kCompileDeviceExpressions, [](CThread& c, int result) {
    // The pass gets the result by value while the function updates it through a pointer, so a
    // local copy is handed over and the final code comes back as the return value.
    int running = result;
    return CompileDeviceExpressions(c, &running);
  });
  RegisterGenPass(GenPass::kCheckCoreInductors, [](CThread& c, int) { return CheckCoreInductors(c); });
  RegisterGenPass(GenPass::kCheckCoupledInductors, [](CThread& c, int) { return CheckCoupledInductors(c); });
  RegisterGenPass(GenPass::kWarnPartNodeNames, [](CThread& c, int) { return WarnPartNodeNames(c); });
  RegisterGenPass(GenPass::kCheckVoltageLoops, [](CThread& c, int n) { return CheckVoltageLoops(c, n); });
  RegisterGenPass(GenPass::kCheckPathToGround, [](CThread& c, int n) { return CheckPathToGround(c, n); });
  RegisterGenPass(GenPass::kPrepareFunctionDerivatives,
                  [](CThread& c, int) { return PrepareFunctionDerivatives(c); });
  // WarnNoACSource only warns, so the pass reports success whatever it finds.
  RegisterGenPass(GenPass::kWarnNoACSource, [](CThread& c, int) {
    WarnNoACSource(c);
    return 0;
  });
  RegisterGenPass(GenPass::kCheckNodeConnections, [](CThread& c, int flag) { return CheckNodeConnections(c, flag); });
}

}  // namespace orvx

/*
 * Walks the device families of a context and settles what a record needs from its neighbours:
 * companion sources for expression values, couplings, switch bindings, chains of lines on one
 * model, and a few warnings. The passes work in place on the records under context.families and
 * return 0 or a result code, with the AC source warning returning nothing. They hand data on
 * through record fields: CheckCoreInductors relies on the core pointers that ResolveCouplings
 * sets, and CheckCoupledInductors walks the mutual records it makes and tests the companions left
 * by ConvertExpressionInductors. Both checks therefore belong after those passes.
 */
#include "engine/gen/device_fixups.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"
#include "engine/gen/couplings.h"
#include "engine/gen/expansion.h"
#include "engine/gen/expression_compile.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/part_values.h"
#include "engine/gen/sources.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr std::uint64_t kAttrIdRef = 27;

// The cast to unsigned char matters: std::isalnum is undefined for negative values, which a plain
// char can hold for non-ASCII text.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Gate shared by the inductor and capacitor conversions; when it holds, neither pass touches a
// record.
bool IsAcType(const CThread& context) {
  return context.analysisKind == kAnalysisAC || context.analysisKind == kAnalysisStability;
}

// Gives 0 for a null item, for an item that is no component and for a part without a definition,
// so callers can compare the result with a type directly. The part pointer is read only after the
// kind has been checked.
int TypeOf(const DrawingItem* item) {
  const auto* part = static_cast<const ComponentItem*>(item);
  return item && item->kind == kItemComponent && part->definition ? part->definition->type : 0;
}

// Compile attempts go on: no earlier failure, or the error window collects
// failures; never after memory ran out or a stop.
bool MayGoOn(int result) {
  if (result == 0) return true;
  if (result == kErrOutOfMemory || result == kErrUserStop) return false;
  return Services::ReportHost().IsErrorWindowCollecting();
}

// Yields an empty string for a null device or one without a part, so callers building messages or
// expressions need no check of their own.
std::string PartNameOf(const CDevice* device) {
  return device && device->part ? CopyPartName(device->part) : std::string();
}

// A function source of the type across the device's nodes for the
// expression, standing in for the device (its owner). 0 or the code.
int MakeCompanionSource(CThread& context, CDevice& device, int typeNumber, int plus, int minus,
                        std::string expression, CDevice** made) {
  int code = 0;
  CDevice* source = CreateFunctionSource(context, device.part, typeNumber, plus, minus, expression, &code,
                                         &device, typeNumber == kTypeNfv ? "NFV" : "NFI", false, false);
  // A missing source with no code set is taken as memory running out, so a null source never comes
  // back as success. The output pointer is written only on success.
  if (!source) return code ? code : kErrOutOfMemory;
  source->part = device.part;
  *made = source;
  return 0;
}

// The words of an INDUCTORS list: names separated by blanks or commas.
std::vector<std::string> ListWords(const std::string& text) {
  // Runs of separators give no empty words: "L1, L2" splits into "L1" and "L2" although a comma
  // and a blank stand between them. The last word has no separator after it and is stored after
  // the loop.
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// One K device while its couplings are resolved.
struct CouplingWork {
  CCoreRecord* core = nullptr;
  // Kept in list order without duplicates and capped at kMaxCoreInductors; ReadCouplingList
  // enforces both.
  std::vector<CInductorRecord*> inductors;
  const ModelRecord* model = nullptr;
  // Index into the work vector, -1 for none. With several candidates the latest one stays, and it
  // is always lower than the record's own index.
  int sharing = -1;  // an earlier record that lists one of the same inductors
};

// Two cores name the same model (both none counts as the same).
bool SameModel(const ModelRecord* a, const ModelRecord* b) {
  // Equal pointers cover the case of two missing models; one missing model against a present one
  // differs. Otherwise each side is taken back one step to its source model, and two separate
  // sources still match when type and scoped name agree, ignoring case.
  if (a == b) return true;
  if (!a || !b) return false;
  const ModelRecord* sa = a->sourceModel ? a->sourceModel : a;
  const ModelRecord* sb = b->sourceModel ? b->sourceModel : b;
  return sa == sb || (sa->modelType == sb->modelType && str_equal_nocase(sa->scopedName, sb->scopedName));
}

bool Lists(const CouplingWork& work, const CInductorRecord* inductor) {
  return std::find(work.inductors.begin(), work.inductors.end(), inductor) != work.inductors.end();
}

// A positive setting wins; otherwise the resistance is the inverse of the minimum conductance, so
// 1e-12 gives 1e12.
double LeakResistance(const CThread& context) {
  const double r = context.generation.couplingLeakResistance;
  return r > 0 ? r : 1 / GminConductance(context);
}

// Reads and checks one K device's list; 0 or 15055 after a report.
int ReadCouplingList(CThread& context, CouplingWork& work) {
  CCoreRecord& core = *work.core;
  DrawingItem* part = core.part;
  int code = 0;
  const std::string list = ReadPartText(context, part, kAttrIdInductors, &code);
  if (code) return code;
  // Names are looked up in the macro instance where the K part itself is placed; a core without a
  // part uses 1.
  const int scope = part ? part->place.macroInstance : 1;
  for (const std::string& word : ListWords(list)) {
    int message = 0;
    // The limit is tested before the lookup, so a word past the limit gets the "too many" message
    // even if it names no inductor.
    if (static_cast<int>(work.inductors.size()) >= kMaxCoreInductors) {
      message = kMsgTooManyInductors;
    } else {
      DrawingItem* found = FindPart(context, word, scope);
      const PartBinding* binding = found ? FindPartBinding(context, found) : nullptr;
      CInductorRecord* inductor = binding && binding->device ? binding->device->AsInductorRecord() : nullptr;
      // Both tests are needed: the part must be of inductor type, and it must already be bound to
      // an inductor record that the coupling can point to.
      if (TypeOf(found) != kTypeInductor || !inductor)
        message = kMsgNotAnInductor;
      else if (Lists(work, inductor))
        message = kMsgInductorTwice;
      else
        work.inductors.push_back(inductor);
    }
    // The first bad word ends the reading, so one K device reports at most one fault in its list.
    if (message) {
      ReportMessage(&context, 0, "NE", part, message, word.c_str());
      return kErrAlreadyReported;
    }
  }
  work.model = core.model;
  return 0;
}

// A null second inductor stands for a core with a single winding. Returns null when the record
// cannot be allocated.
CMutualInductorRecord* NewMutual(CThread& context, CCoreRecord& core, CInductorRecord* first,
                                 CInductorRecord* second) {
  auto* mutual = NewDeviceRecord<CMutualInductorRecord>(context.families[kFamMutualInductor]);
  if (!mutual) return nullptr;
  mutual->primary = first;
  mutual->secondary = second;
  mutual->core = &core;
  // Points into the core record instead of holding its own text, so the core has to outlive its
  // mutual records.
  mutual->couplingExpression = &core.couplingExpression;
  mutual->part = core.part;
  mutual->OwnedBy(&core, "");
  // Only the first mutual record of a core is kept here; later pairs leave it alone.
  if (!core.related) core.related = mutual;
  return mutual;
}

}  // namespace

// Matches without regard to case but copies the untouched parts from the original text, so the
// result equals the input when nothing was replaced. Replacing "T" by "1" in "2*T+TIME" gives
// "2*1+TIME": the T of TIME is followed by a name character and is passed over. An empty key would
// match everywhere, so the text is returned unchanged.
std::string ReplaceWholeToken(std::string_view text, std::string_view from, std::string_view to) {
  const std::string upper = str_upper_copy(text), key = str_upper_copy(from);
  if (key.empty()) return std::string(text);
  const bool keyEndsInName = IsNameChar(key.back());
  std::string out;
  std::size_t pos = 0;
  for (std::size_t at = upper.find(key); at != std::string::npos; at = upper.find(key, at + 1)) {
    // The search moves on by one character, so a hit can overlap the token just replaced; such
    // hits are dropped.
    if (at < pos) continue;
    const std::size_t end = at + key.size();
    // A neighbour counts only where the key itself has a name character at that end; a key ending
    // in "(" may be followed by anything.
    if ((at > 0 && IsNameChar(key.front()) && IsNameChar(upper[at - 1])) ||
        (keyEndsInName && end < upper.size() && IsNameChar(upper[end])))
      continue;
    out.append(text, pos, at - pos);
    out += to;
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// Gives an inductor whose value or flux depends on circuit quantities a voltage source across its
// nodes. The first failure code is kept and returned at the end, while the loop goes on to the
// remaining inductors.
int ConvertExpressionInductors(CThread& context) {
  if (IsAcType(context)) return 0;
  int result = 0;
  for (CDevice* d = context.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CInductorRecord*>(d);
    // Inductors that already have a companion are passed over, so running the pass again adds no
    // second source.
    if (!l->part || l->companion) continue;
    std::string expression;
    const bool valueExpression = l->instance.expressionValue && !l->instance.valueText.empty();
    // A flux text takes precedence: the value expression is used only when the flux text is empty.
    // For L1 with value 1m+2m*I(L2), the source expression becomes (1m+2m*I(L2))*DDT(I(L1)).
    if (valueExpression && l->fluxText.empty()) {
      if (!MayGoOn(result) || CompilesWithoutCircuitQuantities(context, l->instance.valueText, l->part))
        continue;
      // The value is bracketed so that a sum stays one factor.
      expression = "(" + l->instance.valueText.str() + ")*DDT(I(" + PartNameOf(l) + "))";
    } else if (!l->fluxText.empty()) {
      double constant[2] = {0, 0};
      // A flux that evaluates to a constant has no derivative to contribute, so no source is made
      // for it.
      if (EvaluateTextConstant(&context, l->fluxText.c_str(), 0, constant)) continue;
      if (!MayGoOn(result) || CompilesWithoutCircuitQuantities(context, l->fluxText, l->part)) continue;
      // The voltage is the time derivative of the flux, so the whole text goes inside DDT and
      // needs no extra brackets.
      expression = "DDT(" + l->fluxText + ")";
    } else {
      continue;
    }
    CDevice* source = nullptr;
    if (const int code = MakeCompanionSource(context, *l, kTypeNfv, l->node1, l->node2, expression, &source)) {
      // Later failures do not overwrite the first code. Memory failure returns at once, since
      // further sources would need memory too.
      if (result == 0) result = code;
      if (code == kErrOutOfMemory) return code;
      continue;
    }
    l->companion = source;
    // The inductor's current is the source's branch current.
    l->linkedFunctionSource = source;
  }
  return result;
}

// Processes the K devices in family order, each checked against the ones before it. Lists are
// read, then sharing is tested, then windings get their core, and finally one mutual record is
// made for each pair of inductors. The first fault ends the pass.
int ResolveCouplings(CThread& context) {
  CDeviceHeader& cores = context.families[kFamCore];
  if (cores.count == 0) return 0;
  std::vector<CouplingWork> work;
  try {
    // All entries are created before any is used by reference, because growing the vector later
    // would invalidate those references.
    for (CDevice* d = cores.First(); d; d = CDeviceHeader::Next(d)) {
      CouplingWork& w = work.emplace_back();
      w.core = static_cast<CCoreRecord*>(d);
    }
    for (std::size_t k = 0; k < work.size(); ++k) {
      CouplingWork& w = work[k];
      CCoreRecord& core = *w.core;
      DrawingItem* part = core.part;
      if (const int code = ReadCouplingList(context, w)) return code;
      for (std::size_t e = 0; e < k; ++e) {
        const CouplingWork& earlier = work[e];
        const bool shares = std::any_of(w.inductors.begin(), w.inductors.end(),
                                        [&](CInductorRecord* l) { return Lists(earlier, l); });
        if (!shares) continue;
        w.sharing = static_cast<int>(e);
        // An inductor may appear in several K devices only if they agree on the model, where
        // having none on both sides also agrees.
        if (!SameModel(earlier.model, w.model)) {
          ReportMessage(&context, 0, "NE", part, kMsgSharedCoreModels, PartNameOf(earlier.core).c_str(),
                        PartNameOf(&core).c_str());
          return kErrAlreadyReported;
        }
      }
      // A single inductor is accepted only with a core model; without one there is nothing to
      // couple it to.
      if (w.inductors.empty() || (w.inductors.size() == 1 && !w.model)) {
        ReportMessage(&context, 0, "NE", part, w.inductors.empty() ? kMsgNoInductors : kMsgSingleInductorNeedsModel);
        return kErrAlreadyReported;
      }
      if (w.model) {
        // Windings of one magnetic core: a core shared with an earlier K is
        // that K's core.
        CDevice* magnetic = &core;
        // Follows the sharing links back to the start of the chain. With K1 listing L1 L2, K2
        // listing L2 L3 and K3 listing L3 L4, K3 leads to K2 and then K1, whose record becomes the
        // core. The links strictly decrease, so the walk ends.
        for (int s = w.sharing; s >= 0; s = work[static_cast<std::size_t>(s)].sharing)
          magnetic = work[static_cast<std::size_t>(s)].core;
        for (CInductorRecord* l : w.inductors) l->core = magnetic;
      }
      if (w.inductors.size() == 1) {
        if (!NewMutual(context, core, w.inductors[0], nullptr)) return kErrOutOfMemory;
        continue;
      }
      const double leak = LeakResistance(context);
      // The inner index starts after the outer one, so each pair comes up once: three inductors
      // give three mutual records.
      for (std::size_t i = 0; i < w.inductors.size(); ++i)
        for (std::size_t j = i + 1; j < w.inductors.size(); ++j) {
          CInductorRecord* first = w.inductors[i];
          CInductorRecord* second = w.inductors[j];
          // Sharing one inductor with an earlier K is allowed, but sharing both of a pair would
          // couple them twice.
          for (std::size_t e = 0; e < k; ++e)
            if (Lists(work[e], first) && Lists(work[e], second)) {
              ReportMessage(&context, 0, "NE", part, kMsgPairCoupledTwice, PartNameOf(first).c_str(),
                            PartNameOf(second).c_str());
              return kErrAlreadyReported;
            }
          // Leak resistors keep every winding's nodes tied for DC.
          int code = 0;
          // RPM joins the first nodes of the two windings, while RP and RM bridge each winding.
          // Each later resistor is added only if the one before succeeded, so the code still holds
          // the first failure.
          AddAuxResistor(context, leak, first->node1, second->node1, &code, &core, "RPM");
          if (!code) AddAuxResistor(context, leak, first->node1, first->node2, &code, &core, "RP");
          if (!code) AddAuxResistor(context, leak, second->node1, second->node2, &code, &core, "RM");
          if (code) return code;
          if (!NewMutual(context, core, first, second)) return kErrOutOfMemory;
        }
    }
  } catch (const std::bad_alloc&) {
    // The vectors and strings used above can throw; callers of this pass see a result code
    // instead.
    return kErrOutOfMemory;
  }
  return 0;
}

int ConvertExpressionCapacitors(CThread& context) {
  // In AC-type analyses the capacitor keeps its expression and evaluates it
  // at each frequency, as an expression inductor does.
  if (IsAcType(context)) return 0;
  for (CDevice* d = context.families[kFamCapacitor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* c = static_cast<CCapacitorRecord*>(d);
    // Skips capacitors without a part, those with a plain value and those that already have a
    // companion, so a repeated pass leaves them as they are.
    if (!c->part || c->companion || !c->instance.expressionValue || c->instance.valueText.empty()) continue;
    const std::string text = c->instance.valueText.str();
    double value[2] = {0, 0};
    // C(name): the capacitance of another part.
    {
      std::string compact;
      for (char ch : text)
        if (ch != ' ' && ch != '\t') compact += ch;
      // Accepts exactly one call around one name: "C(C2)" yields "C2", while "C(C1)+C(C2)" fails
      // because its first closing bracket is not the last character. "C()" is too short to pass.
      if (compact.size() > 3 && (compact[0] == 'C' || compact[0] == 'c') && compact[1] == '(' &&
          compact.back() == ')' && compact.find_first_of("()", 2) == compact.size() - 1) {
        const std::string name = compact.substr(2, compact.size() - 3);
        // The form counts only if the name is a part visible from this capacitor and the text is
        // not simply a constant. Otherwise the tests below decide.
        if (FindPart(context, name, c->part->place.macroInstance) &&
            !EvaluateTextConstant(&context, text.c_str(), 0, value)) {
          c->plainExpression = 1;
          continue;
        }
      }
    }
    // A value of time alone stays with the capacitor.
    const std::string probe = ReplaceWholeToken(ReplaceWholeToken(text, "TIME", "1111"), "T", "1");
    // The inequality shows that a time token was present. "1u*T+TIME" becomes "1u*1+1111", which
    // evaluates, so time was the only variable; an expression that also reads a voltage does not
    // evaluate and goes on to get a source.
    if (probe != text && EvaluateTextConstant(&context, probe.c_str(), 0, value)) {
      c->timeOnly = 1;
      continue;
    }
    CDevice* source = nullptr;
    // The current is capacitance times the rate of change of the capacitor's own voltage. The
    // brackets keep a sum together as one factor.
    const std::string expression = "(" + text + ")*DDT(V(" + PartNameOf(c) + "))";
    // Unlike the inductor pass, this one stops at the first failure; capacitors handled before it
    // keep their companions.
    if (const int code = MakeCompanionSource(context, *c, kTypeNfi, c->node1, c->node2, expression, &source))
      return code;
    c->companion = source;
  }
  return 0;
}

int BindCurrentSwitches(CThread& context) {
  int result = 0;
  for (CDevice* d = context.families[kFamSwitch].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSwitchRecord*>(d);
    if (s->controlKind != 3) continue;
    // Cleared first so that a repeated pass cannot keep a pointer from an earlier binding.
    s->controlInductor = nullptr;
    for (CDevice* i = context.families[kFamInductor].First(); i; i = CDeviceHeader::Next(i)) {
      auto* l = static_cast<CInductorRecord*>(i);
      // The inductor must lie across the two control nodes, in either direction. With several in
      // parallel, the first in family order is taken.
      if ((l->node1 == s->controlPlus && l->node2 == s->controlMinus) ||
          (l->node1 == s->controlMinus && l->node2 == s->controlPlus)) {
        s->controlInductor = l;
        break;
      }
    }
    // The loop continues after a report, so every switch of this kind lacking an inductor gets its
    // own message before the code is returned.
    if (!s->controlInductor) {
      ReportMessage(&context, 0, "NE", s->part, kMsgNoSensingInductor);
      result = kErrAlreadyReported;
    }
  }
  return result;
}

// Threads lines with the same model record into a chain in family order. Lines A, B and C on one
// model end up linked A to B to C, all three with A as first. Models are compared by address, not
// by name.
int LinkLossyLines(CThread& context) {
  std::map<const ModelRecord*, CLossyLineRecord*> last;
  try {
    for (CDevice* d = context.families[kFamLossyLine].First(); d; d = CDeviceHeader::Next(d)) {
      auto* line = static_cast<CLossyLineRecord*>(d);
      // Each line starts as a chain of its own, which is also the final state of a line without a
      // model.
      line->nextOnModel = nullptr;
      line->firstOnModel = line;
      if (!line->model) continue;
      auto [at, inserted] = last.try_emplace(line->model, line);
      if (!inserted) {
        at->second->nextOnModel = line;
        // The first line is copied from the previous tail, so the map needs to remember only the
        // tail; that entry must be read before it moves on to this line.
        line->firstOnModel = at->second->firstOnModel;
        at->second = line;
      }
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int BindWDevices(CThread& context) {
  for (CDevice* d = context.families[kFamWDevice].First(); d; d = CDeviceHeader::Next(d)) {
    auto* w = static_cast<CSwitchSWRecord*>(d);
    // Devices already bound keep their source, and those without a part have no reference to read.
    if (w->controlSource || !w->part) continue;
    int code = 0;
    const std::string name = ReadPartText(context, w->part, kAttrIdRef, &code);
    if (code) return code;
    if (name.empty()) {
      ReportMessage(&context, 0, "NE", w->part, kMsgNoSwitchReference);
      return kErrAlreadyReported;
    }
    DrawingItem* found = FindPart(context, name, w->part->place.macroInstance);
    const PartBinding* binding = found ? FindPartBinding(context, found) : nullptr;
    CDevice* device = binding ? binding->device : nullptr;
    const CSpiceSourceRecord* spice = device ? device->AsSpiceSourceRecord() : nullptr;
    const CDeviceHeader* family = device ? device->header : nullptr;
    // The reference must lead to a pulse or sine source, recognised by the address of its family
    // header, or to a SPICE source of voltage kind. A name that finds no part or no device fails
    // the same test.
    const bool voltageSource = (family && (family == &context.families[kFamPulseSource] ||
                                           family == &context.families[kFamSineSource])) ||
                               (spice && spice->sourceKind == kSourceKindVoltage);
    if (!voltageSource) {
      ReportMessage(&context, 0, "NE", w->part, kMsgBadSwitchReference, name.c_str());
      return kErrAlreadyReported;
    }
    w->controlSource = device;
  }
  return 0;
}

int CheckCoreInductors(CThread& context) {
  for (CDevice* d = context.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CInductorRecord*>(d);
    if (!l->core) continue;
    // On a core, the inductor's value is read as its number of turns, so the value must be set
    // before this pass runs.
    l->turns = l->value;
    // Written as a negated comparison so that a NaN is refused along with values below 1.
    if (!(l->turns >= 1)) {
      ReportMessage(&context, 0, "NE", l->part, kMsgCoreTurns);
      return kErrAlreadyReported;
    }
  }
  return 0;
}

int CheckCoupledInductors(CThread& context) {
  for (CDevice* d = context.families[kFamMutualInductor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* m = static_cast<CMutualInductorRecord*>(d);
    // The secondary is null for a single-winding core and is skipped.
    for (CDevice* w : {m->primary, m->secondary}) {
      CInductorRecord* l = w ? w->AsInductorRecord() : nullptr;
      // An inductor in a coupling must have a plain value: a compiled value or flux expression is
      // refused, and so is one already replaced by a companion source.
      if (!l || !(l->expression.compiled || l->fluxExpression.compiled || l->companion)) continue;
      const std::string core = PartNameOf(m->core ? m->core : m);
      ReportMessage(&context, 0, "NME", l->part, "Core:", core.c_str(), kMsgCoupledExpressionInductor);
      return kErrAlreadyReported;
    }
  }
  return 0;
}

int WarnPartNodeNames(CThread& context) {
  IGenerationServices& services = GenerationServices();
  int* warn = services.WarningSwitch("Part Node The Same Warning");
  // A missing switch counts as warnings being on; only a switch holding zero silences them.
  if ((warn && !*warn) || services.RunInProgress()) return 0;
  const int section = context.generation.currentSection;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
    // The rare name that is a node's is asked for its device after: the
    // binding table is not looked up for every part of a large circuit.
    const char* name = GetAttributeText(item, kAttrIdPart);
    if (!*name || context.FindNodeNameIndex(name, item->place.macroInstance, kNodeClassAnalog) < 0) continue;
    const PartBinding* binding = FindPartBinding(context, item);
    if (!binding || !binding->device) continue;
    ReportMessage(&context, 0, "CNE", warn, item, kMsgPartNamesNode);
    // One message is enough, so the search ends with the first part found and the result stays 0.
    break;
  }
  return 0;
}

void WarnNoACSource(CThread& context) {
  IGenerationServices& services = GenerationServices();
  if (context.analysisKind == kAnalysisStability || services.AnalysisKind() == kAnalysisStability) return;
  bool any = false;
  // For these four families the mere presence of a device counts as an AC signal; the function and
  // SPICE sources below must also carry an AC expression or a nonzero AC magnitude.
  for (int family : {static_cast<int>(kFamSineSource), static_cast<int>(kFamPulseSource),
                     static_cast<int>(kFamUserSource), static_cast<int>(kFamWavSource)})
    any = any || context.families[family].count != 0;
  for (CDevice* d = context.families[kFamFunctionSource].First(); d && !any; d = CDeviceHeader::Next(d))
    any = static_cast<CFunctionSourceRecord*>(d)->hasAcExpression != 0;
  for (CDevice* d = context.families[kFamSpiceSource].First(); d && !any; d = CDeviceHeader::Next(d)) {
    auto* s = d->AsIndependentSource();
    any = s && s->description.acMagnitude != 0;
  }
  if (any || services.DemonstrationPlaying() || services.RunInProgress() || services.BatchRunInProgress())
    return;
  // The switch governs only the message; the line in the generation notes is added even when the
  // message is turned off.
  int* warn = services.WarningSwitch("AC Signal Warning");
  if (!warn || *warn)
    ReportMessage(&context, 0, "PCE", Services::ReportHost().MainWindow(), warn, kMsgNoAcSource);
  // Only context 0 writes the note, so several contexts do not repeat it.
  if (context.contextIndex != 0) return;
  std::string text(ProgramString(kMsgNoAcSource));
  // A leading '%' and the character after it are cut off, and line breaks become blanks, so the
  // note takes up a single line.
  if (text.size() >= 2 && text[0] == '%') text.erase(0, 2);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  GenerationNotes() += text + "\r\n";
}

}  // namespace orvx

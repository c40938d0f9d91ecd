/*
 * Turns a transformer part into two inductors joined by a mutual inductor, makes the device for a
 * core part, and later reads winding current and power back from a solution. GenerateTransformer
 * and GenerateCore build device records and finish with BindDevice, which ties them to the part.
 * TransformerWindingValues depends on that binding: it starts from the part, finds the mutual
 * inductor and follows its primary and secondary pointers to the coils.
 */
#include "engine/gen/couplings.h"

#include <new>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/passives.h"
#include "engine/gen/sources.h"
#include "engine/spice/model_statement.h"
#include "expr/compiler/cexpr.h"

namespace orvx {
namespace {

// The comma-separated items of a text (commas inside brackets do not
// count), each without its blanks.
std::vector<std::string> CommaItems(const std::string& text) {
  // Empty items are kept, so the later ones hold their positions. For "1,2)" the result is "1" and
  // "2)", which leaves the surplus bracket visible in the last item.
  std::vector<std::string> items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = ArgumentEnd(text, from);
    items.emplace_back(str_trim_blanks(std::string_view(text).substr(from, end - from)));
    if (end >= text.size()) break;
    if (text[end] != ',') {  // a surplus closing bracket ends the list
      items.back() += text.substr(end);
      break;
    }
    from = end + 1;
  }
  return items;
}

int ExpandTransformer(CThread& context, ComponentItem& part) {
  int code = 0;
  const std::string text = GetPartAttribute(context, &part, kAttrIdValue, &code);
  if (code) return code;
  const std::vector<std::string> items = CommaItems(text);
  // VALUE holds the primary inductance, the secondary inductance and the coupling, in this order,
  // as in "10m,40m,0.99".
  if (items.size() < 3 || items[0].empty() || items[1].empty() || items[2].empty())
    return ReportExpansionError(context, kErrMissingValueItem, &part, "VALUE");
  double inductance[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    std::string error;
    inductance[i] = EvaluateTextWithResult(items[static_cast<std::size_t>(i)].c_str(), &error, &context, 0);
    if (!error.empty()) {
      ReportMessage(&context, 0, "NMF", &part, "Attribute:", "VALUE", "#E%s", error.c_str());
      return kErrAlreadyReported;
    }
  }

  auto* mutual = NewDeviceRecord<CMutualInductorRecord>(context.families[kFamMutualInductor]);
  if (!mutual) return kErrOutOfMemory;
  const int pins[4] = {PartPinNode(part, 0), PartPinNode(part, 1), PartPinNode(part, 2),
                       PartPinNode(part, 3)};
  CDevice* primary = AddAuxInductor(context, inductance[0], pins[2], pins[3], &code, mutual, "LP");
  // The second inductor is made only if the first one succeeded, and code is tested before either
  // pointer is used.
  CDevice* secondary =
      code ? nullptr : AddAuxInductor(context, inductance[1], pins[0], pins[1], &code, mutual, "LS");
  if (code) return code;
  primary->related = mutual;
  secondary->related = mutual;
  mutual->primary = primary;
  mutual->secondary = secondary;
  mutual->couplingText = items[2];
  // A very large resistor from winding to winding gives an otherwise isolated side a reference
  // potential: with a conductance of 1e-12 it is 1e12 ohms.
  AddAuxResistor(context, 1 / GminConductance(context), pins[2], pins[0], &code, mutual, "R");
  if (code) return code;
  return BindDevice(context, mutual, kTypeTransformer, nullptr, nullptr, &part);
}

}  // namespace

int GenerateTransformer(CThread& context, ComponentItem& part) {
  try {
    return ExpandTransformer(context, part);
  } catch (const CNewError& error) {
    return ReportExpansionException(context, error, &part, static_cast<int>(kAttrIdValue));
  } catch (int code) {
    return ReportExpansionError(context, code, &part, "VALUE");
  }
}

int GenerateCore(CThread& context, ComponentItem& part) {
  int code = 0;
  const std::string coupling(str_trim_blanks(GetPartAttribute(context, &part, kAttrIdCoupling, &code)));
  if (code) return code;
  if (coupling.empty()) {
    ReportMessage(&context, 0, "NE", &part, kMsgNoCoupling);
    return kErrAlreadyReported;
  }
  auto* core = NewDeviceRecord<CCoreRecord>(context.families[kFamCore]);
  if (!core) return kErrOutOfMemory;
  core->couplingText = coupling;
  ModelRecord* model = nullptr;
  const char* modelName = GetAttributeText(&part, kAttrIdModel);
  // The model is optional. If one is named but not found and code is still 0, the failure must not
  // pass as success, so kErrAlreadyReported is returned instead.
  if (modelName && *modelName && !(model = FindPartModel(context, &part, &code)))
    return code ? code : kErrAlreadyReported;
  return BindDevice(context, core, kTypeCore, model, nullptr, &part);
}

// Returns false and leaves both outputs untouched when the part has no bound mutual inductor or
// the coil has no branch or end nodes. Winding 0 is the primary, any other value the secondary.
bool TransformerWindingValues(const CThread& context, const DrawingItem* part, int winding, bool smallSignal,
                              std::complex<double>* current, std::complex<double>* power) {
  const PartBinding* binding = FindPartBinding(context, part);
  CMutualInductorRecord* mutual =
      binding && binding->device ? binding->device->AsMutualInductorRecord() : nullptr;
  CDevice* coil = mutual ? (winding == 0 ? mutual->primary : mutual->secondary) : nullptr;
  const CBranchRecord* branch = coil ? BranchOf(coil) : nullptr;
  const CTwoTerminalDevice* ends = coil ? coil->AsTwoTerminal() : nullptr;
  if (!branch || !ends) return false;
  const std::vector<double>& x = smallSignal ? context.smallSignal : context.solution;
  // Unknown 0 is ground; an unknown the solution does not hold reads 0.
  auto at = [&](int unknown) -> std::complex<double> {
    if (unknown <= 0) return {};
    const auto i = static_cast<std::size_t>(unknown);
    // Small-signal values lie as pairs of real and imaginary part: unknown 3 is read from x[6] and
    // x[7].
    if (smallSignal) return 2 * i + 1 < x.size() ? std::complex<double>(x[2 * i], x[2 * i + 1]) : 0.0;
    return i < x.size() ? x[i] : 0.0;
  };
  *current = at(branch->branch);
  // In the small-signal case the conjugate gives complex power; no factor of one half is applied,
  // so amplitudes 2 and 3 in phase give 6.
  const std::complex<double> v = at(ends->node1) - at(ends->node2);
  *power = smallSignal ? v * std::conj(*current) : v * *current;
  return true;
}

}  // namespace orvx

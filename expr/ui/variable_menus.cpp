/*
 * Walks the symbol table with a circuit's parts, or the tables of named device quantities, and
 * turns matches into menu items, list strings, a count or a probe answer. BuildVariableMenu makes
 * one MenuBuilder per request and runs one of its two walks; both pass their entries to Add, whose
 * false result stops the walk. Before a symbol is offered for a part, a fitting device must be
 * found, and voltages, charges and capacitances must also pass a trial emission. The text
 * functions after the class build the labels.
 */
#include "expr/ui/variable_menus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/device_tables.h"
#include "expr/expr_symbol.h"

namespace orvx {
namespace {

constexpr int kOpVoltage = 15, kOpCurrent = 16, kOpCharge = 19, kOpCapacitance = 20, kOpPower = 24;
constexpr uint32_t kClassBipolar = 0x10, kClassFets = 0x20 | 0x40 | 0x80;
constexpr uint32_t kClassCore = 0x4000000;
// The two entry sizes leave room for a terminator, so 100 allows 99 characters; the part width is
// a plain character count.
constexpr int kMenuEntrySize = 100, kPrefixedEntrySize = 300, kListPartWidth = 95;
constexpr int kBsim3ModelType = 36, kBsim4ModelType = 39;

std::string Cut(std::string s, int size) {
  if (size > 0 && s.size() > static_cast<size_t>(size - 1)) s.resize(static_cast<size_t>(size - 1));
  return s;
}

// Output stops at 511 characters. Arguments go through C varargs, so strings must be passed as
// const char*, not std::string.
std::string Printf(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Null makes VariableEntryText fall back to the symbol's help text; power symbols take that path
// too.
const char* QuantityWord(int opcode) {
  switch (opcode) {
    case kOpVoltage:
      return "Voltage";
    case kOpCurrent:
      return "Current";
    case kOpCharge:
      return "Charge";
    case kOpCapacitance:
      return "Capacitance";
    default:
      return nullptr;
  }
}

bool IsTotalName(std::string_view name) {
  return name == "PDT" || name == "PGT" || name == "PST" || name == "EDT" || name == "EGT" || name == "EST";
}

// Relies on IsTotalName having accepted the name, since a second letter other than D or G reads as
// stored. EGT becomes "EGT", a tab and "Total energy generated".
std::string TotalEntry(std::string_view name) {
  const char* what = name[0] == 'P' ? "power" : "energy";
  const char* how = name[1] == 'D' ? "dissipated" : name[1] == 'G' ? "generated" : "stored";
  return Printf("%s\tTotal %s %s", std::string(name).c_str(), what, how);
}

// A single & in a Windows menu text marks the mnemonic and is not shown; a doubled one is drawn as
// one.
std::string DoubledAmpersands(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

bool IsAcType(int analysis) { return analysis == 1 || analysis == 5; }

bool SkipsAcCurrents(ExprFamily f) {
  return f == ExprFamily::kEkv || f == ExprFamily::kBsim3 || f == ExprFamily::kBsim4;
}

bool PartUsable(const ExprPartEntry& entry) { return entry.active && !entry.name.empty(); }

// Holds the state of one request. The request is kept by reference and must outlive the builder,
// and count and menu accumulate in result_, so a builder serves one walk.
class MenuBuilder {
 public:
  explicit MenuBuilder(const VariableMenuRequest& r)
      : r_(r), circuit_(r.circuit ? *r.circuit : CircuitOfContext(r.context)) {
    analysis_ = r.analysisType == -2 ? CurrentAnalysisType() : r.analysisType;
    bit_ = AnalysisBit(analysis_);
  }

  // Adds one entry in the request's mode; false when the walk ends here
  // (count mode past its limit).
  // menuText goes to menus and the string list, listText to list boxes;
  // sortedText, when given, to the string list instead.
  bool Add(const std::string& menuText, const std::string& listText, int opcode, bool partBreaks,
           const std::string* sortedText = nullptr) {
    // Counting comes before the limit test, so the 26th entry ends the walk and a count of 26
    // means "more than 25". Count mode returns before any text is stored, even if menu or list
    // flags are set too.
    ++result_.count;
    const int flags = r_.flags;
    if (flags & kVarMenuCount) return result_.count <= kVarMenuCountLimit;
    if (flags & kVarMenuPopup) {
      if (!result_.menu) result_.menu.emplace();
      auto& items = result_.menu->items;
      const int index = static_cast<int>(items.size());
      // With partBreaks a new column starts at index 10, 20 and so on, otherwise at 9, 18 and so
      // on; index 0 is excluded because 0 % n is 0.
      const bool columnBreak = index > 0 && (partBreaks ? index % 10 == 0 : index % 9 == 0);
      // Advancing the caller's counter keeps ids distinct across several menus; without a counter
      // the id is the item's index.
      const int id = r_.nextId ? (*r_.nextId)++ : index;
      items.push_back({menuText, id, columnBreak});
    }
    if ((flags & kVarMenuListBox) && r_.list) {
      std::string text = listText;
      if (r_.prefix) text = Cut(Printf("%s(%s)", r_.prefix, text.c_str()), kPrefixedEntrySize);
      r_.list->push_back({text, opcode});
    }
    // The string list sorts itself when shown; entries keep the walk's order here.
    if ((flags & kVarMenuSortedList) && r_.list)
      r_.list->push_back({sortedText ? *sortedText : menuText, opcode});
    return true;
  }

  // The device of the part that fits the symbol: the part's own, or a
  // parasitic sub-device of a class that fits.
  bool FittingDevice(const ExprSymbol& s, const ExprDevice& own, ExprDevice* out) {
    const uint32_t classes = s.deviceClasses;
    const bool core = classes & kClassCore;
    // A symbol with the core bit needs an inductor that has a core, whatever other class bits
    // match. Failing that, the search ends below without trying parasitics.
    if ((own.classBits & classes) && (!core || (own.componentType == kPartInductor && own.hasCore))) {
      *out = own;
      return true;
    }
    if (core) return false;
    // The first fitting parasitic wins, in the order resistor, capacitor, inductor. The device
    // found must itself share a class bit with the symbol.
    for (auto [type, bit] :
         {std::pair{kPartResistor, 0x1u}, std::pair{kPartCapacitor, 0x2u}, std::pair{kPartInductor, 0x4u}}) {
      if (!(classes & bit)) continue;
      ExprDevice sub;
      if (circuit_.ParasiticDevice(own, type, 0, &sub) && (sub.classBits & classes)) {
        // The trial text and the menu label are both built from partName, so an unnamed sub-device
        // borrows its owner's.
        if (sub.partName.empty()) sub.partName = own.partName;
        *out = sub;
        return true;
      }
    }
    return false;
  }

  // Whether the quiet resolver accepts the name for the device.
  bool Resolves(int record, const ExprSymbol& s, const ExprDevice& d) {
    // Symbols of other opcodes, such as currents and power, are accepted without a trial.
    if (s.opcode != kOpCapacitance && s.opcode != kOpCharge && s.opcode != kOpVoltage) return true;
    CRPNHeader header;
    CExpr e(r_.context);
    e.SetCircuit(&circuit_);
    // Init gets the constant "1" as its text; the candidate goes directly to the matching Emit
    // call below, whose return code decides.
    e.Init(0, nullptr, "1", &header, AnalysisBit(analysis_), 0x800);
    e.quiet = true;
    e.menuProbe = true;
    e.acType = IsAcType(analysis_);
    int rc = 0;
    const std::string text = std::string(s.name) + "(" + d.partName + ")";
    if (s.opcode == kOpCapacitance)
      rc = e.EmitCapacitanceVariable(d, record, text);
    else if (s.opcode == kOpCharge)
      rc = e.EmitChargeVariable(d, s.name, text);
    else
      rc = e.EmitPartVoltage(d, s.name);
    e.Reset();
    return rc == 0;
  }

  // The given part alone, or the top-level parts in list order.
  bool PartAt(int i, ExprPartEntry* entry) {
    // A given part acts as a list of one: index 0 yields it and index 1 ends the caller's loop.
    if (r_.part) {
      if (i > 0) return false;
      *entry = *r_.part;
      return true;
    }
    return circuit_.TopLevelPart(i, entry);
  }

  // Offers the symbol per part; false when the walk ends.
  bool PerPart(int record, const ExprSymbol& s) {
    ExprPartEntry entry;
    for (int i = 0; PartAt(i, &entry); ++i) {
      if (!PartUsable(entry)) continue;
      // The name must be filled in before FittingDevice copies the device or lends its name to a
      // parasitic.
      if (entry.device.partName.empty()) entry.device.partName = entry.name;
      ExprDevice d;
      if (!FittingDevice(s, entry.device, &d)) continue;
      if (IsAcType(analysis_) && (s.opcode == kOpCurrent || s.opcode == kOpPower) &&
          SkipsAcCurrents(d.family))
        continue;
      if (!Resolves(record, s, d)) continue;
      if (r_.flags & kVarMenuProbe) {
        // The family compared is that of the fitted device, which may be a parasitic of the part.
        // A hit returns false to end the symbol walk as well.
        if (d.family == r_.probeFamily) {
          result_.probeHit = true;
          return false;
        }
        continue;
      }
      const std::string menuText = VariableEntryText(s, kMenuEntrySize, &d);
      // The symbol name and two parentheses come off the 95, so a three-letter name leaves 90
      // characters for the part and the closing parenthesis is kept. The max matters because
      // printf treats a negative precision as no limit.
      const int room = std::max(0, kListPartWidth - static_cast<int>(std::strlen(s.name)) - 2);
      const std::string listText = Printf("%s(%.*s)", s.name, room, entry.name.c_str());
      if (!Add(menuText, listText, s.opcode, true)) return false;
      if (r_.part) break;
    }
    return true;
  }

  VariableMenuResult Variables() {
    const auto table = ExprSymbols();
    for (int record = 0; record < static_cast<int>(table.size()); ++record) {
      const ExprSymbol& s = table[static_cast<size_t>(record)];
      if (!s.name[0] || !(s.analyses & bit_)) continue;
      // Operator mode takes precedence over type and parts. The flags are compared for equality,
      // so a symbol with further flag bits is not listed.
      if (r_.flags & kVarMenuOperators) {
        if (s.flags != kSymbolOperator) continue;
        if (!Add(DoubledAmpersands(s.name), s.name, s.opcode, false)) break;
        continue;
      }
      // Feature mode accepts any common bit: type 6 selects symbols with kind bit 2 or 4.
      // Otherwise type is one opcode or kVarTypeAll.
      const bool selected = (r_.flags & kVarMenuByFeature) ? (s.kinds & static_cast<uint64_t>(r_.type)) != 0
                                                           : (r_.type == kVarTypeAll || s.opcode == r_.type);
      if (!selected) continue;
      // With all types or a given part, even a symbol without arguments is matched against
      // devices. What remains is listed once under its own name.
      if (s.maxArgs > 0 || r_.type == kVarTypeAll || r_.part) {
        if (!PerPart(record, s)) break;
        continue;
      }
      const std::string menuText = IsTotalName(s.name) ? TotalEntry(s.name) : std::string(s.name);
      if (!Add(menuText, s.name, s.opcode, true)) break;
    }
    return Finish();
  }

  VariableMenuResult Quantities() {
    ExprPartEntry entry;
    for (int i = 0; PartAt(i, &entry); ++i) {
      // A part without a device handle is passed over here, a test PerPart does not make.
      if (!PartUsable(entry) || !entry.device.handle) continue;
      const ExprFamily f = entry.device.family;
      if (r_.flags & kVarMenuProbe) {
        if (f == r_.probeFamily && HasQuantities(f)) {
          result_.probeHit = true;
          break;
        }
        continue;
      }
      if (!AddQuantities(entry)) break;
    }
    return Finish();
  }

  static bool HasQuantities(ExprFamily f) {
    if (f == ExprFamily::kBsim3 || f == ExprFamily::kBsim4) return true;
    for (const NamedQuantityRow& row : OtherQuantityRows())
      if (row.family == f) return true;
    return false;
  }

  // Menus get the part-qualified text, such as "M1.name", while both list forms get the
  // unqualified one, which is why listed is passed twice.
  bool AddQuantity(const ExprPartEntry& entry, const char* name, const char* description, int modelType) {
    const std::string listed = QuantityEntryText(name, description, kMenuEntrySize, modelType);
    return Add(PartQuantityEntryText(name, description, kMenuEntrySize, modelType, entry.name), listed,
               kVarTypeQuantities, true, &listed);
  }

  // A false from Add is passed up so that Quantities stops too. The BSIM lists hold bare names and
  // pass a model type to look up descriptions; other rows bring their own, and -1 turns the lookup
  // off.
  bool AddQuantities(const ExprPartEntry& entry) {
    const ExprFamily f = entry.device.family;
    if (f == ExprFamily::kBsim3) {
      for (const char* name : Bsim3QuantityNames())
        if (!AddQuantity(entry, name, nullptr, kBsim3ModelType)) return false;
    } else if (f == ExprFamily::kBsim4) {
      for (const char* name : Bsim4QuantityNames())
        if (!AddQuantity(entry, name, nullptr, kBsim4ModelType)) return false;
      for (const char* name : Bsim4SizeParameterNames())
        if (!AddQuantity(entry, name, nullptr, kBsim4ModelType)) return false;
    } else {
      for (const NamedQuantityRow& row : OtherQuantityRows())
        if (row.family == f && !AddQuantity(entry, row.name, row.description, -1)) return false;
    }
    return true;
  }

  // Add creates the menu together with its first item, so a walk that offers nothing returns no
  // menu rather than an empty popup.
  VariableMenuResult Finish() {
    if (result_.menu && result_.menu->items.empty()) result_.menu.reset();
    return result_;
  }

 private:
  const VariableMenuRequest& r_;
  IExprCircuit& circuit_;
  int analysis_ = -1;
  int32_t bit_ = 0;
  VariableMenuResult result_;
};

// The description of the model parameter of that name in the model type;
// null when there is none.
const char* ParameterDescription(const char* name, int modelType) {
  if (modelType < 0) return nullptr;
  const int index = ModelParamIndex(modelType, name);
  if (index < 0) return nullptr;
  const ModelParameter* p = ModelParamRecord(modelType, index);
  // An empty description counts as none, so the entry gets no trailing tab.
  return p && p->Description && *p->Description ? p->Description : nullptr;
}

}  // namespace

// The bipolar bit is tested first, so S gives Substrate there and Source for a FET. The result is
// never null, which lets callers test its first character.
const char* PinLetterName(char letter, uint32_t classBits) {
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (classBits & kClassBipolar) {
    switch (c) {
      case 'B':
        return "Base";
      case 'C':
        return "Collector";
      case 'E':
        return "Emitter";
      case 'S':
        return "Substrate";
    }
  } else if (classBits & kClassFets) {
    switch (c) {
      case 'B':
        return "Body";
      case 'D':
        return "Drain";
      case 'G':
        return "Gate";
      case 'S':
        return "Source";
    }
  }
  return "";
}

// Short names are decoded, with the second and third characters as pins: IC with opcode 16, class
// bit 0x10 and part Q1 gives "IC(Q1)", a tab and "(Current Collector)". If the opcode, length or a
// pin letter does not fit, the help text is used. A symbol without help yields an empty string
// before any decoding.
std::string VariableEntryText(const ExprSymbol& s, int size, const ExprDevice* device) {
  if (!s.help || !*s.help) return {};
  const std::string_view name = s.name;
  const char* word = QuantityWord(s.opcode);
  const uint32_t classes = device ? device->classBits : s.deviceClasses;
  const char* part = device ? device->partName.c_str() : nullptr;
  if (word && (name.size() == 2 || name.size() == 3)) {
    const char* first = PinLetterName(name[1], classes);
    if (*first) {
      if (name.size() == 2) {
        return Cut(part ? Printf("%s(%s)\t(%s %s)", s.name, part, word, first)
                        : Printf("%s\t(%s %s)", s.name, word, first),
                   size);
      }
      // A third character 1 or 2 is joined to the pin word, as in "Drain1"; PinLetterName knows no
      // digits.
      if (name[2] == '1' || name[2] == '2') {
        return Cut(part ? Printf("%s(%s)\t(%s %s%c)", s.name, part, word, first, name[2])
                        : Printf("%s\t(%s %s%c)", s.name, word, first, name[2]),
                   size);
      }
      const char* second = PinLetterName(name[2], classes);
      if (*second) {
        return Cut(part ? Printf("%s(%s)\t(%s %s %s)", s.name, part, word, first, second)
                        : Printf("%s\t(%s %s %s)", s.name, word, first, second),
                   size);
      }
    }
  }
  return Cut(part ? Printf("%s(%s)\t%s", s.name, part, s.help) : Printf("%s\t%s", s.name, s.help), size);
}

std::string QuantityEntryText(const char* name, const char* description, int size, int modelType) {
  // A description passed in wins over the model table.
  if (!description) description = ParameterDescription(name, modelType);
  return Cut(description ? Printf("%s\t%s", name, description) : std::string(name), size);
}

std::string PartQuantityEntryText(const char* name, const char* description, int size, int modelType,
                                  const std::string& partName) {
  if (!description) description = ParameterDescription(name, modelType);
  return Cut(description ? Printf("%s.%s\t%s", partName.c_str(), name, description)
                         : Printf("%s.%s", partName.c_str(), name),
             size);
}

VariableMenuResult BuildVariableMenu(const VariableMenuRequest& request) {
  MenuBuilder builder(request);
  // In feature mode type is a mask, so 14 means bits 2, 4 and 8 and must reach the symbol walk.
  if (request.type == kVarTypeQuantities && !(request.flags & kVarMenuByFeature)) return builder.Quantities();
  return builder.Variables();
}

// The request is a copy, so the added flag does not reach the caller.
int CountVariables(VariableMenuRequest request) {
  request.flags |= kVarMenuCount;
  return BuildVariableMenu(request).count;
}

// Replaces the default popup flag, so no menu is built. Entries are appended to what the list
// already holds.
int FillVariableListBox(CThread* context, int type, std::vector<VariableListEntry>* listBox,
                        const ExprPartEntry* part, bool onePart, const char* prefix) {
  VariableMenuRequest r;
  r.context = context;
  r.type = type;
  r.flags = kVarMenuListBox;
  r.list = listBox;
  r.part = part;
  r.onePart = onePart;
  r.prefix = prefix;
  return BuildVariableMenu(r).count;
}

int FillVariableList(CThread* context, int type, std::vector<VariableListEntry>* list,
                     const ExprPartEntry* part) {
  VariableMenuRequest r;
  r.context = context;
  r.type = type;
  r.flags = kVarMenuSortedList;
  r.list = list;
  r.part = part;
  return BuildVariableMenu(r).count;
}

// Clear the feature flag in the request, or BuildVariableMenu reads the type set here as a mask.
VariableMenuResult BuildPartQuantityMenu(const VariableMenuRequest& request) {
  VariableMenuRequest r = request;
  r.type = kVarTypeQuantities;
  return BuildVariableMenu(r);
}

}  // namespace orvx

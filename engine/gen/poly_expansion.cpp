/*
 * Builds the controlled-source records of the G, F, E and H parts by moving one cursor through the
 * trimmed VALUE text: an optional POLY degree, the controlling inputs, then the coefficients.
 * Voltage-controlled inputs are looked up as nodes during the read, while current-controlled ones
 * stay names until a later pass binds them to voltage sources. The names may be freed only after
 * that pass, which finds the parts by them. The op-amp expansion puts its own sources into the
 * same family through AddOpampSource.
 */
#include "engine/gen/poly_expansion.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/opamp_record.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/opamp_expansion.h"
#include "engine/gen/shunt_devices.h"

namespace orvx {
namespace {

// One flag for the whole process, shared by all contexts; being atomic, it can be set while
// another thread generates.
std::atomic<bool> g_nodeChecks{true};

// Brackets and commas count as blanks, so "POLY(2) V1 V2" and "POLY 2,V1,V2" read alike.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')'; }

void SkipSeparators(const char** p) {
  while (**p && IsSeparator(**p)) ++*p;
}

// The word must be passed in upper case. This is a prefix test: "poly(2)" and "POLYX" both match
// POLY, and a text that ends early fails at its terminator.
bool StartsWithWord(const char* p, const char* word) {
  for (; *word; ++p, ++word)
    if (std::toupper(static_cast<unsigned char>(*p)) != *word) return false;
  return true;
}

// A name up to the next separator or "="; false when it is longer than the
// limit (the caller refuses it).
bool ReadName(const char** p, std::string* name) {
  const char* start = *p;
  while (**p && !IsSeparator(**p) && **p != '=') ++*p;
  const std::size_t length = static_cast<std::size_t>(*p - start);
  // The cursor has already passed the name here, so a caller cannot simply retry after false;
  // *name keeps its old content.
  if (length > kMaxPolyName) return false;
  name->assign(start, length);
  return true;
}

int Refuse(CThread& context, DrawingItem* part, int message, const std::string& text = {}) {
  ReportMessage(&context, 0, "NE", part, message, text.c_str());
  return kErrAlreadyReported;
}

// A number as the coefficient reader accepts it: optional "+", optional
// "-", digits and points, an exponent, then an engineering suffix.
bool IsPlainNumber(const std::string& s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '+') ++i;
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t mantissa = i;
  bool digit = false;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
    digit = digit || s[i] != '.';
    ++i;
  }
  // At least one digit is required, so "." and "-" fail here.
  if (!digit || i == mantissa) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    // The exponent is taken only when a digit follows. In "1e" the letter is left to the suffix
    // loop and accepted; in "1e+" the sign is left over and the field is refused.
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      i = j;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
  }
  while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
  // Anything left over, as in "1+2", makes the field an expression, which has to stand in braces.
  return i == s.size();
}

int PinNode(const DrawingItem& part, int pin) {
  return part.nodes && pin < part.nodeCount ? part.nodes[pin] : 0;
}

}  // namespace

void SetPolyNodeChecks(bool on) { g_nodeChecks = on; }

CSpicePolyRecord* NewDependentSource(CDeviceHeader& family) {
  auto* record = new (std::nothrow) CSpicePolyRecord;
  if (!record) return nullptr;
  record->header = &family;
  // From here on the record is in the family's list, so callers that fail later return without
  // deleting it.
  family.AddDevice(record);
  return record;
}

CSpicePolyRecord* AddOpampSource(CThread& context, CDevice* controlling, int out1, int out2, int kind,
                                 int dimension, int coefficients, double factor, int* error, CDevice* opamp,
                                 const char* name) {
  CSpicePolyRecord* s = NewDependentSource(context.families[kFamSpicePoly]);
  if (!s) {
    *error = kErrOutOfMemory;
    return nullptr;
  }
  try {
    // Reserving inside the try lets up to six inputs be appended later without an allocation that
    // could throw; the list itself is still empty on return.
    s->inputs.reserve(6);
    s->coefficients.assign(static_cast<std::size_t>(coefficients) + 1, 0.0);
    s->coefficients.reserve(7);
    s->name = name ? name : "";
  } catch (const std::bad_alloc&) {
    *error = kErrOutOfMemory;
    return nullptr;
  }
  s->recordKind = kind;
  s->scope = context.macroInstanceIndex;
  s->outPlus = out1;
  s->outMinus = out2;
  s->dimension = dimension;
  // With a device set here, ResolveControllingSources skips the source and needs no input names.
  s->controllingDevice = controlling;
  s->owner = opamp;
  // Index 0, the constant term, stays zero: three coefficients with factor 2 give 0, 2, 2, 2.
  for (std::size_t i = 1; i < s->coefficients.size(); ++i) s->coefficients[i] = factor;
  return s;
}

int ReadPolyDegree(const char** cursor) {
  SkipSeparators(cursor);
  const char* p = *cursor;
  int degree = 0, digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    // Nine digits, at most 999999999, still fit a 32-bit int; leading zeros count towards the
    // nine.
    if (++digits > 9) return -1;  // far beyond any degree; never read on
    degree = degree * 10 + (*p - '0');
    ++p;
  }
  // "2.5" and "2V1" fail here with the cursor still before the digits. A degree of 0 passes, as
  // the range is the caller's check.
  if (digits == 0 || !(*p == 0 || *p == ' ' || *p == '\t' || *p == ')' || *p == ',')) return -1;
  *cursor = p;
  return degree;
}

std::optional<std::string> ReadPolyCoefficient(CThread& context, DrawingItem* part, const char** cursor,
                                               double* value) {
  const int length = GetNextField(&context, *cursor, context.definitionsRow, nullptr, 0, kFieldNoTrailing);
  std::string field(*cursor, static_cast<std::size_t>(length > 0 ? length : 0));
  *cursor += length > 0 ? length : 0;
  // The size test must come first, because front and back are undefined on an empty string.
  // "{2*k}" is evaluated as "2*k".
  const bool braced = field.size() >= 2 && field.front() == '{' && field.back() == '}';
  if (field.empty() || (!braced && !IsPlainNumber(field))) {
    Refuse(context, part, kMsgPolyCoefficient, field);
    return std::string();  // reported here
  }
  const std::string text = braced ? field.substr(1, field.size() - 2) : field;
  std::string error;
  *value = EvaluateTextWithResult(text.c_str(), &error, &context, 0);
  if (!error.empty()) return error;
  return std::nullopt;
}

int GenerateDependentSource(CThread& context, ComponentItem& part) {
  const int kind = part.definition ? part.definition->type : 0;
  // The range test relies on the four kinds being consecutive, from G to H. A part of another
  // type, or without a definition, gets no record and no error.
  if (kind < kPolyG || kind > kPolyH) return 0;
  const bool currentControlled = kind == kPolyF || kind == kPolyH;
  int code = 0;
  std::string value = GetPartAttribute(context, &part, kAttrIdValue, &code);
  if (code) return code;
  const std::size_t first = value.find_first_not_of(" \t\r\n");
  const std::size_t last = value.find_last_not_of(" \t\r\n");
  value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);

  CSpicePolyRecord* s = NewDependentSource(context.families[kFamSpicePoly]);
  if (!s) return kErrOutOfMemory;
  s->recordKind = kind;
  s->scope = part.place.macroInstance;
  s->outPlus = PinNode(part, 0);
  s->outMinus = PinNode(part, 1);

  // The cursor points into value, which must not be changed from here on.
  const char* p = value.c_str();
  int dimension = 1;
  if (StartsWithWord(p, "POLY")) {
    p += 4;
    dimension = ReadPolyDegree(&p);
    // Also catches the -1 of an unreadable degree.
    if (dimension < 1 || dimension > kMaxPolyDegree) return Refuse(context, &part, kMsgPolyDegree);
  }
  s->dimension = dimension;
  s->inputs.resize(static_cast<std::size_t>(dimension));

  for (int i = 0; i < dimension; ++i) {
    PolyInput& input = s->inputs[static_cast<std::size_t>(i)];
    SkipSeparators(&p);
    if (currentControlled) {
      // A source may have a name that begins with VALUE, such as "VALUE1"; only an equals sign
      // after the word, past blanks, marks the refused form.
      if (i == 0 && StartsWithWord(p, "VALUE")) {
        const char* q = p + 5;
        while (*q == ' ' || *q == '\t') ++q;
        if (*q == '=') return Refuse(context, &part, kMsgPolyValueForm);
      }
      if (std::toupper(static_cast<unsigned char>(*p)) != 'V' || !ReadName(&p, &input.sourceName))
        return Refuse(context, &part, kMsgPolySourceMissing);
    } else if (g_nodeChecks.load()) {
      for (int pin = 0; pin < 2; ++pin) {
        SkipSeparators(&p);
        std::string name;
        // The name comes out empty when the cursor stands on "=", which ReadName stops at without
        // moving.
        if (!*p || !ReadName(&p, &name) || name.empty()) return Refuse(context, &part, kMsgPolyNodeMissing);
        const int node = FindNumberedAnalogNode(context, name.c_str(), part.place.macroInstance);
        if (node < 0) return Refuse(context, &part, kMsgPolyNodeUnknown, name);
        (pin == 0 ? input.nodePlus : input.nodeMinus) = node;
      }
    }
  }

  std::vector<double> coefficients;
  for (;;) {
    SkipSeparators(&p);
    if (!*p || StartsWithWord(p, "IC")) break;
    // Tested before the read, so the hundredth coefficient is accepted and one more is refused.
    if (static_cast<int>(coefficients.size()) == kMaxPolyCoefficients)
      return Refuse(context, &part, kMsgPolyTooManyCoefficients);
    double c = 0;
    // A returned value means failure. An empty text was already reported by the reader, so only a
    // non-empty one is reported here.
    if (std::optional<std::string> error = ReadPolyCoefficient(context, &part, &p, &c)) {
      if (!error->empty()) ReportMessage(&context, 0, "N%SZ", &part, error->c_str());
      return kErrAlreadyReported;
    }
    coefficients.push_back(c);
  }
  // A lone coefficient is a gain, not a constant: "V1 5" gives 0, 5. Without the inserted zero the
  // 5 would land in the constant term.
  if (coefficients.size() == 1) coefficients.insert(coefficients.begin(), 0.0);
  s->coefficients = std::move(coefficients);

  SkipSeparators(&p);
  if (*p) return Refuse(context, &part, kMsgTextLeft, p);
  // Binding comes last, so a part whose text was refused above never gets this far.
  return BindDevice(context, s, kind, nullptr, nullptr, &part);
}

int ResolveControllingSources(CThread& context) {
  // This has to wait until the parts are generated, since a source may name a controller that is
  // generated after it.
  for (CDevice* d = context.families[kFamSpicePoly].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSpicePolyRecord*>(d);
    if ((s->recordKind != kPolyF && s->recordKind != kPolyH) || s->controllingDevice) continue;
    for (std::size_t i = 0; i < s->inputs.size(); ++i) {
      PolyInput& input = s->inputs[i];
      // Inputs bound earlier are kept, so a repeated pass does not need their names again.
      if (input.source) continue;
      DrawingItem* controller = FindPart(context, input.sourceName, s->scope);
      const PartBinding* binding = controller ? FindPartBinding(context, controller) : nullptr;
      CBranchRecord* branch = binding && binding->device ? BranchOf(binding->device) : nullptr;
      // Only a voltage source keeps a branch current the source can read.
      if (!branch || branch->recordKind != kSourceKindVoltage) {
        ReportMessage(&context, 0, "NE", s->part, kMsgPolyController, input.sourceName.c_str());
        return kErrAlreadyReported;
      }
      input.source = binding->device;
      input.branch = branch->branch;
      // Only the first five controllers are mirrored here; those of a higher degree are found
      // through inputs alone.
      if (i < 5) s->controlSources[i] = binding->device;
    }
  }
  return 0;
}

void FreeControllingNames(CThread& context) {
  // Swapping with an empty temporary releases the storage, which clear() need not do.
  for (CDevice* d = context.families[kFamSpicePoly].First(); d; d = CDeviceHeader::Next(d))
    for (PolyInput& input : static_cast<CSpicePolyRecord*>(d)->inputs) std::string().swap(input.sourceName);
}

void InstallOpampAndPolyHandlers() {
  RegisterGenerateHandler(GenerateOp::kOpamp, GenerateOpamp);
  RegisterGenerateHandler(GenerateOp::kControlledSource2, GenerateDependentSource);
  RegisterGenPass(GenPass::kResolvePolynomialControls,
                  [](CThread& c, int) { return ResolveControllingSources(c); });
  RegisterGenPass(GenPass::kFreePolynomialControlNames, [](CThread& c, int) {
    FreeControllingNames(c);
    return 0;
  });
  // The option values in these passes are read when the pass runs, not at registration, so each
  // context uses its own.
  RegisterGenPass(GenPass::kAddShuntCapacitors,
                  [](CThread& c, int) { return AddNodeCapacitors(c, c.options.CSHUNT); });
  // Every device with charges gets its slots of the state vectors (the
  // transient integrates nothing without them).
  RegisterGenPass(GenPass::kAssignStateSlots, [](CThread& c, int) { return c.LayoutStates(); });
  RegisterGenPass(GenPass::kAddShuntResistors,
                  [](CThread& c, int) { return AddNodeResistors(c, c.options.RSHUNT); });
  RegisterGenPass(GenPass::kAddSourceResistors,
                  [](CThread& c, int) { return AddSourceResistors(c, c.options.RP_FOR_ISOURCE); });
}

}  // namespace orvx

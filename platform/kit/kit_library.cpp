// The stand-in kit's records, model and instance objects and surrogate
// physics.
#include "platform/kit/kit_library.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <initializer_list>
#include <mutex>
#include <span>

#include "catalog/model_types.h"
#include "core/math/guarded_math.h"

namespace orvx::kitlib {

namespace {

KitHostCalls g_host;

constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kCharge = 1.6021918e-19;
constexpr double kSurrogateIs = 1e-14;   // saturation current of every surrogate junction
constexpr double kSurrogateCap = 1e-15;  // linear capacitance of the surrogate charges
constexpr double kSurrogateBeta = 1e-4;  // square-law factor of the surrogate channel
constexpr double kSurrogateVth = 0.5;    // threshold of the surrogate channel
constexpr double kTieConductance = 1.0;  // internal nodes hang on their parent by 1 S
constexpr double kBipolarBf = 100.0, kBipolarBr = 10.0;
constexpr double kHottest = 573.15;  // K

// How a record is built: its class, the parameter-table row its descriptors
// come from (-1 for none), terminals, internal nodes with the node each hangs
// on, the kit's LEVEL and its noise sources.
struct InternalNode {
  const char* name;
  const char* parent;
  const char* tie;  // output name of the tie
};
struct RecordPlan {
  const char* name;
  int deviceClass;
  int row;
  std::initializer_list<const char*> terminals;
  std::initializer_list<InternalNode> internals;
  int level;
  std::initializer_list<const char*> noise;
  bool withoutSubstrate = false;
};

#define MOS_NOISE_11 \
  { "Sfl", "Sth1", "Sth2", "Sig1", "Sig2", "Sigth1", "Sigth2" }
#define MOS_NOISE_12 \
  { "Sfl", "Sth1", "Sth2", "Sig01", "Sig02", "Sig1", "Sig2", "Sigth1", "Sigth2" }
#define MEXTRAM_NODES                                                                                       \
  {                                                                                                         \
    {"B1", "B", "RB"}, {"E1", "E", "RE"}, {"B2", "B1", "IB1B2"}, {"C2", "C3", "IC1C2"}, { "C3", "C", "RC" } \
  }
#define MEXTRAM_NOISE                                                                                    \
  {                                                                                                      \
    "Rcc", "Rbc", "Rbv", "Re", "Ic", "IavlCC", "IavlBB", "IavlBC", "Ib", "Ibfl", "Ib3", "Ib3fl", "S1b1", \
        "S1b1fl", "Iex", "Iexfl", "XIex", "XIexfl", "Isub", "XIsub"                                      \
  }
#define MEXTRAM_NOISE_3                                                                                  \
  {                                                                                                      \
    "Rcc", "Rbc", "Rbv", "Re", "Ic", "IavlCC", "IavlBB", "IavlBC", "Ib", "Ibfl", "Ib3", "Ib3fl", "S1b1", \
        "S1b1fl", "Iex", "Iexfl", "XIex", "XIexfl"                                                       \
  }
#define MODELLA_NODES                                                                                        \
  {                                                                                                          \
    {"B1", "B", "RBE"}, {"C1", "C", "RCEX"}, {"E1", "E", "REEX"}, {"B2", "B1", "RBC"}, {"C2", "C1", "RCIN"}, \
        {"E2", "E1", "REIN"}, {"INL", "E2", "RINL"}, {"IXV", "E2", "RIXV"}, {"DIXL", "E2", "RDIXL"}, {       \
      "DIXV", "E2", "RDIXV"                                                                                  \
    }                                                                                                        \
  }
#define MODELLA_NOISE \
  { "Reex", "Rein", "Rcin", "Rcex", "Rbe", "Rbc", "Rsb", "Iclat", "Icver", "Ib", "Ibfl" }
#define MOS_TERMS \
  { "D", "G", "S", "B" }
#define MOS_TERMS_T \
  { "D", "G", "S", "B", "DT" }

const RecordPlan kPlans[] = {
    {"juncap", kKitClassJunction, 104, {"A", "K"}, {}, 4, {}},
    {"juncap200", kKitClassJunction, 105, {"A", "K"}, {}, 200, {"Ids"}},
    {"bjt504", kKitClassBipolar, 44, {"C", "B", "E", "S"}, MEXTRAM_NODES, 504, MEXTRAM_NOISE},
    {"bjt504t", kKitClassBipolar, 46, {"C", "B", "E", "S", "DT"}, MEXTRAM_NODES, 504, MEXTRAM_NOISE},
    {"bjtd504", kKitClassBipolar, 44, {"C", "B", "E"}, MEXTRAM_NODES, 504, MEXTRAM_NOISE_3, true},
    {"bjtd504t", kKitClassBipolar, 46, {"C", "B", "E", "DT"}, MEXTRAM_NODES, 504, MEXTRAM_NOISE_3, true},
    {"bjt500", kKitClassBipolar, 48, {"C", "B", "E", "S"}, MODELLA_NODES, 500, MODELLA_NOISE},
    {"bjt500t", kKitClassBipolar, 49, {"C", "B", "E", "S", "DT"}, MODELLA_NODES, 500, MODELLA_NOISE},
    {"mos1100", kKitClassMos, 52, MOS_TERMS, {}, 1100, MOS_NOISE_11},
    {"mos1100e", kKitClassMos, 50, MOS_TERMS, {}, 1100, MOS_NOISE_11},
    {"mos11010", kKitClassMos, 56, MOS_TERMS, {}, 11010, MOS_NOISE_11},
    {"mos11011", kKitClassMos, 58, MOS_TERMS, {}, 11011, MOS_NOISE_11},
    {"mos1101e", kKitClassMos, 54, MOS_TERMS, {}, 1101, MOS_NOISE_11},
    {"mos11010t", kKitClassMos, 62, MOS_TERMS_T, {}, 11010, MOS_NOISE_11},
    {"mos11011t", kKitClassMos, 64, MOS_TERMS_T, {}, 11011, MOS_NOISE_11},
    {"mos1101et", kKitClassMos, 60, MOS_TERMS_T, {}, 1101, MOS_NOISE_11},
    {"mos11020", kKitClassMos, 68, MOS_TERMS, {}, 11020, MOS_NOISE_12},
    {"mos11021", kKitClassMos, 70, MOS_TERMS, {}, 11021, MOS_NOISE_12},
    {"mos1102e", kKitClassMos, 66, MOS_TERMS, {}, 1102, MOS_NOISE_12},
    {"mos11020t", kKitClassMos, 74, MOS_TERMS_T, {}, 11020, MOS_NOISE_12},
    {"mos11021t", kKitClassMos, 76, MOS_TERMS_T, {}, 11021, MOS_NOISE_12},
    {"mos1102et", kKitClassMos, 72, MOS_TERMS_T, {}, 1102, MOS_NOISE_12},
    {"mos2001", kKitClassMos, 80, MOS_TERMS, {}, 2001, MOS_NOISE_11},
    {"mos2001e", kKitClassMos, 78, MOS_TERMS, {}, 2001, MOS_NOISE_11},
    {"mos2001t", kKitClassMos, 84, MOS_TERMS_T, {}, 2001, MOS_NOISE_11},
    {"mos2001et", kKitClassMos, 82, MOS_TERMS_T, {}, 2001, MOS_NOISE_11},
    {"mos2002", kKitClassMos, 88, MOS_TERMS, {}, 2002, MOS_NOISE_11},
    {"mos2002e", kKitClassMos, 86, MOS_TERMS, {}, 2002, MOS_NOISE_11},
    {"mos3100", kKitClassMos, 90, MOS_TERMS, {}, 3100, {"Ids", "Idsfl"}},
    {"mos3100t", kKitClassMos, 92, MOS_TERMS_T, {}, 3100, {"Ids", "Idsfl"}},
    {"mos40", kKitClassMos, 94, MOS_TERMS, {}, 40, {"Ids", "Idsfl"}},
    {"mos40t", kKitClassMos, 96, MOS_TERMS_T, {}, 40, {"Ids", "Idsfl"}},
    {"psp1020", kKitClassPsp, 100, MOS_TERMS, {}, 1020, MOS_NOISE_12},
    {"psp1021", kKitClassPsp, 102, MOS_TERMS, {}, 1021, MOS_NOISE_12},
    {"psp102e", kKitClassPsp, 98, MOS_TERMS, {}, 102, MOS_NOISE_12},
    {"pspnqs1020", kKitClassPsp, 108, MOS_TERMS, {}, 1020, MOS_NOISE_12},
    {"pspnqs1021", kKitClassPsp, 110, MOS_TERMS, {}, 1021, MOS_NOISE_12},
    {"pspnqs102e", kKitClassPsp, 106, MOS_TERMS, {}, 102, MOS_NOISE_12},
};

// The substrate parameters the three-terminal Mextram does not have.
bool IsSubstrateParameter(const char* name) {
  for (const char* s : {"ISS", "IKS", "CJS", "VDS", "PS", "VGS", "AS"})
    if (std::strcmp(name, s) == 0) return true;
  return false;
}

// The MOS Model 31 defaults the kit keeps apart from the program's table.
bool Mos31KitDefault(const char* name, double* value) {
  static const struct {
    const char* name;
    double value;
  } kValues[] = {{"RON", 1},    {"RSAT", 1},  {"VSAT", 10}, {"VP", -1},   {"TOX", -1}, {"DCH", 1e21},
                 {"VGAP", 1.2}, {"CGATE", 0}, {"CSUB", 0},  {"TAUSC", 0}, {"ACH", 0}};
  for (const auto& v : kValues)
    if (std::strcmp(name, v.name) == 0) {
      *value = v.value;
      return true;
    }
  return false;
}

// Parameters whose value decides the internal nodes: changing one once a
// device has its topology is refused with kKitTopologyChange.
bool IsTopologyParameter(const std::string& name) {
  for (const char* s : {"RCBLI", "RCBLX", "RG", "RBULK", "RWELL", "RJUNS", "RJUND", "SWNQS"})
    if (name == s) return true;
  return false;
}

KitModelObject* CreateModel(const KitModelRecord* record, const char* name, int polarity) {
  if (polarity != kKitPolarityN && polarity != kKitPolarityP) return nullptr;
  return new KitModelObject(record, name ? name : "", polarity);
}

void ReleaseRecord(KitModelRecord* record, const void* /*definition*/) { (void)record; }

// Appends in place: the name goes straight into the descriptor, without a
// temporary string.
void AddDescriptor(KitModelRecord& r, const char* name, bool settable, bool modelLevel, bool listed, double n,
                   double p) {
  KitDescriptor& d = r.descriptors.emplace_back();
  d.index = static_cast<int>(r.descriptors.size()) - 1;
  d.name.assign(name);
  d.settable = settable;
  d.modelLevel = modelLevel;
  d.listed = listed;
  d.defaultN = n;
  d.defaultP = p;
}

KitModelRecord* BuildRecord(const RecordPlan& plan) {
  auto* r = new KitModelRecord;
  r->name = plan.name;
  r->deviceClass = plan.deviceClass;
  r->level = plan.level;
  r->terminalNames.reserve(plan.terminals.size());
  r->internalNodeNames.reserve(plan.internals.size());
  r->noiseSourceNames.reserve(plan.noise.size());
  r->flickerNoise.reserve(plan.noise.size());
  for (const char* t : plan.terminals) r->terminalNames.emplace_back(t);
  for (const InternalNode& n : plan.internals) r->internalNodeNames.emplace_back(n.name);
  r->terminalCount = static_cast<int>(r->terminalNames.size());
  r->defaultMinConductance = plan.deviceClass == kKitClassJunction ? 1e-15 : 1e-13;
  r->createModel = CreateModel;
  r->release = ReleaseRecord;
  for (const char* s : plan.noise) {
    r->noiseSourceNames.emplace_back(s);
    r->flickerNoise.push_back(std::strstr(s, "fl") != nullptr);
  }
  // Model parameters, then instance parameters, from the program's table;
  // a table not attached yet (PSP) gives the three records every kit model
  // has.
  const ModelTypeEntry& row = ModelTypeRow(plan.row);
  std::vector<const ModelParameter*> model, instance;
  // Model and instance parameters (or the three stand-ins), the two scaled
  // quantities and at most four operating-point outputs.
  r->descriptors.reserve(static_cast<std::size_t>(row.Params ? row.ParamCount : 3) + 6);
  if (row.Params) {
    model.reserve(static_cast<std::size_t>(row.ParamCount));
    instance.reserve(static_cast<std::size_t>(row.ParamCount));
    for (int i = 0; i < row.ParamCount; ++i) {
      const ModelParameter* p = &row.Params[i];
      if (plan.withoutSubstrate && IsSubstrateParameter(p->Name)) continue;
      ((p->Flags & kParamKitInstance) ? instance : model).push_back(p);
    }
    for (const ModelParameter* p : model) {
      double n = p->DefaultN, pd = p->DefaultP;
      if (std::strcmp(p->Name, "LEVEL") == 0) n = pd = plan.level;
      double kit = 0;
      if (plan.level == 3100 && Mos31KitDefault(p->Name, &kit)) n = pd = kit;
      AddDescriptor(*r, p->Name, true, true, false, n, pd);
    }
  } else {
    AddDescriptor(*r, "LEVEL", true, true, false, plan.level, plan.level);
    AddDescriptor(*r, "TYPE", true, true, false, 1, -1);
  }
  r->modelParamCount = static_cast<int>(r->descriptors.size());
  if (row.Params) {
    for (const ModelParameter* p : instance)
      AddDescriptor(*r, p->Name, true, false, true, p->DefaultN, p->DefaultP);
  } else {
    AddDescriptor(*r, "MULT", true, false, true, 1, 1);
  }
  // Quantities the kit computes at scaling: the device temperature (listed)
  // and the thermal voltage (not listed).
  AddDescriptor(*r, "TKD", false, false, true, 300.15, 300.15);
  AddDescriptor(*r, "VTHERM", false, false, false, 0, 0);
  r->instanceParamCount = static_cast<int>(r->descriptors.size()) - r->modelParamCount;
  // Operating-point outputs.
  static constexpr const char* kJunctionOutputs[] = {"VAK", "IAK"};
  static constexpr const char* kBipolarOutputs[] = {"VBE", "VBC", "IC", "IB"};
  static constexpr const char* kMosOutputs[] = {"VDS", "VGS", "VSB", "IDS"};
  std::span<const char* const> op = kJunctionOutputs;
  if (plan.deviceClass == kKitClassBipolar) op = kBipolarOutputs;
  if (plan.deviceClass == kKitClassMos || plan.deviceClass == kKitClassPsp) op = kMosOutputs;
  for (const char* o : op) AddDescriptor(*r, o, false, false, false, 0, 0);
  r->outputCount = static_cast<int>(op.size());
  return r;
}

const RecordPlan* PlanOf(const KitModelRecord* record) {
  for (const RecordPlan& p : kPlans)
    if (std::strcmp(p.name, record->name) == 0) return &p;
  return nullptr;
}

int FindDescriptor(const KitModelRecord* r, const char* name, int from, int to) {
  for (int i = from; i < to; ++i)
    if (r->descriptors[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

}  // namespace

void SetKitHostCalls(const KitHostCalls& calls) { g_host = calls; }

std::vector<KitModelRecord*>& KitModelRecords() {
  // The records live as long as the program; the owners free them at exit.
  static std::vector<std::unique_ptr<KitModelRecord>> owned;
  static std::vector<KitModelRecord*> records = [] {
    InitModelTypeTable();
    std::vector<KitModelRecord*> built;
    for (const RecordPlan& plan : kPlans) {
      owned.emplace_back(BuildRecord(plan));
      built.push_back(owned.back().get());
    }
    return built;
  }();
  return records;
}

KitModelRecord* FindKitModelRecord(const char* name) {
  if (!name) return nullptr;
  for (KitModelRecord* r : KitModelRecords())
    if (std::strcmp(r->name, name) == 0) return r;
  return nullptr;
}

// ---------------------------------------------------------------- model

KitModelObject::KitModelObject(const KitModelRecord* record, std::string name, int polarity)
    : record_(record), name_(std::move(name)), polarity_(polarity) {
  values_.resize(static_cast<std::size_t>(record->modelParamCount));
  for (int i = 0; i < record->modelParamCount; ++i) {
    const KitDescriptor& d = record->descriptors[static_cast<std::size_t>(i)];
    values_[static_cast<std::size_t>(i)] = polarity == kKitPolarityP ? d.defaultP : d.defaultN;
  }
}

int KitModelObject::Set(int descriptor, double value) {
  if (descriptor < 0 || descriptor >= static_cast<int>(record_->descriptors.size())) return kKitUnknown;
  if (descriptor >= record_->modelParamCount) return kKitReadOnly;
  // Setting the value it has already changes nothing and is taken.
  if (topologyLocked_ &&
      IsTopologyParameter(record_->descriptors[static_cast<std::size_t>(descriptor)].name) &&
      values_[static_cast<std::size_t>(descriptor)] != value)
    return kKitTopologyChange;
  values_[static_cast<std::size_t>(descriptor)] = value;
  return kKitOk;
}

int KitModelObject::Get(int descriptor, const double* /*context*/, double* value) const {
  if (descriptor < 0 || descriptor >= record_->modelParamCount || !value) return kKitUnknown;
  *value = values_[static_cast<std::size_t>(descriptor)];
  return kKitOk;
}

double KitModelObject::Value(const char* name, double fallback) const {
  int i = FindDescriptor(record_, name, 0, record_->modelParamCount);
  return i < 0 ? fallback : values_[static_cast<std::size_t>(i)];
}

KitInstanceObject* KitModelObject::CreateInstance(void* owner, const char* name, int /*flags*/,
                                                  void** privateSlot) {
  auto* instance = new KitInstanceObject(this, owner, name ? name : "");
  if (privateSlot) {
    std::size_t n = instance->name().size() + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, instance->name().c_str(), n);
    *privateSlot = copy;
  }
  return instance;
}

// ---------------------------------------------------------------- instance

KitInstanceObject::KitInstanceObject(KitModelObject* model, void* owner, std::string name)
    : model_(model), owner_(owner), name_(std::move(name)) {
  const KitModelRecord* r = model->record();
  values_.resize(static_cast<std::size_t>(r->instanceParamCount));
  for (int i = 0; i < r->instanceParamCount; ++i) {
    const KitDescriptor& d = r->descriptors[static_cast<std::size_t>(r->modelParamCount + i)];
    values_[static_cast<std::size_t>(i)] = model->polarity() == kKitPolarityP ? d.defaultP : d.defaultN;
  }
  operatingPoint.assign(static_cast<std::size_t>(r->outputCount), 0.0);
  limiting = &limitingRecord_;
}

int KitInstanceObject::Set(int descriptor, double value) {
  const KitModelRecord* r = model_->record();
  int first = r->modelParamCount, end = r->modelParamCount + r->instanceParamCount;
  if (descriptor < 0 || descriptor >= static_cast<int>(r->descriptors.size())) return kKitUnknown;
  if (descriptor < first || descriptor >= end) return kKitReadOnly;
  const KitDescriptor& d = r->descriptors[static_cast<std::size_t>(descriptor)];
  if (!d.settable) return kKitReadOnly;
  if (topologyReady && IsTopologyParameter(d.name) &&
      values_[static_cast<std::size_t>(descriptor - first)] != value)
    return kKitTopologyChange;
  if (d.name == "MULT" && !(value > 0)) return kKitBadValue;
  values_[static_cast<std::size_t>(descriptor - first)] = value;
  return kKitOk;
}

int KitInstanceObject::Get(int descriptor, const double* context, double* value) const {
  const KitModelRecord* r = model_->record();
  int first = r->modelParamCount, end = first + r->instanceParamCount;
  if (!value || descriptor < 0 || descriptor >= static_cast<int>(r->descriptors.size())) return kKitUnknown;
  if (descriptor < first) return model_->Get(descriptor, context, value);
  if (descriptor < end) {
    *value = values_[static_cast<std::size_t>(descriptor - first)];
  } else {
    *value = operatingPoint[static_cast<std::size_t>(descriptor - end)];
  }
  return kKitOk;
}

double KitInstanceObject::InstanceValue(const char* name, double fallback) const {
  const KitModelRecord* r = model_->record();
  int i = FindDescriptor(r, name, r->modelParamCount, r->modelParamCount + r->instanceParamCount);
  return i < 0 ? fallback : values_[static_cast<std::size_t>(i - r->modelParamCount)];
}

int KitInstanceObject::Connect(int terminals) {
  return terminals == model_->record()->terminalCount ? kKitOk : kKitBadConnect;
}

int KitInstanceObject::SetUpTopology() {
  ReleaseTopology();
  const KitModelRecord* r = model_->record();
  const RecordPlan* plan = PlanOf(r);
  if (!plan) return 1;
  const int terminals = r->terminalCount;
  // The internal nodes this instance needs: the record's own, and those a
  // model resistance or charge node asks for (the Mextram collector nodes,
  // the PSP gate and bulk nodes, the NQS nodes), in the program's order.
  std::vector<InternalNode> internals;
  auto resistance = [this](const char* name) {
    const std::string geometric = std::string(name) + "O";
    return model_->Value(name, model_->Value(geometric.c_str(), 0.0));
  };
  if (r->deviceClass == kKitClassBipolar && plan->level == 504) {
    const bool rcbli = model_->Value("RCBLI", 0.0) != 0, rcblx = model_->Value("RCBLX", 0.0) != 0;
    const char* c4 = rcblx ? "C4" : "C3";
    if (rcbli) internals.push_back({"C1", c4, "RCBLI"});
    for (const InternalNode& n : plan->internals) internals.push_back(n);
    if (rcblx) internals.push_back({"C4", "C3", "RCBLX"});
  } else {
    for (const InternalNode& n : plan->internals) internals.push_back(n);
  }
  if (r->deviceClass == kKitClassPsp) {
    static const InternalNode kPspNodes[] = {{"GP", "G", "I(G_GP)"},
                                             {"BP", "B", "I(B_BP)"},
                                             {"BI", "B", "I(B_BI)"},
                                             {"BS", "B", "I(B_BS)"},
                                             {"BD", "B", "I(B_BD)"}};
    static const char* const kPspResistances[] = {"RG", "RBULK", "RWELL", "RJUNS", "RJUND"};
    for (int k = 0; k < 5; ++k)
      if (resistance(kPspResistances[k]) != 0) internals.push_back(kPspNodes[k]);
    if (std::strncmp(r->name, "pspnqs", 6) == 0) {
      static const InternalNode kNqsNodes[] = {{"INT0", "S", "Q0"}, {"INT1", "S", "Q1"}, {"INT2", "S", "Q2"},
                                               {"INT3", "S", "Q3"}, {"INT4", "S", "Q4"}, {"INT5", "S", "Q5"},
                                               {"INT6", "S", "Q6"}, {"INT7", "S", "Q7"}, {"INT8", "S", "Q8"}};
      for (const InternalNode& n : kNqsNodes) internals.push_back(n);
    }
  }
  auto nodeOf = [&](const char* name) {
    for (int i = 0; i < terminals; ++i)
      if (r->terminalNames[static_cast<std::size_t>(i)] == name) return i;
    for (std::size_t j = 0; j < internals.size(); ++j)
      if (std::strcmp(internals[j].name, name) == 0) return terminals + static_cast<int>(j);
    return -1;
  };
  for (int i = 0; i < terminals; ++i) {
    externalNodes.push_back(i);
    externalNodeNames.push_back(r->terminalNames[static_cast<std::size_t>(i)]);
  }
  for (std::size_t j = 0; j < internals.size(); ++j) {
    internalNodes.push_back(terminals + static_cast<int>(j));
    internalNodeNames.push_back(internals[j].name);
  }
  auto addBranch = [&](int p, int n, double s0, double s1, double s2) {
    KitBranch b;
    b.index = static_cast<int>(branches.size());
    b.posNode = p;
    b.negNode = n;
    b.start[0] = s0;
    b.start[1] = s1;
    b.start[2] = s2;
    b.value = s0;
    branches.push_back(b);
    return b.index;
  };
  auto addOutput = [&](const char* name) {
    KitOutput o;
    o.name = name;
    outputs.push_back(std::move(o));
    return static_cast<int>(outputs.size()) - 1;
  };
  int mainPos = 0, mainNeg = 1;
  switch (r->deviceClass) {
    case kKitClassJunction: {
      addBranch(0, 1, 0.0, 0.6, 0.3);
      int o = addOutput(plan->level == 4 ? "G" : "I(A_K)");
      currents.push_back({o, 0, 1, {0}});
      int q = addOutput("Q(A_K)");
      charges.push_back({q, 0, 1, {0}});
      minConductancePairs.push_back({0, 1});
      referenceBranch = {0, 1};
      break;
    }
    case kKitClassBipolar: {
      const bool modella = plan->level == 500;
      int b = nodeOf("B2"), e = nodeOf(modella ? "E2" : "E1"), c = nodeOf("C2");
      addBranch(b, e, 0.7, 0.6, 0.0);
      addBranch(b, c, 0.0, -0.5, 0.0);
      int in = addOutput(modella ? "ILAT" : "IN");
      currents.push_back({in, c, e, {0, 1}});
      int ibf = addOutput(modella ? "IB1" : "IBF");
      currents.push_back({ibf, b, e, {0}});
      int ibr = addOutput(modella ? "IB2" : "IBR");
      currents.push_back({ibr, b, c, {1}});
      int qbe = addOutput("QBE");
      charges.push_back({qbe, b, e, {0}});
      minConductancePairs.push_back({0, 1});
      minConductancePairs.push_back({1, 2});
      for (int t = 3; t < terminals; ++t) minConductancePairs.push_back({t, -1});
      referenceBranch = {b, e};
      mainPos = c;
      mainNeg = e;
      break;
    }
    default: {  // MOS and PSP: D G S B [DT]
      addBranch(0, 2, 0.0, 1.0, 0.5);
      addBranch(1, 2, 0.0, 1.0, 0.8);
      addBranch(3, 2, 0.0, 0.0, 0.0);
      int ids = addOutput("IDS");
      currents.push_back({ids, 0, 2, {0, 1, 2}});
      const char* qnames[] = {"QD", "QG", "QS", "QB"};
      const int qnodes[4][2] = {{0, 1}, {1, 2}, {2, 1}, {3, 1}};
      for (int k = 0; k < 4; ++k) {
        int q = addOutput(qnames[k]);
        charges.push_back({q, qnodes[k][0], qnodes[k][1], {0, 1, 2}});
      }
      minConductancePairs.push_back({0, 3});
      minConductancePairs.push_back({2, 3});
      minConductancePairs.push_back({1, 3});
      if (terminals > 4) minConductancePairs.push_back({4, -1});
      referenceBranch = {0, 2};
      mainPos = 0;
      mainNeg = 2;
      break;
    }
  }
  coreBranches_ = static_cast<int>(branches.size());
  tieOutputStart_ = static_cast<int>(outputs.size());
  for (const InternalNode& n : internals) {
    int node = nodeOf(n.name), parent = nodeOf(n.parent);
    int branch = addBranch(node, parent, 0, 0, 0);
    int o = addOutput(n.tie);
    currents.push_back({o, node, parent, {branch}});
  }
  for (KitOutput& o : outputs) o.derivatives.assign(branches.size(), 0.0);
  for (std::size_t i = 0; i < r->noiseSourceNames.size(); ++i) {
    KitNoiseSource s;
    s.name = r->noiseSourceNames[i];
    s.flicker = r->flickerNoise[i];
    s.nodes[0] = s.nodes[2] = mainPos;
    s.nodes[1] = s.nodes[3] = mainNeg;
    if (s.flicker && i > 0) s.dependsOn.push_back(static_cast<int>(i) - 1);
    noiseSources.push_back(std::move(s));
  }
  topologyReady = true;
  model_->LockTopology();
  return 0;
}

int KitInstanceObject::ReleaseTopology() {
  externalNodes.clear();
  externalNodeNames.clear();
  internalNodes.clear();
  internalNodeNames.clear();
  branches.clear();
  currents.clear();
  derivativeTerms.clear();
  charges.clear();
  singleCharges.clear();
  minConductancePairs.clear();
  outputs.clear();
  noiseSources.clear();
  topologyReady = false;
  return 0;
}

int KitInstanceObject::Scale(const double* context, unsigned /*flags*/) {
  temperature_ = (context ? context[0] : 27.0) + 273.15;
  const KitModelRecord* r = model_->record();
  int tkd = FindDescriptor(r, "TKD", r->modelParamCount, r->modelParamCount + r->instanceParamCount);
  int vt = FindDescriptor(r, "VTHERM", r->modelParamCount, r->modelParamCount + r->instanceParamCount);
  if (tkd >= 0) values_[static_cast<std::size_t>(tkd - r->modelParamCount)] = temperature_;
  if (vt >= 0)
    values_[static_cast<std::size_t>(vt - r->modelParamCount)] = kBoltzmann * temperature_ / kCharge;
  junction_ = KitJunctionRecord{};
  // Above 300 degrees Celsius the kit tells the program it is too hot and
  // goes on.
  if (temperature_ > kHottest && g_host.report) {
    char kelvin[32];
    std::snprintf(kelvin, sizeof kelvin, "%g", temperature_);
    const char* args[] = {r->name, name_.c_str(), kelvin, nullptr};
    g_host.report(10, args);
  }
  return 0;
}

void KitInstanceObject::EvaluateJunction(double vt) {
  const double mult = InstanceValue("MULT", 1.0);
  const double sign = model_->Value("TYPE", 1.0) < 0 ? -1.0 : 1.0;
  KitBranch& b = branches[0];
  double v = sign * b.value;
  const double vprev = sign * b.previous;
  double current = 0, g = 0;
  if (limiting->junctionLimit && limiting->criticalVoltage) {
    double vc = 0, offset = 0;
    int limited = 0;
    limiting->criticalVoltage(kSurrogateIs, 0, vt, &vc);
    limiting->junctionLimit(kSurrogateIs, &v, vprev, vt, &offset, &g, vc, 0, 0, 0, limiting->iteration,
                            &limited, &current);
    if (limited) b.value = sign * v;
  } else {
    double e = limited_exp(v / vt);
    current = kSurrogateIs * (e - 1);
    g = kSurrogateIs * e / vt;
  }
  KitOutput& i = outputs[0];
  i.value = sign * mult * current;
  i.derivatives[0] = mult * g;
  KitOutput& q = outputs[1];
  q.value = mult * kSurrogateCap * b.value;
  q.derivatives[0] = mult * kSurrogateCap;
  operatingPoint[0] = b.value;
  operatingPoint[1] = i.value;
}

void KitInstanceObject::EvaluateBipolar(double vt) {
  const double mult = InstanceValue("MULT", 1.0);
  const double s = model_->polarity() == kKitPolarityP ? -1.0 : 1.0;
  const double vbe = s * branches[0].value, vbc = s * branches[1].value;
  // The exponentials go through the program's guarded exponential when it
  // is installed, so an overflow is reported there.
  double ebe = 0, ebc = 0, slope = 0;
  if (limiting->exp) {
    limiting->exp(vbe / vt, 0, &ebe, &slope);
    limiting->exp(vbc / vt, 0, &ebc, &slope);
  } else {
    ebe = limited_exp(vbe / vt);
    ebc = limited_exp(vbc / vt);
  }
  const double is = mult * kSurrogateIs;
  // Transport current (collector to emitter), forward and reverse base currents.
  outputs[0].value = s * is * (ebe - ebc);
  outputs[0].derivatives[0] = is * ebe / vt;
  outputs[0].derivatives[1] = -is * ebc / vt;
  outputs[1].value = s * is / kBipolarBf * (ebe - 1);
  outputs[1].derivatives[0] = is / kBipolarBf * ebe / vt;
  outputs[2].value = s * is / kBipolarBr * (ebc - 1);
  outputs[2].derivatives[1] = is / kBipolarBr * ebc / vt;
  outputs[3].value = mult * kSurrogateCap * branches[0].value;
  outputs[3].derivatives[0] = mult * kSurrogateCap;
  operatingPoint[0] = branches[0].value;
  operatingPoint[1] = branches[1].value;
  operatingPoint[2] = outputs[0].value - outputs[2].value;
  operatingPoint[3] = outputs[1].value + outputs[2].value;
}

void KitInstanceObject::EvaluateMos() {
  const double mult = InstanceValue("MULT", 1.0);
  const double s = model_->polarity() == kKitPolarityP ? -1.0 : 1.0;
  double vds = s * branches[0].value, vgs = s * branches[1].value;
  // Symmetric square law: with vds < 0 drain and source change roles.
  const bool reversed = vds < 0;
  double vgsEff = reversed ? vgs - vds : vgs;
  double vdsEff = reversed ? -vds : vds;
  const double beta = mult * kSurrogateBeta, vov = vgsEff - kSurrogateVth;
  double id = 0, gm = 0, gds = 0;
  if (vov > 0) {
    if (vdsEff < vov) {
      id = beta * (vov - vdsEff / 2) * vdsEff;
      gm = beta * vdsEff;
      gds = beta * (vov - vdsEff);
    } else {
      id = beta / 2 * vov * vov;
      gm = beta * vov;
    }
  }
  KitOutput& o = outputs[0];
  if (!reversed) {
    o.value = s * id;
    o.derivatives[0] = gds;
    o.derivatives[1] = gm;
  } else {
    // id(vgs - vds, -vds) flows source to drain.
    o.value = -s * id;
    o.derivatives[0] = gds + gm;
    o.derivatives[1] = -gm;
  }
  o.derivatives[2] = 0;
  const double c = mult * kSurrogateCap;
  const double vgsRaw = branches[1].value, vdsRaw = branches[0].value, vbsRaw = branches[2].value;
  auto setQ = [&](int k, double value, double d0, double d1, double d2) {
    KitOutput& q = outputs[static_cast<std::size_t>(1 + k)];
    q.value = value;
    q.derivatives[0] = d0;
    q.derivatives[1] = d1;
    q.derivatives[2] = d2;
  };
  setQ(0, c * (vdsRaw - vgsRaw), c, -c, 0);
  setQ(1, c * vgsRaw, 0, c, 0);
  setQ(2, -c * vgsRaw, 0, -c, 0);
  setQ(3, c * (vbsRaw - vgsRaw), 0, -c, c);
  operatingPoint[0] = vdsRaw;
  operatingPoint[1] = vgsRaw;
  operatingPoint[2] = -vbsRaw;
  operatingPoint[3] = o.value;
}

void KitInstanceObject::EvaluateTies() {
  for (std::size_t k = static_cast<std::size_t>(tieOutputStart_); k < outputs.size(); ++k) {
    KitOutput& o = outputs[k];
    const KitOutputEntry& e = currents[currents.size() - (outputs.size() - k)];
    const int branch = e.branches[0];
    o.value = kTieConductance * branches[static_cast<std::size_t>(branch)].value;
    o.derivatives[static_cast<std::size_t>(branch)] = kTieConductance;
  }
}

int KitInstanceObject::Evaluate(const double* context, unsigned flags, std::vector<KitBranch>* given) {
  if (!topologyReady) return 1;
  lastEvaluationFlags = flags;
  if (given && given != &branches) branches = *given;
  const double vt = kBoltzmann * temperature_ / kCharge;
  switch (model_->record()->deviceClass) {
    case kKitClassJunction:
      EvaluateJunction(vt);
      break;
    case kKitClassBipolar:
      EvaluateBipolar(vt);
      break;
    default:
      EvaluateMos();
      break;
  }
  EvaluateTies();
  if (flags & kKitEvalNoise) {
    // Shot noise of the main current, thermal noise of the main
    // conductance; flicker sources are scaled by 1/f in NoiseDensity.
    const double i = std::fabs(outputs[0].value);
    const double g = std::fabs(outputs[0].derivatives.empty() ? 0.0 : outputs[0].derivatives[0]);
    for (KitNoiseSource& s : noiseSources)
      s.value = s.flicker ? 1e-20 * i : 2 * kCharge * i + 4 * kBoltzmann * temperature_ * g;
  }
  (void)context;
  if (g_host.checkFinite) g_host.checkFinite(this, model_->record()->name, name_.c_str());
  return 0;
}

double KitInstanceObject::NoiseDensity(int source, double frequency, const double* /*pairs*/,
                                       int /*pairCount*/) const {
  if (source < 0 || source >= static_cast<int>(noiseSources.size())) return 0;
  if (!noiseSources[static_cast<std::size_t>(source)].flicker) return 1.0;
  return frequency > 0 ? 1.0 / frequency : 1.0;
}

}  // namespace orvx::kitlib

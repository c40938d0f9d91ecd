#include "devices/common/state_records.h"

#include <type_traits>

#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/source_records.h"
#include "engine/devices/state_exchange.h"

namespace orvx {
namespace {

bool AcType() {
  const SimStateBuffer* b = ActiveStateExchange();
  return b && b->acType;
}

void Value(double& v) { ExchangeStateValue(v); }

// A value with its two AC components in AC-type runs.
void ValueAc(double& v, double (&ac)[2]) {
  ExchangeStateValue(v);
  if (!AcType()) return;
  ExchangeStateValue(ac[0]);
  ExchangeStateValue(ac[1]);
}

void Ac(double (&ac)[2]) {
  if (!AcType()) return;
  ExchangeStateValue(ac[0]);
  ExchangeStateValue(ac[1]);
}

// The same for a record whose AC components are made on first use: a run
// that is not AC-type neither reaches nor makes them.
using AcPart = double (DeviceAcValues::*)[2];
void ValueAc(double& v, DeviceAcSlot& slot, AcPart part) {
  ExchangeStateValue(v);
  if (AcType()) Ac((*slot).*part);
}
void Ac(DeviceAcSlot& slot, AcPart part) {
  if (AcType()) Ac((*slot).*part);
}

// A slot copied only when copy is set: otherwise it is counted and passed
// over, and restoring leaves the value as it is.
void ValueIf(double& v, bool copy) {
  if (copy) {
    ExchangeStateValue(v);
    return;
  }
  double passedOver = v;
  ExchangeStateValue(passedOver);
}

// Walks the family's devices; with countShortcut, a count pass counts the
// first device and multiplies (every device of such a family has as many
// slots).
template <class Record, class Body>
void Walk(CDeviceHeader& header, bool countShortcut, Body body) {
  SimStateBuffer* buffer = ActiveStateExchange();
  if (!buffer) return;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* record = dynamic_cast<Record*>(d);
    if (!record) continue;
    const std::size_t before = buffer->cursor;
    body(*record);
    if (countShortcut && buffer->direction == kExchangeCount) {
      buffer->cursor += (buffer->cursor - before) * static_cast<std::size_t>(header.count - 1);
      return;
    }
  }
}

int FamilyOf(CDeviceHeader& header) {
  const auto* family = dynamic_cast<const CFamilyHeader*>(&header);
  return family ? family->familyIndex : -1;
}

bool Requested(const CDevice& d) { return d.valueMark || d.variableMark; }

// Power and stored power of a transistor record with their AC components.
template <class Record>
void TransistorPowers(Record& q) {
  Value(q.dissipated);
  Value(q.reactivePower);
  Ac(q.dissipatedAc);
  Ac(q.reactiveAc);
}

void GeneratedPowers(CGeneratedFields::StateValues& s) {
  Value(s.dissipated);
  Value(s.reactive);
  Ac(s.dissipatedAc);
  Ac(s.reactiveAc);
}

}  // namespace

void ResistorExchangeStates(CDeviceHeader& header, int full) {
  Walk<CResistorRecord>(header, true, [full](CResistorRecord& r) {
    ValueAc(r.current, r.ac, &DeviceAcValues::currentAc);
    Value(r.effectiveValue);
    if (!full) return;
    ValueIf(r.powerDissipated, Requested(r));
    ValueIf(r.reactivePower, Requested(r));
    Ac(r.ac, &DeviceAcValues::dissipatedAc);
    Ac(r.ac, &DeviceAcValues::reactiveAc);
  });
}

void CapacitorExchangeStates(CDeviceHeader& header, int full) {
  Walk<CCapacitorRecord>(header, true, [full](CCapacitorRecord& c) {
    ValueAc(c.current, c.ac, &DeviceAcValues::currentAc);
    if (!full) return;
    Value(c.effectiveValue);
    ValueIf(c.reactivePower, Requested(c));
    ValueIf(c.powerDissipated, Requested(c));
    Ac(c.ac, &DeviceAcValues::dissipatedAc);
    Ac(c.ac, &DeviceAcValues::reactiveAc);
  });
}

void InductorExchangeStates(CDeviceHeader& header, int full) {
  Walk<CInductorRecord>(header, true, [full](CInductorRecord& l) {
    ValueAc(l.current, l.ac, &DeviceAcValues::currentAc);
    if (!full) return;
    Value(l.effectiveValue);
    ValueIf(l.powerDissipated, Requested(l));
    ValueIf(l.reactivePower, Requested(l));
    Ac(l.ac, &DeviceAcValues::dissipatedAc);
    Ac(l.ac, &DeviceAcValues::reactiveAc);
  });
}

void TransmissionLineExchangeStates(CDeviceHeader& header, int full) {
  Walk<CIdealLineRecord>(header, false, [full](CIdealLineRecord& l) {
    ValueAc(l.current, l.ac, &DeviceAcValues::currentAc);
    if (full) ValueAc(l.reactivePower, l.ac, &DeviceAcValues::reactiveAc);
  });
}

void MosfetExchangeStates(CDeviceHeader& header, int full) {
  Walk<CMosfetRecord>(header, false, [full](CMosfetRecord& m) {
    double* currents[4] = {&m.drainCurrent, &m.gateCurrent, &m.sourceCurrent, &m.bulkCurrent};
    for (double* c : currents) Value(*c);
    if (AcType())
      for (auto& component : m.terminalAc)
        for (double& c : component) Value(c);
    if (!full) return;
    Value(m.dissipated);
    Value(m.reactivePower);
    Ac(m.dissipatedAc);
    Ac(m.reactiveAc);
    for (double* cap : {&m.capgs, &m.capgd, &m.capgb, &m.capbd, &m.capbs}) Value(*cap);
  });
}

void BipolarExchangeStates(CDeviceHeader& header, int full) {
  // Base, collector, emitter and substrate currents in the record's four
  // terminal blocks, their AC components grouped after them.
  Walk<CBipolarRecord>(header, false, [full](CBipolarRecord& q) {
    ExchangeDeviceRecordStates(q);
    if (!full) return;
    TransistorPowers(q);
    for (double* cap : {&q.capbe, &q.capbc, &q.capcs}) Value(*cap);
  });
}

void JunctionFetExchangeStates(CDeviceHeader& header, int full) {
  const auto body = [full](auto& q) {
    // The gate (the record's second terminal) first, then drain and source.
    double* currents[3] = {&q.gateCurrent, &q.drainCurrent, &q.sourceCurrent};
    for (double* c : currents) Value(*c);
    if (AcType())
      for (auto& component : q.terminalAc)
        for (double& c : component) Value(c);
    if (!full) return;
    TransistorPowers(q);
    Value(q.capgs);
    Value(q.capgd);
  };
  if (FamilyOf(header) == kFamJfet)
    Walk<CJfetRecord>(header, false, body);
  else
    Walk<CGaAsFetRecord>(header, false, body);
}

// BSIM 4 and EKV: the four terminal blocks as for the bipolar record; with
// the full state the powers and (EKV) five values of the family's own.
void InstanceMosfetExchangeStates(CDeviceHeader& header, int full) {
  const int own = FamilyOf(header) == kFamEkv ? 5 : 0;
  const auto body = [full, own](auto& m) {
    ExchangeDeviceRecordStates(m);
    if (!full) return;
    // An EKV load keeps its powers in its own fields.
    if constexpr (std::is_same_v<std::decay_t<decltype(m)>, CEkvRecord>) {
      Value(m.dissipated);
      Value(m.storedPower);
      Ac(m.stateValues->dissipatedAc);
      Ac(m.stateValues->reactiveAc);
    } else {
      GeneratedPowers(*m.stateValues);
    }
    for (int k = 0; k < own; ++k) Value(m.stateValues->own[k]);
  };
  if (FamilyOf(header) == kFamEkv)
    Walk<CEkvRecord>(header, false, body);
  else
    Walk<CBSim4Device>(header, false, body);
}

// IGBT: collector, gate and emitter currents, each followed by its AC
// components (the first three blocks); with the full state the powers and
// twelve values of the family's own. The currents are the ones the load
// keeps and an expression reads, so a replayed point shows its own.
void IgbtExchangeStates(CDeviceHeader& header, int full) {
  Walk<CIgbtRecord>(header, false, [full](CIgbtRecord& z) {
    double* currents[3] = {&z.collectorCurrent, &z.gateCurrent, &z.emitterCurrent};
    for (int k = 0; k < 3; ++k) {
      Value(*currents[k]);
      if (!AcType()) continue;
      Value(z.acCurrent[k].re);
      Value(z.acCurrent[k].im);
    }
    if (!full) return;
    // The load keeps the powers in the record's own fields.
    Value(z.dissipated);
    Value(z.reactivePower);
    Ac(z.stateValues->dissipatedAc);
    Ac(z.stateValues->reactiveAc);
    for (double& v : z.stateValues->own) Value(v);
  });
}

void DiodeExchangeStates(CDeviceHeader& header, int full) {
  Walk<CDiodeRecord>(header, false, [full](CDiodeRecord& d) {
    CGeneratedFields::StateValues& s = *d.stateValues;
    ValueAc(d.junctionCurrent, s.currentAc);
    // An expression reads the current the load keeps for it: a replayed
    // point keeps the one restored.
    if (ActiveStateExchange()->direction == kExchangeRestore) d.currents[0] = d.junctionCurrent;
    // The junction voltage with one AC component.
    Value(d.lastVoltage);
    if (AcType()) Value(s.ownAc[0]);
    if (!full) return;
    Value(d.capacitance);
    Value(d.powerDissipated);
    Value(d.powerStored);
    Ac(s.dissipatedAc);
    Ac(s.reactiveAc);
  });
}

// S and W switches: the current; with the full state the switch value (its
// resistance) and the power.
void SwitchExchangeStates(CDeviceHeader& header, int full) {
  Walk<CSWSwitchRecord>(header, false, [full](CSWSwitchRecord& w) {
    ValueAc(w.current, w.stateValues->currentAc);
    if (!full) return;
    Value(w.previousResistance);
    ValueAc(w.CSwitchSWRecord::power, w.stateValues->dissipatedAc);
  });
}

void LossyLineExchangeStates(CDeviceHeader& header, int full) {
  Walk<CLossyLineRecord>(header, false, [full](CLossyLineRecord& l) {
    CGeneratedFields::StateValues& s = *l.stateValues;
    ValueAc(s.current, s.currentAc);
    if (full) ValueAc(s.reactive, s.reactiveAc);
  });
}

// The sources: the family's own values (own, count), the current and with
// the full state the generated power. A record with a branch saves the
// branch current of the present solution as its current.
void SourceExchangeStates(CDeviceHeader& header, int full) {
  const int family = FamilyOf(header);
  int own = 0;
  if (family == kFamDependentSource || family == kFamSpiceSource || family == kFamTableSource ||
      family == kFamSpicePoly)
    own = 1;
  else if (family == kFamLaplaceSource)
    own = 2;
  else if (family == kFamTable3Source)
    own = 3;
  const bool shortcut = family == kFamPulseSource;
  const LoadContext* t = header.load;
  Walk<CDevice>(header, shortcut, [&](CDevice& d) {
    auto* generated = dynamic_cast<CGeneratedFields*>(&d);
    CGeneratedFields::StateValues scratch;
    CGeneratedFields::StateValues& s = generated ? *generated->stateValues : scratch;
    double* ownValues[3] = {&s.own[0], &s.own[1], &s.own[2]};
    double* current = &s.current;
    double* generatedPower = generated ? &generated->power : &scratch.dissipated;
    if (auto* e = dynamic_cast<CDependentSourceRecord*>(&d)) {
      ownValues[0] = &e->outputValue;
      current = &e->current;
      generatedPower = &e->power;
    } else if (auto* p = dynamic_cast<CSpicePolyRecord*>(&d)) {
      ownValues[0] = &p->outputValue;
      current = &p->current;
      generatedPower = &p->powerGenerated;
    } else if (auto* v = dynamic_cast<CSpiceSourceRecord*>(&d)) {
      ownValues[0] = &v->value;
    }
    const CBranchRecord* branch = dynamic_cast<CBranchRecord*>(&d);
    if (branch && current == &s.current && t && ActiveStateExchange()->direction == kExchangeSave &&
        branch->branch > 0 && static_cast<std::size_t>(branch->branch) < t->solution.size())
      s.current = t->solution[static_cast<std::size_t>(branch->branch)];
    for (int k = 0; k < own; ++k) Value(*ownValues[k]);
    ValueAc(*current, s.currentAc);
    if (full) ValueAc(*generatedPower, s.generatedAc);
  });
}

// Couplings through a magnetic core: the core's magnetic state at the last
// accepted point (only in full-state records).
void MutualInductorExchangeStates(CDeviceHeader& header, int full) {
  if (!full) return;
  Walk<CMutualInductorRecord>(header, false, [](CMutualInductorRecord& k) {
    auto* core = dynamic_cast<CCoreRecord*>(k.core);
    if (!core) return;
    for (double* v : {&core->lastApplied, &core->lastH, &core->lastM}) Value(*v);
  });
}

}  // namespace orvx

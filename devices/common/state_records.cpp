#include "devices/common/state_records.h"

#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/state/state_exchange.h"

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

bool Requested(const CDevice& d) { return d.valueMark || d.variableMark; }

}  // namespace

void ResistorExchangeStates(CDeviceHeader& header, int full) {
  Walk<CResistorRecord>(header, true, [full](CResistorRecord& r) {
    ValueAc(r.current, r.currentAc);
    Value(r.effectiveValue);
    if (!full) return;
    ValueIf(r.powerDissipated, Requested(r));
    ValueIf(r.reactivePower, Requested(r));
    Ac(r.dissipatedAc);
    Ac(r.reactiveAc);
  });
}

void CapacitorExchangeStates(CDeviceHeader& header, int full) {
  Walk<CCapacitorRecord>(header, true, [full](CCapacitorRecord& c) {
    ValueAc(c.current, c.currentAc);
    if (!full) return;
    Value(c.effectiveValue);
    ValueIf(c.reactivePower, Requested(c));
    ValueIf(c.powerDissipated, Requested(c));
    Ac(c.dissipatedAc);
    Ac(c.reactiveAc);
  });
}

void InductorExchangeStates(CDeviceHeader& header, int full) {
  Walk<CInductorRecord>(header, true, [full](CInductorRecord& l) {
    ValueAc(l.current, l.currentAc);
    if (!full) return;
    Value(l.effectiveValue);
    ValueIf(l.powerDissipated, Requested(l));
    ValueIf(l.reactivePower, Requested(l));
    Ac(l.dissipatedAc);
    Ac(l.reactiveAc);
  });
}

void TransmissionLineExchangeStates(CDeviceHeader& header, int full) {
  Walk<CIdealLineRecord>(header, false, [full](CIdealLineRecord& l) {
    ValueAc(l.current, l.currentAc);
    if (full) ValueAc(l.reactivePower, l.reactiveAc);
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

void BipolarExchangeStates(CDeviceHeader& header, int) {
  // Base, collector, emitter and substrate currents in the record's four
  // terminal blocks, their AC components grouped after them.
  Walk<CBipolarRecord>(header, false, [](CBipolarRecord& q) { ExchangeDeviceRecordStates(q); });
}

void InstallStateExchanges() {
  const struct {
    int family;
    void (*exchange)(CDeviceHeader&, int);
  } families[] = {
      {kFamResistor, ResistorExchangeStates}, {kFamCapacitor, CapacitorExchangeStates},
      {kFamInductor, InductorExchangeStates}, {kFamTransmissionLine, TransmissionLineExchangeStates},
      {kFamMosfet, MosfetExchangeStates},     {kFamBsim1, MosfetExchangeStates},
      {kFamBsim2, MosfetExchangeStates},      {kFamBsim3, MosfetExchangeStates},
      {kFamBipolar, BipolarExchangeStates}};
  for (const auto& f : families) {
    FamilyOperations operations = GetFamilyOperations(f.family);
    operations.exchangeStates = f.exchange;
    RegisterFamilyOperations(f.family, operations);
  }
}

}  // namespace orvx

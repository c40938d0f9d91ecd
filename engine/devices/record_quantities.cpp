/*
 * Turns a device and a small selector number into a reference to one stored value of its record,
 * paired where there is one with the flag that says the value was given. The accessors cast the
 * device to a family's record first, and a device of another family yields an empty reference. The
 * flag part holds the address, byte width and mask of a word in the record itself, so Get and Set
 * work on the record in place. Several accessors index arrays with the selector directly, so
 * callers must keep to the numbers each one knows.
 */
#include "engine/devices/record_quantities.h"

#include <cstdint>

#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"

namespace orvx {

// A null word stands for a value without a flag and reads as 0, as does an unknown width. With a
// 4-byte word of 6 and mask 2, 6 & 2 is nonzero, so the result is 1.
int GivenFlagRef::Get() const {
  if (!word) return 0;
  switch (bytes) {
    case 1:
      return *static_cast<std::uint8_t*>(word) & static_cast<std::uint8_t>(mask) ? 1 : 0;
    case 4:
      return *static_cast<std::int32_t*>(word) & static_cast<std::int32_t>(mask) ? 1 : 0;
    case 8:
      return *static_cast<std::uint64_t*>(word) & mask ? 1 : 0;
    default:
      return 0;
  }
}

// Changes only the bits in the mask, so other flags in the same word keep their state: clearing
// mask 2 in a word of 7 leaves 5. Without a word, or with another width, nothing happens.
void GivenFlagRef::Set(int on) const {
  if (!word) return;
  switch (bytes) {
    case 1: {
      auto* w = static_cast<std::uint8_t*>(word);
      *w = static_cast<std::uint8_t>(on ? *w | mask : *w & ~mask);
      break;
    }
    case 4: {
      auto* w = static_cast<std::int32_t*>(word);
      const auto m = static_cast<std::int32_t>(mask);
      *w = on ? *w | m : *w & ~m;
      break;
    }
    case 8: {
      auto* w = static_cast<std::uint64_t*>(word);
      *w = on ? *w | mask : *w & ~mask;
      break;
    }
    default:
      break;
  }
}

namespace record_quantity {

namespace {

GivenFlagRef Bit32(std::int32_t& word, int bit) { return {&word, 4, std::uint64_t{1} << bit}; }
GivenFlagRef Bit64(std::uint64_t& word, int bit) { return {&word, 8, std::uint64_t{1} << bit}; }
// The whole word is one flag: any nonzero content reads as given, setting turns on all bits (the
// signed word becomes -1) and clearing stores 0.
GivenFlagRef Whole32(std::int32_t& word) { return {&word, 4, 0xffffffffu}; }
GivenFlagRef Whole8(std::uint8_t& word) { return {&word, 1, 0xffu}; }

}  // namespace

QuantityRef PassiveValue(CDevice* d, int) {
  CPassiveValue* p = PassiveOf(d);
  return p ? QuantityRef{&p->value, {}} : QuantityRef{};
}
QuantityRef ResistorTc(CDevice* d, int which) {
  auto* r = DeviceCast<CResistorRecord>(d);
  if (!r) return {};
  return which == 1 ? QuantityRef{r->instance.Address(PassiveInstance::kTc1), Whole8(r->instance.tc1Given)}
                    : QuantityRef{r->instance.Address(PassiveInstance::kTc2), Whole8(r->instance.tc2Given)};
}
QuantityRef PassiveInitial(CDevice* d, int) {
  if (auto* l = DeviceCast<CInductorRecord>(d))
    return {l->instance.Address(PassiveInstance::kInitial), Whole8(l->instance.initialGiven)};
  if (auto* c = DeviceCast<CCapacitorRecord>(d))
    return {c->instance.Address(PassiveInstance::kInitial), Whole8(c->instance.initialGiven)};
  return {};
}
QuantityRef DiodeMember(CDevice* d, int which) {
  auto* r = DeviceCast<CDiodeRecord>(d);
  if (!r) return {};
  return which == 0 ? QuantityRef{&r->area, {}} : QuantityRef{&r->initialVoltage, Bit32(r->initialGiven, 0)};
}
QuantityRef BipolarMember(CDevice* d, int which) {
  auto* r = DeviceCast<CBipolarRecord>(d);
  if (!r) return {};
  if (which == 0) return {&r->area, {}};
  return which == 1 ? QuantityRef{&r->initialVbe, Bit32(r->initialGiven, 0)}
                    : QuantityRef{&r->initialVce, Bit32(r->initialGiven, 1)};
}
QuantityRef JfetMember(CDevice* d, int which) {
  if (auto* r = DeviceCast<CJfetRecord>(d)) {
    if (which == 0) return {&r->area, {}};
    return which == 1 ? QuantityRef{&r->initialVds, Bit32(r->initialGiven, 0)}
                      : QuantityRef{&r->initialVgs, Bit32(r->initialGiven, 1)};
  }
  return {};
}
QuantityRef GaAsFetMember(CDevice* d, int which) {
  if (auto* r = DeviceCast<CGaAsFetRecord>(d)) {
    if (which == 0) return {&r->area, {}};
    return which == 1 ? QuantityRef{&r->initialVds, Bit32(r->initialGiven, 0)}
                      : QuantityRef{&r->initialVgs, Bit32(r->initialGiven, 1)};
  }
  return {};
}
QuantityRef IgbtMember(CDevice* d, int which) {
  auto* r = DeviceCast<CIgbtRecord>(d);
  if (!r) return {};
  double* instance[] = {&r->area, &r->wb, &r->agd, &r->kp, &r->tau};
  // Selectors 0 to 4 use the same number as their bit in given. From 5 on they count through the
  // initial values, so 6 is initial[1] with bit 1 of initialGiven.
  if (which < 5) return {instance[which], Bit32(r->given, which)};
  return {&r->initial[which - 5], Bit32(r->initialGiven, which - 5)};
}
QuantityRef IdealLineMember(CDevice* d, int which) {
  auto* r = DeviceCast<CIdealLineRecord>(d);
  if (!r) return {};
  switch (which) {
    case 0:
      return {&r->zo, Whole32(r->zoGiven)};
    case 1:
      return {&r->td, Whole32(r->tdGiven)};
    case 2:
      return {&r->f, Whole32(r->fGiven)};
    default:
      return {&r->nl, Whole32(r->nlGiven)};
  }
}
QuantityRef LossyLineMember(CDevice* d, int which) {
  auto* r = DeviceCast<CLossyLineRecord>(d);
  if (!r) return {};
  // The length must be taken out first, because kSlots has entries for 0 to 3 only.
  if (which == 4) return {&r->length, Whole32(r->lengthGiven)};
  // value.r, value.l, value.c and value.g share the length's given flag.
  static constexpr int kSlots[] = {kLineR, kLineL, kLineC, kLineG};
  return {&r->values[kSlots[which]], Whole32(r->lengthGiven)};
}
// General MOSFET: 0 m, 1..6 l w ad as pd ps, 7 nrd, 8 nrs, 9 nrb, 10 nrg,
// 11..13 vds vgs vbs.
QuantityRef MosfetMember(CDevice* d, int which) {
  auto* r = DeviceCast<CMosfetRecord>(d);
  if (!r) return {};
  double* values[] = {&r->m, &r->l, &r->w, &r->ad, &r->as, &r->pd, &r->ps, &r->nrd, &r->nrs, &r->nrb, &r->nrg};
  // m, nrb and nrg carry no flag, so they leave before the shift by one below, where l (1) uses
  // bit 0 and nrs (8) bit 7.
  if (which == 0 || which == 9 || which == 10) return {values[which], {}};
  if (which <= 8) return {values[which], Bit32(r->given, which - 1)};
  return {&r->initial[which - 11], Bit32(r->initialGiven, which - 11)};
}
QuantityRef MosfetNqsMember(CDevice* d, int which) {
  auto* r = DeviceCast<CMosfetRecord>(d);
  if (!r) return {};
  return which == 0 ? QuantityRef{&r->nqsMode, Bit32(r->nqsGiven, 0)}
                    : QuantityRef{&r->acNqsMode, Bit32(r->nqsGiven, 1)};
}
// BSIM4: an instance slot, or (negative) an initial value.
QuantityRef Bsim4Member(CDevice* d, int slot) {
  auto* r = DeviceCast<CBSim4Device>(d);
  if (!r) return {};
  // Initial values count down from -1, since 0 is already an instance slot: -1 is initial[0] with
  // bit 0, -3 is initial[2] with bit 2.
  if (slot < 0) return {&r->initial[-slot - 1], Bit32(r->initialGiven, -slot - 1)};
  // The slot number is also the bit number, so a slot here must stay below 64.
  return {&r->values[slot], Bit64(r->given, slot)};
}
QuantityRef EffectiveMember(CDevice* d, int slot) {
  auto* r = DeviceCast<CEkvRecord>(d);
  if (!r) return {};
  // Negative slots are numbered as in Bsim4Member, but these initial values carry no flag.
  if (slot < 0) return {&r->initial[-slot - 1], {}};
  return {&r->values[slot], Bit64(r->given, slot)};
}
QuantityRef SourceSlot(CDevice* d, int slot) {
  auto* s = DeviceCast<CIndependentSourceRecord>(d);
  if (!s) return {};
  SourceDescription& desc = s->description;
  // The named field codes have to be ruled out before the last return, which uses slot directly as
  // an index into parameters.
  if (slot == kSourceFieldDc) return {&desc.dc, Whole32(desc.dcGiven)};
  if (slot == kSourceFieldAcMagnitude) return {&desc.acMagnitude, {}};
  if (slot == kSourceFieldAcPhase) return {&desc.acPhase, {}};
  return {&desc.parameters[slot], {}};
}
// The part's own value: a passive's value or a plain source's value.
QuantityRef OwnValue(CDevice* d, int) {
  if (CPassiveValue* p = PassiveOf(d)) return {&p->value, {}};
  // The same value and flag that SourceSlot gives for kSourceFieldDc, so a change through either
  // is seen by both.
  if (auto* s = DeviceCast<CIndependentSourceRecord>(d)) return {&s->description.dc, Whole32(s->description.dcGiven)};
  if (auto* s = DeviceCast<CSpiceSourceRecord>(d)) return {&s->value, {}};
  return {};
}

bool IsIdealLine(CDevice* device) { return DeviceCast<CIdealLineRecord>(device) != nullptr; }

}  // namespace record_quantity

}  // namespace orvx

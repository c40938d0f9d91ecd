// The members of the device records a stepped quantity can name, each
// with the flag that says whether the part gave it: where the double lives
// in the record (null when the record is of another class). The stepping
// tables name these readers; only this layer knows the record classes.
#pragma once

#include <cstdint>

namespace orvx {

class CDevice;

// Where a quantity's given flag lives: a byte, or a bit (mask) of a 32-bit
// or 64-bit word. Writing it touches only its own bits.
struct GivenFlagRef {
  void* word = nullptr;
  int bytes = 0;  // 1, 4 or 8; 0 none
  std::uint64_t mask = 0;
  explicit operator bool() const { return word != nullptr; }
  int Get() const;
  void Set(int on) const;
};

// A double of a device record with its given flag.
struct QuantityRef {
  double* value = nullptr;
  GivenFlagRef given;
};

namespace record_quantity {

QuantityRef PassiveValue(CDevice* device, int slot);
QuantityRef ResistorTc(CDevice* device, int slot);
QuantityRef PassiveInitial(CDevice* device, int slot);
QuantityRef DiodeMember(CDevice* device, int slot);
QuantityRef BipolarMember(CDevice* device, int slot);
QuantityRef JfetMember(CDevice* device, int slot);
QuantityRef GaAsFetMember(CDevice* device, int slot);
QuantityRef IgbtMember(CDevice* device, int slot);
QuantityRef IdealLineMember(CDevice* device, int slot);
QuantityRef LossyLineMember(CDevice* device, int slot);
QuantityRef MosfetMember(CDevice* device, int slot);
QuantityRef MosfetNqsMember(CDevice* device, int slot);
QuantityRef Bsim4Member(CDevice* device, int slot);
QuantityRef EffectiveMember(CDevice* device, int slot);
QuantityRef SourceSlot(CDevice* device, int slot);
QuantityRef OwnValue(CDevice* device, int slot);

// The record is a lossless line: a line part names the ideal line's
// quantities or the lossy line's by the record it was generated as.
bool IsIdealLine(CDevice* device);

}  // namespace record_quantity

}  // namespace orvx

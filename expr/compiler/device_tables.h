// Device quantities by family: which charge names a family keeps and where
// (a state offset or a value of the record), the named instance quantities
// of the PART.NAME form, and the family labels messages show.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "expr/compiler/expr_devices.h"

namespace orvx {

// Where a charge of a device lives: state offset from the device's first
// state, or (address) a value of the record asked by name.
struct ChargeSlot {
  int offset = 0;
  bool address = false;
  bool found = false;
};
// The charge name for the device's family; found is false when the family
// has no such charge.
ChargeSlot FindChargeSlot(const ExprDevice& device, std::string_view name);

// The family label shown in messages ("Bipolar", "Mosfet11", "BSIM4" ...);
// the family's display name for the families without a label of their own.
std::string FamilyLabel(const ExprDevice& device);

// A row of the named quantities of the families other than BSIM 3 and 4.
struct NamedQuantityRow {
  ExprFamily family;
  const char* name;
  const char* description;  // null: none
};

// Named instance quantities, compared exactly (case included).
std::span<const char* const> Bsim3QuantityNames();
std::span<const char* const> Bsim4QuantityNames();
std::span<const char* const> Bsim4SizeParameterNames();
std::span<const NamedQuantityRow> OtherQuantityRows();

// A quantity of the PART.NAME form: the row in its table (-1 none) and the
// value kind to ask the device for (kNamed, or kSizeParameter for the BSIM 4
// size-dependent parameters).
struct NamedQuantity {
  int index = -1;
  ExprValue kind = ExprValue::kNamed;
};
NamedQuantity FindNamedQuantity(ExprFamily family, std::string_view name);

}  // namespace orvx

// AC routines of the resistor, capacitor, inductor, mutual-inductance and
// switch families: flag 0 stamps their admittances at the point's omega,
// flag 1 adds each device's complex power to the point's totals.
#pragma once

#include "core/math/complex_value.h"

namespace orvx {

class CDevice;
class CThread;
class ValuedDevice;

int ResistorAC(CThread& context, int flag);
int CapacitorAC(CThread& context, int flag);
int InductorAC(CThread& context, int flag);
int MutualInductorAC(CThread& context, int flag);  // stamp pass only
int SwitchAC(CThread& context, int flag);
int SDeviceAC(CThread& context, int flag);
int WDeviceAC(CThread& context, int flag);

// The value a passive device stamps at this point: a value expression (not
// the target of a stepped parameter) is evaluated at the present solution,
// marks the point as iterated and is clamped (resistances to RMIN in
// magnitude, capacitances and inductances to 1e-100; zero goes positive);
// otherwise the value of the last operating-point load. 0 or the
// evaluation's code.
int PassiveACValue(CThread& context, CDevice* record, ValuedDevice& valued, bool resistance, double* value);

// The value pass's view of a resistor, capacitor or inductor made with
// another one (a model's series or parallel parasitic): its complex power
// at the point, 1/2 V conj(I), and its current, without adding to any
// total (the companion adds its own in its family's pass).
ComplexValue CompanionPower(CThread& context, CDevice* companion, ComplexValue* current);
// The complex value into a record's pair of AC components.
void StoreComplex(double (&out)[2], ComplexValue z);

}  // namespace orvx

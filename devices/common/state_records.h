// The device part of a simulation-state record: what each family counts,
// saves and restores per device (one operation serves the three passes, so
// they never disagree). The families' own records hold the values.
#pragma once

namespace orvx {

class CDeviceHeader;

void ResistorExchangeStates(CDeviceHeader& header, int full);
void CapacitorExchangeStates(CDeviceHeader& header, int full);
void InductorExchangeStates(CDeviceHeader& header, int full);
void TransmissionLineExchangeStates(CDeviceHeader& header, int full);
void MosfetExchangeStates(CDeviceHeader& header, int full);
void BipolarExchangeStates(CDeviceHeader& header, int full);
void JunctionFetExchangeStates(CDeviceHeader& header, int full);  // JFET and GaAsFET
void InstanceMosfetExchangeStates(CDeviceHeader& header, int full);  // BSIM 4 and EKV
void IgbtExchangeStates(CDeviceHeader& header, int full);
void DiodeExchangeStates(CDeviceHeader& header, int full);
void SwitchExchangeStates(CDeviceHeader& header, int full);  // S and W devices
void LossyLineExchangeStates(CDeviceHeader& header, int full);
void SourceExchangeStates(CDeviceHeader& header, int full);  // every source family
void MutualInductorExchangeStates(CDeviceHeader& header, int full);

}  // namespace orvx

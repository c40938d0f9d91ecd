// The node pairs that dependent sources and switches join by a conducting
// path, for the connectivity check of generation.
#pragma once

namespace orvx {

class CDeviceHeader;

// Voltage outputs (E, H) and current-sensing controls (F, H), each once.
void DependentSourceNodeLinks(CDeviceHeader& header, int pass);
// The switch terminals of the Switch, S and W families, in both orders.
void SwitchNodeLinks(CDeviceHeader& header, int pass);

}  // namespace orvx

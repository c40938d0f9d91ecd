// The registrations the program makes once at start-up: the readers of the
// SPICE text, the generation's handlers, the device families, the analyses'
// services and the numeric output writers.
#pragma once

namespace orvx {

void InstallProgramServices();

}  // namespace orvx

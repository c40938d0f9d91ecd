// The program's rewriting of part names in a schematic's analysis texts
// (the service the schematic's Rename Components calls up through).
#pragma once

namespace orvx {

// Registers the rewriting with the services (once, at start-up).
void InstallRunTextNames();

}  // namespace orvx

// Resistors and capacitors generation adds of its own for the CSHUNT,
// RSHUNT and RP_FOR_ISOURCE options: a shunt from every node to ground and
// a parallel resistor across the output of every current-output source.
#pragma once

namespace orvx {

class CThread;

// A capacitor of the value from ground to every node 1..node count, then the
// state slots laid out again. 0, or 15002 at the first record that cannot be
// made.
int AddNodeCapacitors(CThread& context, double value);
// A resistor of the value from every node to ground. 0 or 15002.
int AddNodeResistors(CThread& context, double value);
// A resistor "R" across the output of every current-output source: current
// SPICE sources, G and F sources, current-output Laplace, table and
// frequency-table sources. 0 or 15002.
int AddSourceResistors(CThread& context, double value);

}  // namespace orvx

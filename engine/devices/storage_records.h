// What the runs read and set of the records that keep a circuit's stored
// energy (capacitors, inductors, diode junctions) and of the ideal lines'
// histories, walked a family at a time, so that the analyses name no
// record class.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace orvx {

class CDevice;
class CDeviceHeader;

// Before a transient run's first step: a capacitor without an initial
// voltage of its own takes the one across it in x, an inductor without an
// initial current the current of its branch, a diode without an initial
// voltage the one across its junction.
void CapacitorInitialValues(CDeviceHeader& capacitors, const std::vector<double>& x);
void InductorInitialValues(CDeviceHeader& inductors, const std::vector<double>& x);
void DiodeInitialValues(CDeviceHeader& diodes, const std::vector<double>& x);
// hold(branch, current) for every inductor with a branch and an initial
// current of its own.
void ForEachHeldInductorCurrent(CDeviceHeader& inductors, const std::function<void(int, double)>& hold);

// The unknowns that carry the circuit's state: visit(a, b) for the two
// nodes of each capacitor, then visit(branch, 0) for each inductor that
// stands for one of the circuit's own (not a derivative helper, not a
// function source's companion).
void ForEachStateUnknown(CDeviceHeader& capacitors, CDeviceHeader& inductors,
                         const std::function<void(int, int)>& visit);

// Every inductor record with its branch (0: none), in list order.
std::vector<std::pair<CDevice*, int>> InductorBranches(CDeviceHeader& inductors);

// The smallest of maxStep and half of every ideal line's delay.
double IdealLineStepLimit(CDeviceHeader& lines, double maxStep);
// Gives back the memory of every ideal line's history.
void FreeIdealLineHistories(CDeviceHeader& lines);

}  // namespace orvx

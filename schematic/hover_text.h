// Text pieces of the circuit window's hover information: the position
// readout, node names, named values and the run-values heading.
#pragma once

#include <string>
#include <vector>

namespace orvx {

// "Grid %d,%d" of a grid position.
std::string GridPositionText(int gridX, int gridY);

// Appends the node names of a node outside a run: " : " when the text is
// not empty, "Node Names= " and the node number, then "," and each name
// text a node-name grid text gives that node.
void AppendNodeNames(std::string* text, int nodeNumber, const std::vector<std::string>& gridTextNames);
// Appends the names a run gives a node: " : " when the text is not empty,
// "Node Names=" and the names joined by ",".
void AppendRunNodeNames(std::string* text, const std::vector<std::string>& runNames);

// Appends " name=value" (a line break instead of the blank when the text
// is still empty).
void AppendNamedValue(std::string* text, const std::string& name, const std::string& value);

// "\n\n<quantity> Values:\n" with the display quantity of DisplayMeasure
// (0 "Last", 1 "RMS", 2 "Average", 3 "Peak").
std::string RunValuesHeading(int displayMeasure);

// One bus line of a bus's pin text: ": " when the text is not empty,
// "Pin <name>:" (with pin names), the line's node names and, with a value,
// " AC " (dynamic AC display), "State=" (digital) or "V=" (analog) and the
// value.
void AppendBusLineText(std::string* text, const std::string* pinName, const std::string& nodeNames,
                       const std::string* value, bool dynamicAc, bool digital);

}  // namespace orvx

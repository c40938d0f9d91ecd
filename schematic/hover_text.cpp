#include "schematic/hover_text.h"

#include <cstdio>

namespace orvx {

std::string GridPositionText(int gridX, int gridY) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "Grid %d,%d", gridX, gridY);
  return buffer;
}

void AppendNodeNames(std::string* text, int nodeNumber, const std::vector<std::string>& gridTextNames) {
  if (!text->empty()) *text += " : ";
  *text += "Node Names= " + std::to_string(nodeNumber);
  for (const std::string& name : gridTextNames) *text += "," + name;
}

void AppendRunNodeNames(std::string* text, const std::vector<std::string>& runNames) {
  if (!text->empty()) *text += " : ";
  *text += "Node Names=";
  for (std::size_t i = 0; i < runNames.size(); ++i) *text += (i ? "," : "") + runNames[i];
}

void AppendNamedValue(std::string* text, const std::string& name, const std::string& value) {
  *text += text->empty() ? "\n" : " ";
  *text += name + "=" + value;
}

std::string RunValuesHeading(int displayMeasure) {
  static const char* const kQuantities[] = {"Last", "RMS", "Average", "Peak"};
  const char* quantity = displayMeasure >= 0 && displayMeasure < 4 ? kQuantities[displayMeasure] : "Last";
  return std::string("\n\n") + quantity + " Values:\n";
}

void AppendBusLineText(std::string* text, const std::string* pinName, const std::string& nodeNames,
                       const std::string* value, bool dynamicAc, bool digital) {
  if (!text->empty()) *text += ": ";
  if (pinName) *text += "Pin " + *pinName + ":";
  *text += nodeNames;
  if (!value) return;
  if (dynamicAc) *text += " AC ";
  *text += digital ? "State=" : "V=";
  *text += *value;
}

}  // namespace orvx

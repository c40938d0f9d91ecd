// A small circuit of fake parts for the variable menus and the pickers
// built on them: each part one device of the class bits and family given,
// on nodes 1 to 4, every device value read as one stored zero.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/expr_devices.h"

namespace orvx::test {

class PartsCircuit final : public IExprCircuit {
 public:
  ExprPartEntry& Add(const std::string& name, int type, uint32_t classes, ExprFamily family) {
    ExprPartEntry& e = parts.emplace_back();
    e.name = name;
    e.active = true;
    e.device.handle = this;
    e.device.partName = name;
    e.device.componentType = type;
    e.device.classBits = classes;
    e.device.family = family;
    for (int i = 0; i < 4; ++i) e.device.nodes[i] = i + 1;
    return e;
  }
  bool TopLevelPart(int index, ExprPartEntry* entry) override {
    if (index >= static_cast<int>(parts.size())) return false;
    *entry = parts[static_cast<size_t>(index)];
    return true;
  }
  void* DeviceValue(const ExprDevice&, ExprValue, std::string_view, bool) override { return &value; }
  std::vector<ExprPartEntry> parts;
  double value = 0;
};

}  // namespace orvx::test

// A simulation context with the test doubles of the expression service and
// the report host, and parts of any type made on demand: what the expansion
// tests of sources, switches, lines and display parts share.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/sources.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx::testing_support {

template <class Record>
std::vector<Record*> Records(CThread& context, int family) {
  std::vector<Record*> out;
  for (CDevice* d = context.families[family].First(); d; d = d->next) out.push_back(dynamic_cast<Record*>(d));
  return out;
}

class PartFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    host.mainWindow = true;
    host.timeout = 5;
    Services::SetReportHost(&host);
    context.nodeCount = 4;
    context.options.GMIN = 1e-12;
    InstallSourceHandlers();  // the function-source fallback of tables
    InstallGenerationCalls();  // the current probes expressions insert
    // Nodes 1 and 2 have names the TABLE inputs can read.
    context.nodeNames.entries.push_back({"1", 1, 1, 0, kNodeClassAnalog});
    context.nodeNames.entries.push_back({"2", 2, 1, 0, kNodeClassAnalog});
  }
  void TearDown() override {
    for (ComponentItem* part : parts) {  // the pin arrays belong to the test
      part->nodes = nullptr;
      part->nodeCount = 0;
    }
    context.FreeAllObjects();
  }

  // A part of the type with attributes (id, text) and pins 1 to 4 on the
  // given nodes.
  ComponentItem* Part(const char* name, int type,
                      std::initializer_list<std::pair<AttributeId, const char*>> attributes,
                      std::vector<int> nodes = {1, 2, 3, 4}) {
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, kAttrIdPart, name);
    part->place.macroInstance = 1;
    ComponentDef& definition = definitions[type];
    definition.type = type;
    part->definition = &definition;
    for (const auto& [id, text] : attributes) SetAttribute(part, id, text);
    pins.push_back(std::make_unique<std::int32_t[]>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) pins.back()[i] = nodes[i];
    part->nodes = pins.back().get();
    part->nodeCount = static_cast<std::int32_t>(nodes.size());
    parts.push_back(part);
    return part;
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }
  std::string NodeName(int node) const {
    for (const auto& e : context.nodeNames.entries)
      if (e.number == node) return e.name;
    return "";
  }

  ScopedServicesReset services;
  testing_doubles::CalculatorExpressions expressions;
  doubles::RecordingReportHost host;
  CThread context;
  std::map<int, ComponentDef> definitions;
  std::vector<std::unique_ptr<std::int32_t[]>> pins;
  std::vector<ComponentItem*> parts;
};

}  // namespace orvx::testing_support

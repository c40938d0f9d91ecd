// The component-type definition records a context keeps while it
// generates: a most-recently-used cache and the records made for types and
// device lines without one. The lookups over it are engine/gen/part_kinds.h.
#pragma once

#include <memory>
#include <vector>

namespace orvx {

struct ComponentDef;

// The ten most recently used definition records (slot 0 the newest) and the
// records made from the component-type table for types without one.
struct TypeDefinitionCache {
  const ComponentDef* slots[10] = {};
  std::vector<std::unique_ptr<ComponentDef>> made;
  std::vector<const ComponentDef*> circuitDefinitions;  // the definitions the circuit itself holds
  // Definitions made for device lines (digital primitives, subcircuit calls),
  // named by a running number.
  std::vector<std::unique_ptr<ComponentDef>> generated;
  int generatedCounter = 0;
};

}  // namespace orvx

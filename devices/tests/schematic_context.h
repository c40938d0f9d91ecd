// A schematic context for tests that draw a circuit and generate it: one
// main section with one schematic page, freed with its objects.
#pragma once

#include <memory>

#include "engine/context/thread.h"

namespace orvx::testing_support {

struct ContextRelease {
  void operator()(CThread* t) const {
    t->FreeAllObjects();
    delete t;
  }
};
using SchematicContext = std::unique_ptr<CThread, ContextRelease>;

// Null when the section or page cannot be made.
inline SchematicContext NewOnePageSchematic() {
  SchematicContext c{ConstructSchematicThread()};
  if (!c || c->SetSectionCount(1) != 0 || c->SetPageCount(0, 1) != 0) return nullptr;
  c->sections[0].Type = kSectionMain;
  if (c->sections[0].pages[0].SetType(c->documentKind, kPageSchematic, "Main") != 0) return nullptr;
  return c;
}

}  // namespace orvx::testing_support

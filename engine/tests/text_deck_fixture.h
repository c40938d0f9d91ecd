// A part fixture reading SPICE text as the program does: a definition table
// on the context, the model tables, the statement readers and the expansion
// handlers; Expand runs every item of the generated circuit through its
// type's expansion.
#pragma once

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "catalog/spice_dispatch.h"
#include "circuit/component_def.h"
#include "engine/context/define_table.h"
#include "engine/context/measure_statement.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/expansion.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/part_fixture.h"

namespace orvx::testing_support {

class TextDeckFixture : public PartFixture {
 protected:
  void SetUp() override {
    PartFixture::SetUp();
    table.context = &context;
    context.definitions = &table;
    InitModelTypeTable();
    PrepareModelTables();
    RegisterSpiceReaders();
    savedCompiler_ = SetMeasureTextCompiler(nullptr);
    InstallExpansionHandlers();
  }
  void TearDown() override {
    // The installed measurement compiler changes what later parses check.
    SetMeasureTextCompiler(savedCompiler_);
    ClearSpiceStatementReaders();
    FreeModelRecords(context);
    PartFixture::TearDown();
  }
  int Expand() {
    for (CNode* n = context.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent) continue;
      auto* part = static_cast<ComponentItem*>(item);
      const ComponentGenerateHandler handler = FindGenerateHandler(ComponentTypeRow(part->definition->type).generate);
      if (!handler) return -1;
      if (const int r = handler(context, *part)) return r;
    }
    return 0;
  }
  CDefineTable table;

 private:
  MeasureTextCompiler savedCompiler_ = nullptr;
};

}  // namespace orvx::testing_support

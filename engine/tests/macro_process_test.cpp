// The top-level scopes set up for a generation: the global scope and the
// document's own, with any expanded instances of a former run gone.
#include "engine/gen/macro_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalog/component_type.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

TEST(TopLevelScopes, GlobalAndDocumentScopesReplaceFormerInstances) {
  std::unique_ptr<CThread> context{ConstructSchematicThread()};
  testing_support::SchematicBuilder b(*context);
  DrawingItem* r1 = b.Resistor(10, 10);
  ASSERT_EQ(context->AddMacroInstance(kRowMacro, "X1", nullptr), 2);
  b.InInstance(b.Resistor(20, 10), 2);

  ASSERT_EQ(InitTopLevelScopes(*context), 0);
  ASSERT_EQ(context->instanceCount, 2);
  EXPECT_EQ(context->instances[0].kind, kRowSubckt);
  EXPECT_STREQ(context->instances[0].name, "'GLOBAL'");
  EXPECT_EQ(context->instances[1].kind, kRowMacro);
  EXPECT_STREQ(context->instances[1].name, "");
  EXPECT_EQ(context->instances[1].firstItem, r1);
  // The former instance's copy went with it.
  EXPECT_EQ(context->items.head, r1);
  EXPECT_EQ(context->items.head->next, nullptr);
  EXPECT_EQ(MakeScopedName(context.get(), "r1", 1), "R1");
  context->FreeAllObjects();
}

}  // namespace
}  // namespace orvx

/*
 * Checks the values a new section file context starts with, the read option bits and the packing
 * of file versions.
 */
#include "circuit/section_file_context.h"

#include <gtest/gtest.h>

#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class SectionFileContextTest : public CircuitTest {};

TEST_F(SectionFileContextTest, Defaults) {
  SectionFileContext context;
  EXPECT_EQ(context.readOptions, 0u);
  EXPECT_EQ(context.analysisKind, -1);
  EXPECT_EQ(context.secondIndex, -1);
  EXPECT_DOUBLE_EQ(context.scale, 1.0);
  EXPECT_EQ(context.currentObject, nullptr);
  EXPECT_EQ(context.document, nullptr);
  EXPECT_EQ(context.word2, -1);
  EXPECT_FALSE(context.IsPaste());
  EXPECT_FALSE(context.Writing());
  EXPECT_EQ(context.font.height, kDefaultFontHeight);
  EXPECT_EQ(FontFaceName(context.font.face), "Arial");
  EXPECT_EQ(context.schematicPageDefaults.gridTextJustifyH, 2);
  EXPECT_EQ(kReadPositionsAsRead, 0x2u);
  EXPECT_EQ(kReadDefinitionsOnly, 0x8u);
  EXPECT_EQ(kReadSkipComponents, 0x10u);
  // The major number sits above the low 16 bits: 11 is 0xB, giving 0xB0000, plus minor 1.
  EXPECT_EQ(FileVersion(11, 1), 0xB0001u);
  context.readOptions = 0x60A2;
  EXPECT_TRUE(context.ReadsComponentErrorContext());
  // 0x6022 is the previous value without bit 0x80, so that bit alone turns the answer from true to
  // false.
  context.readOptions = 0x6022;
  EXPECT_FALSE(context.ReadsComponentErrorContext());
  // Both strings are heap copies handed to the context; the test does not release them itself.
  context.ownedText = str_dup("freed with the context");
  context.sectionTemplate.Name = str_dup("template");
}

}  // namespace
}  // namespace orvx

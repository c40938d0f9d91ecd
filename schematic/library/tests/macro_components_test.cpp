// Component definitions made for written macros: made once in the named
// library and group with the auto-macro shape, then made again in place.
#include "schematic/library/macro_components.h"

#include <gtest/gtest.h>

#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "core/errors/result_codes.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/shape_library.h"

namespace orvx {
namespace {

TEST(MacroComponentDef, MadeInTheGroupThenRemadeInPlace) {
  testing::ScratchFolder folder;
  const std::string file = folder.Path("parts.cmp");
  ComponentDef* made = nullptr;
  ASSERT_EQ(MakeMacroComponentDef(file.c_str(), "Fits", "AMP1", 22, 3, &made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->type, 22);
  EXPECT_EQ(made->PinCount(), 3);
  EXPECT_EQ(made->shape, &AutoMacroShape());
  EXPECT_EQ(made->shapeName, kAutoMacroDisplayName);
  ComponentLibrary* library = FindLibraryOfComponent(made);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->header.fileName, file);
  const ComponentGroup* group = library->root.FindById(made->group);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text, "Fits");

  // The same name again: the same record, its group kept, retyped.
  made->shapeName = "Other";
  ComponentDef* again = nullptr;
  ASSERT_EQ(MakeMacroComponentDef(file.c_str(), "Elsewhere", "AMP1", 22, 2, &again), 0);
  EXPECT_EQ(again, made);
  EXPECT_EQ(again->PinCount(), 2);
  EXPECT_EQ(again->shapeName, kAutoMacroDisplayName);
  EXPECT_EQ(library->root.FindById(again->group), group);
  EXPECT_EQ(library->Count(), 1);

  ComponentDef* none = nullptr;
  EXPECT_EQ(MakeMacroComponentDef(file.c_str(), "Fits", "", 22, 2, &none), kErrInvalidArgument);
  EXPECT_EQ(MakeMacroComponentDef(file.c_str(), "Fits", "AMP2", 22, -1, &none), kErrInvalidArgument);
  EXPECT_EQ(none, nullptr);
  RemoveAllLibraries();
}

}  // namespace
}  // namespace orvx

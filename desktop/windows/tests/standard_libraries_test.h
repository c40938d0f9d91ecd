// A Qt test suite that loads the standard libraries lying beside the tests'
// program, under a private data root, for the suite only.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "circuit/component_library.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/library_startup.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library_list.h"

namespace orvx::testing {

// The libraries are loaded once and shared by the tests of a suite, so a change one test makes to
// them is seen by the next.
class StandardLibrariesTest : public QtAppTest {
 protected:
  static void SetUpTestSuite() {
    QtAppTest::SetUpTestSuite();
    root_ = (std::filesystem::temp_directory_path() / "orvx_StandardLibraries_XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so root_ then holds the real folder name
    // that /ROOT: needs.
    ASSERT_NE(::mkdtemp(root_.data()), nullptr);
    CommandArgs args = {"/ROOT:" + root_};
    ASSERT_EQ(SetProgramFolders(&args), 0);
    ASSERT_EQ(LoadStartupLibraries(), 0);
  }
  static void TearDownTestSuite() {
    RemoveAllLibraries();
    FreePackageLibraries();
    for (ShapeLibraryList* list : {&ShapeLibraries(), &TitleBlockLibraries()})
      while (list->Count() > 0) RemoveShapeLibrary(*list, list->Count() - 1);
    FreeProgramFolders();
    std::error_code ignored;
    // With an error_code, a folder that cannot be deleted does not throw out of the teardown.
    std::filesystem::remove_all(root_, ignored);
    QtAppTest::TearDownTestSuite();
  }
  static inline std::string root_;
};

}  // namespace orvx::testing

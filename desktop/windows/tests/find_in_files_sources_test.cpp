// The model files as find in files reads them: a binary library written by
// its own writer, a model-program document likewise; the first matching
// entry by name or text, and files that are not of the kind left out.
#include "desktop/windows/tools/find_in_files_sources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "tools/model/mdl_document.h"
#include "tools/models/model_library.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

TEST(FindInFilesSources, ModelLibraryAndProgramGiveTheirFirstMatchingEntry) {
  ScopedServicesReset reset;
  ScratchFolder folder;
  const std::string library = folder.Path("parts.lbr");
  {
    CLBRDoc doc;
    for (const char* name : {"D1N4148", "Q2N2222", "Q2N3904"}) {
      LibraryModel* model = doc.AddNewModel(1);
      ASSERT_NE(model, nullptr);
      std::strcpy(model->name, name);
      if (model->memo) std::strcpy(model->memo, std::strcmp(name, "Q2N2222") == 0 ? "general purpose" : "");
    }
    ASSERT_EQ(doc.WriteLibraryFile(library), 0);
  }
  FindInFilesEntryHit hit;
  ASSERT_TRUE(SearchModelLibraryFile(library, "q2n3904", &hit));
  EXPECT_EQ(hit.name, "Q2N3904");
  EXPECT_EQ(hit.index, 2);
  hit = {};
  ASSERT_TRUE(SearchModelLibraryFile(library, "PURPOSE", &hit));  // in the memo
  EXPECT_EQ(hit.index, 1);
  hit = {};
  ASSERT_TRUE(SearchModelLibraryFile(library, "Q2N", &hit));  // names are whole
  EXPECT_EQ(hit.index, -1);
  const std::string notLibrary = folder.Write("text.lbr", "* a SPICE library\n.MODEL D1 D\n");
  EXPECT_FALSE(SearchModelLibraryFile(notLibrary, "D1", &hit));

  const std::string program = folder.Path("parts.mdl");
  {
    CMDLDoc doc;
    MdlPart* first = doc.AddPart();
    MdlPart* second = doc.AddPart();
    ASSERT_TRUE(first && second);
    first->name = "DIODE1";
    second->name = "BJT1";
    second->author = "Bench Lab";
    ASSERT_EQ(doc.WriteFile(program), 0);
  }
  hit = {};
  ASSERT_TRUE(SearchModelProgramFile(program, "bench", &hit));
  EXPECT_EQ(hit.name, "BJT1");
  EXPECT_EQ(hit.index, 1);
  EXPECT_FALSE(SearchModelProgramFile(folder.Write("x.mdl", "not a document"), "x", &hit));
}

}  // namespace
}  // namespace orvx

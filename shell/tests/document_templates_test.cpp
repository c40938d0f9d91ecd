#include "shell/main_window/document_templates.h"

#include <gtest/gtest.h>

#include <set>

#include "core/lists/doc_list.h"

namespace orvx {
namespace {

// Every window kind 1 to 13 has exactly one template, and a lookup finds the
// row that makes it.
TEST(DocumentTemplates, OneTemplatePerWindowKind) {
  std::set<int> kinds;
  for (const DocumentTemplateRow& row : DocumentTemplates()) EXPECT_TRUE(kinds.insert(row.windowKind).second);
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  ASSERT_NE(FindDocumentTemplate(kKindFFT), nullptr);
  EXPECT_EQ(FindDocumentTemplate(kKindFFT)->resourceId, 154);
  EXPECT_STREQ(FindDocumentTemplate(kKindThumbnail)->frame, "CG2DFrame");
  EXPECT_EQ(FindDocumentTemplate(0), nullptr);
}

}  // namespace
}  // namespace orvx

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "desktop/gui/dialog_template_parts.h"

using namespace orvx;

// The lookup stops at the first part that holds an id, so an id written in
// two parts would hide one of its templates.
TEST(DialogTemplates, AnIdStandsInOnePartAndIsFound) {
  std::set<int> ids;
  for (auto part : {dialog_templates::General(), dialog_templates::Analysis(), dialog_templates::Schematic(),
                    dialog_templates::Editors()})
    for (const DialogTemplate& t : part) {
      EXPECT_TRUE(ids.insert(t.id).second) << "template " << t.id << " is written twice";
      EXPECT_EQ(FindDialogTemplate(t.id), &t) << t.id;
    }
  EXPECT_EQ(FindDialogTemplate(-1), nullptr);
}

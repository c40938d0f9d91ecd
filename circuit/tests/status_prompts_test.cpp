/*
 * Checks which status bar prompt number belongs to a place, given by a control and its part or by
 * a pane with its page kind and state flags.
 */
#include "circuit/status_prompts.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(StatusPrompts, ByPlace) {
  auto at = [](int control, int part) {
    PromptPlace p;
    p.control = control;
    p.controlPart = part;
    return StatusPromptFor(p);
  };
  // Control and part together choose the prompt; an unknown control such as 4000 gives 0.
  EXPECT_EQ(at(12450, 2), 19200);
  EXPECT_EQ(at(12453, 5), 19203);
  EXPECT_EQ(at(12451, 1), 12450);
  EXPECT_EQ(at(12457, 4), 19206);
  EXPECT_EQ(at(12455, 0), 12454);
  EXPECT_EQ(at(101, 0), 17886);
  EXPECT_EQ(at(12389, 0), 17894);
  EXPECT_EQ(at(4000, 0), 0);

  PromptPlace pane;
  EXPECT_EQ(StatusPromptFor(pane), 0);  // outside every pane
  pane.pageKind = kPageKindText;
  EXPECT_EQ(StatusPromptFor(pane), 17884);
  pane.pageKind = kPageKindInfo;
  EXPECT_EQ(StatusPromptFor(pane), 17885);
  pane.pageKind = kPageKindSchematic;
  EXPECT_EQ(StatusPromptFor(pane), 17887);
  // Flags set earlier stay on, so these steps show precedence: probing, live display, dynamic AC,
  // animated selection and the splitter each override those before.
  pane.probing = true;
  EXPECT_EQ(StatusPromptFor(pane), 17910);
  pane.liveDisplay = true;
  EXPECT_EQ(StatusPromptFor(pane), 17914);
  pane.dynamicAc = true;
  EXPECT_EQ(StatusPromptFor(pane), 17913);
  pane.animatedSelected = true;
  EXPECT_EQ(StatusPromptFor(pane), 17901);
  pane.onSplitter = true;
  EXPECT_EQ(StatusPromptFor(pane), 17889);
}

}  // namespace
}  // namespace orvx

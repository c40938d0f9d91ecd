/*
 * Drives the handling of a macro's .PARAMETERS statement: finding it, passing its values,
 * reporting what is wrong and writing the results back as attributes or as one text. The fixture
 * holds a context, its define table, a part and the scope of the macro made for that part.
 * Statement texts have to be placed before a pass, because the pass searches the context for them.
 * A pass leaves its values in the table row of that scope and its lists in a shared parameters
 * object, which later checks read, while error texts collect in a recording host.
 */
#include "engine/gen/macro_parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_expansion.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;

// A macro instance (scope 2) made for a part of the top level.
class MacroParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    table.context = &context;
    context.definitions = &table;
    scope = context.AddMacroInstance(kScopeSchematicMacro, "X1", nullptr);
    part = context.NewComponent();
    part->place.macroInstance = 1;
    part->place.placeKind = kPlaceTextLine;
    SetAttribute(part, kAttrIdPart, "X1");
  }
  void TearDown() override {
    // Members are destroyed in reverse order, the table before the context, so the context lets go
    // of the table while both still exist.
    context.definitions = nullptr;
    context.FreeAllObjects();
  }
  void Text(const char* text, int in) {
    GridTextItem* item = context.NewGridTextInInstance(in);
    item->place.macroInstance = in;
    item->place.placeKind = kPlaceTextLine;
    item->block.text = str_dup(text);
  }
  // Finds the statement of the macro and passes the parameters.
  int Pass(bool positional, std::vector<std::string> supplied = {}) {
    // The reset has to come before the supplied values are stored, or it would wipe them; it also
    // drops the names declared in the previous pass.
    parameters = MacroParameters{};
    table.Clear();  // each pass stands for a new instance
    parameters.supplied = std::move(supplied);
    // A nonzero code from the search is returned unchanged, and then nothing is passed.
    if (const int r = FindParametersStatement(context, kAnyTextKind, scope, parameters, part)) return r;
    return PassMacroParameters(context, parameters, positional, *part, -1, scope);
  }
  // Gives "?" for a name without an entry, so a parameter never passed can be told from one passed
  // with an empty value.
  std::string Passed(const char* name) {
    for (const DefineEntry& e : table.rows[static_cast<std::size_t>(scope)])
      if (e.name == name) return e.value;
    return "?";
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  CDefineTable table;
  ComponentItem* part = nullptr;
  MacroParameters parameters;
  int scope = 0;
};

TEST_F(MacroParametersTest, AttributesGiveValuesAndDefaultsFillIn) {
  Text(".PARAMETERS(A=1, b)", scope);
  SetAttribute(part, AttrName("Param:B"), "7");
  ASSERT_EQ(Pass(false), 0) << LastError();
  // Names are stored in upper case, b as B, and a default stays attached to its name.
  EXPECT_EQ(parameters.declared, (std::vector<std::string>{"A=1", "B"}));
  EXPECT_EQ(Passed("A"), "1");
  EXPECT_EQ(Passed("B"), "7");
  SetMacroParamAttributes(context, parameters, *part, false);
  const AttributeNode* fallback = FindAttribute(part, AttrName("$.P B"));
  ASSERT_NE(fallback, nullptr);
  // B is declared without a default, so its $.P attribute reads 0 while $XP holds the 7 given by
  // the part. A has no value from the part and gets no $XP attribute.
  EXPECT_STREQ(GetAttributeText(part, AttrName("$.P B")), "0");
  EXPECT_STREQ(GetAttributeText(part, AttrName("$XP B")), "7");
  EXPECT_EQ(FindAttribute(part, AttrName("$XP A")), nullptr);
  EXPECT_TRUE(fallback->displayFlags & 0x8000);
}

TEST_F(MacroParametersTest, MissingAndSurplusValues) {
  Text(".PARAMETERS(A=1,B)", scope);
  SetAttribute(part, kAttrIdFile, "AMPFILE(5)");
  SetAttribute(part, AttrName("Param:A"), "");
  EXPECT_EQ(Pass(false), kErrAlreadyReported);  // A empty takes 1, B has nothing
  EXPECT_TRUE(Contains(LastError(), "parameter B has no value")) << LastError();
  EXPECT_TRUE(Contains(LastError(), "Parameters required")) << LastError();
  EXPECT_TRUE(Contains(LastError(), "(A=1,B)")) << LastError();
  EXPECT_TRUE(Contains(LastError(), "(5)")) << LastError();

  // Positionally: "AMPFILE(5)" gives A = 5 and still nothing for B.
  EXPECT_EQ(Pass(true, {"5"}), kErrAlreadyReported);
  // The failing pass keeps what it had already passed, so A can be read although the result is an
  // error.
  EXPECT_EQ(Passed("A"), "5");
  // "AMPFILE(5,6,7)" has one value too many.
  ASSERT_EQ(Pass(true, {"5", "6", "7"}), 0);
  EXPECT_EQ(CheckSuppliedCount(context, parameters, *part), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "does not match")) << LastError();
  // "AMPFILE(5,6)" fits; a default used positionally counts as given.
  ASSERT_EQ(Pass(true, {"5", "6"}), 0);
  EXPECT_EQ(CheckSuppliedCount(context, parameters, *part), 0);

  // Values given to a macro that declares none: "None" stands for the
  // parameters required and, with no list in FILE, for those supplied.
  MacroParameters none;
  none.supplied = {"5"};
  SetAttribute(part, kAttrIdFile, "AMPFILE");
  EXPECT_EQ(CheckSuppliedCount(context, none, *part), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Parameters required")) << LastError();
  const std::string said = LastError();
  const std::size_t first = said.find("None");
  EXPECT_NE(first, std::string::npos) << said;
  // Starting four characters on skips the first "None", so this search has to find a second one.
  EXPECT_NE(said.find("None", first + 4), std::string::npos) << said;

  // In the attribute dialog a value still missing is passed empty.
  struct Dialog : IGenerationServices {
    bool AttributeDialogOpen() override { return true; }
  } dialog;
  SetGenerationServices(&dialog);
  const std::size_t reported = host.errorWindow.size();
  // EXPECT lets the test go on after a failure, so the local dialog is always unregistered before
  // it goes out of scope.
  EXPECT_EQ(Pass(false), 0);
  SetGenerationServices(nullptr);
  EXPECT_EQ(host.errorWindow.size(), reported);
  EXPECT_EQ(Passed("A"), "1");
  EXPECT_EQ(Passed("B"), "");
}

TEST_F(MacroParametersTest, StatementErrors) {
  struct Case {
    std::vector<const char*> texts;
    const char* message;
  } cases[] = {
      {{".PARAMETERS(A=1)", ".parameters(B=2)"}, "second .PARAMETERS"},
      {{".PARAMETERS A=1"}, "needs a list in parentheses"},
      {{".PARAMETERS(A=1"}, "needs a list in parentheses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    context.FreeAllObjects();
    // LastError reads the newest entry, so a message left from the previous case could otherwise
    // satisfy this one.
    host.errorWindow.clear();
    for (const char* text : c.texts) Text(text, scope);
    MacroParameters found;
    EXPECT_EQ(FindParametersStatement(context, kAnyTextKind, scope, found, part), kErrAlreadyReported);
    EXPECT_TRUE(Contains(LastError(), c.message)) << LastError();
  }
}

TEST_F(MacroParametersTest, ParamsTextOfTheTopLevel) {
  std::string text = "old";
  ASSERT_EQ(BuildParamsAttributeText(context, text), 0);
  // Without a statement the call succeeds and empties the text instead of leaving the old content.
  EXPECT_EQ(text, "");
  Text(".PARAMETERS(gain = 10, R)", 1);
  Text(".PARAMETERS(X)", scope);  // another scope's statement is not the top level's
  ASSERT_EQ(BuildParamsAttributeText(context, text), 0);
  // The blank before the equals sign is dropped and the one after it kept, and each entry ends in
  // a blank: "gain = 10" gives "GAIN= 10 ".
  EXPECT_EQ(text, "PARAMS: GAIN= 10 R ");
  Text(".PARAMETERS(Y)", 1);
  // A second statement in the same scope is an error, and the text is emptied rather than left
  // with the first list.
  EXPECT_EQ(BuildParamsAttributeText(context, text), kErrAlreadyReported);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace orvx

/*
 * Runs ToleranceSession without a window, against a circuit held in memory and dialogs that answer
 * from a script. A test opens a session, marks items in its public lists, and calls the matching
 * change method, which refills the next list: types, then models, then parameters and templates.
 * Applying a template or the LOT and DEV groups saves one undo state, edits the model's texts and
 * sends the changes to the circuit, which rewrites its statements. Ok keeps the result and Cancel
 * restores the saved state. Templates are kept in a file in a folder made for each test.
 */
#include "schematic/tolerances/tolerance_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/spice/model_binding.h"
#include "schematic/tolerances/tolerance_text.h"

namespace orvx {
namespace {

// A circuit of sections with parts and .MODEL statements, kept as the given
// parameter texts of each model; a snapshot stands for the undo state.
class FakeCircuit final : public IToleranceCircuit {
 public:
  struct Model {
    int type = -1;
    std::map<int, std::string> given;  // parameter index -> text as written
    // Separate from given: the session edits these texts in place, while BackAnnotate changes
    // given.
    std::vector<std::string> texts;    // the record's texts, made on first use
  };
  struct Section {
    std::string name;
    std::vector<TolerancePart> parts;
    std::map<std::string, Model> models;
  };
  std::vector<Section> sections;
  // A full copy of all sections with one level of depth; a second SaveUndo overwrites the first.
  std::vector<Section> saved;
  std::vector<std::string> undoLabels;
  int undos = 0;
  int closes = 0;
  void DialogClosed() override { ++closes; }
  // Holds every change received, including those BackAnnotate then skips.
  std::vector<ToleranceChange> written;

  int SectionCount() const override { return static_cast<int>(sections.size()); }
  std::string SectionName(int s) const override { return sections[static_cast<std::size_t>(s)].name; }
  int FindSectionByName(std::string_view name) const override {
    for (int s = 0; s < SectionCount(); ++s)
      if (str_equal_nocase(sections[static_cast<std::size_t>(s)].name, name)) return s;
    return -1;
  }
  // Works on a copy of the parts and fills in each model's type. A part whose name matches no
  // model, such as R3 with its blank name, gets -1.
  std::vector<TolerancePart> OfferedParts(int s) override {
    std::vector<TolerancePart> parts = sections[static_cast<std::size_t>(s)].parts;
    for (TolerancePart& p : parts) {
      auto m = sections[static_cast<std::size_t>(s)].models.find(p.modelName);
      p.modelType = m != sections[static_cast<std::size_t>(s)].models.end() ? m->second.type : -1;
    }
    return parts;
  }
  // Returns null when the name is unknown or belongs to another type. The pointer leads into the
  // circuit's own data, so edits through it are lasting, and it must not be kept across UndoLast,
  // which replaces the sections.
  std::vector<std::string>* ModelTexts(int s, int type, std::string_view name) override {
    auto& models = sections[static_cast<std::size_t>(s)].models;
    auto m = models.find(std::string(name));
    if (m == models.end() || m->second.type != type) return nullptr;
    Model& model = m->second;
    // Empty means not built yet. A test that changes given afterwards has to clear texts, or the
    // old ones are returned.
    if (model.texts.empty())
      for (int k = 0; k < ListedParamCount(type); ++k) {
        auto g = model.given.find(k);
        model.texts.push_back(g != model.given.end() ? g->second
                                                     : FormatModelParamValue(NewModelValue(type, k, true), k, type));
      }
    return &model.texts;
  }
  void SaveUndo(const char* label) override {
    undoLabels.push_back(label);
    saved = sections;
  }
  void UndoLast() override {
    ++undos;
    sections = saved;
  }
  // Each entry rewrites the parameter of the model's statement from the
  // statement's own text, with the new LOT and DEV parts.
  void BackAnnotate(int s, const std::vector<ToleranceChange>& changes, const FormatSpec&) override {
    for (const ToleranceChange& c : changes) {
      written.push_back(c);
      // For "RES RMOD(R)" blank is 3 and open is 8, so the name is the 4 characters from 4,
      // "RMOD", and the parameter the 11 - 8 - 2 = 1 character from 9, "R".
      const std::size_t blank = c.label.find(' '), open = c.label.find('(');
      const std::string name = c.label.substr(blank + 1, open - blank - 1);
      const std::string parameter = c.label.substr(open + 1, c.label.size() - open - 2);
      auto m = sections[static_cast<std::size_t>(s)].models.find(name);
      if (m == sections[static_cast<std::size_t>(s)].models.end()) continue;
      Model& model = m->second;
      const int k = ModelParamIndex(model.type, parameter);
      auto g = model.given.find(k);
      const ToleranceTextParts now = SplitToleranceText(g != model.given.end() ? g->second : "");
      // A missing optional keeps the statement's own part, while a present but empty string
      // removes it.
      const std::string lot = c.lot ? *c.lot : now.lot, dev = c.dev ? *c.dev : now.dev;
      // A parameter the statement does not mention stays out of it unless it gets a tolerance;
      // otherwise applying a template would write defaults into the statement.
      if (g == model.given.end() && lot.empty() && dev.empty()) continue;
      // A tolerance needs a value to stand on, so an unmentioned parameter gets the default: R of
      // a new resistor model becomes "1 LOT=5%".
      const std::string value =
          now.value.empty() ? FormatModelParamValue(NewModelValue(model.type, k, true), k, model.type) : now.value;
      model.given[k] = JoinToleranceText(value, lot, dev);
    }
  }
  // Assigns the name to the listed parts and creates the model if it is new. Its given map starts
  // empty, so its texts come from the defaults.
  bool GiveModel(int s, int type, std::string_view name, const std::vector<std::string>& parts) override {
    Section& section = sections[static_cast<std::size_t>(s)];
    for (TolerancePart& p : section.parts)
      if (std::find(parts.begin(), parts.end(), p.name) != parts.end()) p.modelName = std::string(name);
    section.models[std::string(name)].type = type;
    return true;
  }

  // Builds the statement from given in the order of the parameter indexes, since the map is
  // sorted. An unknown model name makes at() throw.
  std::string Statement(const std::string& name, int s = 0) const {
    const Model& model = sections[static_cast<std::size_t>(s)].models.at(name);
    std::string text = ".MODEL " + name + " " + ModelTypeRow(model.type).Keyword + " (";
    bool first = true;
    for (const auto& [k, value] : model.given) {
      char param[64];
      GetModelParamName(param, sizeof param, model.type, k);
      text += (first ? "" : " ") + std::string(param) + "=" + value;
      first = false;
    }
    return text + ")";
  }
};

class ScriptDialogs final : public IToleranceDialogs {
 public:
  std::vector<std::string> names;  // typed into the template-name dialog, one per OK
  std::string modelName;
  int modelAsks = 0;
  std::vector<std::string> offeredParts;
  // An empty modelName plays the user pressing Cancel. The parts offered are kept for the test to
  // check.
  bool AskModelName(ToleranceModelNameRequest& request) override {
    ++modelAsks;
    offeredParts = request.parts;
    request.name = modelName;
    return !modelName.empty();
  }
  // Offers the scripted names one after another until accept takes one, as a user would retype
  // after a refusal. Each name is used up either way, and name is written only on success.
  bool AskTemplateName(std::string& name, const std::function<bool(const std::string&)>& accept) override {
    while (!names.empty()) {
      const std::string typed = names.front();
      names.erase(names.begin());
      if (accept(typed)) {
        name = typed;
        return true;
      }
    }
    return false;  // the user gave up: Cancel
  }
};

class Tolerances : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type table has to be filled before the lookups by name below.
    InitModelTypeTable();
    PrepareModelTables();
    host.mainWindow = true;
    // The host records messages, so a refused template name can be checked instead of being shown.
    Services::SetReportHost(&host);
    resistor = 14;
    diode = ModelTypeIndex("D");
    R = ModelParamIndex(resistor, "R");
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    folder = std::filesystem::temp_directory_path() /
             ("orvx_tolsession_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    FakeCircuit::Section s{"Main", {}, {}};
    // R1 and R2 share a model, R3 has none, and R4 and D1 have one each, so the lists show a
    // shared, a blank and a single entry.
    s.parts = {{"R1", "RMOD", -1, resistor}, {"R2", "RMOD", -1, resistor}, {"R3", "", -1, resistor},
               {"R4", "RALT", -1, resistor}, {"D1", "DMOD", -1, diode}};
    s.models["RMOD"].type = resistor;
    s.models["RMOD"].given[R] = "1K LOT=10%";
    s.models["RALT"].type = resistor;
    s.models["RALT"].given[R] = "2K";
    s.models["DMOD"].type = diode;
    circuit.sections.push_back(s);
  }
  void TearDown() override {
    // The services hold a plain pointer to host, which dies with the fixture.
    Services::SetReportHost(nullptr);
    std::filesystem::remove_all(folder);
  }
  // Replaces any earlier session, so a reference from a previous call is dead afterwards. The new
  // session is built before the old one is destroyed.
  ToleranceSession& Open() {
    session = std::make_unique<ToleranceSession>(&circuit, &dialogs, (folder / "Tolerance.dat").string());
    session->Open();
    return *session;
  }
  static std::vector<std::string> Texts(const std::vector<ToleranceSession::Item>& items) {
    std::vector<std::string> texts;
    for (const auto& item : items) texts.push_back(item.text);
    return texts;
  }
  // Matches by prefix because the item texts go on with part names or values. It adds to the
  // selection and clears nothing, so a second call widens it.
  static void Pick(std::vector<ToleranceSession::Item>& items, std::initializer_list<std::string_view> prefixes) {
    for (auto& item : items)
      for (std::string_view p : prefixes)
        if (item.text.starts_with(p)) item.selected = true;
  }
  // Types: resistors; models as given; then the parameter lists follow.
  void ChooseModels(ToleranceSession& s, std::initializer_list<std::string_view> models) {
    Pick(s.types, {GetModelTypeName(resistor)});
    s.TypeSelectionChanged();
    Pick(s.models, models);
    s.ModelSelectionChanged();
  }
  // Reads the statement's text, which shows what reached the circuit rather than what the session
  // displays.
  std::string RText(const std::string& model) { return circuit.sections[0].models.at(model).given.at(R); }

  doubles::RecordingReportHost host;
  FakeCircuit circuit;
  ScriptDialogs dialogs;
  // Declared after circuit and dialogs, whose addresses it holds, so it is destroyed before them.
  std::unique_ptr<ToleranceSession> session;
  std::filesystem::path folder;
  int resistor = 14, diode = -1, R = -1;
};

TEST_F(Tolerances, ListsNarrowFromTypesToModelsToParameters) {
  ToleranceSession& s = Open();
  std::vector<std::string> typeNames{GetModelTypeName(diode), GetModelTypeName(resistor)};
  // The list is ordered by name, not by type index.
  std::sort(typeNames.begin(), typeNames.end());
  EXPECT_EQ(Texts(s.types), typeNames);
  EXPECT_TRUE(s.models.empty());
  EXPECT_TRUE(s.templates.empty());

  Pick(s.types, {GetModelTypeName(resistor)});
  s.TypeSelectionChanged();
  EXPECT_EQ(Texts(s.models), (std::vector<std::string>{"<Blank> (R3)", "RALT (R4)", "RMOD (R1,R2)"}));
  EXPECT_TRUE(s.controls.selectModels);
  EXPECT_FALSE(s.controls.saveTemplate);

  Pick(s.models, {"RMOD"});
  s.ModelSelectionChanged();
  ASSERT_FALSE(s.parameters.empty());
  EXPECT_EQ(s.parameters[0].text, "R=1K LOT=10%");
  for (const auto& p : s.parameters) {
    // The text before '=' is the parameter name: "R=1K LOT=10%" gives "R".
    const int k = ModelParamIndex(resistor, p.text.substr(0, p.text.find('=')));
    EXPECT_TRUE(ParameterTakesTolerance(resistor, k)) << p.text;
  }
  EXPECT_EQ(Texts(s.templates), (std::vector<std::string>{"E12", "E24", "E48", "E96"}));
  EXPECT_TRUE(s.controls.saveTemplate);
  EXPECT_FALSE(s.controls.apply);
  EXPECT_FALSE(s.controls.applyTemplate);
  // Setting the flag alone changes no button; the call after it updates the controls.
  s.templates[1].selected = true;
  s.TemplateSelectionChanged();
  EXPECT_TRUE(s.controls.applyTemplate);

  // Two models whose R differs: one item with mixed data.
  Pick(s.models, {"RALT"});
  // RMOD is still selected, so two models are compared: "1K LOT=10%" against "2K".
  s.ModelSelectionChanged();
  EXPECT_EQ(s.parameters[0].text, "R=<Mixed Data>");
  EXPECT_EQ(std::count_if(s.parameters.begin(), s.parameters.end(),
                          [](const auto& p) { return p.text.starts_with("R="); }),
            1);

  // Models of two types share no template.
  Pick(s.types, {GetModelTypeName(diode)});
  s.TypeSelectionChanged();
  // With resistor and diode models selected together there is no common type, which is reported as
  // -1.
  s.SelectAllModels(true);
  EXPECT_EQ(s.CommonModelType(), -1);
  EXPECT_TRUE(s.templates.empty());
  EXPECT_FALSE(s.controls.applyTemplate);
}

TEST_F(Tolerances, ApplyingE24RewritesTheModelAndCancelTakesItAllBack) {
  // Gives the model a tolerance that E24 has no entry for. Applying the template must remove it
  // and leave the value: "0 DEV=1%" becomes "0".
  circuit.sections[0].models["RMOD"].given[ModelParamIndex(resistor, "TC1")] = "0 DEV=1%";
  ToleranceSession& s = Open();
  ChooseModels(s, {"RMOD"});
  s.templates[1].selected = true;  // E24
  s.TemplateSelectionChanged();
  s.ApplySelectedTemplate();
  EXPECT_EQ(circuit.Statement("RMOD"), ".MODEL RMOD RES (R=1K LOT=5% TC1=0)");
  EXPECT_EQ(s.parameters[0].text, "R=1K LOT=5%");
  ASSERT_FALSE(circuit.written.empty());
  EXPECT_EQ(circuit.written[0].label, "RES RMOD(R)");
  EXPECT_EQ(circuit.written[0].lot, "LOT=5%");
  // Present but empty, which tells the circuit to remove DEV; an absent optional would not equal
  // "".
  EXPECT_EQ(circuit.written[0].dev, "");

  // A second change saves no second undo state.
  s.SelectAllParameters(false);
  s.parameters[0].selected = true;
  s.lot.value = "1%";
  s.ApplyGroups();
  EXPECT_EQ(RText("RMOD"), "1K LOT=1%");
  // Two changes, one saved state: a second snapshot would make Cancel stop at the E24 result
  // instead of the text the dialog opened with.
  EXPECT_EQ(circuit.undoLabels, (std::vector<std::string>{"Change Tolerance"}));

  // The format is shared by the whole program, so Cancel has to put it back as well.
  SetFormatSpec(&ToleranceFormat(), "6");
  s.Cancel();
  EXPECT_EQ(circuit.undos, 1);
  EXPECT_EQ(circuit.closes, 1);
  EXPECT_EQ(RText("RMOD"), "1K LOT=10%");
  EXPECT_STREQ(ToleranceFormat().text, "3");
  EXPECT_TRUE(std::filesystem::exists(folder / "Tolerance.dat"));
}

TEST_F(Tolerances, GroupsSetKeepOrRemoveEachPart) {
  struct Case {
    const char* before;
    ToleranceSession::Group lot, dev;
    const char* after;
  };
  using G = ToleranceSession::Group;
  using S = ToleranceSession;
  // Setting writes the distribution parts only when they are chosen: "1" and "GAUSS" give
  // LOT/1/GAUSS=5%, while "None" and "Default" are left out. Setting with an empty value removes
  // the part, as in the fourth row. A parameter whose value is "undefined" keeps its text whatever
  // is set.
  const Case cases[] = {
      {"1K", G{S::kSet, "None", "Default", "5%"}, G{S::kKeep, "None", "Default", ""}, "1K LOT=5%"},
      {"1K", G{S::kSet, "1", "GAUSS", "5%"}, G{S::kKeep, "None", "Default", ""}, "1K LOT/1/GAUSS=5%"},
      {"1K LOT=2% DEV=1%", G{S::kSet, "None", "UNIFORM", "3%"}, G{S::kKeep, "None", "Default", ""}, "1K LOT/UNIFORM=3% DEV=1%"},
      {"1K LOT=2% DEV=1%", G{S::kSet, "4", "Default", ""}, G{S::kKeep, "None", "Default", ""}, "1K DEV=1%"},
      {"1K LOT=2% DEV=1%", G{S::kKeep, "None", "Default", ""}, G{S::kRemove, "None", "Default", ""}, "1K LOT=2%"},
      {"1K LOT=2%", G{S::kKeep, "None", "Default", ""}, G{S::kSet, "None", "WCASE", "1%"}, "1K LOT=2% DEV/WCASE=1%"},
      {"undefined LOT=2%", G{S::kSet, "None", "Default", "9%"}, G{S::kKeep, "None", "Default", ""}, "undefined LOT=2%"},
  };
  for (const Case& c : cases) {
    circuit.sections[0].models["RMOD"].given[R] = c.before;
    // The texts cached by the previous case would hide the new statement.
    circuit.sections[0].models["RMOD"].texts.clear();
    circuit.written.clear();
    ToleranceSession& s = Open();
    ChooseModels(s, {"RMOD"});
    s.parameters[0].selected = true;
    s.ParameterSelectionChanged();
    EXPECT_TRUE(s.controls.apply);
    s.lot = c.lot;
    s.dev = c.dev;
    // Called again because the group modes were changed directly, and lotFields depends on them.
    s.ParameterSelectionChanged();
    EXPECT_EQ(s.controls.lotFields, c.lot.mode == S::kSet) << c.before;
    s.ApplyGroups();
    // Checks the text the session edited itself; BackAnnotate of the fake circuit does not touch
    // it.
    EXPECT_EQ(circuit.sections[0].models["RMOD"].texts[static_cast<std::size_t>(R)], c.after) << c.before;
    ASSERT_EQ(circuit.written.size(), 1u) << c.before;
    // Keeping is sent as no value at all, setting and removing as a value that may be empty.
    EXPECT_EQ(circuit.written[0].lot.has_value(), c.lot.mode != S::kKeep);
    s.Ok();
  }
}

TEST_F(Tolerances, TemplatesAreSavedRenamedAndDeleted) {
  circuit.sections[0].models["RMOD"].given[R] = "1K LOT=2% DEV=0.5%";
  ToleranceSession& s = Open();
  ChooseModels(s, {"RMOD"});
  // "e12" clashes with E12 because names are compared without regard to case, so the dialog goes
  // on to "Precise".
  dialogs.names = {"e12", "Precise"};  // the first is refused
  s.SaveModelAsTemplate();
  ASSERT_FALSE(host.dialogs.empty());
  // The message may be in either field, so both are searched.
  EXPECT_NE((host.dialogs.back().text + host.dialogs.back().formattedText).find("Name already used."),
            std::string::npos);
  ASSERT_EQ(s.TemplateList().size(), 5);
  // A reference into the session's list, used only before the renames and the deletion below
  // change that list.
  const ToleranceTemplate& made = s.TemplateList()[4];
  EXPECT_EQ(made.Name, "Precise");
  // The template takes the LOT and DEV parts and leaves out the value 1K. A parameter without
  // tolerances is stored as an empty text.
  EXPECT_EQ(made.Values[static_cast<std::size_t>(R)], "LOT=2% DEV=0.5%");
  EXPECT_EQ(made.Values[static_cast<std::size_t>(ModelParamIndex(resistor, "TC1"))], "");
  EXPECT_EQ(Texts(s.templates).back(), "Precise");

  // Renaming to another template's name is refused; to its own name in
  // another case is taken.
  s.templates[4].selected = true;
  dialogs.names = {"E24", "PRECISE"};
  s.RenameTemplate();
  EXPECT_EQ(s.TemplateList()[4].Name, "PRECISE");
  dialogs.names = {"E24"};  // refused, then Cancel: the name stays
  s.templates[4].selected = true;
  s.RenameTemplate();
  EXPECT_EQ(s.TemplateList()[4].Name, "PRECISE");

  s.templates[0].selected = true;
  s.TemplateSelectionChanged();
  EXPECT_TRUE(s.controls.deleteTemplate);
  s.DeleteTemplate();
  // E12 can be deleted like a template of the user's own, and the others move up.
  EXPECT_EQ(Texts(s.templates), (std::vector<std::string>{"E24", "E48", "E96", "PRECISE"}));
  s.Ok();

  ToleranceTemplateList again;
  // Read into a fresh list, so the checks see what was written to the file and not what the
  // session holds.
  LoadToleranceTemplates(again, (folder / "Tolerance.dat").string());
  ASSERT_EQ(again.size(), 4);
  EXPECT_EQ(again[3].Name, "PRECISE");
  EXPECT_EQ(again[3].Values[static_cast<std::size_t>(R)], "LOT=2% DEV=0.5%");
}

TEST_F(Tolerances, PartsWithoutAModelAreGivenOneFirst) {
  ToleranceSession& s = Open();
  ChooseModels(s, {"<Blank>"});
  s.parameters[0].selected = true;
  s.lot.value = "5%";
  dialogs.modelName = "RNEW";
  s.ApplyGroups();
  // Applying to a blank entry asks for a model name first and assigns it to the blank parts; the
  // tolerance then goes to that new model.
  EXPECT_EQ(dialogs.modelAsks, 1);
  EXPECT_EQ(dialogs.offeredParts, (std::vector<std::string>{"R3"}));
  EXPECT_EQ(circuit.sections[0].parts[2].modelName, "RNEW");
  EXPECT_EQ(circuit.Statement("RNEW"), ".MODEL RNEW RES (R=1 LOT=5%)");
  // The blank entry is gone because R3 was the one part without a model. The entry replacing it
  // comes back selected, so the user can go on working with it.
  EXPECT_EQ(Texts(s.models), (std::vector<std::string>{"RALT (R4)", "RMOD (R1,R2)", "RNEW (R3)"}));
  EXPECT_TRUE(s.models[2].selected);
  s.Cancel();
  // The undo state must therefore be saved before the model is given, not just before its
  // tolerance is written.
  EXPECT_EQ(circuit.sections[0].parts[2].modelName, "");
}

TEST_F(Tolerances, SectionsPrefixTheirModelsAndKeepTheirChanges) {
  FakeCircuit::Section second{"Amp", {{"R9", "RMOD", -1, resistor}}, {}};
  second.models["RMOD"].type = resistor;
  second.models["RMOD"].given[R] = "5K";
  circuit.sections.push_back(second);
  ToleranceSession& s = Open();
  // With more than one section the entries carry the section name, which tells the two models
  // named RMOD apart.
  ChooseModels(s, {"Amp:RMOD"});
  EXPECT_EQ(Texts(s.models),
            (std::vector<std::string>{"Amp:RMOD (R9)", "Main:<Blank> (R3)", "Main:RALT (R4)", "Main:RMOD (R1,R2)"}));
  std::string name;
  // Returns the index of the section, 1 for Amp, and gives the name without its prefix.
  EXPECT_EQ(s.GetModelSelection(0, &name), 1);
  EXPECT_EQ(name, "RMOD");
  EXPECT_EQ(s.parameters[0].text, "R=5K");
  s.parameters[0].selected = true;
  s.lot.value = "1%";
  s.ApplyGroups();
  EXPECT_EQ(circuit.Statement("RMOD", 1), ".MODEL RMOD RES (R=5K LOT=1%)");
  // The model of the same name in the first section must stay as it was.
  EXPECT_EQ(RText("RMOD"), "1K LOT=10%");
}

// Without a window the command changes nothing.
TEST_F(Tolerances, WithoutAWindowNothingOpens) {
  // The result is 2 when no dialog opens; no undo state is saved and the circuit is not told of a
  // closing.
  EXPECT_EQ(EditTolerances(circuit, &dialogs), 2);
  EXPECT_TRUE(circuit.undoLabels.empty());
  EXPECT_EQ(circuit.closes, 0);
}

}  // namespace
}  // namespace orvx

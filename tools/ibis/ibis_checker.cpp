/*
 * Parses IBIS text line by line into an IbisData tree, counting and reporting what it finds wrong.
 * Run loads a file and hands it to ValidateText, which cuts the text into lines for a Parser.
 * There a bracketed keyword picks the section and the object to fill, and the data lines after it
 * are read by that section's rules. Checks that need the whole text, such as pins naming models,
 * run once at the end. Findings go through Error and Warning, which share the counters and the
 * report string, and parsing carries on after them.
 */
#include "tools/ibis/ibis_checker.h"

#include "engine/gen/spice_names.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

namespace orvx {

namespace {

constexpr std::size_t kMaxLineLength = 1024;  // longer lines are cut (and reported)
constexpr std::size_t kMaxTableRows = 1000;   // rows beyond this are dropped (and reported)

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, so bytes above 127 must go through unsigned char
  // first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Keyword names compare case-insensitively with blanks and underscores alike.
std::string KeywordKey(std::string_view s) {
  // "Power_Clamp" becomes "power clamp", so the names Keyword compares against must be written in
  // lower case with blanks.
  std::string out = Lower(s);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// Splits at white space and at '=', so "Vinl = 0.8V" and "Vinl=0.8V" both give the two tokens
// "Vinl" and "0.8V". Runs of separators give no empty tokens.
std::vector<std::string> Tokens(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '=')) ++i;
    std::size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != '=') ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// An IBIS number: a decimal value, an optional scale letter and any unit
// letters after it ("0.6ns", "5pF", "1.2V"). False when it is not one.
bool ParseNumber(const std::string& token, double& value) {
  if (token.empty()) return false;
  const char* begin = token.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value)) return false;
  // strtod takes hexadecimal and "inf"/"nan" forms that are no IBIS numbers.
  for (const char* p = begin; p < end; ++p)
    if (std::isalpha(static_cast<unsigned char>(*p)) && *p != 'e' && *p != 'E') return false;
  // The scale letter is case-sensitive where it matters: "5m" is 0.005 but "5M" is 5e6. In "1.2V"
  // the letter is no scale, so the factor stays 1.
  double scale = 1;
  switch (*end) {
    case 'T': scale = 1e12; break;
    case 'G': scale = 1e9; break;
    case 'M': scale = 1e6; break;
    case 'k': case 'K': scale = 1e3; break;
    case 'm': scale = 1e-3; break;
    case 'u': scale = 1e-6; break;
    case 'n': scale = 1e-9; break;
    case 'p': scale = 1e-12; break;
    case 'f': scale = 1e-15; break;
    default: break;
  }
  // The check starts at the scale letter itself, since that is a letter too. "0.6ns" passes as 0.6
  // times 1e-9, while "5p2" fails on the digit.
  for (const char* p = end; *p; ++p)
    if (!std::isalpha(static_cast<unsigned char>(*p))) return false;
  // Scaling can overflow a value that was finite before, hence the second finiteness test.
  value *= scale;
  return std::isfinite(value);
}

// Says how the next data lines are read: Keyword sets it and Data switches on it. None makes a
// data line an error, while Ignore swallows the lines under a keyword that is not used.
enum class Section {
  None, Text, Package, Pin, Selector, Model, Table, Ramp, Waveform, Ignore
};

// State of one pass over one text. The pointers reach into the vectors and strings of data, so
// they hold only until the vector they point into grows; Keyword clears or retakes them before
// that matters. A new section that uses a pointer must set it together with section, because Data
// dereferences some of them unchecked.
struct Parser {
  CIbisChecker& checker;
  IbisData& data;
  char commentChar = '|';
  Section section = Section::None;
  std::string* textField = nullptr;
  IbisModel* model = nullptr;
  IbisTable* table = nullptr;
  IbisWaveform* wave = nullptr;
  int line = 0;
  bool sawVersion = false, ended = false;

  IbisComponent* Component() { return data.components.empty() ? nullptr : &data.components.back(); }

  // Reads a value slot; false (reported) when it is neither a number nor "NA".
  bool Slot(const std::string& token, IbisTriple& t, int slot) {
    // "NA" is a valid entry but leaves t.v alone, so a caller that needs a number must check the
    // state as well as the result.
    if (Lower(token) == "na") {
      t.state[slot] = kIbisNA;
      return true;
    }
    double v = 0;
    if (!ParseNumber(token, v)) {
      checker.Error(line, "Invalid number '%s'", token.c_str());
      return false;
    }
    // The value is parsed into a local first, so a bad token leaves the slot as it was.
    t.v[slot] = v;
    t.state[slot] = kIbisGiven;
    return true;
  }

  // Reads up to three values in the order typ, min, max, starting at token first. With "C_comp 5pF
  // 4pF 6pF" and first = 1, slots 0 to 2 get 5e-12, 4e-12 and 6e-12. Missing trailing values leave
  // their slots untouched.
  void Triple(const std::vector<std::string>& tok, std::size_t first, IbisTriple& t) {
    for (int s = 0; s < 3 && first + s < tok.size(); ++s) Slot(tok[first + s], t, s);
  }

  // Opens the section for a keyword: key has been through KeywordKey, and rest is what follows the
  // ']'. Keywords that apply anywhere are tried first, then those that need a component, and last
  // those that need an open model. Each path must leave section set, or the next lines would be
  // read by the previous keyword's rules.
  void Keyword(const std::string& key, std::string_view rest) {
    const std::vector<std::string> tok = Tokens(rest);
    // A non-empty token list proves that rest has a non-blank character. Without that,
    // find_first_not_of could return npos and substr would throw.
    const std::string arg = tok.empty() ? std::string() : std::string(rest.substr(rest.find_first_not_of(" \t")));
    auto text = [&](std::string& field) {
      // The keyword line's own text replaces the field, so a repeated keyword starts it afresh;
      // the lines below it are then appended through textField by Data.
      field = arg;
      while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back()))) field.pop_back();
      textField = &field;
      section = Section::Text;
    };
    // Cleared before any branch can add a component or model, since that may reallocate the
    // vectors these pointers reach into.
    textField = nullptr;
    table = nullptr;
    wave = nullptr;
    if (key == "ibis ver") { text(data.ibisVer); sawVersion = true; return; }
    if (key == "file name") return text(data.fileName);
    if (key == "file rev") return text(data.fileRev);
    if (key == "date") return text(data.date);
    if (key == "source") return text(data.source);
    if (key == "notes") return text(data.notes);
    if (key == "disclaimer") return text(data.disclaimer);
    if (key == "copyright") return text(data.copyright);
    if (key == "comment char") {
      if (!tok.empty() && !tok[0].empty() && std::ispunct(static_cast<unsigned char>(tok[0][0])))
        commentChar = tok[0][0];
      else
        checker.Error(line, "Invalid [Comment Char]");
      section = Section::None;
      return;
    }
    // Later lines are still counted by Line but no longer parsed.
    if (key == "end") { ended = true; section = Section::None; return; }
    if (key == "component") {
      data.components.emplace_back();
      if (tok.empty()) checker.Error(line, "[Component] has no name");
      else data.components.back().name = tok[0];
      // A new component closes the open model, so a model keyword such as [Pullup] now needs
      // another [Model] before it.
      model = nullptr;
      section = Section::None;
      return;
    }
    if (key == "manufacturer" || key == "package" || key == "pin") {
      IbisComponent* c = Component();
      // This test is what lets Data use Component() without a null check in the Package and Pin
      // sections.
      if (!c) {
        checker.Error(line, "[%s] outside a [Component]", key.c_str());
        section = Section::Ignore;
        return;
      }
      if (key == "manufacturer") { text(c->manufacturer); return; }
      if (key == "package") c->hasPackage = true;
      section = key == "package" ? Section::Package : Section::Pin;
      return;
    }
    if (key == "model selector") {
      data.selectors.emplace_back();
      if (!tok.empty()) data.selectors.back().name = tok[0];
      else checker.Error(line, "[Model Selector] has no name");
      section = Section::Selector;
      return;
    }
    if (key == "model") {
      data.models.emplace_back();
      // Taken again after each emplace_back, because growth may have moved the earlier models.
      model = &data.models.back();
      model->line = line;
      if (tok.empty()) checker.Error(line, "[Model] has no name");
      else model->name = tok[0];
      CheckName(model->name);
      section = Section::Model;
      return;
    }
    // From here on keywords belong to a model. With none open, the listed ones are skipped
    // silently and others draw a warning; either way their data lines are ignored.
    if (!model) {
      static const char* const kIgnored[] = {"model spec", "receiver thresholds", "diff pin",
                                             "series pin mapping", "series switch groups",
                                             "pin mapping", "define package model",
                                             "ibis ver", "temperature range", "add submodel"};
      bool known = false;
      for (const char* k : kIgnored) known = known || key == k;
      if (!known) checker.Warning(line, "Keyword [%s] is not recognized here", key.c_str());
      section = Section::Ignore;
      return;
    }
    IbisModel& m = *model;
    // Reference voltages sit on the keyword line itself: "[Voltage Range] 3.3V 3.0V 3.6V" fills
    // typ, min and max. The section goes back to Model so that subparameters may follow.
    auto reference = [&](IbisTriple& t) { Triple(tok, 0, t); section = Section::Model; };
    if (key == "voltage range") return reference(m.voltageRange);
    if (key == "pullup reference") return reference(m.pullupRef);
    if (key == "pulldown reference") return reference(m.pulldownRef);
    if (key == "power clamp reference") return reference(m.powerClampRef);
    if (key == "gnd clamp reference") return reference(m.gndClampRef);
    if (key == "temperature range") { section = Section::Model; return; }
    IbisTable* t = nullptr;
    if (key == "pullup") t = &m.pullup;
    else if (key == "pulldown") t = &m.pulldown;
    else if (key == "power clamp") t = &m.powerClamp;
    else if (key == "gnd clamp") t = &m.gndClamp;
    if (t) {
      // A duplicate is reported, then replaces the earlier table instead of adding rows to it.
      if (t->present) checker.Error(line, "Duplicate [%s] in model %s", key.c_str(), m.name.c_str());
      *t = IbisTable();
      t->present = true;
      table = t;
      section = Section::Table;
      return;
    }
    if (key == "ramp") {
      if (m.ramp.present) checker.Error(line, "Duplicate [Ramp] in model %s", m.name.c_str());
      m.ramp = IbisRamp();
      m.ramp.present = true;
      section = Section::Ramp;
      return;
    }
    if (key == "rising waveform" || key == "falling waveform") {
      auto& list = key == "rising waveform" ? m.rising : m.falling;
      // Past 100 waveforms in a list, the extra ones are reported and their lines ignored, and
      // wave stays null.
      if (list.size() >= 100) {
        checker.Error(line, "Too many waveforms in model %s", m.name.c_str());
        section = Section::Ignore;
        return;
      }
      wave = IbisNewWaveform(list);
      section = Section::Waveform;
      return;
    }
    static const char* const kModelIgnored[] = {"model spec", "receiver thresholds", "add submodel",
                                                "driver schedule", "on", "off", "ttgnd", "ttpower",
                                                "r series", "l series", "c series", "series current",
                                                "series mosfet", "rgnd", "rpower", "rac", "cac",
                                                "test data", "test load", "external model",
                                                "algorithmic model", "model selector"};
    bool known = false;
    for (const char* k : kModelIgnored) known = known || key == k;
    if (!known) checker.Warning(line, "Keyword [%s] is not recognized here", key.c_str());
    section = Section::Ignore;
  }

  // Names go into SPICE subcircuit and instance names, where separators
  // would break the netlist; the translator writes them as "_".
  void CheckName(const std::string& name) {
    // Returns at the first hit, so a name draws at most one warning however many separators it
    // holds. The name itself is stored unchanged.
    for (char c : name)
      if (c == ';' || c == '"' || std::strchr(kSpiceDelimiters, c)) {
        checker.Warning(line, "Name '%s' has characters SPICE reads as separators; they become '_'", name.c_str());
        return;
      }
  }

  // Adds one row: the first token goes to slot 0 of x, and the next up to three go to typ, min and
  // max of y. It also serves waveforms, where x is a time.
  void Row(IbisTable& t, const std::vector<std::string>& tok) {
    if (tok.size() < 2) {
      checker.Error(line, "Table row needs a voltage and a typ value");
      return;
    }
    if (t.rows.size() >= kMaxTableRows) {
      if (t.rows.size() == kMaxTableRows) checker.Error(line, "Table has more than %zu rows", kMaxTableRows);
      t.untouched = true;
      return;
    }
    IbisRow row;
    // Slot accepts "NA", so the state is tested too: a row cannot be placed without a real x
    // value. An unreadable number is reported twice, by Slot and here.
    if (!Slot(tok[0], row.x, 0) || row.x.state[0] != kIbisGiven) {
      checker.Error(line, "Table row without a voltage");
      t.untouched = true;
      return;
    }
    // A bad y value is reported by Slot but does not drop the row; that slot just keeps its
    // initial state.
    for (int s = 0; s < 3 && s + 1 < static_cast<int>(tok.size()); ++s) Slot(tok[s + 1], row.y, s);
    t.rows.push_back(row);
  }

  // Reads a line that is not a keyword, by the rules of the current section. The first token, in
  // lower case, selects the parameter where the section has named ones.
  void Data(std::string_view body) {
    const std::vector<std::string> tok = Tokens(body);
    if (tok.empty()) return;
    const std::string first = Lower(tok[0]);
    switch (section) {
      case Section::Text:
        if (textField) {
          if (!textField->empty()) *textField += '\n';
          // Trims the end only, so the indentation of continuation lines survives in the stored
          // text.
          std::string_view b = body;
          while (!b.empty() && std::isspace(static_cast<unsigned char>(b.back()))) b.remove_suffix(1);
          *textField += b;
        }
        break;
      case Section::Package: {
        // The Package section is entered only with a component present, so the pointer cannot be
        // null here.
        IbisComponent& c = *Component();
        IbisTriple* t = first == "r_pkg" ? &c.rPkg : first == "l_pkg" ? &c.lPkg : first == "c_pkg" ? &c.cPkg : nullptr;
        if (t) Triple(tok, 1, *t);
        else checker.Warning(line, "Unknown [Package] parameter '%s'", tok[0].c_str());
        break;
      }
      case Section::Pin: {
        if (first == "signal_name") break;  // column heading on its own line
        // Pin, signal and model are required; R, L and C may follow in that order, and each goes
        // into the typ slot.
        if (tok.size() < 3) {
          checker.Error(line, "[Pin] row needs a pin, a signal name and a model name");
          break;
        }
        IbisPin p;
        p.pin = tok[0];
        p.signal = tok[1];
        p.model = tok[2];
        CheckName(p.pin);
        if (tok.size() > 3) Slot(tok[3], p.rPin, 0);
        if (tok.size() > 4) Slot(tok[4], p.lPin, 0);
        if (tok.size() > 5) Slot(tok[5], p.cPin, 0);
        Component()->pins.push_back(p);
        break;
      }
      case Section::Selector:
        // Keeps the model name and drops any description after it.
        data.selectors.back().entries.push_back(tok[0]);
        break;
      case Section::Model: {
        IbisModel& m = *model;
        if (first == "model_type") {
          if (tok.size() < 2) { checker.Error(line, "Model_type has no value"); break; }
          const std::string want = Lower(tok[1]);
          m.type = IbisModelType::Unknown;
          // Matches against the names from IbisModelTypeName, so changing a name there changes
          // what is accepted here. The loop ends at SeriesSwitch, and a type numbered above it
          // would never match.
          for (int i = 1; i <= static_cast<int>(IbisModelType::SeriesSwitch); ++i)
            if (Lower(IbisModelTypeName(static_cast<IbisModelType>(i))) == want)
              m.type = static_cast<IbisModelType>(i);
          if (m.type == IbisModelType::Unknown)
            checker.Error(line, "Invalid Model_type '%s' in model %s", tok[1].c_str(), m.name.c_str());
        } else if (first == "polarity" && tok.size() > 1) {
          const std::string v = Lower(tok[1]);
          // Stored as 1 for non-inverting, 2 for inverting and 0 for anything else, which is also
          // reported. Enable uses the same pattern for active-high and active-low.
          m.polarity = v == "non-inverting" ? 1 : v == "inverting" ? 2 : 0;
          if (!m.polarity) checker.Error(line, "Invalid Polarity '%s'", tok[1].c_str());
        } else if (first == "enable" && tok.size() > 1) {
          const std::string v = Lower(tok[1]);
          m.enable = v == "active-high" ? 1 : v == "active-low" ? 2 : 0;
          if (!m.enable) checker.Error(line, "Invalid Enable '%s'", tok[1].c_str());
        } else if (first == "vinl" && tok.size() > 1) {
          Slot(tok[1], m.vinl, 0);
        } else if (first == "vinh" && tok.size() > 1) {
          Slot(tok[1], m.vinh, 0);
        } else if (first == "c_comp") {
          Triple(tok, 1, m.cComp);
        }  // other subparameters are accepted and not used
        break;
      }
      case Section::Table:
        Row(*table, tok);
        break;
      case Section::Ramp: {
        IbisRamp& r = model->ramp;
        if (first == "dv/dt_r" || first == "dv/dt_f") {
          IbisTriple& dv = first == "dv/dt_r" ? r.dvR : r.dvF;
          IbisTriple& dt = first == "dv/dt_r" ? r.dtR : r.dtF;
          // Each corner is one token holding voltage/time: "2.2/1.5n" gives dv 2.2 and dt 1.5e-9.
          // Blanks around the slash would split the pair into separate tokens and fail here. A
          // lone "NA" marks both halves.
          for (int s = 0; s < 3 && s + 1 < static_cast<int>(tok.size()); ++s) {
            const std::string& pair = tok[s + 1];
            const std::size_t slash = pair.find('/');
            if (slash == std::string::npos) {
              if (Lower(pair) == "na") {
                dv.state[s] = dt.state[s] = kIbisNA;
              } else {
                checker.Error(line, "Invalid ramp value '%s'", pair.c_str());
              }
              continue;
            }
            Slot(pair.substr(0, slash), dv, s);
            Slot(pair.substr(slash + 1), dt, s);
          }
        } else if (first == "r_load" && tok.size() > 1) {
          Slot(tok[1], r.rLoad, 0);
        } else {
          checker.Warning(line, "Unknown [Ramp] parameter '%s'", tok[0].c_str());
        }
        break;
      }
      case Section::Waveform: {
        IbisWaveform& w = *wave;
        IbisTriple* t = nullptr;
        int slot = 0;
        // The plain v_fixture fills the typ slot, while the _min and _max forms fill slots 1 and 2
        // of the same triple. The _dut parameters are accepted without being stored, and a line
        // with any other first token falls through to be read as a table row.
        if (first == "r_fixture") t = &w.rFixture;
        else if (first == "v_fixture") t = &w.vFixture;
        else if (first == "v_fixture_min") { t = &w.vFixture; slot = 1; }
        else if (first == "v_fixture_max") { t = &w.vFixture; slot = 2; }
        else if (first == "c_fixture") t = &w.cFixture;
        else if (first == "l_fixture") t = &w.lFixture;
        else if (first == "r_dut" || first == "l_dut" || first == "c_dut") break;
        if (t) {
          if (tok.size() > 1) Slot(tok[1], *t, slot);
          break;
        }
        // Borrows the waveform's rows in a temporary table so that Row's checks and row limit
        // apply here too. Moving them out and back avoids copying the list for each line.
        IbisTable rows;
        rows.rows = std::move(w.rows);
        Row(rows, tok);
        w.rows = std::move(rows.rows);
        break;
      }
      case Section::None:
        checker.Error(line, "Text outside any keyword");
        break;
      case Section::Ignore:
        break;
    }
  }

  // Handles one line without its newline; a trailing carriage return counts as blank.
  void Line(std::string_view s) {
    // Counted before any early return, so reported numbers match the text even after comments,
    // blank lines or [End].
    ++line;
    if (ended) return;
    // The comment is cut off first, so a bracket inside a comment is never taken for a keyword.
    if (const std::size_t c = s.find(commentChar); c != std::string_view::npos) s = s.substr(0, c);
    std::size_t start = s.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return;
    if (s[start] == '[') {
      const std::size_t close = s.find(']', start);
      if (close == std::string_view::npos) {
        checker.Error(line, "Keyword without a closing ']'");
        // Without a name the lines below cannot be placed, so they are skipped rather than read
        // under the previous keyword.
        section = Section::Ignore;
        return;
      }
      Keyword(KeywordKey(s.substr(start + 1, close - start - 1)), s.substr(close + 1));
      return;
    }
    Data(s);
  }

  void Check() {
    if (!sawVersion) checker.Error(0, "[IBIS Ver] is missing");
    if (data.components.empty()) checker.Error(0, "No [Component] in the file");
    for (std::size_t i = 0; i < data.models.size(); ++i) {
      const IbisModel& m = data.models[i];
      // Compares each pair once and reports at the later model. Three models of one name make
      // three pairs and so three warnings.
      for (std::size_t j = i + 1; j < data.models.size(); ++j)
        if (Lower(data.models[j].name) == Lower(m.name))
          checker.Warning(data.models[j].line, "Model %s is defined more than once", m.name.c_str());
      if (m.type == IbisModelType::Unknown)
        checker.Error(m.line, "Model %s has no valid Model_type", m.name.c_str());
      for (const IbisTable* t : {&m.pullup, &m.pulldown, &m.powerClamp, &m.gndClamp})
        if (t->present && t->rows.size() < 2) {
          checker.Error(m.line, "A table of model %s has fewer than two rows", m.name.c_str());
          const_cast<IbisTable*>(t)->untouched = true;
        }
      if (m.ramp.present && (!m.ramp.dvR.Given(0) || !m.ramp.dvF.Given(0)))
        checker.Error(m.line, "[Ramp] of model %s lacks typ dV/dt_r or dV/dt_f", m.name.c_str());
    }
    for (const IbisComponent& c : data.components)
      for (const IbisPin& p : c.pins) {
        const std::string want = Lower(p.model);
        // These three names mark supply and unconnected pins, which have no model to look up.
        if (want == "power" || want == "gnd" || want == "nc") continue;
        bool found = false;
        for (const IbisModel& m : data.models) found = found || Lower(m.name) == want;
        for (const IbisSelector& s : data.selectors) found = found || Lower(s.name) == want;
        if (!found) checker.Error(0, "Model %s of pin %s is not defined", p.model.c_str(), p.pin.c_str());
      }
  }
};

void Append(std::string* report, const char* prefix, int line, const char* format, va_list args) {
  if (!report) return;
  char body[512];
  std::vsnprintf(body, sizeof body, format, args);
  char head[64];
  if (line > 0) std::snprintf(head, sizeof head, "%s (line %4d) - ", prefix, line);
  else std::snprintf(head, sizeof head, "%s - ", prefix);
  *report += head;
  *report += body;
  *report += '\n';
}

}  // namespace

void CIbisChecker::Error(int line, const char* format, ...) {
  // Counted even when report is null, so the returned error count does not depend on a report
  // being asked for.
  ++errors;
  va_list args;
  va_start(args, format);
  Append(report, "ERROR", line, format, args);
  va_end(args);
}

void CIbisChecker::Warning(int line, const char* format, ...) {
  // With warnings off they are not counted either, so the summary shows only those raised while
  // they were on.
  if (warningsOff) return;
  ++warnings;
  va_list args;
  va_start(args, format);
  Append(report, "WARNING", line, format, args);
  va_end(args);
}

bool CIbisChecker::SameStart(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
    // Both strings ended together. Stopping here keeps the loop from reading past the terminators
    // when n is larger than the strings.
    if (!ca) return true;
  }
  return true;
}

std::FILE* CIbisChecker::OpenIbisFile(std::string& path, int kind) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // The dot must come after the last slash: "lib.v2/buffer" has no extension, and its folder's dot
  // does not count.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  // The comparison covers 5 characters so that it includes the terminating zero; with 4, ".ibsx"
  // would pass as well. The path is changed in place, so the caller sees the name that was opened.
  if (!hasExtension) {
    path += ".ibs";
  } else if (kind == 1 && !SameStart(path.c_str() + dot, ".ibs", 5)) {
    Error(0, "File '%s' is not an IBIS file (.ibs)", path.c_str());
    return nullptr;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) Error(0, "Unable to open file %s", path.c_str());
  return f;
}

// capacity must be at least 1, as the terminator is written in any case. An empty line returns
// true with an empty buffer; false means that the end came before any character.
bool CIbisChecker::ReadLine(std::FILE* stream, char* buffer, int capacity) {
  int n = 0, c = 0;
  bool any = false;
  while ((c = std::fgetc(stream)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Keeps reading without storing once the buffer is full, so the next call starts at the next
    // line and not in the rest of this one.
    if (n < capacity - 1) buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = 0;
  if (n > 0 && buffer[n - 1] == '\r') buffer[n - 1] = 0;
  return any;
}

int CIbisChecker::ValidateText(const std::string& text, const char* name, int versionClass) {
  // Replaces the previous result, so pointers taken from Data() before this call are no longer
  // valid. The counters are not reset here: without ResetCounters, earlier errors remain in the
  // returned count and in the verdict.
  data = std::make_unique<IbisData>();
  data->versionClass = versionClass;
  Parser p{*this, *data};
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    if (line.size() > kMaxLineLength) {
      // Line has not yet counted this line, hence the + 1.
      Warning(p.line + 1, "Line longer than %zu characters is cut", kMaxLineLength);
      line = line.substr(0, kMaxLineLength);
    }
    p.Line(line);
    // Steps over the newline. After a last line without one, pos passes the size and the loop
    // ends.
    pos = end + 1;
  }
  p.Check();
  if (report) {
    char tail[160];
    std::snprintf(tail, sizeof tail, "Errors  : %d\nWarnings: %d\nFile %s %s\n", errors, warnings,
                  name, errors ? "Failed" : "Passed");
    *report += tail;
  }
  return errors;
}

int CIbisChecker::Run(const char* path, int versionClass) {
  std::string name(path);
  std::FILE* f = OpenIbisFile(name, 1);
  if (!f) {
    // Drops an earlier parse, so that Data() does not offer another file's contents after a failed
    // open.
    data.reset();
    return errors;
  }
  std::string text;
  char chunk[4096];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  return ValidateText(text, name.c_str(), versionClass);
}

int CIbisChecker::Validate(const char* path) { return Run(path, 0); }
int CIbisChecker::Validate11(const char* path) { return Run(path, 1); }

// ---- data helpers ----

int IbisCornerSlot(int corner) { return corner == kIbisMin ? 1 : corner == kIbisMax ? 2 : 0; }

// These spellings also serve as the list of accepted Model_type values in Parser::Data, which
// ignores case.
const char* IbisModelTypeName(IbisModelType type) {
  switch (type) {
    case IbisModelType::Input: return "Input";
    case IbisModelType::Output: return "Output";
    case IbisModelType::IO: return "I/O";
    case IbisModelType::ThreeState: return "3-state";
    case IbisModelType::OpenDrain: return "Open_drain";
    case IbisModelType::IOOpenDrain: return "I/O_open_drain";
    case IbisModelType::OpenSink: return "Open_sink";
    case IbisModelType::IOOpenSink: return "I/O_open_sink";
    case IbisModelType::OpenSource: return "Open_source";
    case IbisModelType::IOOpenSource: return "I/O_open_source";
    case IbisModelType::InputECL: return "Input_ECL";
    case IbisModelType::OutputECL: return "Output_ECL";
    case IbisModelType::IOECL: return "I/O_ECL";
    case IbisModelType::ThreeStateECL: return "3-state_ECL";
    case IbisModelType::Terminator: return "Terminator";
    case IbisModelType::Series: return "Series";
    case IbisModelType::SeriesSwitch: return "Series_switch";
    case IbisModelType::Unknown: break;
  }
  return "Unknown";
}

const char* IbisCornerName(int corner) {
  switch (corner) {
    case kIbisTyp: return "TYP";
    case kIbisMin: return "MIN";
    case kIbisMax: return "MAX";
    default: return "UNK";
  }
}

// Fills out in the order power clamp, pullup, gnd clamp, pulldown. A reference not given for the
// corner falls back as set below, and at the end to 0.
void IbisReferenceVoltages(const IbisModel& m, int corner, double out[4]) {
  const int s = IbisCornerSlot(corner);
  auto pick = [&](const IbisTriple& own, const IbisTriple* fallback) {
    if (own.Given(s)) return own.v[s];
    if (fallback && fallback->Given(s)) return fallback->v[s];
    return 0.0;
  };
  const bool ecl = m.type == IbisModelType::InputECL || m.type == IbisModelType::OutputECL ||
                   m.type == IbisModelType::IOECL || m.type == IbisModelType::ThreeStateECL;
  out[0] = pick(m.powerClampRef, &m.voltageRange);
  out[1] = pick(m.pullupRef, &m.voltageRange);
  out[2] = pick(m.gndClampRef, nullptr);
  // ECL types take the voltage range for a missing pulldown reference, where others take 0. With
  // only a 5 V range given, an ECL model yields 5, 5, 0, 5 and others 5, 5, 0, 0.
  out[3] = pick(m.pulldownRef, ecl ? &m.voltageRange : nullptr);
}

// The pointer holds until the list grows again, so finish with one waveform before asking for the
// next.
IbisWaveform* IbisNewWaveform(std::vector<IbisWaveform>& list) {
  list.emplace_back();
  return &list.back();
}

// As with IbisNewWaveform, another append may move the rows and leave this pointer dangling.
IbisRow* IbisAppendRow(IbisWaveform& wave) {
  wave.rows.emplace_back();
  return &wave.rows.back();
}

}  // namespace orvx

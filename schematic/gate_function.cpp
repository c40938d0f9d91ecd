#include "schematic/gate_function.h"

#include <cctype>

#include "catalog/component_type.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"

namespace orvx {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Joined(const std::vector<std::string>& names, std::size_t count, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < count && i < names.size(); ++i) {
    if (i) out += separator;
    out += names[i];
  }
  return out;
}

}  // namespace

std::string GateWordFromMemo(std::string_view memo) {
  const std::string text = Upper(memo);
  const std::size_t gate = text.find("GATE");
  if (gate != std::string::npos) {
    const std::size_t end = gate == 0 ? std::string::npos : text.find_last_not_of(' ', gate - 1);
    if (end == std::string::npos) return {};
    const std::size_t blank = text.find_last_of(' ', end);
    const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
    std::string word = text.substr(start, end + 1 - start);
    return word == "EXCLUSIVE-OR" ? "XOR" : word;
  }
  if (text.find("INVERTER") != std::string::npos) return "INV";
  if (text.find("BUFFER") != std::string::npos) return "BUF";
  if (text.find("EXCLUSIVE-OR") != std::string::npos) return "XOR";
  return {};
}

std::string PassiveValueLine(const std::string& attributeName, std::string_view value) {
  std::string text;
  for (char c : value)
    if (c != '(' && c != ')' && c != '{' && c != '}') text += c;
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  text = first == std::string::npos ? std::string() : text.substr(first, last + 1 - first);
  std::string line = "\n" + attributeName + "=";
  std::string error;
  const double number = text.empty() ? 0 : EvaluateTextDefault(text.c_str(), &error);
  if (!text.empty() && error.empty()) return line + FormatNumber(number, 3, 0, 0);
  line += text.substr(0, 50);
  if (text.size() > 60) line += "...";
  return line;
}

int GateTypeFromMemo(std::string_view memo) {
  const std::string word = GateWordFromMemo(memo);
  if (word.empty()) return -1;
  const int row = FindDefinitionByName(word);
  if (row < 0 || ComponentTypeRow(row).digitalKind != 1) return -1;
  return row;
}

std::string GetGateFunctionText(int gateType, const std::vector<std::string>& inputs) {
  if (!IsDefinitionIndex(gateType) || inputs.empty()) return {};
  std::string name = ComponentTypeRow(gateType).name;
  if (name.size() > 1 && name.back() == '3') name.pop_back();  // the three-state forms
  const std::size_t n = inputs.size();
  if (name == "BUF") return inputs[0];
  if (name == "INV") return "~" + inputs[0];
  if (name == "AND") return Joined(inputs, n, " & ");
  if (name == "NAND") return "~(" + Joined(inputs, n, " & ") + ")";
  if (name == "OR") return Joined(inputs, n, " | ");
  if (name == "NOR") return "~(" + Joined(inputs, n, " | ") + ")";
  if (n < 2) return {};
  if (name == "XOR") return inputs[0] + " ^ " + inputs[1];
  if (name == "NXOR") return "~(" + inputs[0] + " ^ " + inputs[1] + ")";
  return {};
}

}  // namespace orvx

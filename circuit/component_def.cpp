#include "circuit/component_def.h"

#include <memory>
#include <mutex>

#include <algorithm>

#include "core/str/str.h"

namespace orvx {

bool EqualNoCase(const char* a, const char* b) { return str_equal_nocase(a ? a : "", b ? b : ""); }

int ComponentDef::FindAliasByGroup(const char* group) const {
  for (std::size_t i = 0; i < aliases.size(); ++i)
    if (EqualNoCase(aliases[i].group.c_str(), group)) return static_cast<int>(i);
  return -1;
}

bool ComponentDef::IsSpecialPin(int pin) const {
  if ((type != 22 && type != 49) || pin < 0 || pin >= PinCount()) return false;
  char k = pins[static_cast<std::size_t>(pin)].kind;
  return k >= 'A' && k <= 'Z';
}

bool ComponentDef::IsDigitalKindPin(int pin) const {
  if (pin < 0 || pin >= PinCount()) return false;
  char k = pins[static_cast<std::size_t>(pin)].kind;
  return k == 'd' || k == 'D';
}

int ComponentDef::InputPinCount() const { return (type == 98 || type == 99) ? 1 : inputPins; }

const char* ComponentDef::GetPinName(int pin) const {
  if (pin < 0 || pin >= PinCount()) return "";
  return pins[static_cast<std::size_t>(pin)].name.c_str();
}

int ComponentDef::FindAliasByShape(const char* shapeName) const {
  for (std::size_t i = 0; i < aliases.size(); ++i)
    if (aliases[i].shape && EqualNoCase(aliases[i].shape->name.c_str(), shapeName))
      return static_cast<int>(i);
  return -1;
}

namespace {
std::vector<const ComponentDef*>& Registry() {
  static std::vector<const ComponentDef*> defs;
  return defs;
}
}  // namespace

void ComponentLibraries::Register(const ComponentDef* def) {
  if (def && std::find(Registry().begin(), Registry().end(), def) == Registry().end())
    Registry().push_back(def);
}

void ComponentLibraries::Unregister(const ComponentDef* def) {
  auto& defs = Registry();
  defs.erase(std::remove(defs.begin(), defs.end(), def), defs.end());
}

const std::vector<const ComponentDef*>& ComponentLibraries::All() { return Registry(); }

const ComponentDef* FindComponentDef(const char* name) {
  if (!name) return nullptr;
  for (const ComponentDef* def : ComponentLibraries::All())
    if (EqualNoCase(def->name.c_str(), name)) return def;
  return nullptr;
}

namespace {
constexpr std::uint32_t kPlaceholderFlag = 0x80000000u;
}

const ComponentDef* PlaceholderComponentDef(const char* name) {
  static std::mutex lock;
  static std::vector<std::unique_ptr<ComponentDef>> placeholders;
  std::lock_guard guard(lock);
  const std::string text = name ? name : "";
  for (const auto& def : placeholders)
    if (def->name == text) return def.get();
  auto def = std::make_unique<ComponentDef>();
  def->name = text;
  def->flags = kPlaceholderFlag;
  placeholders.push_back(std::move(def));
  return placeholders.back().get();
}

bool IsPlaceholderDef(const ComponentDef* def) { return def && (def->flags & kPlaceholderFlag) != 0; }

std::vector<std::string> CollectShapeGroups() {
  std::vector<std::string> groups{"Main"};
  for (const ComponentDef* def : ComponentLibraries::All())
    for (const ShapeAlias& alias : def->aliases) {
      bool known = false;
      for (const std::string& g : groups) known = known || EqualNoCase(g.c_str(), alias.group.c_str());
      if (!known) groups.push_back(alias.group);
    }
  return groups;
}

}  // namespace orvx

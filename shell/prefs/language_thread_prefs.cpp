#include "shell/prefs/language_thread_prefs.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "circuit/cir_thread.h"
#include "core/lists/doc_list.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "shell/documents/schematic_run.h"
#include "shell/main_window/language_catalogue.h"

namespace orvx {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string CatalogueString(std::string_view text, int id) {
  bool inStrings = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = Trimmed(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.front() == '[') {
      inStrings = line == "[Strings]";
      continue;
    }
    if (!inStrings) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key(Trimmed(line.substr(0, eq)));
    char* after = nullptr;
    const long n = std::strtol(key.c_str(), &after, 10);
    if (after == key.c_str() || *after || n != id) continue;
    return std::string(Trimmed(line.substr(eq + 1)));
  }
  return {};
}

std::string LanguageListText(const std::string& name, const std::string& ownName, int libraryCodePage,
                             int systemCodePage) {
  if (libraryCodePage == systemCodePage && !ownName.empty() && strcasecmp(ownName.c_str(), name.c_str()) != 0)
    return ownName + " (" + name + ")";
  return name;
}

int SystemCodePage(std::uint16_t userLangId) { return (userLangId & 0x3FF) == kLangJapanese ? 932 : 1252; }

std::vector<LanguageChoice> ListLanguageCatalogues(
    const std::vector<std::string>& names, const std::function<const std::string*(const std::string&)>& read,
    int systemCodePage) {
  std::vector<LanguageChoice> list;
  bool english = false;
  for (const std::string& name : names) {
    const std::string* text = read(name);
    LanguageDllInfo info;
    CheckLanguageDll(info, text);
    // Foreign, other-version or unreadable files are left out silently.
    if (!text || !info.usable) continue;
    std::string own = CatalogueString(*text, 39);
    if (own.size() > 100) own.resize(100);
    list.push_back({LanguageListText(CatalogueString(*text, 38), own, info.codePage, systemCodePage),
                    CatalogueString(*text, 37)});
    english = english || strcasecmp(name.c_str(), kEnglishCatalogue) == 0;
  }
  if (!english) list.insert(list.begin(), {"English", "ENG"});
  return list;
}

bool IsAutoLanguage(const std::string& setting) { return strcasecmp(setting.c_str(), "Auto") == 0; }

int MaxSimulationContexts() { return ContextArraySize(); }

int ApplyThreadCount(int count, int countAtOpening) {
  count = std::max(count, 1);
  if (count == countAtOpening) return count;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    auto* circuit = dynamic_cast<CCTDoc*>(doc);
    // A schematic runs on the circuit document attached to it.
    if (auto* schematic = dynamic_cast<CCirDoc*>(doc)) circuit = ExistingSchematicRunDocument(*schematic);
    if (!circuit) continue;
    circuit->runThreadCount = count;
    if (circuit->threadsInUse > count) circuit->threadsInUse = count;
    // The contexts the smaller count no longer uses go, with their run data.
    for (int i = count; circuit->threads && i < circuit->threadCapacity; ++i) {
      CThread*& context = circuit->threads[i];
      if (!context) continue;
      GenerationServices().ResetSections(*context, -1);
      delete context;
      context = nullptr;
    }
  }
  return count;
}

}  // namespace orvx

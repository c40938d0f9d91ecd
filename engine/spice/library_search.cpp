#include "engine/spice/library_search.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <span>

#include "catalog/model_types.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {

namespace {

constexpr int kResultReported = 15055;
constexpr int kMsgIndexUnreadable = 15022;

}  // namespace

int LibraryList::Register(std::string_view name, int chainFlag, int* outIndex, const char* preferredFolder) {
  std::string path;
  if (int rc = FindModelLibraryFile(context_, path, name, preferredFolder); rc != 0) return rc;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!str_equal_nocase(entries_[i].name, path)) continue;
    if (chainFlag) entries_[i].chainFlag = chainFlag;
    if (outIndex) *outIndex = static_cast<int>(i);
    return 0;
  }
  entries_.push_back(LibraryEntry{path, std::string(name), chainFlag, false, {}});
  if (outIndex) *outIndex = static_cast<int>(entries_.size()) - 1;
  return 0;
}

bool LibraryList::Ready(LibraryEntry& entry, int* error) {
  std::string indexPath = entry.name;
  if (MakeLibraryIndexPath(context_, contextNumber_, indexPath, dataFolder_) != 0) {
    if (error) *error = kResultReported;
    return false;
  }
  // A loaded index stays until a chained file changed under it; the first
  // walk after loading checks every file of the chain once.
  const bool unsaved = documents_ && documents_(entry.name).has_value();
  bool usable = entry.loaded && !LibraryIndexChainChanged(entry.index);
  if (!usable)
    usable = LoadLibraryIndex(indexPath, entry.name, entry.index, unsaved) &&
             !LibraryIndexChainChanged(entry.index);
  if (!usable) {
    entry.loaded = false;
    if (int rc = GenerateLibraryIndex(context_, entry.name, indexPath, entry.chainFlag, documents_);
        rc != 0) {
      if (error) *error = rc;
      return false;
    }
    if (!LoadLibraryIndex(indexPath, entry.name, entry.index, unsaved)) {
      std::remove(indexPath.c_str());
      ReportMessage(context_, 0, "E", kMsgIndexUnreadable, indexPath.c_str());
      if (error) *error = kResultReported;
      return false;
    }
    for (auto& f : entry.index.files) f.checked = true;  // just built from them
  }
  entry.loaded = true;
  return true;
}

template <class Match>
LibraryHit LibraryList::Search(std::size_t first, std::size_t last, int* error, Match match) {
  if (error) *error = 0;
  for (std::size_t i = first; i < last && i < entries_.size(); ++i) {
    LibraryEntry& entry = entries_[i];
    if (entry.name.empty()) continue;
    if (!Ready(entry, error)) return {};
    for (const IndexRecord& rec : entry.index.records) {
      if (match(rec)) return LibraryHit{&rec, entry.index.files[static_cast<std::size_t>(rec.file)].path};
    }
  }
  return {};
}

LibraryHit LibraryList::FindModel(int baseType, std::string_view name, int* error) {
  return Search(0, entries_.size(), error, [&](const IndexRecord& r) {
    return r.kind == kIndexModel && BaseModelType(r.modelType) == baseType && r.name == name;
  });
}

LibraryHit LibraryList::FindBinnedModel(int baseType, std::string_view name, BinnedModelQuery& query,
                                        int* error) {
  return Search(0, entries_.size(), error, [&](const IndexRecord& r) {
    if (r.kind != kIndexModel || !r.binned || BaseModelType(r.modelType) != baseType) return false;
    if (r.name.size() <= name.size() || r.name.compare(0, name.size(), name) != 0 ||
        r.name[name.size()] != '.')
      return false;
    const IndexFile* file = nullptr;
    for (const auto& e : entries_)
      if (&r >= e.index.records.data() && &r < e.index.records.data() + e.index.records.size())
        file = &e.index.files[static_cast<std::size_t>(r.file)];
    query.messages.push_back(FormatReportText(
        "Found %s LEVEL=%d LMIN=%g LMAX=%g WMIN=%g MAX=%g in %s",
        std::span<const ReportArg>(std::initializer_list<ReportArg>{
            r.name.c_str(), r.level, r.lmin, r.lmax, r.wmin, r.wmax, file ? file->path.c_str() : ""})));
    query.sawBins = 1;
    return r.lmin <= query.length && query.length <= r.lmax && r.wmin <= query.width && query.width <= r.wmax;
  });
}

LibraryHit LibraryList::FindSubckt(std::string_view name, int library, int* error) {
  const std::size_t first = library < 0 ? 0 : static_cast<std::size_t>(library);
  const std::size_t last = library < 0 ? entries_.size() : first + 1;
  return Search(first, last, error,
                [&](const IndexRecord& r) { return r.kind == kIndexSubckt && r.name == name; });
}

LibraryHit LibraryList::FindMacro(std::string_view name, int* error, bool skipFirst) {
  return Search(skipFirst ? 1 : 0, entries_.size(), error,
                [&](const IndexRecord& r) { return r.kind == kIndexMacro && r.name == name; });
}

int LibraryList::ReadRecordLine(const LibraryHit& hit, std::int32_t position, std::string& out) {
  CTextFile source;
  if (source.OpenSource(hit.file.c_str(), hit.record->line, position, kLoadWithTrailer, -1, -1) != 0)
    return -1;
  std::optional<std::string> line;
  const int rc = ReadSpiceLine(source, line, kReadStatement, nullptr);
  source.Close();
  if (rc != 0 || !line) return -1;
  out = *line;
  return 0;
}

std::vector<std::string> LibraryList::ListNames(std::uint8_t recordKind, int baseType, std::size_t first,
                                                std::size_t last,
                                                const std::function<bool(const std::string&)>& partExists) {
  std::vector<std::string> names;
  for (std::size_t i = first; i < last && i < entries_.size(); ++i) {
    LibraryEntry& entry = entries_[i];
    if (entry.name.empty() || !Ready(entry, nullptr)) continue;
    for (const IndexRecord& rec : entry.index.records) {
      if (rec.kind != recordKind) continue;
      if (recordKind == kIndexModel) {
        const int base = BaseModelType(rec.modelType);
        if (base != baseType && !(baseType == kModelLpnp && base == kModelPnp)) continue;
      }
      names.push_back(partExists && partExists(rec.name) ? rec.name + " (Part already exists)" : rec.name);
    }
  }
  return names;
}

std::vector<LibraryList::ParamLine>& LibraryList::ParamLineCache() {
  static std::vector<ParamLine> cache;
  return cache;
}

int LibraryList::RunParamLines(const std::function<int(const ParamLine&)>& run, int library) {
  const std::size_t first = library < 0 ? 0 : static_cast<std::size_t>(library);
  const std::size_t last = library < 0 ? entries_.size() : first + 1;
  std::string defaultMaster;
  if (FindFileInPaths(defaultMaster = kDefaultMasterLibrary, kPathLibrary) != 0) defaultMaster.clear();
  for (std::size_t i = first; i < last && i < entries_.size(); ++i) {
    LibraryEntry& entry = entries_[i];
    if (entry.name.empty()) continue;
    const bool isDefault =
        library < 0 && !defaultMaster.empty() && str_equal_nocase(entry.name, defaultMaster);
    if (isDefault && !ParamLineCache().empty()) {
      for (const ParamLine& cached : ParamLineCache())
        if (int rc = run(cached)) return rc;
      continue;
    }
    int error = 0;
    if (!Ready(entry, &error)) return error;
    for (const IndexRecord& rec : entry.index.records) {
      if (rec.kind != kIndexParam) continue;
      const LibraryHit hit{&rec, entry.index.files[static_cast<std::size_t>(rec.file)].path};
      ParamLine line{{}, hit.file, rec.line};
      if (ReadRecordLine(hit, rec.position, line.text) != 0) continue;
      if (isDefault) ParamLineCache().push_back(line);
      if (int rc = run(line)) return rc;
    }
  }
  return 0;
}

int LibraryList::MacroTail(std::string_view name, std::string& out, int* line) {
  // The first library is the circuit's default one; macros come from the others.
  const LibraryHit hit = FindMacro(name, nullptr, true);
  if (!hit.record) return -1;
  if (ReadRecordLine(hit, hit.record->position, out) != 0) return -1;
  if (line) *line = hit.record->line;
  return 0;
}

int LibraryList::IsChainFile(std::string_view path, int* error) {
  if (error) *error = 0;
  for (auto& entry : entries_) {
    if (entry.name.empty()) continue;
    if (!Ready(entry, error)) return -1;
    for (const auto& f : entry.index.files)
      if (str_equal_nocase(f.path, path)) return 0;
  }
  return -1;
}

}  // namespace orvx

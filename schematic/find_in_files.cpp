#include "schematic/find_in_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/password_protection.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/files/search_paths.h"
#include "core/profile/profile_names.h"
#include "core/str/str.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// How a circuit is read for each kind: a Text search skips the parts.
constexpr std::uint32_t kOpenForTextSearch = 41370;
constexpr std::uint32_t kOpenForOtherSearch = 57738;
constexpr const char* kProtectedText = "Protected Not Searched";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool WildMatch(const char* name, const char* pattern) {
  // Iterative "*" and "?" matching: one backtrack point, linear in practice.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '?' || (*pattern && *pattern != '*' &&
                            std::tolower(static_cast<unsigned char>(*pattern)) ==
                                std::tolower(static_cast<unsigned char>(*name)))) {
      ++pattern;
      ++name;
    } else if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

std::string Extension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot + 1);
}

bool Contains(const char* text, const std::string& search) {
  return text && !search.empty() && str_stristr(text, search.c_str()) != nullptr;
}

class Search {
 public:
  Search(const FindInFilesRequest& request, FindInFilesResult& result) : request_(request), result_(result) {}

  void File(const std::string& path) {
    const std::string extension = Lower(Extension(path));
    if (extension == "cir" || extension == "mac")
      CircuitFile(path);
    else if (!TextKind())
      return;
    else if (extension == "lbr" && request_.sources.modelLibrary)
      EntryFile(path, request_.sources.modelLibrary);
    else if (extension == "mdl" && request_.sources.modelProgram)
      EntryFile(path, request_.sources.modelProgram);
    else
      TextFile(path);
  }

 private:
  bool TextKind() const { return request_.kind == kFindFilesText || request_.kind == kFindFilesAll; }

  void Add(const std::string& text, std::int64_t data, bool counted) {
    result_.lines.push_back({text, data});
    if (counted) ++result_.filesFound;
  }

  void AddPlace(const std::string& text, FindInFilesPlace place) {
    result_.places.push_back(std::move(place));
    Add(text, static_cast<std::int64_t>(result_.places.size() - 1), true);
  }

  // A model library or model-program document: its first matching entry.
  void EntryFile(const std::string& path, const FindInFilesEntrySearch& search) {
    FindInFilesEntryHit hit;
    if (!search(path, request_.text, &hit)) return;
    ++result_.filesSearched;
    if (hit.index >= 0) Add(path + "\t" + hit.name, hit.index, true);
  }

  void TextFile(const std::string& path) {
    if (IsProtectedSearchFile(path)) {
      Add(path + "\t" + kProtectedText, kFindFilesProtected, false);
      return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    ++result_.filesSearched;
    // Read in pieces of at most the line limit, so that a file without line
    // breaks (or a binary one) never makes a long line.
    std::string piece;
    int line = 1;
    std::int64_t column = 0;
    char c;
    auto test = [&]() -> bool {
      const char* at = str_stristr(piece.c_str(), request_.text.c_str());
      if (!at) return false;
      FindInFilesPlace place;
      place.path = path;
      place.inText = true;
      place.line = line;
      place.offset = column + (at - piece.c_str());
      place.length = static_cast<std::int64_t>(request_.text.size());
      AddPlace(path, place);
      return true;
    };
    while (in.get(c)) {
      if (c == '\n' || c == '\0') {
        if (test()) return;
        piece.clear();
        if (c == '\n') {
          ++line;
          column = 0;
        }
        continue;
      }
      if (c == '\r') continue;
      piece.push_back(c);
      if (piece.size() >= kFindFilesLineLimit) {
        if (test()) return;
        column += static_cast<std::int64_t>(piece.size());
        piece.clear();
      }
    }
    test();
  }

  static std::string PageName(const CCirThread& c, int section, int page) {
    const CircuitPage* record =
        section >= 0 && section < c.sectionCount && page >= 0 && page < c.sections[section].pageCount
            ? &c.sections[section].pages[page]
            : nullptr;
    return record && record->Name ? record->Name : "";
  }

  void ObjectPlace(const std::string& path, const CCirThread& c, const PlaceRecord& where, int x, int y) {
    FindInFilesPlace place;
    place.path = path;
    place.section = where.section;
    place.page = where.page;
    place.x = x;
    place.y = y;
    AddPlace(path + "\tPage=" + PageName(c, where.section, where.page), place);
  }

  void SearchText(const std::string& path, CCirDoc& doc) {
    const CCirThread& c = doc.circuit;
    for (int s = 0; s < c.sectionCount; ++s) {
      const CircuitSection& section = c.sections[s];
      for (int p = 0; p < section.pageCount; ++p) {
        const CircuitPage& page = section.pages[p];
        if (!IsTextPageType(page.Type)) continue;
        const std::string text = CCirThread::GetPageText(page);
        const char* at = str_stristr(text.c_str(), request_.text.c_str());
        if (!at) continue;
        FindInFilesPlace place;
        place.path = path;
        place.inText = true;
        place.section = s;
        place.page = p;
        place.offset = at - text.c_str();
        place.length = static_cast<std::int64_t>(request_.text.size());
        AddPlace(path + "\tSection=" + (section.Name ? section.Name : "") +
                     " Page=" + (page.Name ? page.Name : ""),
                 place);
        return;  // the text page wins over the grid texts
      }
    }
    for (CNode* n = c.gridTexts.head; n; n = n->next) {
      const auto* grid = static_cast<const GridTextItem*>(n);
      if (!Contains(grid->block.text, request_.text)) continue;
      ObjectPlace(path, c, grid->place, grid->x, grid->y);
      return;
    }
    if (!request_.sources.analyses) return;
    // Then the analysis windows: a limits row, else a text object.
    for (const FindInFilesAnalysis& analysis : request_.sources.analyses(doc)) {
      const char* name = LocalizedItemText(analysis.kind);
      for (const std::string& text : analysis.limitTexts)
        if (Contains(text.c_str(), request_.text)) {
          Add(path + "\t" + name + " Limits", kFindFilesNoPlace, true);
          return;
        }
      for (const std::string& text : analysis.objectTexts)
        if (Contains(text.c_str(), request_.text)) {
          Add(path + "\t" + name + " Analysis Text", kFindFilesNoPlace, true);
          return;
        }
    }
  }

  template <class Test>
  void FirstComponent(const std::string& path, const CCirThread& c, bool buses, const Test& test) {
    for (CNode* n = c.items.head; n; n = n->next) {
      const auto* item = static_cast<const DrawingItem*>(n);
      const ComponentDef* def =
          item->kind == kItemComponent ? static_cast<const ComponentItem*>(item)->definition : nullptr;
      if (!def && !(buses && item->kind == kItemBus)) continue;
      if (!test(item, def)) continue;
      ObjectPlace(path, c, item->place, item->x, item->y);
      return;
    }
  }

  void SearchShape(const std::string& path, const CCirThread& c) {
    FirstComponent(path, c, false, [&](const DrawingItem*, const ComponentDef* def) {
      return str_equal_nocase(def->shapeName, request_.text);
    });
  }

  void SearchComponent(const std::string& path, const CCirThread& c) {
    FirstComponent(path, c, false, [&](const DrawingItem*, const ComponentDef* def) {
      return str_equal_nocase(def->name, request_.text);
    });
  }

  void SearchAttribute(const std::string& path, const CCirThread& c) {
    FirstComponent(path, c, true, [&](const DrawingItem* item, const ComponentDef*) {
      for (CNode* a = item->attributes.head; a; a = a->next)
        if (Contains(static_cast<const AttributeNode*>(a)->value, request_.text)) return true;
      return false;
    });
  }

  void CircuitFile(const std::string& path) {
    int protectedFile = 0;
    const bool circuit = IsCircuitFile(path.c_str(), &protectedFile);
    if (protectedFile || (!circuit && IsProtectedSearchFile(path))) {
      Add(path + "\t" + kProtectedText, kFindFilesProtected, false);
      return;
    }
    if (!circuit) {
      if (TextKind()) TextFile(path);
      return;
    }
    // Read for looking only: hidden, quiet, and its definitions kept out of
    // the user's import libraries.
    const std::uint32_t flags =
        (request_.kind == kFindFilesText ? kOpenForTextSearch : kOpenForOtherSearch) | kOpenNoImport;
    // An open window's document is searched as it stands, its unsaved
    // edits with it; it stays open.
    CCirDoc* open = request_.sources.openCircuit ? request_.sources.openCircuit(path) : nullptr;
    int code = 0;
    std::unique_ptr<CCirDoc> read(open ? nullptr : OpenCircuitDocument(path.c_str(), flags, &code));
    if (read && read->circuit.documentKind != kDocSchematic) {
      read.reset();
      if (TextKind()) TextFile(path);
      return;
    }
    ++result_.filesSearched;
    CCirDoc* doc = open ? open : read.get();
    if (!doc) return;
    const CCirThread& c = doc->circuit;
    switch (request_.kind) {
      case kFindFilesText:
        SearchText(path, *doc);
        break;
      case kFindFilesShape:
        SearchShape(path, c);
        break;
      case kFindFilesDefinition:
        FirstComponent(path, c, false, [&](const DrawingItem*, const ComponentDef* def) {
          return def->type == request_.definition;
        });
        break;
      case kFindFilesComponent:
        SearchComponent(path, c);
        break;
      case kFindFilesAttribute:
        SearchAttribute(path, c);
        break;
      case kFindFilesAll:
        SearchText(path, *doc);
        SearchShape(path, c);
        SearchComponent(path, c);
        SearchAttribute(path, c);
        break;
      default:
        break;
    }
  }

  const FindInFilesRequest& request_;
  FindInFilesResult& result_;
};

}  // namespace

bool FileFitsPattern(const std::string& name, const std::string& pattern) {
  if (!WildMatch(name.c_str(), pattern.c_str())) return false;
  const std::string wanted = Extension(pattern);
  if (wanted.find_first_of("*?") != std::string::npos) return true;
  return Lower(Extension(name)) == Lower(wanted);
}

FindInFilesResult FindInFiles(const FindInFilesRequest& request,
                              const std::function<bool(const std::string& path)>& progress) {
  FindInFilesResult result;
  if (request.kind == kFindFilesDefinition) {
    if (request.definition < 0) {
      result.lines.push_back({"Missing definition.", kFindFilesNoPlace});
      return result;
    }
  } else if (request.text.empty()) {
    result.lines.push_back({"Missing search string.", kFindFilesNoPlace});
    return result;
  }
  std::vector<std::string> folders;
  ListFolders(folders, request.folders, request.subfolders);
  std::vector<std::string> patterns;
  for (std::size_t at = 0; at < request.patterns.size();) {
    std::string item;
    at = NextPathItem(item, request.patterns, at);
    if (!item.empty()) patterns.push_back(item);
  }
  Search search(request, result);
  for (const std::string& folder : folders) {
    if (folder.empty()) break;
    for (const std::string& pattern : patterns) {
      std::vector<std::string> files;
      std::error_code error;
      for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A link is never followed: the search stays inside the folders named.
        std::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError)) || statusError) continue;
        const std::string name = it->path().filename().string();
        if (FileFitsPattern(name, pattern)) files.push_back(it->path().string());
      }
      std::sort(files.begin(), files.end());
      for (const std::string& file : files) {
        const bool goOn = !progress || progress(file);
        search.File(file);
        if (!goOn) {
          result.stopped = true;
          result.lines.push_back({"Find was stopped by user.", kFindFilesNoPlace});
          return result;
        }
      }
    }
  }
  return result;
}

std::string FindInFilesTotals(const FindInFilesResult& result, double seconds) {
  char text[160];
  std::snprintf(text, sizeof text, "Total files found=%d Total files searched=%d Time=%g seconds",
                result.filesFound, result.filesSearched, seconds);
  return text;
}

bool IsProtectedSearchFile(const std::string& path) {
  // The first bytes of the file tell.
  std::ifstream in(path, std::ios::binary);
  char head[64] = {};
  in.read(head, sizeof head);
  return IsProtectedFileHeader(head, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
}

std::string FindInFilesLinePath(const std::string& line) {
  std::string path = line.substr(0, line.find('\t'));
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
  return path;
}

}  // namespace orvx

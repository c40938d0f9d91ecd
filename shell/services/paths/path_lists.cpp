#include "shell/services/paths/path_lists.h"

#include <algorithm>
#include <cstring>

#include "core/str/str.h"

namespace orvx {
namespace {

constexpr const char* kForbidden = "/:*?<>|;,\\ \"";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool Taken(const std::string& name, const std::vector<NamedPath>& groups, int index) {
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (static_cast<int>(i) != index && str_equal_nocase(groups[i].name, name)) return true;
  return false;
}

}  // namespace

std::string InsertFolderIntoList(std::string_view list, int start, int end, std::string_view folder,
                                 int* position) {
  const std::size_t size = list.size();
  const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, 0)), size);
  const std::size_t to =
      std::max(from, std::min<std::size_t>(static_cast<std::size_t>(std::max(end, 0)), size));
  std::string left(list.substr(0, from));
  while (!left.empty() && IsBlank(left.back())) left.pop_back();
  if (!left.empty() && left.back() != ';') left += ';';
  std::string_view right = list.substr(to);
  while (!right.empty() && IsBlank(right.front())) right.remove_prefix(1);
  std::string result = left;
  result += folder;
  if (!right.empty() && right.front() != ';') result += ';';
  result += right;
  if (position) *position = static_cast<int>(left.size());
  return result;
}

const char* PathKindWord(int kind) {
  switch (kind) {
    case kPathData:
      return "DATA";
    case kPathLibrary:
      return "LIBRARY";
    case kPathPicture:
      return "PICTURE";
    case kPathDocument:
      return "DOCUMENT";
    default:
      return "";
  }
}

std::string BuildDotPathStatements(int kind, std::string_view list) {
  const std::string_view text = Trim(list);
  std::string out;
  auto add = [&](std::string_view item) {
    if (!out.empty()) out += '\n';
    out += ".PATH ";
    out += PathKindWord(kind);
    out += " \"";
    out += item;
    out += '"';
  };
  std::size_t at = 0;
  for (std::size_t semi; (semi = text.find(';', at)) != std::string_view::npos; at = semi + 1)
    add(text.substr(at, semi - at));
  if (at < text.size()) add(text.substr(at));
  return out;
}

int GroupNameProblem(const std::string& name, const std::vector<NamedPath>& groups, int index) {
  if (PathKindFromName(name) >= 0) return kGroupNameIsKind;
  if (Taken(name, groups, index)) return kGroupNameTaken;
  if (name.find_first_of(kForbidden) != std::string::npos) return kGroupNameCharacter;
  return 0;
}

std::string CorrectedGroupName(const std::string& name, const std::vector<NamedPath>& groups, int index) {
  std::string fixed = name;
  for (char& c : fixed)
    if (std::strchr(kForbidden, c)) c = '_';
  if (PathKindFromName(fixed) < 0 && !Taken(fixed, groups, index)) return fixed;
  // A number bounded by the number of groups always finds a free name.
  for (std::size_t n = 1; n <= groups.size() + 1; ++n) {
    const std::string numbered = fixed + std::to_string(n);
    if (!Taken(numbered, groups, index)) return numbered;
  }
  return fixed;
}

}  // namespace orvx

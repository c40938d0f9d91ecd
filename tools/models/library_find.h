// The model library find dialog's search: a model by name in the list of
// the model type a library window shows, in every library type of that
// window, or in every open library window and then in every library file of
// the first library folder. The windows are reached through an interface the
// window layer provides.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CLBRDoc;
struct LibraryModel;

inline constexpr int kLibraryFindDialog = 18300;
inline constexpr int kLibraryFindThisType = 18301;
inline constexpr int kLibraryFindThisLibrary = 18302;
inline constexpr int kLibraryFindAllLibraries = 18303;
inline constexpr int kLibraryFindEdit = 18304;
// The edit takes 30 characters; the name searched for is at most 29.
inline constexpr int kLibraryFindEditLimit = 30;
inline constexpr int kMsgLibraryModelNotFound = 15049;

// A library window as the search sees it.
class ILibraryFindView {
 public:
  virtual ~ILibraryFindView() = default;
  virtual CLBRDoc& Library() = 0;
  virtual int ShownType() = 0;
  // Switches to the type (when another), selects the model's row and shows it.
  virtual void ShowModel(int type, LibraryModel* model) = 0;
  virtual void BringToFront() = 0;
};

// The open library windows (in the order of the document list), the files of
// the first library folder and the opening of one as a library window.
class ILibraryFindWindows {
 public:
  virtual ~ILibraryFindWindows() = default;
  virtual std::vector<ILibraryFindView*> OpenLibraryViews() = 0;
  // Files of the first library folder whose extension is LBR in any case.
  virtual std::vector<std::string> LibraryFolderFiles();
  virtual ILibraryFindView* OpenLibraryDocument(const std::string& path) = 0;
};

// The scope and name kept between openings.
struct LibraryFindMemory {
  int scope = kLibraryFindThisType;
  std::string name;
};
LibraryFindMemory& LastLibraryFind();

// The name as the edit gives it: cut to 29 characters, trimmed.
std::string LibraryFindName(std::string_view editText);

// Runs the search of the scope; 0 when found (the view or window shows the
// model), 15049 after reporting that the name was not found.
int FindLibraryModel(ILibraryFindView& view, ILibraryFindWindows& windows, int scope,
                     const std::string& name);

}  // namespace orvx

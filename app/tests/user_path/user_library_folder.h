// The user's own library folder of a user-path test (its own header: the
// path kinds' names meet the digital layer's in some tests).
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "core/files/search_paths.h"

namespace orvx::testing {

// The user's own library folder put first in the library path list, as
// the Paths dialog puts it: what the program writes for the user (a filter
// designer's macros and their Filter.cmp) goes there, not among the files
// the program was built with. Use() once the program runs (its start reads
// the settings); the list it had comes back with the object.
class UserLibraryFolder {
 public:
  explicit UserLibraryFolder(std::string folder) : folder_(std::move(folder)) {}
  ~UserLibraryFolder() {
    if (used_) SetPathSetting(kPathLibrary, kept_);
  }
  UserLibraryFolder(const UserLibraryFolder&) = delete;
  UserLibraryFolder& operator=(const UserLibraryFolder&) = delete;
  void Use() {
    if (!used_) kept_ = PathSetting(kPathLibrary);
    used_ = true;
    std::filesystem::create_directories(folder_);
    SetPathSetting(kPathLibrary, folder_ + (kept_.empty() ? "" : ";" + kept_));
  }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  std::string kept_;
  bool used_ = false;
};

}  // namespace orvx::testing

// Fixture libraries of the four record layouts, built byte by byte from
// small tables of models (name, type or old type code, memo, stored
// values). The record tests read them, and the same bytes seed the library
// reader's fuzz corpus.
#pragma once

#include <string>
#include <vector>

namespace orvx::testing {

struct FixtureModel {
  std::string name;
  int type;  // model type, or the old type code in version 4
  std::string memo;
  std::vector<double> values;  // stored in the layout's width
  int blockBytes = -1;         // the header's size; -1: exactly the values
};

// A 6.11 dictionary entry: the type and the names in stored order.
struct FixtureDictionary {
  int type;
  std::vector<std::string> names;
};

std::string Version4Library(const std::vector<FixtureModel>& models);
std::string Version5Library(const std::vector<FixtureModel>& models);
std::string Version61Library(const std::vector<FixtureModel>& models);
std::string Version611Library(const std::vector<FixtureDictionary>& dictionary,
                              const std::vector<FixtureModel>& models);

// The fixtures the record tests read, by file name.
struct FixtureFile {
  std::string name;
  std::string bytes;
};
std::vector<FixtureFile> StandardLibraryFixtures();

}  // namespace orvx::testing

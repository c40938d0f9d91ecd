// Reading a settings-sized profile file through key-binding tables, from
// memory and from the stream.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"

namespace {

constexpr int kKeys = 100;

std::string MakeFile(int sections) {
  std::string text;
  for (int s = 0; s < sections; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < kKeys; ++k) text += "Key" + std::to_string(k) + "=" + std::to_string(k * 7) + "\r\n";
    text += "\r\n";
  }
  return text;
}

void ReadProfile(benchmark::State& state) {
  const bool inMemory = state.range(0) != 0;
  const std::string path = (std::filesystem::temp_directory_path() / "orvx_profile_bench.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << MakeFile(20);
  }
  std::vector<std::string> names;
  for (int k = 0; k < kKeys; ++k) names.push_back("Key" + std::to_string(k));
  std::vector<std::int32_t> values(kKeys);
  for (auto _ : state) {
    orvx::CProfileFile f;
    if (inMemory)
      f.OpenSourceDefault(path.c_str(), orvx::kLoadWithTrailer);
    else
      f.OpenInputText(path.c_str());
    std::vector<orvx::ProfileKeyBinding> table(kKeys);
    for (int k = 0; k < kKeys; ++k) table[k] = {names[k].c_str(), &values[k], nullptr, orvx::PV_INT};
    std::vector<orvx::ProfileSectionHandler> sections;
    std::vector<std::string> sectionNames;
    for (int s = 0; s < 20; ++s) sectionNames.push_back("Section" + std::to_string(s));
    for (int s = 0; s < 20; ++s)
      sections.push_back(
          {sectionNames[s].c_str(), [&] { return f.ExchangeSection(nullptr, table.data(), kKeys); }});
    benchmark::DoNotOptimize(f.DispatchSections(sections.data(), 20));
    f.Close();
  }
  state.SetItemsProcessed(state.iterations() * 20 * kKeys);
  std::remove(path.c_str());
}
BENCHMARK(ReadProfile)->Arg(1)->Arg(0);

}  // namespace

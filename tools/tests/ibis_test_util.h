// Helpers of the IBIS tests: scratch files and loading a fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/ibis/ibis_translator.h"

namespace orvx::ibis_test {

inline std::string ScratchPath(const std::string& name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "ibis_tests";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline std::string WriteScratch(const std::string& name, const std::string& text) {
  const std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();  // reports are text files: compare without the CR
  std::erase(text, '\r');
  return text;
}

inline std::string Fixture(const char* name) { return std::string(ORVX_TEST_DATA) + "/ibis/" + name; }

// Checks the fixture, completes its tables and prepares its models.
inline int Load(CIbisDlg& dlg, const std::string& path, std::string* report = nullptr) {
  const std::string reportPath = ScratchPath("report.tmp");
  const int rc = RunIbisChecker(dlg.checker, path.c_str(), reportPath.c_str());
  if (report) *report = ReadAll(reportPath);
  dlg.data = dlg.checker.Data();
  dlg.PrepareTables();
  dlg.PrepareModels();
  return rc;
}

inline const IbisModel* FindModel(const IbisData& d, const char* name) {
  const IbisModel* found = nullptr;
  for (const IbisModel& m : d.models)
    if (m.name == name) found = &m;
  return found;
}

}  // namespace orvx::ibis_test

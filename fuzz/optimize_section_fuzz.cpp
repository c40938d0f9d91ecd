// Any bytes as the "Optimize" sections of a circuit file, in each file
// version: read, written back, and the written text read again, which must
// give the same text. No table may outgrow what a run can bind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/profile/profile_file.h"
#include "tools/optimizer/optimize_section.h"

namespace {

struct Docs {
  orvx::OptimizeDocument d[orvx::kOptimizeDocumentCount];
  orvx::OptimizeDocuments set;
  Docs() {
    for (int i = 0; i < orvx::kOptimizeDocumentCount; ++i) set.docs[i] = &d[i];
  }
};

void Read(Docs& docs, const std::string& text, std::uint32_t version) {
  orvx::CProfileFile f;
  if (f.OpenMemoryText(text) != 0) return;
  f.version = version;
  f.mode = 2;
  orvx::ProfileSectionHandler table[] = {{"Optimize", [&] { return orvx::ExchangeOptimizeSection(f, docs.set); }}};
  f.DispatchSections(table, 1);
}

std::string Write(Docs& docs, std::uint32_t version) {
  std::string text;
  orvx::CProfileFile f;
  f.OpenStringSink(&text);
  f.mode = 1;
  f.version = version;
  orvx::ExchangeOptimizeSection(f, docs.set);
  f.Close();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (std::uint32_t version : {0x70000u, 0x90000u, 0xA0000u}) {
    Docs docs;
    Read(docs, bytes, version);
    for (const OptimizeDocument& d : docs.d)
      if (d.problem.ParamCount() > kMaxParamRows || d.problem.GoalCount() > kMaxGoalRowsRead) std::abort();
    const std::string written = Write(docs, version);
    Docs back;
    Read(back, written, version);
    if (Write(back, version) != written) std::abort();
  }
  return 0;
}

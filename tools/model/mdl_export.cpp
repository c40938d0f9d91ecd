// The data export of the model program: the current graph of a part with
// the part's texts, its parameters and its measurement conditions as a
// delimited text file.
#include <cstdio>
#include <string>

#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "tools/model/mdl_operations.h"

namespace orvx {

namespace {

constexpr unsigned kOpenActivate = 0x10;  // the opened document's window is activated

// A cell that holds the separator, a quote or a line end is quoted, quotes
// doubled, so that a reader splitting at the separator gets the cell whole.
std::string Cell(const std::string& text, char separator) {
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Number(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.16g", v);
  return buffer;
}

}  // namespace

std::string MdlExportFileName(const std::string& name, char separator) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of('/');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  const bool csv = extension.size() == 4 && (extension == ".csv" || extension == ".CSV" || extension == ".Csv");
  if (separator == ',') return csv ? name : stem + ".csv";
  return csv ? stem + ".txt" : name;
}

int ExportMdlGraphData(const MdlPart& part, const MdlGraph& graph, const MdlExportTexts& texts,
                       const std::string& path, char separator) {
  std::string out;
  auto row = [&](const std::string& a) { out += Cell(a, separator) + "\n"; };
  auto pair = [&](const std::string& a, const std::string& b) {
    out += Cell(a, separator) + separator + Cell(b, separator) + "\n";
  };
  pair("File", texts.documentPath);
  out += "\n";
  pair("Type", texts.typeText);
  out += "\n";
  const std::string* fields[4] = {&part.name, &part.source, &part.memo, &part.author};
  for (int i = 0; i < 4; ++i) pair(texts.headerCaptions[i], *fields[i]);
  out += "\n";
  row(graph.name);
  out += "\n";
  const int columns = graph.columnKind == 3 ? 3 : 2;
  for (int c = 0; c < columns; ++c) {
    if (c) out += separator;
    out += Cell(GetColumnHeading(part, graph, c), separator);
  }
  out += "\n";
  const std::vector<double>* data[3] = {&graph.x, &graph.y, &graph.z};
  for (int i = 0; i < graph.pointCount; ++i) {
    for (int c = 0; c < columns; ++c) {
      if (c) out += separator;
      const std::vector<double>& v = *data[c];
      const std::size_t k = static_cast<std::size_t>(i);
      const int sign = c < 2 ? graph.signs[(part.polarity == 1 ? 0 : 2) + c] : 1;
      out += Number(k < v.size() ? v[k] * sign : 0.0);
    }
    out += "\n";
  }
  out += "\n";
  if (part.IsUser()) {
    pair(texts.analysisCaption, texts.analysisName);
    pair(texts.circuitCaption, graph.circuitFile);
    out += "\n";
  }
  row(texts.parameterCaption);
  for (std::size_t i = 0; i < texts.parameterNames.size(); ++i)
    pair(texts.parameterNames[i], i < texts.parameterTexts.size() ? texts.parameterTexts[i] : std::string());
  bool captioned = false;
  for (int i = 0; i < 3; ++i) {
    if (texts.conditionLabels[i].empty()) continue;
    if (!captioned) {
      out += "\n";
      row(texts.conditionCaption);
      captioned = true;
    }
    pair(texts.conditionLabels[i], texts.conditionTexts[i]);
  }
  CTextFile file;
  const int rc = ReplaceFileWith(path, file, [&] { return file.WriteRaw(out.c_str()); });
  if (rc) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
    return rc;
  }
  Services::DocumentFiles().OpenDocumentByPath(path, kOpenActivate);  // shown in a text window
  return 0;
}

}  // namespace orvx

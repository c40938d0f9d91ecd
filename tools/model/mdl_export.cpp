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

// Turns one graph of a part into rows of cells, each either text or a number, and those rows into
// delimited text. MdlExportRows builds the table without touching a file; ExportMdlGraphData
// renders it, replaces the target file in one go and opens the result. Captions and parameter and
// condition texts arrive ready-made in MdlExportTexts, while points come straight from the graph.
// MdlExportFileName stands apart and fits a file name's extension to the separator.
constexpr unsigned kOpenActivate = 0x10;  // the opened document's window is activated

// A cell that holds the separator, a quote or a line end is quoted, quotes
// doubled, so that a reader splitting at the separator gets the cell whole.
std::string Cell(const std::string& text, char separator) {
  // With a comma as separator, a,b becomes "a,b" and 5" disc becomes "5"" disc".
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
  // Sixteen significant digits print 0.1 as 0.1, where seventeen would give 0.10000000000000001.
  std::snprintf(buffer, sizeof buffer, "%.16g", v);
  return buffer;
}

}  // namespace

std::string MdlExportFileName(const std::string& name, char separator) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of('/');
  // A dot counts only after the last slash: runs.v2/diode has no extension, so a comma export
  // becomes runs.v2/diode.csv.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  const bool csv = extension.size() == 4 && (extension == ".csv" || extension == ".CSV" || extension == ".Csv");
  // A comma turns a.txt into a.csv. Another separator turns a.csv into a.txt but leaves a.dat
  // alone.
  if (separator == ',') return csv ? name : stem + ".csv";
  return csv ? stem + ".txt" : name;
}

std::vector<MdlExportRow> MdlExportRows(const MdlPart& part, const MdlGraph& graph,
                                        const MdlExportTexts& texts) {
  std::vector<MdlExportRow> rows;
  auto text = [](const std::string& t) { return MdlExportCell{t, false, 0}; };
  auto row = [&](const std::string& a) { rows.push_back({text(a)}); };
  auto pair = [&](const std::string& a, const std::string& b) { rows.push_back({text(a), text(b)}); };
  // A row without cells comes out as a blank line.
  auto empty = [&] { rows.emplace_back(); };
  pair("File", texts.documentPath);
  empty();
  pair("Type", texts.typeText);
  empty();
  const std::string* fields[4] = {&part.name, &part.source, &part.memo, &part.author};
  for (int i = 0; i < 4; ++i) pair(texts.headerCaptions[i], *fields[i]);
  empty();
  row(graph.name);
  empty();
  const int columns = graph.columnKind == 3 ? 3 : 2;
  MdlExportRow headings;
  for (int c = 0; c < columns; ++c) headings.push_back(text(GetColumnHeading(part, graph, c)));
  rows.push_back(headings);
  const std::vector<double>* data[3] = {&graph.x, &graph.y, &graph.z};
  for (int i = 0; i < graph.pointCount; ++i) {
    MdlExportRow values;
    for (int c = 0; c < columns; ++c) {
      const std::vector<double>& v = *data[c];
      const std::size_t k = static_cast<std::size_t>(i);
      // Polarity 1 takes signs[0] and signs[1], polarity 2 takes signs[2] and signs[3]. With a
      // sign of -1 a stored 0.7 is exported as -0.7; the third column keeps its stored sign.
      const int sign = c < 2 ? graph.signs[(part.polarity == 1 ? 0 : 2) + c] : 1;
      // A column shorter than the point count is filled up with zeros.
      values.push_back({std::string(), true, k < v.size() ? v[k] * sign : 0.0});
    }
    rows.push_back(values);
  }
  empty();
  if (part.IsUser()) {
    pair(texts.analysisCaption, texts.analysisName);
    pair(texts.circuitCaption, graph.circuitFile);
    empty();
  }
  row(texts.parameterCaption);
  for (std::size_t i = 0; i < texts.parameterNames.size(); ++i)
    pair(texts.parameterNames[i], i < texts.parameterTexts.size() ? texts.parameterTexts[i] : std::string());
  // The caption waits for the first labelled condition, so a graph with none gets neither the
  // blank line nor the caption.
  bool captioned = false;
  for (int i = 0; i < 3; ++i) {
    if (texts.conditionLabels[i].empty()) continue;
    if (!captioned) {
      empty();
      row(texts.conditionCaption);
      captioned = true;
    }
    pair(texts.conditionLabels[i], texts.conditionTexts[i]);
  }
  return rows;
}

int ExportMdlGraphData(const MdlPart& part, const MdlGraph& graph, const MdlExportTexts& texts,
                       const std::string& path, char separator) {
  std::string out;
  for (const MdlExportRow& r : MdlExportRows(part, graph, texts)) {
    for (std::size_t c = 0; c < r.size(); ++c) {
      if (c) out += separator;
      out += r[c].number ? Number(r[c].value) : Cell(r[c].text, separator);
    }
    out += "\n";
  }
  CTextFile file;
  // The text is complete before the file is touched. A failure is reported here, and the code
  // returned skips the opening step.
  const int rc = ReplaceFileWith(path, file, [&] { return file.WriteRaw(out.c_str()); });
  if (rc) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
    return rc;
  }
  Services::DocumentFiles().OpenDocumentByPath(path, kOpenActivate);  // shown in a text window
  return 0;
}

}  // namespace orvx

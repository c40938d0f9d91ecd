/*
 * Holds the fixed table that ties each window kind to its menu resource and class names, and looks
 * rows up by kind. Both functions hand out views into static data, so callers own nothing and the
 * rows last as long as the program.
 */
#include "shell/main_window/document_templates.h"

#include "core/lists/doc_list.h"

namespace orvx {

namespace {

// windowKind is the only usable key: five rows share resource id 129, and four share CG2DFrame.
constexpr DocumentTemplateRow kTemplates[] = {
    {132, kKindModelProgram, "CMDLDoc", "CMDLFrame", "CMDLView"},
    {129, kKindCircuit, "CCirDoc", "CCirFrame", "CCirView"},
    {130, kKindSpiceText, "CTxtDoc", "CTxtFrame", "CTxtView"},
    {131, kKindModelLibrary, "CLBRDoc", "CLBRFrame", "CLBRView"},
    {150, kKindPlot2D, "CG2DDoc", "CG2DFrame", "CG2DView"},
    {152, kKindPlot3D, "CG3DDoc", "CG3DFrame", "CG3DView"},
    {151, kKindMonteCarlo, "CMCDoc", "CMCFrame", "CMCView"},
    {161, kKindPerformance, "CPMDoc", "CPMFrame", "CPMView"},
    {154, kKindFFT, "CFFTDoc", "CFFTFrame", "CFFTView"},
    {129, kKindWatch, "CWatchDoc", "CWatchFrame", "CWatchView"},
    {129, kKindFilterDesigner, "CFltDoc", "CG2DFrame", "CFltView"},
    {129, kKindAttributePlot, "CAttDoc", "CG2DFrame", "CAttView"},
    {129, kKindThumbnail, "CThumbDoc", "CG2DFrame", "CThumbView"},
};

}  // namespace

std::span<const DocumentTemplateRow> DocumentTemplates() { return kTemplates; }

const DocumentTemplateRow* FindDocumentTemplate(int windowKind) {
  for (const DocumentTemplateRow& row : kTemplates)
    if (row.windowKind == windowKind) return &row;
  return nullptr;
}

}  // namespace orvx

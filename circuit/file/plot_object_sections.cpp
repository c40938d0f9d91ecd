// The [AObject] sections: graphic objects over the plots of an analysis or
// result window, in plot coordinates, with their curve references, number
// formats and the marks the analysis tools create.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/plot_objects.h"
#include "circuit/file/result_windows.h"
#include "circuit/image_table.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

namespace {

constexpr int kTypeMeasureV = 7, kTypeTag = 8, kTypeMeasureH = 9, kTypePicture = 10, kTypePoly = 11,
              kTypeText = 12, kTypePointTag = 17, kTypeTitleBlock = 19;

constexpr const char* kCreatorNames[] = {
    nullptr, "OPEN_GM", "OPEN_PM", "NYQUIST_GM", "NYQUIST_PM", "DIST_LABELWAVEFORM", nullptr, "CURVE_FIT"};

bool IsMeasure(int type) { return type == kTypeMeasureV || type == kTypeMeasureH; }
bool HasFont(int type) {
  return IsMeasure(type) || type == kTypeTag || type == kTypeText || type == kTypePointTag;
}

// The objects of the context's current plot window with its window kind
// and analysis kind; null when there is none.
std::vector<PlotObject>* CurrentObjects(CircuitFileContext& file, int* windowKind, int* analysisKind) {
  if (file.currentWindow) {
    *windowKind = file.currentWindowKind;
    *analysisKind = file.currentWindow->analysisKind;
    return &file.currentWindow->objects;
  }
  if (file.currentAnalysis) {
    *windowKind = kDocKindAnalysisPlot;
    *analysisKind = file.analysisKind;
    return &file.currentAnalysis->objects;
  }
  return nullptr;
}

bool Skipped(CircuitFileContext& file, const PlotObject& o) {
  if (o.type == kTypePoly && file.version == FileVersion(5, 20)) return true;
  if (o.type == kTypePointTag && Before(file, 9)) return true;
  if (o.type == kTypeTitleBlock && Before(file, 11)) return true;
  if (o.creator == kCreatedTransient) return true;
  if (o.type == kTypeText && o.text.empty()) return true;
  return o.type == kTypePicture && Before(file, 10);
}

void WriteLines(CircuitFileContext& file, const char* key, const std::string& text) {
  file.WriteQuoted(key, text.c_str(), file.encodeLineBreaks ? 0 : 1);
}

void WriteOne(CircuitFileContext& file, PlotObject& o, int windowKind, int analysisKind) {
  const int t = o.type;
  file.WriteSectionHeader("AObject");
  if (windowKind == kDocKindAnalysisPlot) file.WriteAnalysis(analysisKind);
  if (file.version == FileVersion(5, 20))
    WriteObjectStyleOld(file, t, o.style);
  else
    WriteObjectPen(file, t, o.style);
  if (windowKind != kDocKindMonteCarlo && windowKind != kDocKindGraph3D) {
    if (o.curve != -1) {
      file.WriteInt("w", o.curve);
      if (AtLeast(file, 7)) file.WriteInt("AliasID1", o.aliasId1);
    }
    if (AtLeast(file, 9)) {
      if (!o.page.empty() && !str_equal_nocase(o.page, "main")) file.WriteQuoted("Page", o.page.c_str());
      if (o.formula) file.WriteBool("Formula", true);
      if (o.delimiters[0] != '[' || o.delimiters[1] != ']')
        file.Printf("Formula_Delim=\"%.2s\"\n", o.delimiters);
    }
  }
  char line[160];
  if (t == kTypePoly) {
    file.WriteYesNo("First", o.first != 0);
    if (o.creator != kCreatedCurveFit)
      for (const PlotVertex& v : o.vertices) {
        const std::string xy = VertexCoordinate(v.x, v.kind[0]) + "," + VertexCoordinate(v.y, v.kind[1]);
        file.WriteValue("Pos", xy.c_str());
      }
  } else {
    if (IsMeasure(t)) {
      file.WriteInt("w2", o.curve2);
      if (AtLeast(file, 7)) file.WriteInt("AliasID2", o.aliasId2);
    }
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g", o.pos[0], o.pos[1], o.pos[2], o.pos[3]);
    file.WriteValue("Pos", line);
    if (IsMeasure(t) || (t == kTypePointTag && IsMeasure(o.createdByObject))) {
      std::snprintf(line, sizeof line, "%.17g", o.posm);
      file.WriteValue("Posm", line);
    }
  }
  if (file.version == FileVersion(5, 20)) {
    if (o.style.borderColour != ColorNone) file.WriteColor("Color", o.style.borderColour);
    if (IsFillableObjectType(t) && o.style.fillColour != ColorNone)
      file.WriteColor("CFill", o.style.fillColour);
  }
  if (HasFont(t)) {
    FontDesc font = o.font;
    if (file.version == FileVersion(5, 20)) font.style &= 0x8F;
    if (t == kTypeText && Before(file, 11)) font.style |= AngleStyleBits(o.angle);
    file.WriteFont("Font", font);
  }
  if (AtLeast(file, 9) && (IsMeasure(t) || t == kTypeTag || t == kTypePointTag)) {
    file.WriteValue("Format", o.format.text);
    if (AtLeast(file, 10) && (t == kTypeTag || t == kTypePointTag))
      file.WriteValue("FormatY", o.formatY.text);
  }
  if (AtLeast(file, 11) && t == kTypeTag && o.branch && windowKind == kDocKindAnalysisPlot)
    file.WriteInt("Branch", o.branch);
  if (AtLeast(file, 9) && t == kTypePointTag) file.WriteQuoted("Text", o.text.c_str());
  const bool v10 = AtLeast(file, 10) && Before(file, 11);
  if (v10 && t == kTypePicture) file.WriteQuoted("Text", o.pictureName.c_str());
  if (t == kTypeText) {
    if (Before(file, 8))
      file.WriteValue("Text", o.text.c_str());
    else
      WriteLines(file, "Text", o.text);
    if (AtLeast(file, 11)) {
      if (!o.rtf.empty()) WriteLines(file, "RTF", o.rtf);
      if (o.angle) file.WriteInt("Angle", o.angle);
      file.WriteValue("JustifyH", HAlignName(o.justifyH));
      file.WriteValue("JustifyV", VAlignName(o.justifyV));
    }
  }
  if (v10 && o.creator == kCreatedDistLabel) file.WriteBool("LabelWaveform", true);
  if (t == kTypePicture) {
    if (AtLeast(file, 10)) file.WriteBool("KeepAspectRatio", o.keepAspectRatio != 0);
    if (AtLeast(file, 11) && !o.pictureName.empty()) file.WriteValue("OrgName", o.pictureName.c_str());
    if (AtLeast(file, 11) && o.embedded && o.imageRow >= 0) {
      file.WriteBool("Embed", true);
      WriteEmbeddedImage(file, o.imageRow);
    }
  }
  if (file.version > FileVersion(10, 0) && !(v10 && o.creator == kCreatedDistLabel)) {
    if (const char* name = CreatorName(o.creator)) file.WriteValue("CreatedBy", name);
    if (o.creator == kCreatedCurveFit) {
      if (t == 1 || t == kTypePoly) {
        file.WriteBool("ShowLineEquation", o.showLineEquation != 0);
        file.WriteBool("ShowRMSError", o.showRMSError != 0);
        file.WriteBool("AutoPlaceText", o.autoPlaceText != 0);
      }
      if (t == kTypeText)
        if (const char* fitted = ObjectTypeName(o.createdByObject))
          file.WriteValue("CreatedByObject", fitted);
      for (const auto& [key, text] : {std::pair<const char*, const std::string*>{"XMin", &o.xMin},
                                      {"XMax", &o.xMax},
                                      {"MinCoeffRatio", &o.minCoeffRatio},
                                      {"MinErrorImprove", &o.minErrorImprove}})
        if (!text->empty()) file.WriteValue(key, text->c_str());
      if (o.order == -1)
        file.WriteValue("Order", "Auto");
      else
        file.WriteInt("Order", o.order);
    }
  }
}

// The objects of the analysis window of kind, when the current window is an
// analysis window and the kind another one that exists.
std::vector<PlotObject>* MovedTo(CircuitFileContext& file, int windowKind, int current, const char* keyword) {
  if (windowKind != kDocKindAnalysisPlot || !file.cirDoc) return nullptr;
  const int kind = AnalysisFromKeyword(keyword);
  if (kind < 0 || kind == current) return nullptr;
  AnalysisSettings* s = file.cirDoc->Analysis(kind);
  return s ? &s->objects : nullptr;
}

int ReadOne(CircuitFileContext& file, std::vector<PlotObject>& objects, int windowKind, int analysisKind) {
  if (objects.size() >= kMaxWindowObjects) return file.SkipSection();
  std::vector<PlotObject>* list = &objects;
  try {
    list->emplace_back();
  } catch (const std::bad_alloc&) {
    file.SkipSection();
    return kErrOutOfMemory;
  }
  {
    PlotObject& o = list->back();
    const CircuitFileSettings& settings = file.cirDoc->fileSettings;
    o.style.borderColour = settings.defaultObjectPen.lineColor;
    o.style.fillColour = ColorNone;
  }
  std::string text, rtf, source;
  bool anyText = false, anyRtf = false;
  EmbeddedImageKeys picture;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    PlotObject& o = list->back();
    if (!std::strcmp(key, "OBJECT")) {
      o.type = ObjectTypeFromName(value);
      if (o.type == kTypePicture && file.Has(kOpenNoObjects)) {
        list->pop_back();
        file.SkipSection();
        return file.status;
      }
    } else if (!std::strcmp(key, "STYLE")) {
      ParseStyleWords(value, &o.style.flags, &o.style.weight, &o.style.pattern);
    } else if (!std::strcmp(key, "W")) {
      o.curve = static_cast<std::int32_t>(ToLong(value));
    } else if (!std::strcmp(key, "W2")) {
      o.curve2 = static_cast<std::int32_t>(ToLong(value));
    } else if (!std::strcmp(key, "ALIASID1")) {
      o.aliasId1 = static_cast<std::int32_t>(ToLong(value));
    } else if (!std::strcmp(key, "ALIASID2")) {
      o.aliasId2 = static_cast<std::int32_t>(ToLong(value));
    } else if (!std::strcmp(key, "FIRST")) {
      if (IsYes(value)) o.first = 1;
    } else if (!std::strcmp(key, "PAGE")) {
      o.page = Unquote(value);
    } else if (!std::strcmp(key, "FORMULA")) {
      o.formula = IsTrue(value);
    } else if (!std::strcmp(key, "FORMULA_DELIM")) {
      const std::string d = Unquote(value);
      if (!d.empty()) {
        o.delimiters[0] = d[0];
        o.delimiters[1] = d.size() > 1 ? d[1] : 0;
      }
    } else if (!std::strcmp(key, "POS")) {
      if (o.type == kTypePoly) {
        PlotVertex v;
        ReadVertexCoordinate(ReadVertexCoordinate(value, &v.x, &v.kind[0]), &v.y, &v.kind[1]);
        try {
          o.vertices.push_back(v);
        } catch (const std::bad_alloc&) {
          file.SkipSection();
          return kErrOutOfMemory;
        }
      } else {
        std::sscanf(value, "%lg,%lg,%lg,%lg", &o.pos[0], &o.pos[1], &o.pos[2], &o.pos[3]);
      }
    } else if (!std::strcmp(key, "POSM")) {
      o.posm = std::strtod(value, nullptr);
    } else if (!std::strcmp(key, "ANALYSIS")) {
      // The object belongs to another analysis window: the rest of the
      // section goes to it there.
      if (std::vector<PlotObject>* other = MovedTo(file, windowKind, analysisKind, value);
          other && other != list) {
        PlotObject moved = std::move(o);
        list->pop_back();
        list = other;
        try {
          list->push_back(std::move(moved));
        } catch (const std::bad_alloc&) {
          file.SkipSection();
          return kErrOutOfMemory;
        }
      }
    } else if (ReadObjectPenKey(file, &o.style, key, value)) {
    } else if (!std::strcmp(key, "FONT")) {
      DecodeFont(value, &o.font, true);
      TakeAngleFromStyle(&o.font.style, &o.angle);
    } else if (!std::strcmp(key, "FORMAT")) {
      SetFormatSpec(&o.format, value);
    } else if (!std::strcmp(key, "FORMATY")) {
      SetFormatSpec(&o.formatY, value);
    } else if (!std::strcmp(key, "BRANCH")) {
      o.branch = static_cast<std::int32_t>(ToLong(value));
    } else if (!std::strcmp(key, "TEXT")) {
      AppendLine(text, anyText, AtLeast(file, 8) ? Unquote(value) : std::string(value));
    } else if (!std::strcmp(key, "RTF")) {
      AppendLine(rtf, anyRtf, Unquote(value));
    } else if (!std::strcmp(key, "ANGLE")) {
      o.angle = AngleFromText(value);
    } else if (!std::strcmp(key, "JUSTIFYH")) {
      o.justifyH = HAlignFromName(value);
    } else if (!std::strcmp(key, "JUSTIFYV")) {
      o.justifyV = VAlignFromName(value);
    } else if (!std::strcmp(key, "LABELWAVEFORM")) {
      if (IsTrue(value)) o.creator = kCreatedDistLabel;
    } else if (!std::strcmp(key, "KEEPASPECTRATIO")) {
      o.keepAspectRatio = IsTrue(value);
    } else if (!std::strcmp(key, "EMBED")) {
      o.embedded = IsTrue(value);
    } else if (!std::strcmp(key, "ORGNAME")) {
      source = value;
    } else if (const int image = picture.Read(key, value)) {
      if (image < 0) {
        file.SkipSection();
        return kErrNotCircuitFile;
      }
    } else if (!std::strcmp(key, "CREATEDBY")) {
      o.creator = CreatorFromName(value);
    } else if (!std::strcmp(key, "XMIN")) {
      o.xMin = value;
    } else if (!std::strcmp(key, "XMAX")) {
      o.xMax = value;
    } else if (!std::strcmp(key, "MINCOEFFRATIO")) {
      o.minCoeffRatio = value;
    } else if (!std::strcmp(key, "MINERRORIMPROVE")) {
      o.minErrorImprove = value;
    } else if (!std::strcmp(key, "ORDER")) {
      o.order = str_equal_nocase(value, "Auto") ? -1 : ClampedCurveFitOrder(ToLong(value));
    } else if (!std::strcmp(key, "SHOWLINEEQUATION")) {
      o.showLineEquation = IsTrue(value);
    } else if (!std::strcmp(key, "SHOWRMSERROR")) {
      o.showRMSError = IsTrue(value);
    } else if (!std::strcmp(key, "AUTOPLACETEXT")) {
      o.autoPlaceText = IsTrue(value);
    } else if (!std::strcmp(key, "CREATEDBYOBJECT")) {
      o.createdByObject = ObjectTypeFromName(value);
    }
  }
  PlotObject& o = list->back();
  if (o.type == 0) {
    // No known object type: nothing to keep (as for [Object]).
    list->pop_back();
    return file.status;
  }
  o.rtf = rtf;
  if (o.type == kTypePicture) {
    // Files up to 11.0 may name the picture only in its text.
    if (source.empty() && file.version <= FileVersion(11, 0)) source = text;
    if (o.embedded && picture.Any()) o.imageRow = picture.Bind(file, source);
    o.pictureName = source;
  } else {
    o.text = text;
  }
  return file.status;
}

}  // namespace

std::string VertexCoordinate(double value, int kind) {
  if (kind == 1) return "MIN";
  if (kind == 2) return "MAX";
  return FormatNumber(value, 10, 0, kNumLowerKilo | kNumNoBlankSuffix | kNumTrim);
}

// One vertex coordinate: "MIN", "MAX" or a number; the field is cut at the
// next comma.
const char* ReadVertexCoordinate(const char* text, double* value, std::int8_t* kind) {
  while (*text == ' ' || *text == '\t') ++text;
  const char* comma = std::strchr(text, ',');
  const std::string field(text, comma ? static_cast<std::size_t>(comma - text) : std::strlen(text));
  const std::string_view word = str_trim_blanks(field);
  *kind = str_equal_nocase(word, "MIN") ? 1 : str_equal_nocase(word, "MAX") ? 2 : 0;
  *value = *kind ? 0.0 : ParseNumber(std::string(word).c_str());
  return comma ? comma + 1 : text + std::strlen(text);
}


const char* CreatorName(int creator) {
  return creator >= 0 && creator < static_cast<int>(std::size(kCreatorNames)) ? kCreatorNames[creator]
                                                                              : nullptr;
}

int CreatorFromName(const char* name) {
  for (int n = 0; n < static_cast<int>(std::size(kCreatorNames)); ++n)
    if (kCreatorNames[n] && str_equal_nocase(name, kCreatorNames[n])) return n;
  return kCreatedByUser;
}

int ReadWriteAObjectSection(CircuitFileContext& file) {
  int windowKind = 0, analysisKind = 0;
  std::vector<PlotObject>* objects = CurrentObjects(file, &windowKind, &analysisKind);
  if (!objects || file.Has(kOpenNoAnalysisWindows) || !file.cirDoc)
    return file.Writing() ? 0 : file.SkipSection();
  if (!file.Writing()) return ReadOne(file, *objects, windowKind, analysisKind);
  for (PlotObject& o : *objects) {
    if (Skipped(file, o)) continue;
    WriteOne(file, o, windowKind, analysisKind);
    if (file.status) return file.status;
  }
  return file.status;
}

}  // namespace orvx

// The plot documents' graphic objects to and from the circuit file's
// records of them.
#include "plots/limits/plot_object_records.h"

#include <algorithm>
#include <new>

#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/str/str.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/plot_graphic_object.h"

namespace orvx {

namespace {

// Records of this type are passed over when loading and left in place when saving.
constexpr int kTypeTitleBlock = 19;
// Of the object's state bits only the lock is the user's; of its flags
// word the line ends.
constexpr std::uint32_t kLockedBit = 0x10;
// These bits lie below the lock bit, so values from two separate words of the object can share the
// record's one flags word: a lock of 0x10 and line ends of 0x03 are stored as 0x13.
constexpr std::uint32_t kLineEndBits = 0x0F;
// A tag's "ShowBranch" lives in the flags word beside the line ends.
constexpr std::uint32_t kShowBranchBit = kObjTagShowsBranch;

// The record's texts are std::string, which must not be assigned a null pointer.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// Save and load both use this test, so the records a save replaces are of the same types that a
// load turns into objects.
bool IsPlotDocumentRecord(const PlotObject& record) { return record.type != kTypeTitleBlock; }

// Works field by field as the counterpart of AddGraphicObjectFromRecord; a property that should
// survive a save and a load has to be handled in both. The object is only read, and the record
// gets its own copies of texts and vertices.
PlotObject FileRecordOf(const PlotGraphicObject& object) {
  PlotObject o;
  o.type = object.objectKind;
  o.style.borderColour = object.lineColour;
  o.style.fillColour = object.fillColour;
  // The record keeps the width in 8 bits. Clamping makes 300 a 255 and -1 a 0, where a bare cast
  // would turn 300 into 44.
  o.style.weight = static_cast<std::uint8_t>(std::clamp(object.width, 0, 255));
  o.style.pattern = object.style[1];
  o.style.fillPattern = object.fillPattern;
  o.first = object.behindCurves ? 1 : 0;
  if (object.listKind == kListWaveformLabel) o.creator = kCreatedDistLabel;
  if (object.listKind == kListMessage) o.creator = kCreatedTransient;
  o.style.flags = static_cast<std::uint16_t>((object.flags & kLockedBit) |
                                             (object.flags2 & (kLineEndBits | kShowBranchBit)));
  o.branch = object.branch;
  o.curve = object.recordIndex;
  // An index of -1 means there is no curve, and then the id is written as -1 too, whatever the
  // object still holds. The second reference follows the same rule.
  o.aliasId1 = object.recordIndex == -1 ? -1 : object.curveId;
  o.curve2 = object.recordIndex2;
  o.aliasId2 = object.recordIndex2 == -1 ? -1 : object.curveId2;
  o.page = TextOrEmpty(object.pageName);
  o.pos[0] = object.x1;
  o.pos[1] = object.y1;
  o.pos[2] = object.x2;
  o.pos[3] = object.y2;
  o.posm = object.level;
  // Coordinates are stored in pairs, so vertex 3 has its x at 6 and its y at 7. A null array gives
  // no vertices whatever the count says, and without edge bytes the vertices keep their default
  // kinds.
  for (int i = 0; object.points && i < object.pointCount; ++i) {
    PlotVertex v;
    v.x = object.points[2 * i];
    v.y = object.points[2 * i + 1];
    if (object.pointEdges) {
      v.kind[0] = static_cast<std::int8_t>(object.pointEdges[2 * i]);
      v.kind[1] = static_cast<std::int8_t>(object.pointEdges[2 * i + 1]);
    }
    o.vertices.push_back(v);
  }
  // A performance tag keeps its expression; what it shows is derived. One
  // drawn as a dimension keeps where its line is (the file keeps that of
  // tags made from a dimension).
  o.text = TextOrEmpty(object.objectKind == kObjPointTag ? object.expression : object.text);
  if (object.objectKind == kObjPointTag &&
      (object.subKind == kObjVerticalMeasure || object.subKind == kObjHorizontalMeasure))
    o.createdByObject = object.subKind;
  o.formula = (object.flags2 & kObjEvaluateFormulas) ? 1 : 0;
  if (object.objectKind == kObjText) {
    o.rtf = TextOrEmpty(object.richText);
    o.angle = object.angle;
    // A zero alignment is written as 2 horizontally and 1 vertically, so the record holds explicit
    // codes.
    o.justifyH = object.justifyH ? object.justifyH : 2;
    o.justifyV = object.justifyV ? object.justifyV : 1;
  }
  o.delimiters[0] = object.bracket[0];
  o.delimiters[1] = object.bracket[1];
  o.font = object.font;
  o.format = object.formats[0];
  o.formatY = object.formats[1];
  if (object.objectKind == kObjPicture) {
    o.keepAspectRatio = object.keepAspectRatio;
    if (const PictureRecord* picture = object.picture) {
      o.pictureName = picture->sourceName;
      o.embedded = picture->embedded;
      // The image row is written only for an embedded picture; others get -1, for which the loader
      // claims no image use.
      o.imageRow = picture->embedded ? picture->imageRow : -1;
    }
  }
  if (const PlotCurveFit* fit = object.curveFit) {
    // Replaces a creator chosen above from the list kind, because the loader builds a fit only
    // when it finds this value.
    o.creator = kCreatedCurveFit;
    o.xMin = fit->xFrom;
    o.xMax = fit->xTo;
    o.minCoeffRatio = fit->cutoff;
    o.minErrorImprove = fit->threshold;
    o.order = fit->order;
    o.showLineEquation = fit->showFormula;
    o.showRMSError = fit->showRMS;
    o.autoPlaceText = fit->placeLabel;
    o.createdByObject = fit->fitKind;
  }
  return o;
}

// The object is created in the document's list first and then filled in. The ok flag carries the
// first failure forward: later allocations are skipped and the single exit at the end takes the
// half-built object out again.
int AddGraphicObjectFromRecord(CANDoc& document, const PlotObject& record) {
  PlotGraphicObject* object = document.NewGraphicObject();
  if (!object) return kErrOutOfMemory;
  object->objectKind = record.type;
  object->lineColour = record.style.borderColour;
  object->fillColour = record.style.fillColour;
  object->width = record.style.weight;
  object->style[1] = record.style.pattern;
  object->fillPattern = record.style.fillPattern;
  object->behindCurves = record.first ? 1 : 0;
  if (record.creator == kCreatedDistLabel) object->listKind = kListWaveformLabel;
  object->flags |= record.style.flags & kLockedBit;
  // Only the line-end and branch bits are replaced; the other bits of the word stay as
  // NewGraphicObject set them.
  object->flags2 = (object->flags2 & ~(kLineEndBits | kShowBranchBit)) |
                   (record.style.flags & (kLineEndBits | kShowBranchBit));
  object->branch = record.branch;
  if (record.formula) object->flags2 |= kObjEvaluateFormulas;
  object->recordIndex = record.curve;
  object->curveId = record.curve == -1 ? -1 : record.aliasId1;
  object->recordIndex2 = record.curve2;
  object->curveId2 = record.curve2 == -1 ? -1 : record.aliasId2;
  object->x1 = record.pos[0];
  object->y1 = record.pos[1];
  object->x2 = record.pos[2];
  object->y2 = record.pos[3];
  object->level = record.posm;
  object->bracket[0] = record.delimiters[0];
  object->bracket[1] = record.delimiters[1];
  object->font = record.font;
  object->formats[0] = record.format;
  object->formats[1] = record.formatY;
  bool ok = record.page.empty() || str_pcpy(&object->pageName, record.page.c_str());
  if (record.type == kObjPointTag) {
    // Shown again (with its value) by the first refresh that has data.
    if (ok) ok = str_pcpy(&object->expression, record.text.c_str()) != nullptr;
    // A tag's second curve reference repeats its first, overriding the curve2 values assigned
    // above, so these lines must stay after those assignments.
    object->curveId2 = object->curveId;
    object->recordIndex2 = object->recordIndex;
  } else if (!record.text.empty() && ok) {
    ok = str_pcpy(&object->text, record.text.c_str()) != nullptr;
  }
  if (ok && record.type == kObjText) {
    if (!record.rtf.empty()) ok = str_pcpy(&object->richText, record.rtf.c_str()) != nullptr;
    object->angle = record.angle;
    object->justifyH = static_cast<std::uint8_t>(record.justifyH);
    object->justifyV = static_cast<std::uint8_t>(record.justifyV);
  }
  // A file may list any number of vertices; a polygon keeps the first ones.
  const std::uint64_t n = std::min<std::uint64_t>(record.vertices.size(), kMaxPolygonVertices);
  if (ok && n > 0) {
    // Each vertex takes two doubles and two edge bytes, so three vertices need 48 and 6 bytes with
    // 8-byte doubles. The count was capped above, which bounds both sizes.
    object->points = static_cast<double*>(MyMalloc(n * 2 * sizeof(double)));
    object->pointEdges = static_cast<std::uint8_t*>(MyMalloc(n * 2));
    ok = object->points && object->pointEdges;
    if (ok) {
      // The count is set only once both arrays exist, so it never announces points that have no
      // storage.
      object->pointCount = object->pointCapacity = static_cast<std::int32_t>(n);
      for (std::size_t i = 0; i < n; ++i) {
        const PlotVertex& v = record.vertices[i];
        object->points[2 * i] = v.x;
        object->points[2 * i + 1] = v.y;
        // The signed kind is kept as a raw byte and survives the round trip: -1 becomes 255 here
        // and -1 again in FileRecordOf.
        object->pointEdges[2 * i] = static_cast<std::uint8_t>(v.kind[0]);
        object->pointEdges[2 * i + 1] = static_cast<std::uint8_t>(v.kind[1]);
      }
    }
  }
  if (ok && record.type == kObjPicture) {
    // The object is one more user of the bytes the file's record holds.
    object->keepAspectRatio = record.keepAspectRatio;
    PictureRecord* picture = object->GetPicture();
    ok = picture != nullptr;
    if (ok) {
      SetPictureName(*picture, record.pictureName);
      picture->embedded = record.embedded;
      // A use is claimed only for a row of 0 or more. If the claim is refused the row becomes -1
      // and the object still loads, as this does not count as a failure.
      picture->imageRow = record.imageRow >= 0 && AddImageUse(record.imageRow) ? record.imageRow : -1;
    }
  }
  if (ok && record.creator == kCreatedCurveFit) {
    // The nothrow form returns null when memory runs out, so this failure takes the same exit as
    // the others instead of leaving by an exception.
    object->curveFit = new (std::nothrow) PlotCurveFit;
    ok = object->curveFit != nullptr;
    if (ok) {
      PlotCurveFit& fit = *object->curveFit;
      fit.curveId = object->curveId;
      fit.xFrom = record.xMin;
      fit.xTo = record.xMax;
      fit.cutoff = record.minCoeffRatio;
      fit.threshold = record.minErrorImprove;
      fit.order = record.order;
      fit.showFormula = record.showLineEquation;
      fit.showRMS = record.showRMSError;
      fit.placeLabel = record.autoPlaceText;
      // A text that belongs to a fit names the fit's kind in createdByObject, and 0 leaves the
      // default of PlotCurveFit. For other objects the record's own type is the kind.
      if (record.type == kObjText && record.createdByObject) fit.fitKind = record.createdByObject;
      if (record.type != kObjText) fit.fitKind = record.type;
    }
  }
  if (!ok) {
    document.graphicObjects.RemoveAndFree(object);
    return kErrOutOfMemory;
  }
  return 0;
}

void GiveGraphicObjectsToFile(const CANDoc& document, std::vector<PlotObject>& records) {
  // Removing the earlier records first keeps repeated saves from piling up duplicates. With a
  // title block, a line and a text in the file and one object in the document, the result is the
  // title block followed by that object.
  std::erase_if(records, [](const PlotObject& r) { return IsPlotDocumentRecord(r); });
  for (const CNode* n = document.graphicObjects.head; n; n = n->next) {
    const auto* object = static_cast<const PlotGraphicObject*>(n);
    // Kind 0 marks an object with nothing to store.
    if (object->objectKind == 0) continue;
    records.push_back(FileRecordOf(*object));
  }
}

int TakeGraphicObjectsFromFile(const std::vector<PlotObject>& records, CANDoc& document) {
  // The old objects go before any record is read, so a failure part way leaves the document with
  // just the objects added up to then.
  document.graphicObjects.FreeAll();
  for (const PlotObject& record : records)
    if (IsPlotDocumentRecord(record))
      if (const int rc = AddGraphicObjectFromRecord(document, record)) return rc;
  return 0;
}

}  // namespace orvx

// What the shape editor's object list changes, without its window: the
// coordinate fields of the selected object read and written row by row
// (with their bounds), points inserted and deleted, pin styles, and the
// objects its tool bar adds with their default rectangles.
#pragma once

#include <cstdint>
#include <string>

#include "schematic/library/shape_def.h"

namespace orvx {

inline constexpr int kObjectListRows = 8;
inline constexpr int kObjectFieldFirst = 12228;  // x of row 0; y is +1, row i is +2i
inline constexpr int kObjectFieldLast = kObjectFieldFirst + 2 * kObjectListRows - 1;
inline constexpr const char* kInvalidFieldText = "Invalid number or out of bounds";

// The value a field shows (rows from scrollRow on for polygons and blocks).
// False for a field the object has no value in.
bool ObjectFieldValue(const ShapeObject& object, int field, int scrollRow, std::int32_t& value);

enum class FieldEdit {
  kUnchanged,  // the same value, or a field the object takes no edits in
  kApplied,
  kRefused,  // out of its bounds
  kInvalid,  // not a number
};
// Applies a typed field to the object: rectangle edges must keep left below
// right and top below bottom, at least -64 and within the drawing extent
// (Lines and Currents unbounded); polygon points and pins at least -64; a
// Root moves whole by the difference; an Animated Motor takes none.
FieldEdit ApplyObjectField(ShapeObject& object, int field, int scrollRow, const std::string& text,
                           std::int32_t extentX, std::int32_t extentY);

// A polygon's point at index doubled in place (the copy after it); false
// when out of range.
bool InsertObjectPoint(ShapeObject& polygon, int index);
// Removes the point; refused while the polygon has fewer than 3 points.
bool DeleteObjectPoint(ShapeObject& polygon, int index);
// The pin's style; whether it changed.
bool SetObjectPinStyle(ShapeObject& block, int index, std::int16_t style);

// Appends the object a plain tool-bar kind adds (every command but Picture,
// the polygons, Root and Text, which ask first) with its default rectangle;
// null for those or when memory runs out.
ShapeObject* AddDefaultObject(ShapeDef& shape, int command);
// Appends a Text at (10, 10); null for an empty text.
ShapeObject* AddDefaultText(ShapeDef& shape, const std::string& text, const FontDesc& font, std::uint8_t up);

// The prompt the object list's hint line shows for control `id`: an x
// field that of 12228, a y field that of 12229, a Block's row picture
// (12214 + row) that of its pin's style command; in the title-block editor
// its own texts; Close (23) 12227 and Delete (25) 12226.
int ObjectListHintId(int id, bool titleBlockMode, const ShapeObject* current, int scrollRow);

// The drawing extent the fields are bounded by: max(1000, edge + 200).
void ObjectListExtent(const ShapeDef& shape, std::int32_t& x, std::int32_t& y);

}  // namespace orvx

// The model reference as text: the kinds list, one kind's keys, an annotated object section to
// paste into a model file, the whole reference as Markdown (docs/model-reference.md), and a
// stored field with the names of its numbers. All texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include "model/model_object.h"

namespace zora {

// One line per kind: number, name, family, what it tests.
std::string KindListText();
// The keys of kind 0..50 with type, default, values and meaning; "" for another number.
std::string KindKeysText(int kind);
// An object section of kind 0..50 with every key at its default, each after a comment line;
// "" for another number.
std::string KindTemplateText(int kind);
// The whole reference as Markdown.
std::string ReferenceMarkdown();

// The reader type of a field ("byte", "int32", "double", "set", "body set", "text", ...).
const char* FieldTypeText(const FieldDef& field);
// The default of a field as written in a model file ("" for an empty set or text).
std::string FieldDefaultText(const FieldDef& field);
// What the numbers of a stored field mean, " (transit)", " (Sun, Moon)", " (conjunction 0°)";
// "" when they have no names.
std::string FieldValueNames(const TModelObjectDef& def, std::size_t field_index);

}  // namespace zora

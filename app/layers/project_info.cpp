/*
 * Sets up and copies painting descriptions. The full constructor moves its by-value texts into
 * place and leaves the members it does not name to their in-class defaults, while both copy
 * operations go field by field.
 */
#include "app/layers/project_info.h"

#include <utility>

CProjectInfo::CProjectInfo() = default;

CProjectInfo::CProjectInfo(int32_t w, int32_t h, vCString n, vCString secondText, PaperSettings* canvasPreset)
    : width(w), height(h), name(std::move(n)), imagePath(std::move(secondText)), paper(canvasPreset) {}

// The base part starts fresh instead of being copied. A new field has to be listed here and in
// operator= as well.
CProjectInfo::CProjectInfo(const CProjectInfo& other)
    : vCBaseObject(),
      width(other.width),
      height(other.height),
      name(other.name),
      file(other.file),
      modified(other.modified),
      imagePath(other.imagePath),
      paper(other.paper),
      resolution(other.resolution),
      unit(other.unit),
      spare(other.spare) {}

CProjectInfo& CProjectInfo::operator=(const CProjectInfo& other) {
  if (this == &other) return *this;
  width = other.width;
  height = other.height;
  name = other.name;
  file.Assign(other.file);
  modified = other.modified;
  imagePath = other.imagePath;
  paper = other.paper;
  resolution = other.resolution;
  unit = other.unit;
  spare = other.spare;
  return *this;
}

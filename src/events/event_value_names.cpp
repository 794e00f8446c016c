#include "events/event_value_names.h"

#include <cstdio>

#include "events/aspects.h"

namespace zora {

const char* AspectTypeName(int type) {
  static constexpr const char* kNames[kAspectTypeCount + 1] = {
      nullptr,        "conjunction", "sextile",          "square",         "trine",    "opposition",
      "semi-sextile", "quincunx",    "semi-square",      "sesquiquadrate", "quintile", "decile",
      "biquintile",   "tridecile",   "septile",          "novile",         "binovile", "vigintile 20°",
      "100° aspect",  "antiscion",   "contra-antiscion", "vigintile 18°",  "parallel", "contra-parallel",
      "semi-octile"};
  return type >= 1 && type <= kAspectTypeCount ? kNames[type] : nullptr;
}

std::string AspectTypeText(int type) {
  const char* name = AspectTypeName(type);
  if (name == nullptr) return {};
  const double angle = AspectTable[type].Angle;
  std::string text = name;
  // The relations that are not a fixed angle and the names that carry their angle say it all.
  if (angle >= 500 || text.find("°") != std::string::npos) return text;
  char buffer[32];
  if (angle == static_cast<int>(angle)) std::snprintf(buffer, sizeof buffer, " %d°", static_cast<int>(angle));
  else std::snprintf(buffer, sizeof buffer, " %.2f°", angle);
  return text + buffer;
}

const char* QuantityName(int code) {
  switch (code) {
    case 0: return "ecliptic longitude";
    case 1: return "right ascension";
    case 2: return "heliocentric longitude";
    case 3: return "longitude with latitude";
    case 4: return "ecliptic latitude";
    case 5: return "declination";
    case 6: return "heliocentric latitude";
    case 7: return "synodic phase angle";
    case 8: return "mundane position";
    case 10: return "sidereal longitude";
    case 13: return "longitude of equal declination";
    default: return nullptr;
  }
}

}  // namespace zora

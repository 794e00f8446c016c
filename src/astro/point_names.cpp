/*
 * Turns the numbers of chart points and zodiac signs into fixed English names by looking them up
 * in constant tables. The two lookups differ in their base: points count from 0, signs from 1.
 * Both return nullptr for a number outside their range, so a caller must test the result before
 * treating it as a string.
 */
#include "astro/point_names.h"

namespace zora {

const char* PointName(int point) {
  // The position in the list is the point's number, so an entry may not be moved or inserted
  // without renumbering the points. Cusp n stands at 17 + n, for example: cusp 1 at 18, cusp 10 at
  // 27 and cusp 12 at 29.
  static constexpr const char* kNames[kPointCount] = {"Sun",
                                                      "Moon",
                                                      "Mercury",
                                                      "Venus",
                                                      "Mars",
                                                      "Jupiter",
                                                      "Saturn",
                                                      "Uranus",
                                                      "Neptune",
                                                      "Pluto",
                                                      "Chiron",
                                                      "Ceres",
                                                      "Juno",
                                                      "Pallas",
                                                      "Vesta",
                                                      "previous eclipse",
                                                      "next eclipse",
                                                      "prenatal new moon",
                                                      "cusp 1 (Ascendant)",
                                                      "cusp 2",
                                                      "cusp 3",
                                                      "cusp 4",
                                                      "cusp 5",
                                                      "cusp 6",
                                                      "cusp 7",
                                                      "cusp 8",
                                                      "cusp 9",
                                                      "cusp 10 (Midheaven)",
                                                      "cusp 11",
                                                      "cusp 12",
                                                      "north node",
                                                      "south node",
                                                      "lunar perigee",
                                                      "lunar apogee",
                                                      "composite point",
                                                      "Part of Fortune",
                                                      "Ascendant + Mars - Saturn",
                                                      "slow cyclic point",
                                                      "East Point",
                                                      "Vertex"};
  // The range is tested first, so the table is not read for a bad number. The strings are literals
  // that live as long as the program; the caller must not free them.
  return point >= 0 && point < kPointCount ? kNames[point] : nullptr;
}

const char* SignName(int sign) {
  static constexpr const char* kSigns[12] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                             "Leo",         "Virgo",     "Libra",    "Scorpio",
                                             "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  // Signs start at 1, hence the shift: 1 gives "Aries" from entry 0 and 12 gives "Pisces" from
  // entry 11. Sign 0 gives nullptr.
  return sign >= 1 && sign <= 12 ? kSigns[sign - 1] : nullptr;
}

}  // namespace zora

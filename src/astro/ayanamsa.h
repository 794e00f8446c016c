// Ayanamsa: the offset of the sidereal zodiac from the tropical one, from a
// built-in table of 18 definitions at 25-year steps.
#pragma once

namespace zora {

inline constexpr int kAyanamsaColumns = 18;

// Ayanamsa in degrees at century time T for one column of the table (0..17;
// any other column gives 0). Linear interpolation between the two rows that
// bracket T; before the first row the first row's value, after the last row
// the last row's.
double AyanamsaDeg(double century_time_ut, int column);

// Sidereal zodiac sign 1..12 of a tropical longitude at century time T: the sign of the longitude
// less the ayanamsa of the column at T, reduced to [0, 360). 0 when T or the longitude is absent.
int SiderealSignNumber(double century_time_ut, double lon_deg, int column);

}  // namespace zora

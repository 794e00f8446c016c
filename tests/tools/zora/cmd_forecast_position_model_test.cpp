// A model of position events through the whole path: the model file read by the loader and run by
// `zora forecast`, its 50 values checked against values worked out from the Swiss Ephemeris.
//
// The model's value at a sample is built so that each part of it can be read off the Moon's and
// the Sun's longitudes alone:
//   twelve sign objects (kind 0)        weight n for "the Moon in sign n": the Moon's sign;
//   twelve sign distances (kind 27)     weight 100 c for "the Moon c signs from the Sun";
//   one degree range (kind 4)           weight 10000 for "the Moon within 0..15 of its sign".
// Every object is a state test of the transit snapshot, so the value does not depend on how the
// forecast run fills the previous and next moments.
#include <swephexp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ModelText() {
  std::ostringstream m;
  m << "[OPTIONS]\nHEADER=Position events of the Moon\nNObjMod=0\n\n";
  for (int sign = 1; sign <= 12; ++sign)
    m << "[MoonSign" << sign << "]\n_H=Moon in sign " << sign << "\n_T=0\n_CM=0\nWEIGHT=" << sign
      << "\nP0=1\nP1=1\nP2=\nP3=" << sign << "\nP4=0\nP5=0\nP6=0\n\n";
  for (int count = 0; count < 12; ++count)
    m << "[MoonFromSun" << count << "]\n_H=Moon " << count << " signs from the Sun\n_T=27\n_CM=0\n"
      << "WEIGHT=" << 100 * count << "\nZA1=1\nZA2=1\nZA3=\nZA4=1\nZA5=0\nZA6=\nZA7=0\nZA8=0\nZA9=" << count
      << "\n\n";
  m << "[MoonEarlyInSign]\n_H=Moon in the first half of its sign\n_T=4\n_CM=0\nWEIGHT=10000\n"
    << "C0=1\nC1=1\nC2=1,2,3,4,5,6,7,8,9,10,11,12\nC3=0\nC4=0\nC5=15\n";
  return m.str();
}

struct Sample {
  std::string time;
  double value;
};

std::vector<Sample> RunForecast(const fs::path& model) {
  const std::string command = std::string(ZORA_TOOL) + " forecast --catalogue " + ZORA_BINARY_DIR +
                              "/data/First_Trade.MIL --index 0 --today 2026-03-10 --horizon 1 --model " +
                              model.string();
  std::vector<Sample> samples;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return samples;
  char line[256];
  while (std::fgets(line, sizeof line, out)) {
    char time[64];
    double value;
    if (std::sscanf(line, "%63s %lf", time, &value) == 2) samples.push_back({time, value});
  }
  pclose(out);
  return samples;
}

// Apparent geocentric longitude of date of a body at a universal time "YYYY-MM-DDTHH:MM:SSZ".
double SwissLongitude(int body, const std::string& iso) {
  int y, mo, d, h, mi, s;
  if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h, &mi, &s) != 6) return NAN;
  const double jd = swe_julday(y, mo, d, h + mi / 60.0 + s / 3600.0, SE_GREG_CAL);
  double xx[6];
  char err[AS_MAXCH];
  if (swe_calc_ut(jd, body, SEFLG_SWIEPH, xx, err) < 0) return NAN;
  return xx[0];
}

// Within a hundredth of a degree of a multiple of `step`: the two ephemerides may put the
// body on either side.
bool NearBoundary(double lon, double step) {
  const double r = std::fmod(lon, step);
  return r < 0.01 || step - r < 0.01;
}

TEST(ForecastPositionModel, FiftyValuesFromTheMoonAndTheSun) {
  swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe"));
  const fs::path dir = fs::path(ZORA_TEST_WORK_DIR) / "forecast_position_model";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path model = dir / "moon_positions.HYP";
  std::ofstream(model) << ModelText();

  const std::vector<Sample> samples = RunForecast(model);
  ASSERT_EQ(samples.size(), 50u);
  int checked = 0, signs_seen = 0;
  bool seen[13] = {};
  for (const Sample& s : samples) {
    const double moon = SwissLongitude(SE_MOON, s.time), sun = SwissLongitude(SE_SUN, s.time);
    ASSERT_FALSE(std::isnan(moon) || std::isnan(sun)) << s.time;
    if (NearBoundary(moon, 15) || NearBoundary(sun, 30)) continue;
    const int moon_sign = static_cast<int>(moon / 30) + 1, sun_sign = static_cast<int>(sun / 30) + 1;
    const int apart = (moon_sign - sun_sign + 12) % 12;
    const bool early = std::fmod(moon, 30) <= 15;
    const double expected = moon_sign + 100.0 * apart + (early ? 10000 : 0);
    EXPECT_EQ(s.value, expected) << s.time << " Moon " << moon << " Sun " << sun;
    ++checked;
    if (!seen[moon_sign]) ++signs_seen, seen[moon_sign] = true;
  }
  // Three weeks of samples: nearly every one checked, the Moon through most of the signs.
  EXPECT_GE(checked, 48);
  EXPECT_GE(signs_seen, 9);
  swe_close();
}

}  // namespace

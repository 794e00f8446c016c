// The optional Swiss Ephemeris: where the library is looked for, the system
// without it, and the library present (Debian's libswe2.0 with the data files
// of swe-basic-data) behind the chart computation.
#include "astro/swiss_ephemeris.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "astro/angles.h"
#include "astro/body_positions.h"
#include "astro/chart_compute.h"
#include "astro/time_scales.h"
#include "fixtures/birth_block.h"

namespace zora {
namespace {

// The library the set-up installs, found in the multiarch folders.
std::string debian_library() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/", "/usr/lib/"}) {
    std::string path = std::string(dir) + "libswe.so.2.0";
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

SwissSettings present() {
  SwissSettings s;
  s.library = debian_library();
  return s;
}

TEST(SwissLibraryPath, BareNamesInTheSearchFolderAbsolutePathsAsGiven) {
  const std::string start = StartFolder();
  ASSERT_EQ(start.back(), '/');
  struct Case {
    std::string library, search_folder, expected;
  };
  for (const Case& c : {Case{"", "", ""}, Case{"libswe.so.2.0", "", start + "libswe.so.2.0"},
                        Case{"libswe.so.2.0", "/srv/zora/", "/srv/zora/libswe.so.2.0"},
                        Case{"/opt/swe/libswe.so", "/srv/zora/", "/opt/swe/libswe.so"},
                        Case{"lib/libswe.so", "", "lib/libswe.so"}})
    EXPECT_EQ(SwissLibraryPath(c.library, c.search_folder), c.expected) << c.library;
}

// A missing file, a file that is no library and an empty name all leave the
// handle unloaded; a request then gives nothing.
TEST(SwissEphemeris, AbsentOrUnloadableLibraryLeavesTheSeriesAlone) {
  const std::filesystem::path junk = std::filesystem::temp_directory_path() / "zora_not_a_library.so";
  { std::ofstream(junk) << "not a shared object"; }
  for (const std::string& name : {std::string("zora_no_such_library.so"), junk.string(), std::string()}) {
    SwissSettings s;
    s.library = name;
    SwissEphemeris swe;
    EXPECT_FALSE(swe.load(s)) << name;
    EXPECT_FALSE(swe.loaded());
    const ExternalPosition p = swe.position(0, 0.9, false);
    EXPECT_FALSE(p.ok);
    for (double v : {p.lon, p.lat, p.dist, p.ra, p.decl, p.helio_lon, p.helio_lat, p.radius})
      EXPECT_EQ(v, 1e10);
  }
  std::filesystem::remove(junk);
  // The process-wide handle is not loaded unless the start asks for it.
  EXPECT_FALSE(ProcessSwissEphemeris().loaded());
}

// A bare name that is not in the search folder is found where the system
// keeps its libraries (the default settings find Debian's libswe2.0 so); a
// file of that name in the search folder comes first, even when it does not
// load.
TEST(SwissEphemeris, BareNameFoundOnTheSystemLibraryPath) {
  if (debian_library().empty()) GTEST_SKIP() << "libswe2.0 is not installed (scripts/setup.sh)";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zora_swe_search";
  std::filesystem::create_directories(folder);
  SwissSettings s;
  s.search_folder = folder.string() + "/";
  SwissEphemeris found;
  ASSERT_TRUE(found.load(s));
  EXPECT_EQ(std::filesystem::canonical(found.LibraryPath()), std::filesystem::canonical(debian_library()));
  EXPECT_TRUE(found.position(0, 0.9, false).ok);
  found.unload();

  { std::ofstream(folder / "libswe.so.2.0") << "not a shared object"; }
  SwissEphemeris broken;
  EXPECT_FALSE(broken.load(s));
  std::filesystem::remove_all(folder);

  s.library = "zora_no_such_library.so";
  SwissEphemeris missing;
  EXPECT_FALSE(missing.load(s));
}

class SwissPresent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (debian_library().empty()) GTEST_SKIP() << "libswe2.0 is not installed (scripts/setup.sh)";
    ASSERT_TRUE(swe.load(present()));
  }
  SwissEphemeris swe;
};

TEST_F(SwissPresent, EntryPointsResolvedAndClosedOnUnload) {
  EXPECT_NE(swe.julday, nullptr);
  EXPECT_NE(swe.calc, nullptr);
  EXPECT_NE(swe.deltat, nullptr);
  EXPECT_NE(swe.set_ephe_path, nullptr);
  EXPECT_NE(swe.close, nullptr);
  EXPECT_NE(swe.get_planet_name, nullptr);
  EXPECT_NE(swe.nod_aps, nullptr);
  EXPECT_NE(swe.fixstar, nullptr);
  EXPECT_NE(swe.house_pos, nullptr);
  EXPECT_EQ(swe.LibraryPath(), debian_library());
  swe.unload();
  EXPECT_FALSE(swe.loaded());
  EXPECT_FALSE(swe.position(0, 0.9, false).ok);
}

// The Sun agrees with the series; its heliocentric request answers 0, which
// counts as missing; the geometric flag drops the aberration (about 20").
TEST_F(SwissPresent, SunAgreesWithTheSeriesAndZeroResultsAreMissing) {
  const double t = CalendarToTime(1990, 6, 15, 12.5);
  const ExternalPosition p = swe.position(0, t, false);
  ASSERT_TRUE(p.ok);
  const SeriesSettings series;
  const SunPosition sun = SunPositionEt(EphemerisTime(t), series);
  EXPECT_NEAR(SignedDifferenceDeg(p.lon, sun.body.lon_deg), 0, 0.005);
  EXPECT_NEAR(p.dist, sun.body.radius_au, 1e-5);
  EXPECT_NEAR(SignedDifferenceDeg(p.ra, sun.body.ra_deg), 0, 0.005);
  EXPECT_NEAR(p.decl, sun.body.decl_deg, 0.005);
  EXPECT_EQ(p.helio_lon, 1e10);
  EXPECT_EQ(p.radius, 1e10);
  const ExternalPosition g = swe.position(0, t, true);
  EXPECT_NEAR(SignedDifferenceDeg(p.lon, g.lon) * 3600, -20.5, 1.0);
}

// The Moon moves some 130 degrees more in a year than in whole turns, so a moment handed to the
// library a year off shows at once; before our era as after, it agrees with the series.
TEST_F(SwissPresent, MoonAgreesWithTheSeriesBeforeAndAfterOurEra) {
  const SeriesSettings series;
  for (int year : {-500, -3, -2, -1, 1, 2, 1900}) {
    const double t = CalendarToTime(year, 3, 1, 12.0);
    const ExternalPosition p = swe.position(1, t, false);
    ASSERT_TRUE(p.ok) << year;
    const double moon = MoonPositionEt(EphemerisTime(t), series).body.lon_deg;
    EXPECT_NEAR(SignedDifferenceDeg(p.lon, moon), 0, 0.25) << year;
  }
}

// Chiron needs the asteroid file: from a folder without it the request
// fails, unless the alternative folder holds it.
TEST_F(SwissPresent, AlternativeFolderTriedOnceAfterAFailure) {
  const double t = CalendarToTime(2000, 1, 1, 0.0);
  struct Case {
    std::string folder, alternative;
    bool ok;
  };
  const Case cases[] = {
      {"/usr/share/libswe/ephe", "", true},
      {"/nonexistent", "", false},
      {"/nonexistent", "/usr/share/libswe/ephe", true},
      {"/nonexistent", "/also/nonexistent", false},
  };
  for (const Case& c : cases) {
    SwissSettings s = present();
    s.ephemeris_folder = c.folder;
    s.alt_ephemeris_folder = c.alternative;
    SwissEphemeris own;
    ASSERT_TRUE(own.load(s));
    const ExternalPosition p = own.position(kSwissMinorBody[0], t, false);
    EXPECT_EQ(p.ok, c.ok) << c.folder << " / " << c.alternative;
    if (c.ok) EXPECT_NEAR(p.lon, 251.5604, 0.001);  // Chiron, 2000-01-01 0 h UT
    else EXPECT_EQ(p.lon, 1e10);
    own.unload();
  }
}

// Two handles on the one library with different folders: each request runs
// with its own handle's folder, whatever the other asked for in between.
TEST_F(SwissPresent, HandlesWithTheirOwnFolders) {
  SwissSettings bad = present();
  bad.ephemeris_folder = "/nonexistent";
  SwissEphemeris other;
  ASSERT_TRUE(other.load(bad));
  const double t = CalendarToTime(2000, 1, 1, 0.0);
  const int chiron = kSwissMinorBody[0];
  EXPECT_FALSE(other.position(chiron, t, false).ok);
  EXPECT_TRUE(swe.position(chiron, t, false).ok);
  EXPECT_FALSE(other.position(chiron, t, false).ok);
  EXPECT_TRUE(swe.position(chiron, t, false).ok);
  other.unload();  // closes the library's files; the remaining handle carries on
  EXPECT_TRUE(swe.position(chiron, t, false).ok);
}

// The library keeps its folder per thread: a second thread asks with the
// configured folder too, not with the library's default. Chiron needs the
// asteroid file, so it fails in every thread from a folder without it and
// succeeds in every thread from the data folder.
TEST_F(SwissPresent, EveryThreadAsksWithTheConfiguredFolder) {
  const double t = CalendarToTime(2000, 1, 1, 0.0);
  const int chiron = kSwissMinorBody[0];
  for (const char* folder : {"/nonexistent", "/usr/share/libswe/ephe"}) {
    SwissSettings s = present();
    s.ephemeris_folder = folder;
    SwissEphemeris own;
    ASSERT_TRUE(own.load(s));
    const bool expected = std::string(folder) != "/nonexistent";
    EXPECT_EQ(own.position(chiron, t, false).ok, expected) << folder;
    bool in_thread = !expected;
    std::thread([&] { in_thread = own.position(chiron, t, false).ok; }).join();
    EXPECT_EQ(in_thread, expected) << folder;
    EXPECT_EQ(own.position(chiron, t, false).ok, expected) << folder;
  }
}

TEST_F(SwissPresent, BodyNumbersOfTheMinorPoints) {
  // Swiss apparent longitudes at 2024-03-01 0 h UT of Chiron, Ceres, Juno,
  // Pallas and Vesta (points 10..14).
  const double expected[5] = {17.2337, 277.7060, 164.3475, 245.7459, 83.3587};
  const double t = CalendarToTime(2024, 3, 1, 0.0);
  for (int k = 0; k < 5; ++k) {
    const ExternalPosition p = swe.position(kSwissMinorBody[k], t, false);
    ASSERT_TRUE(p.ok) << k;
    EXPECT_NEAR(p.lon, expected[k], 0.001) << k;
    EXPECT_GT(p.radius, 2.0) << k;  // all beyond Mars
  }
}

TChartRecord chart_at(int year, std::initializer_list<int> points) {
  return testing::chart_of({.year = year, .month = 1, .day = 1, .latitude = 48.51, .longitude = 2.21},
                           points);
}

void compute(TChartRecord& c, const SwissEphemeris& swe, const ChartSettings& s = kChartSettings) {
  ComputeChart(c, 0, 0.0, ChartContext{&s, &swe});
}

// Pluto comes from the library only outside 1897..2050.
TEST_F(SwissPresent, PlutoOutsideTheSeriesYears) {
  const SwissEphemeris none;
  for (int year : {1850, 1990}) {
    TChartRecord with = chart_at(year, {9}), without = chart_at(year, {9});
    compute(with, swe);
    compute(without, none);
    ASSERT_NE(without.Lon[9], kNoValue);
    if (year == 1850) {
      EXPECT_NEAR(with.Lon[9], 26.9142, 0.001);  // Swiss, 1850-01-01 0 h UT
      EXPECT_NE(with.Lon[9], without.Lon[9]);
    } else {
      EXPECT_EQ(with.Lon[9], without.Lon[9]);
    }
  }
}

// With the library the node is its true node; the minor bodies carry
// distances, which the built-in elements layer does not give.
TEST_F(SwissPresent, NodeAndMinorBodiesFromTheLibrary) {
  const SwissEphemeris none;
  TChartRecord with = chart_at(1850, {30, 10, 11, 12, 13, 14});
  TChartRecord without = chart_at(1850, {30, 10, 11, 12, 13, 14});
  compute(with, swe);
  compute(without, none);
  EXPECT_NEAR(with.Lon[30], 144.5048, 0.001);  // Swiss true node, 1850-01-01 0 h UT
  EXPECT_NEAR(SignedDifferenceDeg(without.Lon[30], with.Lon[30]), 0, 1.0);
  EXPECT_NEAR(with.Lon[31], NormalizeDeg(with.Lon[30] + 180), 1e-9);
  for (int p = 10; p <= 14; ++p) {
    EXPECT_NE(with.Dist[p], kNoValue) << p;
    EXPECT_NE(with.Radius[p], kNoValue) << p;
    EXPECT_EQ(without.Dist[p], kNoValue) << p;
    EXPECT_EQ(without.Radius[p], kNoValue) << p;
    ASSERT_NE(without.Lon[p], kNoValue) << p;
    EXPECT_NEAR(SignedDifferenceDeg(with.Lon[p], without.Lon[p]), 0, 0.05) << p;
    EXPECT_NEAR(SignedDifferenceDeg(with.HelioLon[p], without.HelioLon[p]), 0, 0.05) << p;
  }
}

// When the library fails for one minor body (no asteroid file), every minor
// body falls back to the elements layer.
TEST_F(SwissPresent, MinorBodiesFallBackWhenTheLibraryFails) {
  SwissSettings s = present();
  s.ephemeris_folder = "/nonexistent";
  SwissEphemeris failing;
  ASSERT_TRUE(failing.load(s));
  TChartRecord c = chart_at(2000, {10, 11, 12, 13, 14});
  compute(c, failing);
  for (int p = 10; p <= 14; ++p) {
    EXPECT_NE(c.Lon[p], kNoValue) << p;
    EXPECT_EQ(c.Dist[p], kNoValue) << p;
  }
  EXPECT_NEAR(c.Lon[10], 251.5604, 0.05);
}

// Ephemeris mode 2 takes the bodies from the library, falling back to the
// series for a body the library cannot give.
TEST_F(SwissPresent, EphemerisModeTwoTakesTheBodiesFromTheLibrary) {
  ChartSettings mode2;
  mode2.EphemerisMode = 2;
  const SwissEphemeris none;
  TChartRecord lib = chart_at(1990, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 33});
  TChartRecord ser = chart_at(1990, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 33});
  compute(lib, swe, mode2);
  compute(ser, none, mode2);
  for (int b = 0; b <= 9; ++b) {
    ASSERT_NE(lib.Lon[b], kNoValue) << b;
    EXPECT_NE(lib.Lon[b], ser.Lon[b]) << b;
    EXPECT_NEAR(SignedDifferenceDeg(lib.Lon[b], ser.Lon[b]), 0, 0.01) << b;
  }
  for (int b = 2; b <= 9; ++b) {
    EXPECT_NE(lib.Radius[b], ser.Radius[b]) << b;
    EXPECT_NEAR(lib.Radius[b] / ser.Radius[b], 1.0, 1e-4) << b;
  }
  EXPECT_NE(lib.Lon[33], ser.Lon[33]);  // the library's mean apogee
  EXPECT_NEAR(lib.Lon[32], NormalizeDeg(lib.Lon[33] + 180), 1e-9);
}

// With ephemeris mode 2 every body, the node and the apogee are the library's
// own answers (asked here of the library directly, linked into the tests) to
// 0.01": nothing later in the computation moves them. The Earth is opposite
// the library's Sun. 1792 lies before the library's data files, where it
// computes by its own analytical theory.
TEST_F(SwissPresent, EphemerisModeTwoAgreesWithTheLibrary) {
  ChartSettings mode2;
  mode2.EphemerisMode = 2;
  constexpr double kArcsecond = 1.0 / 3600;
  for (int year : {1792, 1990, 2150}) {
    TChartRecord c = chart_at(year, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30, 33});
    PositionSources sources{};
    ComputeChart(c, 0, 0.0, ChartContext{&mode2, &swe, &sources});
    const double jd = JulianDayOf(c.ChartTime);
    auto library = [&](int body, bool helio) {
      std::array<double, 6> xx{};
      char serr[256] = {0};
      EXPECT_GE(swe_calc(helio ? jd : jd + swe_deltat(jd), body, helio ? SEFLG_HELCTR : 0, xx.data(), serr),
                0)
          << serr;
      return xx;
    };
    for (int b = 0; b <= 9; ++b) {
      const auto geo = library(b, false);
      EXPECT_NEAR(SignedDifferenceDeg(c.Lon[b], geo[0]), 0, 0.01 * kArcsecond) << year << " " << b;
      EXPECT_NEAR(c.Lat[b], geo[1], 0.01 * kArcsecond) << year << " " << b;
      EXPECT_NEAR(c.Dist[b], geo[2], 1e-12 * geo[2]) << year << " " << b;
      EXPECT_EQ(sources[b], PositionSource::kExternal) << year << " " << b;
      if (b < 2) continue;
      const auto helio = library(b, true);
      EXPECT_NEAR(SignedDifferenceDeg(c.HelioLon[b], helio[0]), 0, 0.01 * kArcsecond) << year << " " << b;
      EXPECT_NEAR(c.HelioLat[b], helio[1], 0.01 * kArcsecond) << year << " " << b;
      EXPECT_NEAR(c.Radius[b], helio[2], 1e-12 * helio[2]) << year << " " << b;
    }
    const auto sun = library(0, false);
    EXPECT_NEAR(SignedDifferenceDeg(c.HelioLon[0], sun[0] + 180), 0, 0.01 * kArcsecond) << year;
    EXPECT_NEAR(c.Radius[0], sun[2], 1e-12) << year;
    EXPECT_NEAR(SignedDifferenceDeg(c.Lon[30], library(SE_TRUE_NODE, false)[0]), 0, 0.01 * kArcsecond)
        << year;
    EXPECT_NEAR(SignedDifferenceDeg(c.Lon[33], library(SE_MEAN_APOG, false)[0]), 0, 0.01 * kArcsecond)
        << year;
    for (int p : {30, 31, 32, 33}) EXPECT_EQ(sources[p], PositionSource::kExternal) << year << " " << p;
  }
}

// The sources of the default mode: the series, Pluto and the node from the
// library in 1792, the minor planets from the built-in layer where the
// library's asteroid file does not reach (before 1800) and from the library
// where it does.
TEST_F(SwissPresent, PositionSourcesOfTheDefaultMode) {
  for (int year : {1792, 1990}) {
    TChartRecord c = chart_at(year, {0, 1, 2, 9, 10, 14, 18, 30});
    PositionSources sources{};
    ComputeChart(c, 0, 0.0, ChartContext{&kChartSettings, &swe, &sources});
    const PositionSource minor = year == 1792 ? PositionSource::kMinorPlanets : PositionSource::kExternal;
    const PositionSource pluto = year == 1792 ? PositionSource::kExternal : PositionSource::kSeries;
    for (int p : {0, 1, 2, 32, 33}) EXPECT_EQ(sources[p], PositionSource::kSeries) << year << " " << p;
    EXPECT_EQ(sources[9], pluto) << year;
    EXPECT_EQ(sources[10], minor) << year;
    EXPECT_EQ(sources[14], minor) << year;
    EXPECT_EQ(sources[30], PositionSource::kExternal) << year;
    EXPECT_EQ(sources[11], PositionSource::kNone) << year;  // not asked for
    EXPECT_EQ(sources[18], PositionSource::kNone) << year;  // a cusp
  }
  TChartRecord c = chart_at(1792, {9, 30});
  PositionSources sources{};
  const SwissEphemeris none;
  ComputeChart(c, 0, 0.0, ChartContext{&kChartSettings, &none, &sources});
  EXPECT_EQ(sources[9], PositionSource::kSeries);
  EXPECT_EQ(sources[30], PositionSource::kSeries);
  EXPECT_STREQ(PositionSourceName(sources[9]), "series");
  EXPECT_STREQ(PositionSourceName(PositionSource::kExternal), "external library");
  EXPECT_STREQ(PositionSourceName(PositionSource::kMinorPlanets), "minor-planet layer");
}

}  // namespace
}  // namespace zora

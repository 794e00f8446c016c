// The Swiss Ephemeris as an optional external ephemeris, opened at run time.
//
// The shared library is never linked: it is opened with dlopen when the
// module starts (or when a tool asks for it). When the file is missing or does
// not load, every caller falls back to the analytical series and to the
// built-in minor-planet layer. The library keeps state of its own, one state
// per thread (its ephemeris folder among it), and is not re-entrant: every
// call into it (position, unload) holds the process-wide busy state of the
// chart computation (chart_busy.h) for its duration, and nothing else does.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace zora {

// Where the library and its data files are.
struct SwissSettings {
  // A bare file name is looked for in `search_folder`, and when it is not
  // there on the system's library search path (as the dynamic loader looks
  // for libraries: Debian's libswe2.0 is found so); an absolute path is used
  // as it stands, any other relative to the current folder. Empty: no library.
  std::string library = "libswe.so.2.0";
  // The folder a bare library name is looked for in first, with a trailing
  // '/'; empty: the start folder (the folder of the running program).
  std::string search_folder;
  // Ephemeris files (Debian's swe-basic-data puts them here).
  std::string ephemeris_folder = "/usr/share/libswe/ephe";
  // Tried once when a request in the first folder fails; empty by default.
  std::string alt_ephemeris_folder;
};

// Swiss body numbers used by the chart computation.
inline constexpr int kSwissMeanNode = 10;
inline constexpr int kSwissTrueNode = 11;
inline constexpr int kSwissMeanApogee = 12;
// Swiss body for chart points 10..14 (Chiron, Ceres, Juno, Pallas, Vesta).
inline constexpr std::array<int, 5> kSwissMinorBody = {15, 17, 19, 18, 20};

// Swiss request flags.
inline constexpr int kSwissGeocentric = 0;
inline constexpr int kSwissHeliocentric = 8;
inline constexpr int kSwissGeometric = 16;  // added when apparent positions are off

// One answer of the external ephemeris; every field is 1e10 unless the
// library gave it. Degrees and AU.
struct ExternalPosition {
  bool ok = false;
  double lon = 1e10;
  double lat = 1e10;
  double dist = 1e10;
  double ra = 1e10;
  double decl = 1e10;
  double helio_lon = 1e10;
  double helio_lat = 1e10;
  double radius = 1e10;
};

// A handle on the opened library. The process keeps one (ProcessSwissEphemeris()),
// loaded at start and closed at the end; tests and tools may hold their own.
class SwissEphemeris {
 public:
  SwissEphemeris() = default;
  ~SwissEphemeris();
  SwissEphemeris(const SwissEphemeris&) = delete;
  SwissEphemeris& operator=(const SwissEphemeris&) = delete;

  // Opens the library named by the settings (see SwissSettings::library) and
  // resolves its entry points. Returns whether it is usable. A handle already
  // held is kept (the call then only reports it).
  bool load(const SwissSettings& settings);
  // Calls swe_close (when resolved) and closes the library.
  void unload();
  bool loaded() const { return loaded_; }
  // The file that was opened (found on the library search path: as the
  // dynamic loader names it); empty when none.
  const std::string& LibraryPath() const { return path_; }
  // The ephemeris folder of the settings it was loaded with.
  const std::string& ephemeris_folder() const { return settings_.ephemeris_folder; }
  // The years [first, end) that the planet files of that folder cover (sepl_18.se1: 1800 for 600
  // years), read from the file names once at load; none when not loaded or no such file is there.
  std::optional<std::pair<int, int>> FileYears() const { return file_years_; }

  // Position of a Swiss body at century time T (universal time). Geocentric
  // values come from the ephemeris-time request, heliocentric ones from the
  // universal-time request. A longitude or distance of exactly 0 counts as
  // missing. `geometric` adds the no-light-time flag to both requests. Without
  // `heliocentric` only the geocentric request is made (the heliocentric
  // fields stay missing): for a caller that reads the longitude alone.
  // Only the library's own calls hold the busy state.
  ExternalPosition position(int swiss_body, double century_time_ut, bool geometric,
                            bool heliocentric = true) const;
  // position(...).lon alone, from the same geocentric request, without the
  // conversions of the other fields (1e10 when missing).
  double longitude(int swiss_body, double century_time_ut, bool geometric) const;

  // Raw entry points for callers that need them (the accuracy tool); null
  // when not loaded.
  using JuldayFn = double (*)(int, int, int, double, int);
  using CalcFn = int (*)(double, int, int, double*, char*);
  using DeltatFn = double (*)(double);
  using SetEphePathFn = void (*)(const char*);
  using CloseFn = void (*)();
  using GetPlanetNameFn = char* (*)(int, char*);
  using NodApsFn = int (*)(double, int, int, int, double*, double*, double*, double*, char*);
  using FixstarFn = int (*)(char*, double, int, double*, char*);
  using HousePosFn = double (*)(double, double, double, int, double*, char*);

  JuldayFn julday = nullptr;
  CalcFn calc = nullptr;
  DeltatFn deltat = nullptr;
  SetEphePathFn set_ephe_path = nullptr;
  CloseFn close = nullptr;
  GetPlanetNameFn get_planet_name = nullptr;
  NodApsFn nod_aps = nullptr;
  FixstarFn fixstar = nullptr;
  HousePosFn house_pos = nullptr;

 private:
  // Sets the ephemeris folder; skipped when it is the folder this thread gave
  // this library last (by any handle on it), since the library drops its open
  // files and caches on every call.
  void UseFolder(const std::string& folder) const;

  // What the library's calls for one position gave: the geocentric request's
  // values, and the heliocentric one's when asked, from the ephemeris folder
  // and again from the alternative folder when a request failed there.
  struct Answer {
    double xx[6] = {0, 0, 0, 0, 0, 0};
    double hx[6] = {0, 0, 0, 0, 0, 0};
    bool geo_failed = false;
    bool helio_failed = false;
    bool unloaded = false;  // the library was closed meanwhile: nothing was asked
  };
  Answer ask(int swiss_body, double century_time_ut, bool geometric, bool heliocentric) const;

  void* handle_ = nullptr;
  bool loaded_ = false;
  std::string path_;
  std::optional<std::pair<int, int>> file_years_;
  SwissSettings settings_;
};

// The folder of the running program (the start folder), with a trailing '/'.
std::string StartFolder();

// The library file the settings name first: an absolute path as it is, a bare
// name in `search_folder` (empty: the start folder), anything else relative to
// the current folder.
std::string SwissLibraryPath(const std::string& library, const std::string& search_folder = {});

// What a run takes from the library, for people: the library file and its
// folder and which bodies it gives in the chart settings' ephemeris mode
// (0..2), or that the built-in series and minor-planet layer serve alone.
std::string EphemerisSummary(const SwissEphemeris& swiss, int ephemeris_mode);

// The process-wide handle: loaded once at start (LoadSwissEphemeris) and
// closed at the end (UnloadSwissEphemeris); read-only in between.
const SwissEphemeris& ProcessSwissEphemeris();
bool LoadSwissEphemeris(const SwissSettings& settings);
void UnloadSwissEphemeris();

}  // namespace zora

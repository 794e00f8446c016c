#include "astro/swiss_ephemeris.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>

#include "astro/chart_busy.h"
#include "astro/coordinates.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

template <typename Fn>
Fn Resolve(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

SwissEphemeris& ProcessSwiss() {
  static SwissEphemeris instance;
  return instance;
}

// The library keeps one state per thread, so each thread passes the folder
// itself before its first request. The record says, for this thread, which
// folder it last passed to each opened library: handles on the same file share
// the library's state, so it is kept per library handle, not per
// SwissEphemeris. Closing a library (in any thread) makes every thread's record
// stale: the generation counts the closings.
std::atomic<std::uint64_t> library_generation{0};
struct ThreadFolders {
  std::uint64_t generation = 0;
  std::map<void*, std::string> folder_of_handle;
};
thread_local ThreadFolders thread_folders;

bool BareName(const std::string& library) {
  return !library.empty() && library.find('/') == std::string::npos;
}

// The file behind a handle opened by its bare name, as the dynamic loader
// found it on the library search path.
std::string LoadedFile(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

}  // namespace

std::string StartFolder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  buf[n] = '\0';
  std::string path(buf);
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string SwissLibraryPath(const std::string& library, const std::string& search_folder) {
  if (!BareName(library)) return library;
  return (search_folder.empty() ? StartFolder() : search_folder) + library;
}

namespace {
// The library keeps some memory per thread for the life of the process. In a leak-checking
// build it stays mapped after dlclose, so that the leak report can name it (and its
// suppression apply) at exit; otherwise those blocks show as leaks of an unknown module.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif
}  // namespace

SwissEphemeris::~SwissEphemeris() { unload(); }

namespace {

// The years the planet files of a folder cover, from their names (sepl_18.se1: the planets from
// 1800 for 600 years).
std::optional<std::pair<int, int>> PlanetFileYears(const std::string& folder) {
  std::optional<std::pair<int, int>> years;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 11 || name.rfind("sepl_", 0) != 0 || name.substr(7) != ".se1") continue;
    const char c0 = name[5], c1 = name[6];
    if (c0 < '0' || c0 > '9' || c1 < '0' || c1 > '9') continue;
    const int first = ((c0 - '0') * 10 + (c1 - '0')) * 100;
    if (!years) years = std::make_pair(first, first + 600);
    years->first = std::min(years->first, first);
    years->second = std::max(years->second, first + 600);
  }
  return years;
}

}  // namespace

bool SwissEphemeris::load(const SwissSettings& settings) {
  if (handle_) return loaded_;
  loaded_ = false;
  const std::string path = SwissLibraryPath(settings.library, settings.search_folder);
  std::error_code ec;
  // RTLD_LOCAL keeps the library's symbols out of the global namespace.
  std::string opened = path;
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
    handle_ = dlopen(path.c_str(), kOpenFlags);
  } else if (BareName(settings.library)) {
    handle_ = dlopen(settings.library.c_str(), kOpenFlags);
    if (handle_) opened = LoadedFile(handle_);
  }
  if (!handle_) return false;
  julday = Resolve<JuldayFn>(handle_, "swe_julday");
  calc = Resolve<CalcFn>(handle_, "swe_calc");
  deltat = Resolve<DeltatFn>(handle_, "swe_deltat");
  set_ephe_path = Resolve<SetEphePathFn>(handle_, "swe_set_ephe_path");
  close = Resolve<CloseFn>(handle_, "swe_close");
  get_planet_name = Resolve<GetPlanetNameFn>(handle_, "swe_get_planet_name");
  nod_aps = Resolve<NodApsFn>(handle_, "swe_nod_aps");
  fixstar = Resolve<FixstarFn>(handle_, "swe_fixstar");
  house_pos = Resolve<HousePosFn>(handle_, "swe_house_pos");
  path_ = opened.empty() ? settings.library : opened;
  settings_ = settings;
  // Without these three no position can be asked for.
  loaded_ = julday && calc && deltat;
  file_years_ = loaded_ ? PlanetFileYears(settings.ephemeris_folder) : std::nullopt;
  return loaded_;
}

void SwissEphemeris::unload() {
  if (!handle_) return;
  const std::unique_lock<std::shared_mutex> alone(ChartBusyLock());  // no thread's call runs meanwhile
  if (close) close();
  // swe_close drops the folder (and the file may be unloaded): whoever asks
  // next, in any thread, sets it again.
  library_generation.fetch_add(1);
  dlclose(handle_);
  handle_ = nullptr;
  loaded_ = false;
  path_.clear();
  file_years_.reset();
  julday = nullptr;
  calc = nullptr;
  deltat = nullptr;
  set_ephe_path = nullptr;
  close = nullptr;
  get_planet_name = nullptr;
  nod_aps = nullptr;
  fixstar = nullptr;
  house_pos = nullptr;
}

void SwissEphemeris::UseFolder(const std::string& folder) const {
  if (!set_ephe_path) return;
  ThreadFolders& r = thread_folders;
  const std::uint64_t generation = library_generation.load();
  if (r.generation != generation) {
    r.folder_of_handle.clear();
    r.generation = generation;
  }
  const auto it = r.folder_of_handle.find(handle_);
  if (it != r.folder_of_handle.end() && it->second == folder) return;
  set_ephe_path(folder.c_str());
  r.folder_of_handle[handle_] = folder;
}

SwissEphemeris::Answer SwissEphemeris::ask(int swiss_body, double century_time_ut, bool geometric,
                                           bool heliocentric) const {
  Answer a;
  const int extra = geometric ? kSwissGeometric : 0;
  const CalendarMoment cal = TimeToGregorianCalendar(century_time_ut);
  // The calendar numbers years historically (1 BC is 0, 2 BC is -2); the library counts
  // astronomically (2 BC is -1), so a year before 1 BC is moved up by one.
  const int year = cal.year < 0 ? cal.year + 1 : cal.year;
  const std::string* folder = &settings_.ephemeris_folder;
  for (bool retried = false;; retried = true) {
    a = Answer{};
    char serr[256] = {0};
    {
      // The busy state covers the library's calls and nothing else.
      const std::shared_lock<std::shared_mutex> busy = TakeChartBusy();
      if (!loaded_) {  // unloaded meanwhile
        a.unloaded = true;
        return a;
      }
      UseFolder(*folder);
      const double jd_ut = julday(year, cal.month, cal.day, cal.hours, 1);
      a.geo_failed = calc(jd_ut + deltat(jd_ut), swiss_body, kSwissGeocentric + extra, a.xx, serr) < 0;
      if (!a.geo_failed && heliocentric)
        a.helio_failed = calc(jd_ut, swiss_body, kSwissHeliocentric + extra, a.hx, serr) < 0;
    }
    if (!a.geo_failed && !a.helio_failed) return a;
    if (retried || settings_.alt_ephemeris_folder.empty()) return a;
    folder = &settings_.alt_ephemeris_folder;
  }
}

ExternalPosition SwissEphemeris::position(int swiss_body, double century_time_ut, bool geometric,
                                          bool heliocentric) const {
  ExternalPosition out;
  if (!loaded_) return out;
  const Answer a = ask(swiss_body, century_time_ut, geometric, heliocentric);
  if (a.unloaded || a.geo_failed) return out;
  const double(&xx)[6] = a.xx;
  if (xx[0] != 0) out.lon = xx[0];
  out.lat = xx[1];
  if (xx[2] != 0) out.dist = xx[2];
  if (xx[0] != 0) {
    const EquatorialCoords eq = EclipticToEquatorial(century_time_ut, out.lat, out.lon);
    out.ra = eq.ra_deg;
    out.decl = eq.decl_deg;
  }
  if (!heliocentric) {
    out.ok = true;
    return out;
  }
  if (!a.helio_failed) {
    const double(&hx)[6] = a.hx;
    if (hx[0] != 0) out.helio_lon = hx[0];
    out.helio_lat = hx[1];
    if (hx[2] != 0) out.radius = hx[2];
    out.ok = true;
  }
  return out;
}

double SwissEphemeris::longitude(int swiss_body, double century_time_ut, bool geometric) const {
  const ExternalPosition missing;
  if (!loaded_) return missing.lon;
  const Answer a = ask(swiss_body, century_time_ut, geometric, /*heliocentric=*/false);
  if (a.unloaded || a.geo_failed || a.xx[0] == 0) return missing.lon;
  return a.xx[0];
}

std::string EphemerisSummary(const SwissEphemeris& swiss, int mode) {
  if (!swiss.loaded())
    return "the analytical series and the built-in minor-planet layer (no Swiss Ephemeris library loaded)";
  const char* bodies = mode == 2   ? "the Sun, Moon, planets, node, apogee and minor planets"
                       : mode == 1 ? "the node, the minor planets and Pluto outside 1897..2050"
                                   : "the node and the minor planets";
  return "Swiss Ephemeris " + swiss.LibraryPath() + " (ephemeris folder " + swiss.ephemeris_folder() +
         ", mode " + std::to_string(mode) + ") for " + bodies +
         (mode == 2 ? "" : "; the series for the rest");
}

const SwissEphemeris& ProcessSwissEphemeris() { return ProcessSwiss(); }

bool LoadSwissEphemeris(const SwissSettings& settings) { return ProcessSwiss().load(settings); }

void UnloadSwissEphemeris() { ProcessSwiss().unload(); }

}  // namespace zora

/*
 * Presents one forecast as an HTML page, as CSV and as JSON. ExplainedSamples computes the samples
 * on first use and keeps them in the forecast; the renderers take that finished vector and
 * recompute none of it. RenderForecastDetails picks the opening sample once and hands it to both
 * the chart and the contribution table, so the two agree. The Render helpers append to one shared
 * output string, in page order.
 */
#include "web/forecast_details.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/angles.h"
#include "astro/chart_slots.h"
#include "astro/houses.h"
#include "astro/point_names.h"
#include "astro/time_scales.h"
#include "base/json_text.h"
#include "base/no_value.h"
#include "base/windows1252.h"
#include "forecast/transit_table.h"
#include "web/api_json_text.h"
#include "web/html_escape.h"
#include "web/page_html.h"

namespace zora {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kSigns[] = {"Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
                                  "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};

// The chart's drawing area in the SVG's own units.
constexpr double kWidth = 640, kHeight = 320;
// SVG y grows downwards, so kBottom is the larger number. The margins hold the labels: value
// labels end at x = 58, dates stand at y = 268 and the UTC note at y = 286.
constexpr double kLeft = 64, kRight = 624, kTop = 16, kBottom = 250;

// The format must take exactly one double; text beyond 47 characters is cut off.
std::string Num(double v, const char* format = "%.1f") {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A number of the table to read: six significant digits (the attributes carry it exactly).
std::string Short(double v) { return Num(v, "%.6g"); }

// "27 Dec 2026" of a moment, in UTC.
std::string DayText(double century_time, bool with_year = true) {
  const CalendarMoment m = TimeToCalendar(century_time);
  std::string text = std::to_string(m.day) + " " + kMonths[std::clamp(m.month, 1, 12) - 1];
  if (with_year) text += " " + std::to_string(m.year);
  return text;
}

// "2026-12-23 12:00 UTC" of a sample.
std::string MomentText(double century_time) {
  const std::string iso = IsoUtc(century_time);  // 2026-12-23T12:00:00Z
  const std::size_t t = iso.find('T');
  return iso.substr(0, t) + " " + iso.substr(t + 1, 5) + " UTC";
}

// The record's name is in Windows-1252, while the page and the JSON are UTF-8.
std::string InstrumentName(const TPageForecast& f) { return Utf8From1252(DisplayNameOf(f.Record)); }

// Steps of the value axis: 1, 2 or 5 times a power of ten, about five of them over the range.
double NiceStep(double range) {
  // The range must be above zero, since log10 has no finite result for 0; RenderChart sees to
  // that. A range of 12 gives raw 2.4 and power 1, so the step is 5.
  const double raw = range / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  // Reached when raw is more than five powers: a range of 37 gives raw 7.4 and a step of 10.
  return 10 * power;
}

// Degrees within the sign as 12°34′.
std::string DegreeMinute(double lon) {
  // Expects a longitude that is not negative. Minutes are cut, not rounded, so a point at the end
  // of a sign stays in it: 29.999 gives 29°59′, never 30°00′. The cap at 59 catches a product that
  // rounds up to 60.
  const double in_sign = std::fmod(lon, 30.0);
  int deg = static_cast<int>(in_sign);
  int min = static_cast<int>(std::floor((in_sign - deg) * 60.0));
  if (min >= 60) min = 59;
  return std::to_string(deg) + "\u00B0" + (min < 10 ? "0" : "") + std::to_string(min) + "\u2032";
}

// A packed D.MMSS value as 50°07′N.
std::string PlaceAngle(double packed, const char* plus, const char* minus) {
  const double v = UnpackSexagesimal(packed);
  // Degrees and minutes come from the magnitude, and the sign picks the letter; zero takes the
  // plus letter.
  const double a = std::fabs(v);
  int deg = static_cast<int>(a);
  int min = static_cast<int>(std::lround((a - deg) * 60.0));
  // Minutes are rounded here, so a full 60 carries into the degrees: 50.995 degrees becomes
  // 51°00′.
  if (min == 60) ++deg, min = 0;
  return std::to_string(deg) + "\u00B0" + (min < 10 ? "0" : "") + std::to_string(min) + "\u2032" +
         (v < 0 ? minus : plus);
}

std::string ZoneText(double packed) {
  const double hours = UnpackSexagesimal(packed);
  // Rounding the total minutes before splitting them keeps the minute part below 60: -5.5 hours is
  // 330 minutes, shown as UTC-5:30.
  const long minutes = std::lround(std::fabs(hours) * 60.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "UTC%c%ld:%02ld", hours < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return buf;
}

// The sample nearest today's noon: the one chosen when the view opens.
int TodaySample(const TForecastHorizon& h, int count) {
  const double today = h.Start + 7 * kOneDay;
  // Takes the samples as evenly spaced, the first at Start and the last at End. For 50 samples
  // over 21 days the step is 3/7 day, and 7 days / step = 16.33 gives index 16, the seventeenth
  // sample. The count must be at least 1, or the clamp would have its bounds reversed.
  const double step = (h.End - h.Start) / (count - 1);
  return std::clamp(static_cast<int>(std::lround((today - h.Start) / step)), 0, count - 1);
}

// Needs at least one sample and a valid zero-based index in chosen. SVG paints later elements over
// earlier ones, so the order below matters: grid and axes, curve, points, and the marker on top.
void RenderChart(std::string& out, const TPageForecast& f, const std::vector<TExplainedSample>& samples,
                 int chosen) {
  const TForecastHorizon h = f.Horizon();
  // Starting both bounds at 0 keeps zero inside the range, so the zero line falls within the plot
  // even when the values share one sign.
  double lo = 0, hi = 0;
  for (const TExplainedSample& s : samples) lo = std::min(lo, s.Value), hi = std::max(hi, s.Value);
  // Happens when all values are 0. Without a range NiceStep would take the logarithm of 0 and y
  // would divide by 0.
  if (hi - lo <= 0) lo = -1, hi = 1;
  const double step = NiceStep(hi - lo);
  // Widens the range outwards to whole steps, which makes zero one of the ticks: -3.2 to 8.8 with
  // step 5 becomes -5 to 10, with ticks at -5, 0, 5 and 10.
  lo = std::floor(lo / step) * step;
  hi = std::ceil(hi / step) * step;
  auto x = [&](double t) { return kLeft + (t - h.Start) / (h.End - h.Start) * (kRight - kLeft); };
  // Inverted because of SVG's downward axis: lo lands on kBottom and hi on kTop. In the range -5
  // to 10, zero is at 250 - 5/15 * 234 = 172.
  auto y = [&](double v) { return kBottom - (v - lo) / (hi - lo) * (kBottom - kTop); };

  const TExplainedSample& c = samples[static_cast<std::size_t>(chosen)];
  const std::string chosen_label = "sample " + std::to_string(chosen + 1) + ", " + MomentText(c.Time) + ": " +
                                   ShortestJsonNumber(c.Value);
  out += "<svg id=\"IWChart\" class=\"iw-chart\" viewBox=\"0 0 " + Num(kWidth, "%.0f") + " " +
         Num(kHeight, "%.0f") +
         "\" role=\"slider\" tabindex=\"0\" aria-label=\"Forecast value at a sample; the arrow keys move "
         "the marker\" aria-valuemin=\"1\" aria-valuemax=\"" +
         std::to_string(samples.size()) + "\" aria-valuenow=\"" + std::to_string(chosen + 1) +
         "\" aria-valuetext=\"" + HtmlEscape(chosen_label) + "\">\n";
  // Value axis with its grid, the zero line.
  for (double v = lo; v <= hi + step / 2; v += step) {
    // Repeated addition can leave a tiny remainder where zero should be, which %g would print in
    // exponent form. The half step in the loop's limit likewise keeps the top tick from being lost
    // to rounding.
    const double value = std::fabs(v) < step / 1e6 ? 0.0 : v;
    out += "<line class=\"iw-grid\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kRight) + "\" y1=\"" +
           Num(y(value)) + "\" y2=\"" + Num(y(value)) + "\"/><text class=\"iw-tick\" x=\"" + Num(kLeft - 6) +
           "\" y=\"" + Num(y(value) + 4) + "\" text-anchor=\"end\">" + Num(value, "%g") + "</text>\n";
  }
  out += "<line id=\"IWZeroLine\" class=\"iw-zero\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kRight) +
         "\" y1=\"" + Num(y(0)) + "\" y2=\"" + Num(y(0)) + "\"/>\n";
  // Dated ticks at each midnight UTC; labelled every day for a week, every other day for two.
  const CalendarMoment first = TimeToCalendar(h.Start);
  // The first midnight after Start: a start at 12:00 moves on 12 hours. A start exactly at
  // midnight moves on a whole day.
  const double midnight = h.Start + (24.0 - first.hours) * kOneHour;
  // The cast drops the part day and the 1 counts the first midnight itself: from noon to noon 14
  // days later, 13.5 becomes 14 ticks.
  const int days = static_cast<int>((h.End - midnight) / kOneDay) + 1;
  const int label_every = days > 16 ? 2 : 1;
  for (int d = 0; d < days; ++d) {
    const double t = midnight + d * kOneDay;
    // Catches a last tick pushed past End by rounding, and a horizon that ends before its first
    // midnight, for which the count is still 1.
    if (t > h.End) break;
    out += "<line class=\"iw-day\" x1=\"" + Num(x(t)) + "\" x2=\"" + Num(x(t)) + "\" y1=\"" + Num(kBottom) +
           "\" y2=\"" + Num(kBottom + 5) + "\"/>";
    // Counting from the first midnight, so that tick is labelled in either spacing.
    if (d % label_every == 0)
      out += "<text class=\"iw-tick iw-date\" x=\"" + Num(x(t)) + "\" y=\"" + Num(kBottom + 18) +
             "\" text-anchor=\"middle\" data-date=\"" + IsoUtc(t).substr(0, 10) + "\">" +
             HtmlEscape(DayText(t + kOneMinute, false)) + "</text>";  // midnight, not a hair before
    out += "\n";
  }
  out += "<text class=\"iw-tick\" x=\"" + Num(kRight) + "\" y=\"" + Num(kBottom + 36) +
         "\" text-anchor=\"end\">dates at 0:00 UTC</text>\n";
  // Today's noon, the moment the horizon is centred on.
  const double today = h.Start + 7 * kOneDay;
  out += "<line id=\"IWToday\" class=\"iw-today\" x1=\"" + Num(x(today)) + "\" x2=\"" + Num(x(today)) +
         "\" y1=\"" + Num(kTop) + "\" y2=\"" + Num(kBottom) + "\"/><text class=\"iw-tick\" x=\"" +
         Num(x(today) + 4) + "\" y=\"" + Num(kTop + 10) + "\">today</text>\n";
  // The curve: green above zero, red below, a segment taking the colour of its end farther from zero.
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const double a = samples[i - 1].Value, b = samples[i].Value;
    // A segment from -2 to 3 is drawn whole in the "up" class, one from -4 to 1 in the "down"
    // class. At equal distance the later end decides.
    const double far = std::fabs(a) > std::fabs(b) ? a : b;
    out += std::string("<line class=\"") + (far < 0 ? "iw-down" : "iw-up") + "\" x1=\"" +
           Num(x(samples[i - 1].Time)) + "\" y1=\"" + Num(y(a)) + "\" x2=\"" + Num(x(samples[i].Time)) +
           "\" y2=\"" + Num(y(b)) + "\"/>\n";
  }
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const TExplainedSample& s = samples[i];
    // Built like chosen_label above; keep the two alike, so that a sample reads the same in both
    // places. Sample numbers in the markup start at 1 and match the data-sample of the table
    // bodies in RenderContributions.
    const std::string label = "sample " + std::to_string(i + 1) + ", " + MomentText(s.Time) + ": " +
                              ShortestJsonNumber(s.Value);
    out += "<circle class=\"iw-point\" r=\"2.5\" cx=\"" + Num(x(s.Time), "%.2f") + "\" cy=\"" +
           Num(y(s.Value), "%.2f") + "\" data-sample=\"" + std::to_string(i + 1) + "\" data-time=\"" +
           IsoUtc(s.Time) + "\" data-value=\"" + ShortestJsonNumber(s.Value) + "\" data-label=\"" +
           HtmlEscape(label) + "\"/>\n";
  }
  // Uses the same two decimals as the points, so the dot sits exactly on the chosen one.
  out += "<line id=\"IWMarker\" class=\"iw-marker\" x1=\"" + Num(x(c.Time), "%.2f") + "\" x2=\"" +
         Num(x(c.Time), "%.2f") + "\" y1=\"" + Num(kTop) + "\" y2=\"" + Num(kBottom) +
         "\"/><circle id=\"IWMarkerDot\" class=\"iw-marker-dot\" r=\"5\" cx=\"" + Num(x(c.Time), "%.2f") +
         "\" cy=\"" + Num(y(c.Value), "%.2f") + "\"/>\n</svg>\n";
  out += "<p id=\"IWChartValue\" class=\"iw-value\" aria-live=\"polite\" data-sample=\"" +
         std::to_string(chosen + 1) + "\" data-value=\"" + ShortestJsonNumber(c.Value) + "\">" +
         HtmlEscape(chosen_label) + "</p>\n";
}

// Writes one table body per sample and hides all but the chosen one, so the rows of the other
// samples are already in the page when one of them is picked.
void RenderContributions(std::string& out, const std::vector<TExplainedSample>& samples, int chosen) {
  out +=
      "<h2>Largest contributions at the chosen sample</h2>\n<table id=\"IWContributions\" "
      "class=\"iw-table\">\n<thead><tr><th scope=\"col\">Object</th><th scope=\"col\">Events</th>"
      "<th scope=\"col\">Weight</th><th scope=\"col\">Object value</th>"
      "<th scope=\"col\">Contribution</th></tr></thead>\n";
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const TExplainedSample& s = samples[i];
    out += "<tbody data-sample=\"" + std::to_string(i + 1) + "\"" +
           (static_cast<int>(i) == chosen ? "" : " hidden") + ">\n";
    long double rest = 0;
    std::size_t rest_count = 0;
    for (std::size_t k = 0; k < s.Objects.size(); ++k) {
      const TExplainedObject& o = s.Objects[k];
      // Nothing is sorted here: the order of s.Objects decides which objects are named. Of 14
      // objects, the first ten get rows and four are summed into the rest.
      if (k >= kListedContributions) {
        rest += o.ExactContribution;
        ++rest_count;
        continue;
      }
      std::string events;
      // At most three events are spelled out; five events give three texts and "and 2 more".
      for (std::size_t e = 0; e < o.Events.size() && e < 3; ++e)
        events += (e ? "; " : "") + HtmlEscape(o.Events[e].Text);
      if (o.Events.size() > 3) events += "; and " + std::to_string(o.Events.size() - 3) + " more";
      out += "<tr><th scope=\"row\">" + HtmlEscape(o.Caption) + "</th><td>" + events + "</td><td>" +
             Short(o.Weight) + "</td><td>" + Short(o.ObjectValue) +
             "</td><td class=\"iw-contribution\" data-contribution=\"" + ShortestJsonNumber(o.Contribution) +
             "\">" + Short(o.Contribution) + "</td></tr>\n";
    }
    if (rest_count > 0) {
      // The rest is added up in long double and narrowed once, so rounding to double does not
      // build up over a long tail.
      const double r = static_cast<double>(rest);
      out += "<tr><th scope=\"row\">the other " + std::to_string(rest_count) +
             " objects</th><td></td><td></td><td></td><td class=\"iw-contribution\" data-contribution=\"" +
             ShortestJsonNumber(r) + "\">" + Short(r) + "</td></tr>\n";
    }
    if (s.Objects.empty()) out += "<tr><td colspan=\"5\">No object adds anything at this sample.</td></tr>\n";
    // The total is the sample's own value, not a sum of the rows, so it agrees with the chart.
    out += "<tr class=\"iw-total\"><th scope=\"row\" colspan=\"4\">Value</th><td data-value=\"" +
           ShortestJsonNumber(s.Value) + "\">" + Short(s.Value) + "</td></tr>\n</tbody>\n";
  }
  out += "</table>\n";
}

void RenderInstrument(std::string& out, const TPageForecast& f) {
  out += "<h2>First trade</h2>\n";
  // Must come before any decoding: the return keeps the moment, the place and the chart computed
  // from them out of the page.
  if (f.Scrambled) {
    out +=
        "<p id=\"IWFirstTrade\">This record is stored scrambled: its moment, place and chart are not "
        "shown.</p>\n";
    return;
  }
  const CatalogueRecord r = DecodeCatalogueRecord(f.Record);
  // Clock time, zone, latitude and longitude are stored as packed sexagesimal numbers and have to
  // be unpacked before they are shown.
  out += "<table id=\"IWFirstTrade\" class=\"iw-table\">\n<tr><th scope=\"row\">Date</th><td>" +
         DateText(r.Year, r.Month, r.Day) + "</td></tr>\n<tr><th scope=\"row\">Clock time</th><td>" +
         ClockText(UnpackSexagesimal(r.LocalTime)) + "</td></tr>\n<tr><th scope=\"row\">Zone</th><td>" +
         ZoneText(r.Zone) + "</td></tr>\n<tr><th scope=\"row\">Place</th><td>" +
         PlaceAngle(r.Latitude, "N", "S") + " " + PlaceAngle(r.Longitude, "E", "W") +
         "</td></tr>\n</table>\n";

  TChartSlots slots;
  ComputeNatalChart(slots, f.Record);
  // A reference into slots, which therefore has to live as long as chart is read.
  const TChartRecord& chart = slots.Natal();
  out +=
      "<h2>Natal chart</h2>\n<table id=\"IWNatalChart\" class=\"iw-table\">\n<thead><tr><th "
      "scope=\"col\">Point</th><th scope=\"col\">Sign</th><th scope=\"col\">Degree</th><th "
      "scope=\"col\">House</th></tr></thead>\n<tbody>\n";
  for (int p = 0; p < kPointCount; ++p) {
    // The missing-value test has to precede NormalizeDeg, which would treat the marker as a
    // longitude.
    if (chart.PointOn[p] == 0 || IsMissing(chart.Lon[p]) || !PointName(p)) continue;
    const double lon = NormalizeDeg(chart.Lon[p]);
    const int house = HouseOfLongitude(chart, lon);
    // Longitude 123.5 gives index 4, Leo, and 3°30′ within it. The clamp keeps the index inside
    // the twelve names, and a house number outside 1 to 12 leaves its cell empty.
    out += "<tr><th scope=\"row\">" + HtmlEscape(PointName(p)) + "</th><td>" +
           kSigns[std::clamp(static_cast<int>(lon / 30.0), 0, 11)] + "</td><td>" + DegreeMinute(lon) +
           "</td><td>" + (house >= 1 && house <= 12 ? std::to_string(house) : std::string()) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

}  // namespace

// Returns plain text; whoever puts it into HTML has to escape it, as RenderForecastDetails does.
std::string ForecastDescription(const TPageForecast& f) {
  const TForecastHorizon h = f.Horizon();
  return f.Caption + " forecast for " + InstrumentName(f) + ", " + DayText(h.Start) + " \u2013 " +
         DayText(h.End);
}

// The returned reference leads into the vector that f.Explained owns, so it lasts no longer than
// that vector. Once it is filled, later calls ignore the settings. The check and the assignment
// take no lock, so calls for the same forecast must not overlap.
const std::vector<TExplainedSample>& ExplainedSamples(TPageForecast& f, const TPageSettings& settings) {
  if (!f.Explained) {
    TChartSlots slots;
    // Comes first because the snapshots and the explanation both work from the filled slots.
    ComputeNatalChart(slots, f.Record);
    const TForecastHorizon horizon = f.Horizon();
    // The snapshots of the page's own run: from the shared table, or computed here.
    const std::shared_ptr<const TTransitSnapshots> shared =
        settings.Transits ? settings.Transits->Get(slots, horizon, f.Today) : nullptr;
    const std::vector<TPositionSnapshot> own = shared ? std::vector<TPositionSnapshot>{}
                                                      : TransitSnapshots(slots, horizon);
    f.Explained = std::make_shared<const std::vector<TExplainedSample>>(
        ExplainForecast(f.ModelFile, slots, horizon, shared ? shared->Snapshots : own));
  }
  return *f.Explained;
}

// Both URLs are escaped here, so they are passed in plain. The download suffixes go straight onto
// the end of self_url, which must therefore end in its path, without a query.
std::string RenderForecastDetails(const TPageForecast& f, const std::vector<TExplainedSample>& samples,
                                  const std::string& page_url, const std::string& self_url) {
  const std::string title = ForecastDescription(f);
  std::string out;
  // Just a starting capacity that spares reallocations; the page may grow beyond it.
  out.reserve(std::size_t{64} * 1024);
  out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += HtmlEscape("First Trade \u2014 " + InstrumentName(f) + " " + f.Caption + " forecast details");
  out += "</title>\n<script src=\"" + std::string(kPageScriptPath) + "\" defer></script>\n";
  out += "<style>\n" + std::string(kDetailsStyle) +
         "</style>\n</head>\n<body>\n<main class=\"iw-details\">\n";
  out += "<h1>" + HtmlEscape(title) + "</h1>\n";
  out += "<p><a href=\"" + HtmlEscape(page_url) + "\">Back to the page</a></p>\n";
  // TodaySample and RenderChart need at least one sample, so the page ends here without one,
  // leaving out the instrument tables too.
  if (samples.empty()) {
    out += "<p>This forecast has no samples.</p>\n</main>\n</body></html>\n";
    return out;
  }
  const int chosen = TodaySample(f.Horizon(), static_cast<int>(samples.size()));
  out += "<figure class=\"iw-figure\">\n";
  RenderChart(out, f, samples, chosen);
  out += "<figcaption>The " + std::to_string(samples.size()) +
         " values of the forecast, dated in UTC like the picture; the dashed line marks today noon. "
         "Point at the chart, or focus it and use the arrow keys, to choose a sample.</figcaption>\n"
         "</figure>\n";
  out += "<p>The " + std::to_string(samples.size()) + " values: <a id=\"IWCsv\" href=\"" +
         HtmlEscape(self_url) + ".csv\" download>CSV</a>, <a id=\"IWJson\" href=\"" + HtmlEscape(self_url) +
         ".json\" download>JSON</a></p>\n";
  RenderContributions(out, samples, chosen);
  RenderInstrument(out, f);
  out += "</main>\n</body></html>\n";
  return out;
}

// Times and numbers hold no commas or quotes, so the fields need no quoting. Without samples the
// header line stands alone.
std::string ForecastCsv(const std::vector<TExplainedSample>& samples) {
  std::string out = "time,value\n";
  for (const TExplainedSample& s : samples) out += IsoUtc(s.Time) + "," + ShortestJsonNumber(s.Value) + "\n";
  return out;
}

// Texts and dates pass through JsonString, which quotes them; the horizon and the values are
// written as bare numbers. No samples gives an empty array.
std::string ForecastJson(const TPageForecast& f, const std::vector<TExplainedSample>& samples) {
  const TForecastHorizon h = f.Horizon();
  std::string out = "{\"instrument\": " + JsonString(InstrumentName(f)) +
                    ", \"horizon\": " + std::to_string(f.HorizonItem) +
                    ", \"today\": " + JsonString(DateText(f.Today.Year, f.Today.Month, f.Today.Day)) +
                    ", \"start\": " + JsonString(IsoUtc(h.Start)) +
                    ", \"end\": " + JsonString(IsoUtc(h.End)) + ",\n \"model\": " + JsonString(f.ModelName) +
                    ", \"caption\": " + JsonString(f.Caption) + ", \"samples\": [";
  // The separator goes before each sample but the first, so no comma trails. The std::string is
  // needed because two character pointers cannot be added.
  for (std::size_t i = 0; i < samples.size(); ++i)
    out += (i ? ", " : "") + std::string("{\"time\": ") + JsonString(IsoUtc(samples[i].Time)) +
           ", \"value\": " + ShortestJsonNumber(samples[i].Value) + "}";
  return out + "]}\n";
}

}  // namespace zora

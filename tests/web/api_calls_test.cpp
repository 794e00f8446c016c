// The three calls of the JSON API through the real server over HTTP: their answers and the
// checks of their parameters.
#include "web/api_calls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "api_fixture.h"
#include "astro/chart_compute.h"
#include "catalogue/catalogue_record.h"
#include "forecast/forecast_explain.h"
#include "forecast/forecast_run.h"
#include "web/api_json_text.h"

namespace zora::testing {
namespace {

namespace fs = std::filesystem;

// The API and the command line must produce the same chart text, so the command's output serves as
// the expected answer. The later requests then compare other spellings of the input with the first
// answer.
TEST_F(ApiFixture, ChartIsWhatTheChartCommandPrints) {
  const TestResult r = Get(kBerlin);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  ExpectApiHeaders(*r);
  std::string printed;
  FILE* out = popen(
      (std::string(ZORA_BINARY_DIR) +
       "/tools/zora chart --date 1990-06-15 --time 14:30 --zone 2 --lat 52:31 --lon 13:24 --swiss none")
          .c_str(),
      "r");
  ASSERT_TRUE(out);
  // Only the bytes fread reports are appended, and the loop ends when it returns 0. The comparison
  // below is exact, so even a differing final newline would fail.
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, out)) printed.append(buf, n);
  pclose(out);
  EXPECT_EQ(r->body, printed);

  // Points and another house system, as the command takes them.
  const TestResult regio = Get(std::string(kBerlin) + "&points=0,18-29,35&house_system=2");
  ASSERT_TRUE(regio);
  EXPECT_EQ(regio->status, 200);
  EXPECT_TRUE(Has(regio->body, "\"Lon\": [84.149")) << regio->body.substr(0, 300);
  EXPECT_TRUE(Has(regio->body, "\"PointOn\": [1, 0,"));

  // The other forms of the same place and zone give the same chart.
  for (const char* query : {"/api/v1/chart?date=1990-06-15&time=14:30&zone=Europe/Berlin&lat=52N31&lon=13E24",
                            "/api/v1/chart?date=1990-06-15&time=14:30&zone=%2B2:00&lat=52:31:00N&lon=13.4",
                            "/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=52.31&lon=13.24&packed=1"}) {
    // Berlin kept summer time in June 1990, so the zone name equals 2 hours. The longitude 13.4 is
    // decimal and means 13 degrees 24 minutes, while 13.24 with packed=1 has the minutes as
    // digits. The plus sign is sent as %2B because a bare plus in a query can be read as a space.
    const TestResult same = Get(query);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 200) << query << ": " << same->body;
    EXPECT_EQ(same->body, r->body) << query;
  }
}

// Each path in the table has one fault, such as a missing, repeated, unknown or out-of-range
// parameter, and the 400 answer must name it. Names are case-sensitive: Date is reported as itself
// although date is also given.
TEST_F(ApiFixture, BadParametersAre400NamingTheParameter) {
  const std::string chart = "/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=52.31";
  struct Case {
    // Both 40:71:43 and 40.7143 with packed=1 mean 71 minutes, which no angle can have. 40E43
    // carries a longitude letter in a latitude.
    std::string path, parameter;
  } cases[] = {
      {chart, "lon"},
      {chart + "&lon=181", "lon"},
      {chart + "&lon=13.24&lon=13.24", "lon"},
      {"/api/v1/chart?date=1990-13-15&time=14:30&zone=2&lat=52.31&lon=1", "date"},
      {"/api/v1/chart?date=1990-02-30&time=14:30&zone=2&lat=52.31&lon=1", "date"},
      {"/api/v1/chart?date=1990-06-15&time=24:00&zone=2&lat=52.31&lon=1", "time"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=25&lat=52.31&lon=1", "zone"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=nan&lon=1", "lat"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=40:71:43&lon=1", "lat"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=40E43&lon=1", "lat"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=40.7143&lon=1&packed=1", "lat"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=1&lon=1&packed=yes", "packed"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=5.30&lat=1&lon=1", "zone"},
      {"/api/v1/chart?date=1990-06-15&time=14:30&zone=Mars/Base&lat=1&lon=1", "zone"},
      {chart + "&lon=1&points=0-40", "points"},
      {chart + "&lon=1&house_system=13", "house_system"},
      {chart + "&lon=1&Date=1990-06-15", "Date"},
      {"/api/v1/catalogues?verbose=1", "verbose"},
      {"/api/v1/forecast?index=0&horizon=0", "catalogue"},
      {"/api/v1/forecast?catalogue=2&index=0&horizon=0", "catalogue"},
      {"/api/v1/forecast?catalogue=0&index=-1&horizon=0", "index"},
      {"/api/v1/forecast?catalogue=1&index=2&horizon=0", "index"},  // Stock Index holds two
      {"/api/v1/forecast?catalogue=0&index=0&horizon=2", "horizon"},
      {"/api/v1/forecast?catalogue=0&index=0", "horizon"},
      {"/api/v1/forecast?catalogue=0&index=0&horizon=0&today=2026-02-30", "today"},
      {"/api/v1/forecast?catalogue=0&index=0&horizon=0&model=medium", "model"},
      {"/api/v1/forecast?catalogue=0&index=0&horizon=0&picture=yes", "picture"},
      {"/api/v1/forecast?catalogue=0&index=0&horizon=0&explain=2", "explain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const TestResult r = Get(c.path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_TRUE(Has(r->body, "\"parameter\": \"" + c.parameter + "\"")) << r->body;
    ExpectApiHeaders(*r);
  }
  // The escape %zz is not hexadecimal, so the query cannot be decoded and there is no parameter to
  // blame; the answer has null in that place.
  const TestResult malformed = Get("/api/v1/chart?date=%zz");
  ASSERT_TRUE(malformed);
  EXPECT_EQ(malformed->status, 400);
  EXPECT_TRUE(Has(malformed->body, "\"parameter\": null"));

  const TestResult unknown = Get("/api/v1/horoscope");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  ExpectApiHeaders(*unknown);
  // The request carries the key, so that the answer concerns the method and not a missing
  // authorization. A 405 answer has to list the permitted methods in Allow.
  const TestResult post = client->Send("POST", "/api/v1/catalogues", "", "",
                                       {{"Authorization", "Bearer " + key}});
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
  ExpectApiHeaders(*post);
}

TEST_F(ApiFixture, CataloguesListTheirInstruments) {
  const TestResult r = Get("/api/v1/catalogues");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  const std::string& b = r->body;
  EXPECT_TRUE(Has(b, "{\"index\": 0, \"name\": \"Main indicators\", \"file\": \"First_Trade.MIL\""));
  EXPECT_TRUE(Has(b, "{\"index\": 1, \"name\": \"Stock Index\", \"file\": \"Stock_Index.MIL\""));
  // The fixture's records: 17 May 1990, 0h at 0/0, each under its name.
  EXPECT_TRUE(Has(b,
                  "{\"index\": 4, \"display_name\": \"NoSpace\", \"name\": \"NoSpace\", \"first_trade\": "
                  "{\"date\": \"1990-05-17\", \"time\": \"00:00:00\", \"zone_hours\": 0, \"utc\": "
                  "\"1990-05-17T00:00:00Z\"}, \"place\": {\"latitude\": 0, \"longitude\": 0}}"))
      << b;
  EXPECT_TRUE(Has(b, "{\"index\": 1, \"display_name\": \"CAC 40\""));
  // Indices start at 0, so the record at index 4 is the fifth and last of its catalogue. The text
  // searched for includes display_name because catalogue entries have an index as well.
  EXPECT_FALSE(Has(b, "\"index\": 5, \"display_name\""));
}

// A scrambled record keeps its names readable in the list, but its date, time and place are not
// given out: both members are null.
TEST_F(ApiFixture, AScrambledRecordIsListedWithoutItsMomentAndPlace) {
  CatalogueRecord plain;
  plain.Year = 1971;
  plain.Month = 2;
  plain.Day = 8;
  plain.LocalTime = 9.3;
  plain.Latitude = 40.4251;
  plain.Longitude = -74.0023;
  plain.Name = "Hidden chart";
  plain.DisplayName = "Hidden";
  plain.Qualifier = "research";
  CatalogueBuffer scrambled = EncodeCatalogueRecord(plain);
  ScrambleRecord(scrambled, 12345);
  {
    // Append mode puts the record behind the two already in the file, which gives it index 2. The
    // inner block closes the stream, so the bytes are in the file before the server is asked.
    std::ofstream out(dir.path() / "base" / "Stock_Index.MIL", std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(scrambled.data()),
              static_cast<std::streamsize>(scrambled.size()));
  }
  const TestResult r = Get("/api/v1/catalogues");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_TRUE(Has(r->body,
                  "{\"index\": 2, \"display_name\": \"Hidden@research\", \"name\": \"Hidden chart\", "
                  "\"first_trade\": null, \"place\": null}"))
      << r->body;
  EXPECT_FALSE(Has(r->body, "1971")) << "the scrambled moment leaked";
  // Its forecast is still served.
  const TestResult f = Get("/api/v1/forecast?catalogue=1&index=2&horizon=0&model=short");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->status, 200) << f->body;
}

// The numbers after each `"name": ` in the text.
std::vector<std::string> Fields(const std::string& text, const std::string& name) {
  // Cuts each value at the next comma or closing brace and keeps the quotes of strings, so the
  // expected strings carry them too. A list or a string with a comma would be cut short. The
  // results are in text order, and a name that does not occur gives an empty vector.
  std::vector<std::string> out;
  const std::string tag = "\"" + name + "\": ";
  for (auto at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
    const auto start = at + tag.size();
    out.push_back(text.substr(start, text.find_first_of(",}", start) - start));
  }
  return out;
}

// A model that cannot be had is a server error naming the file without its folders, logged with
// the whole path; never a 200 with zeros.
TEST_F(ApiFixture, AModelThatCannotBeHadIsAServerError) {
  fs::remove(dir.path() / "base" / kLongTermModel);
  ::testing::internal::CaptureStderr();
  const TestResult r = Get("/api/v1/forecast?catalogue=1&index=1&horizon=0&model=long");
  // The capture is ended before the first assertion, because a failing ASSERT_TRUE leaves the test
  // and would leave stderr redirected.
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500) << r->body;
  EXPECT_TRUE(Has(r->body, std::string("\"error\": \"the calculation failed: cannot read model file ") +
                               kLongTermModel + ": no such file\""))
      << r->body;
  EXPECT_FALSE(Has(r->body, dir.path().string()));
  EXPECT_TRUE(Has(log, (dir.path() / "base" / kLongTermModel).string())) << log;
  ExpectApiHeaders(*r);
  // The other model is still served.
  const TestResult shorter = Get("/api/v1/forecast?catalogue=1&index=1&horizon=0&model=short");
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->status, 200);
}

// The expected values come from the same library calls made directly in the test, for the short
// model first and then the long one, the order of the answer. Each model gives 50 samples, hence
// 100 values and times.
TEST_F(ApiFixture, ForecastGivesTheSamplesThePageComputes) {
  const TestResult r = Get("/api/v1/forecast?catalogue=1&index=1&horizon=1&picture=1");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  ExpectApiHeaders(*r);
  const std::string& b = r->body;
  EXPECT_TRUE(Has(b, "\"instrument\": \"CAC 40\""));
  EXPECT_TRUE(Has(
      b,
      "\"today\": \"2026-12-19\", \"start\": \"2026-12-12T12:00:00Z\", \"end\": \"2027-01-04T12:00:00Z\""));
  EXPECT_EQ(Fields(b, "model"), (std::vector<std::string>{"\"short\"", "\"long\""}));
  EXPECT_EQ(Fields(b, "file"),
            (std::vector<std::string>{"\"ZR_TN05varByAsp_nohs.HYP\"", "\"ZR_TN10varByAsp_nohs.HYP\""}));

  // The same run as the page's, in the test: the record, the models from the base directory.
  TChartSlots slots;
  ComputeNatalChart(slots, EncodeCatalogueRecord(catalogue_record(BirthData{.name = "CAC 40"})));
  const TForecastHorizon h = ForecastHorizon(TDate{2026, 12, 19}, 1);
  std::vector<double> expected;
  for (const char* model : {kShortTermModel, kLongTermModel})
    for (double v : ForecastValues(config.Page.BaseDirectory + model, slots, h).Values) expected.push_back(v);
  const std::vector<std::string> values = Fields(b, "value");
  ASSERT_EQ(values.size(), 100u);
  // strtod must give back the identical double, so the answer has to print enough digits; no
  // tolerance is allowed.
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(std::strtod(values[i].c_str(), nullptr), expected[i]) << i;
  const std::vector<std::string> times = Fields(b, "time");
  ASSERT_EQ(times.size(), 100u);
  // Index 49 is the last of the first model's 50 samples and falls on the end of the window, so
  // the end itself is sampled.
  EXPECT_EQ(times[49], "\"2027-01-04T12:00:00Z\"");

  // Each picture is served where the answer says.
  const std::vector<std::string> pictures = Fields(b, "picture");
  ASSERT_EQ(pictures.size(), 2u);
  for (const std::string& quoted : pictures) {
    // rfind with position 0 tests only the start of the string. This is an assertion because the
    // text is then used as a path, with the quotes at both ends removed: hence position 1 and size
    // minus 2.
    ASSERT_EQ(quoted.rfind("\"/Temp/", 0), 0u) << quoted;
    const TestResult gif = client->Get(quoted.substr(1, quoted.size() - 2));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->status, 200);
    EXPECT_EQ(gif->body.substr(0, 3), "GIF");
  }

  // One model, no picture; the server's date when today is not given.
  const TestResult one = Get("/api/v1/forecast?catalogue=0&index=0&horizon=0&model=long");
  ASSERT_TRUE(one);
  ASSERT_EQ(one->status, 200);
  EXPECT_EQ(Fields(one->body, "model"), (std::vector<std::string>{"\"long\""}));
  EXPECT_EQ(Fields(one->body, "value").size(), 50u);
  // Without picture=1 the member is left out altogether; a null would still be found by Fields.
  EXPECT_TRUE(Fields(one->body, "picture").empty());
  EXPECT_TRUE(Has(one->body, "\"today\": \"2026-12-19\""));
}

// explain=1: every sample carries the objects behind its value, exactly as the forecast layer
// explains the same run, and the values are those of the run without it.
TEST_F(ApiFixture, ForecastExplainedGivesEachSamplesObjects) {
  const TestResult plain = Get("/api/v1/forecast?catalogue=1&index=1&horizon=1&model=short");
  const TestResult r = Get("/api/v1/forecast?catalogue=1&index=1&horizon=1&model=short&explain=1");
  ASSERT_TRUE(plain && r);
  ASSERT_EQ(r->status, 200) << r->body;
  // Compared as printed text, so asking for the explanation may not change a single digit.
  EXPECT_EQ(Fields(r->body, "value"), Fields(plain->body, "value"));
  EXPECT_TRUE(Fields(plain->body, "objects").empty());

  TChartSlots slots;
  ComputeNatalChart(slots, EncodeCatalogueRecord(catalogue_record(BirthData{.name = "CAC 40"})));
  const TForecastHorizon h = ForecastHorizon(TDate{2026, 12, 19}, 1);
  const auto snaps = TransitSnapshots(slots, h);
  const auto samples = ExplainForecast(config.Page.BaseDirectory + kShortTermModel, slots, h, snaps);
  ASSERT_EQ(samples.size(), 50u);
  std::size_t at = 0;
  int listed = 0;
  for (const TExplainedSample& s : samples) {
    // The closing brace fixes the end of the list, so a sample with further objects does not
    // match, and it requires objects to be the sample's last member.
    const std::string objects = "\"objects\": " + ExplainedObjectsJson(s.Objects) + "}";
    // Each search begins at the match before it, so the lists must come in the order of the
    // samples.
    at = r->body.find(objects, at);
    ASSERT_NE(at, std::string::npos) << IsoUtc(s.Time);
    listed += static_cast<int>(s.Objects.size());
  }
  // Guards against a run in which every sample has an empty list, where the comparisons above
  // would show nothing.
  EXPECT_GT(listed, 0);
}

}  // namespace
}  // namespace zora::testing

// The page's side of the server over HTTP: sessions in the URL, the form, one request of a
// session at a time, errors on the page, new sessions under a flood, password guessing.
#include "web/session_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "forecast/forecast_run.h"
#include "http_fixture.h"
#include "web/worker_pool.h"

namespace zora::testing {
namespace {

TEST_F(HttpFixture, SessionTravelsInTheUrlWithoutCookies) {
  const std::string path = NewSession();
  ASSERT_EQ(path.size(), std::string("/EXEC/").size() + 32);
  EXPECT_TRUE(IsSessionIdForm(path.substr(6)));
  auto res = client->Get(path.c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(res->has_header("Set-Cookie"));
  EXPECT_TRUE(Has(res->body, "action=\"" + path + "\""));
  EXPECT_TRUE(Has(res->body, ">Click here</button>"));
  EXPECT_NE(NewSession(), path);
}

TEST_F(HttpFixture, LoginAndSearchThroughTheForm) {
  const std::string path = NewSession();
  auto wrong = Post(path, "IWEdit2=visitor%40example.com&IWEdit3=wrong&IWEvent=IWButton10");
  ASSERT_TRUE(wrong);
  EXPECT_TRUE(Has(wrong->body, "<div class=\"iw-alert\" hidden>Incorrect e-mail address or password!</div>"));
  auto right = Post(path, "IWEdit2=visitor%40example.com&IWEdit3=+secret+word+&IWEvent=IWButton10");
  ASSERT_TRUE(right);
  EXPECT_FALSE(Has(right->body, "iw-alert"));
  EXPECT_TRUE(Has(right->body, ">Dow Jones  Industrial</option>"));
  auto search = Post(path, "IWComboBox1=0&IWEdit1=abc&IWCheckBox3=off&IWCheckBox3=on&IWEvent=IWButton17");
  ASSERT_TRUE(search);
  EXPECT_TRUE(Has(search->body, "<option value=\"0\">abc corp</option></select>"));
  // The page as it stands, again, without running anything.
  auto again = client->Get(path.c_str());
  EXPECT_EQ(again->body, search->body);
}

// The fragment a page shows, and the list version its form carries.
std::string AttributeAfter(const std::string& html, const std::string& start) {
  const auto at = html.find(start);
  if (at == std::string::npos) return {};
  const auto value = at + start.size();
  return html.substr(value, html.find('"', value) - value);
}
std::string FragmentOf(const std::string& html) {
  return AttributeAfter(html, "name=\"IWEdit1\" type=\"text\" value=\"");
}
std::string ListVersionOf(const std::string& html) {
  return AttributeAfter(html, "name=\"IWListVersion\" value=\"");
}

// Lists the options of the list box in a page.
std::vector<std::string> Listed(const std::string& html) {
  std::vector<std::string> names;
  const auto begin = html.find("<select id=\"IWListbox1\"");
  const auto end = html.find("</select>", begin);
  if (begin == std::string::npos || end == std::string::npos) return names;
  for (auto at = html.find("<option", begin); at < end; at = html.find("<option", at + 1)) {
    const auto text = html.find('>', at) + 1;
    names.push_back(html.substr(text, html.find("</option>", text) - text));
  }
  return names;
}

// A session that has ended (or never was) gets a fresh login page; when the request named one
// of the session form, the new page says that the session has ended, once.
TEST_F(HttpFixture, UnknownSessionGetsAFreshPage) {
  struct Case {
    const char* path;
    bool ended;
  };
  for (const Case& c :
       {Case{"/EXEC/0123456789abcdef0123456789abcdef", true}, Case{"/EXEC/not-a-session", false},
        Case{"/EXEC/0123456789abcdef0123456789abcdef/details/1", true}}) {
    for (const char* method : {"GET", "POST"}) {
      if (Has(c.path, "details") && std::string(method) == "POST") continue;
      auto res = std::string(method) == "GET"
                     ? client->Get(c.path)
                     : client->PostOnly(c.path, "IWEvent=IWButton17", "application/x-www-form-urlencoded");
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 303) << c.path;
      const std::string fresh = res->get_header_value("Location");
      EXPECT_NE(fresh, c.path);
      auto page = client->Get(fresh);
      EXPECT_TRUE(Has(page->body, "name=\"IWEdit2\"")) << c.path;
      EXPECT_EQ(Has(page->body,
                    "<div class=\"iw-alert\" hidden>Your session has ended; please log in again.</div>"),
                c.ended)
          << c.path << " " << method;
      EXPECT_FALSE(Has(client->Get(fresh)->body, "iw-alert")) << "shown once";
    }
  }
}

// Every post is answered with 303 to the session's page, which renders the state the post left
// and its alerts once: a reload (GET) acts on nothing and alerts nothing.
TEST_F(HttpFixture, APostIsAnsweredWithARedirectToThePage) {
  const std::string path = NewSession();
  auto login = client->PostOnly(path, LogInBody(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 303);
  EXPECT_EQ(login->get_header_value("Location"), path);
  EXPECT_EQ(login->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(login->body, "");
  auto search = client->PostOnly(path, "IWEdit1=nothing+like+it&IWEvent=IWButton17",
                                 "application/x-www-form-urlencoded");
  EXPECT_EQ(search->status, 303);
  auto shown = client->Get(path);
  EXPECT_TRUE(Has(shown->body, "<div class=\"iw-alert\" hidden>No matches!</div>"));
  // The focus goes back to the control that acted.
  EXPECT_TRUE(Has(shown->body, "value=\"IWButton17\" autofocus>"));
  auto reload = client->Get(path);
  EXPECT_FALSE(Has(reload->body, "iw-alert"));
  EXPECT_EQ(Listed(reload->body), Listed(shown->body));
}

// A form made from a list that another window of the session has replaced meanwhile is not
// applied: the page says so and shows itself as it stands.
TEST_F(HttpFixture, AFormFromAnOlderListIsNotApplied) {
  const std::string path = NewSession();
  Post(path, LogInBody());
  auto first = client->Get(path);
  const std::string version = ListVersionOf(first->body);
  ASSERT_NE(version, "");
  // The other window searches: the list changes.
  auto other = Post(path, "IWListVersion=" + version + "&IWEdit1=abc&IWCheckBox3=on&IWEvent=IWButton17");
  EXPECT_EQ(Listed(other->body), std::vector<std::string>{"abc corp"});
  // This window calculates on what it saw (the whole list, item 3).
  auto stale = Post(path, "IWListVersion=" + version + "&IWEdit1=&IWListbox1=0&IWEvent=IWButton2");
  EXPECT_TRUE(Has(stale->body,
                  "<div class=\"iw-alert\" hidden>The page was changed in another window; this is how "
                  "it stands now. Nothing was done.</div>"));
  EXPECT_EQ(Listed(stale->body), std::vector<std::string>{"abc corp"});
  EXPECT_TRUE(Has(stale->body, "name=\"IWEdit1\" type=\"text\" value=\"abc\""));
  EXPECT_FALSE(Has(stale->body, "IWImageFile1"));
}

TEST_F(HttpFixture, OversizedFormsGetAnErrorResponse) {
  const std::string path = NewSession();
  const std::pair<std::string, int> cases[] = {{"IWEdit2=" + std::string(2000, 'a'), 413},
                                               {"IWEdit2=" + std::string(100000, 'a'), 413},
                                               {"IWEdit2=%ZZ&IWEvent=IWButton10", 400},
                                               {"IWEdit2=a%4&IWEvent=IWButton10", 400}};
  for (const auto& [body, status] : cases) {
    auto res = Post(path, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, status) << body.substr(0, 40);
  }
  auto plain = client->Post(path.c_str(), "IWEvent=IWButton10", "text/plain");
  EXPECT_EQ(plain->status, 415);
  EXPECT_EQ(client->Get(path.c_str())->status, 200);  // the session is still there
}

// Requests of one session run one at a time: each page shows one search whole, never one whose
// fields another request has overwritten meanwhile.
TEST_F(HttpFixture, RequestsOfOneSessionRunOneAtATime) {
  const std::string path = NewSession();
  ASSERT_EQ(Post(path, LogInBody())->status, 200);
  struct Search {
    std::string fragment;
    std::vector<std::string> expected;
  };
  const std::vector<Search> searches = {{"abc", {"abc corp"}},
                                        {"Index", {"ABC Index", "Index ab"}},
                                        {"NoSpace", {"NoSpace"}},
                                        {"Jones", {"Dow Jones  Industrial"}}};
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      TestClient own(port);
      for (int i = 0; i < 25 && failures[t].empty(); ++i) {
        const Search& s = searches[(t + i) % searches.size()];
        auto res = own.Post(path.c_str(),
                            "IWComboBox1=0&IWEdit1=" + s.fragment + "&IWCheckBox3=on&IWEvent=IWButton17",
                            "application/x-www-form-urlencoded");
        // The page after the post may already show a later post's search, but always one whole
        // search: its list is the one of the fragment it shows.
        if (!res || res->status != 200) {
          failures[t] = "no answer to " + s.fragment;
          continue;
        }
        const std::string shown = FragmentOf(res->body);
        const auto expected = std::find_if(searches.begin(), searches.end(),
                                           [&](const Search& x) { return x.fragment == shown; });
        if (expected == searches.end()) failures[t] = "the page shows no search of ours: " + shown;
        else if (Listed(res->body) != expected->expected)
          failures[t] = "the page of " + shown + " lists another search";
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
}

// An exception that escapes a handler (here: the second catalogue is gone)
// is shown with its message as an alert on the unchanged page, and the
// session lives on; in the other display modes it gets a page of its own.
TEST_F(HttpFixture, AnEscapedErrorIsShownAsTheControllerSaysAndTheSessionLives) {
  const std::string path = NewSession();
  ASSERT_EQ(Post(path, LogInBody())->status, 200);
  std::filesystem::remove(dir.path() / "base" / "Stock_Index.MIL");
  auto alert = Post(path, "IWComboBox1=1&IWEvent=IWComboBox1");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->status, 200);
  EXPECT_TRUE(Has(alert->body, "<div class=\"iw-alert\" hidden>")) << alert->body;
  EXPECT_TRUE(Has(alert->body, "Stock_Index.MIL"));
  EXPECT_TRUE(Has(alert->body, "name=\"IWEdit1\""));  // still logged in

  controller.ExceptionDisplayMode = smSameWindow;
  auto own_page = Post(path, "IWComboBox1=1&IWEvent=IWComboBox1");
  ASSERT_TRUE(own_page);
  EXPECT_TRUE(Has(own_page->body, "Stock_Index.MIL"));
  EXPECT_FALSE(Has(own_page->body, "iw-alert"));
  EXPECT_TRUE(Has(own_page->body, "<a href=\"" + path + "\">"));
  auto back = client->Get(path.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 200);
  EXPECT_TRUE(Has(back->body, "name=\"IWEdit1\""));
}

// Addresses in other scripts travel as UTF-8 form values and are stored as
// typed; a second address is not taken for the first.
TEST_F(HttpFixture, EmailAddressesAreStoredAsTyped) {
  // иван@пример.рф, пётр@пример.рф, ИВАН@ПРИМЕР.РФ
  for (const char* email : {"%D0%B8%D0%B2%D0%B0%D0%BD%40%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84",
                            "%D0%BF%D1%91%D1%82%D1%80%40%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84",
                            "%D0%98%D0%92%D0%90%D0%9D%40%D0%9F%D0%A0%D0%98%D0%9C%D0%95%D0%A0.%D0%A0%D0%A4"}) {
    const std::string path = NewSession();
    auto res = Post(path, std::string("IWEdit2=") + email + "&IWEdit3=secret+word&IWEvent=IWButton10");
    ASSERT_TRUE(res);
    EXPECT_TRUE(Has(res->body, "name=\"IWEdit1\"")) << email;
  }
  EXPECT_EQ(EmailList(), "иван@пример.рф\r\nпётр@пример.рф\r\n");
  // A refused address is shown again as typed.
  const std::string path = NewSession();
  auto wrong = Post(path,
                    "IWEdit2=%D0%B8%D0%B2%D0%B0%D0%BD%40%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84"
                    "&IWEdit3=wrong&IWEvent=IWButton10");
  ASSERT_TRUE(wrong);
  EXPECT_TRUE(Has(wrong->body, "value=\"иван@пример.рф\"")) << wrong->body.substr(0, 200);
}

// An e-mail list or a model file that cannot be written or read: the alert
// names the file without its folders; the server log has the whole path.
TEST_F(HttpFixture, AlertsNameFilesWithoutTheirFolders) {
  const std::string folder = dir.path().string();
  std::filesystem::create_directory(dir.path() / "e_mails.lst");  // a folder in its place
  ::testing::internal::CaptureStderr();
  const std::string path = NewSession();
  auto login = Post(path, LogInBody());
  ASSERT_TRUE(login);
  EXPECT_TRUE(Has(login->body, "<div class=\"iw-alert\" hidden>I/O error: cannot"))
      << login->body.substr(0, 300);
  EXPECT_TRUE(Has(login->body, "e_mails.lst"));
  EXPECT_FALSE(Has(login->body, folder)) << "the alert shows the server's folders";
  std::filesystem::remove(dir.path() / "e_mails.lst");
  ASSERT_TRUE(Has(Post(path, LogInBody())->body, "name=\"IWEdit1\""));

  for (const char* model : {kShortTermModel, kLongTermModel})
    std::filesystem::copy_file(std::string(ZORA_SOURCE_DIR) + "/data/" + model, dir.path() / "base" / model);
  // Opens as a regular file but every read fails with an I/O error.
  std::filesystem::remove(dir.path() / "base" / kLongTermModel);
  std::filesystem::create_symlink("/proc/self/mem", dir.path() / "base" / kLongTermModel);
  auto calculate = Post(path, "IWListbox1=1&IWCheckBox1=off&IWCheckBox2=on&IWEvent=IWButton2");
  ASSERT_TRUE(calculate);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Has(calculate->body, std::string("cannot read model file ") + kLongTermModel + "</div>"))
      << calculate->body.substr(0, 400);
  EXPECT_FALSE(Has(calculate->body, folder));
  EXPECT_TRUE(Has(log, (dir.path() / "e_mails.lst").string())) << log;
  EXPECT_TRUE(Has(log, (dir.path() / "base" / kLongTermModel).string())) << log;
}

// A page model that is missing or holds no object: an alert naming the file (no folder), the
// pictures hidden; a flat picture without a word would pass for a forecast.
TEST_F(HttpFixture, AModelThatCannotBeHadIsAnAlert) {
  const std::string folder = dir.path().string();
  const std::string path = NewSession();
  ASSERT_TRUE(Post(path, LogInBody()));
  std::filesystem::remove(dir.path() / "base" / kShortTermModel);
  std::ofstream(dir.path() / "base" / kLongTermModel) << "[OPTIONS]\r\nHEADER=nothing\r\n";
  const struct {
    const char* body;
    std::string alert;
  } cases[] = {
      {"IWListbox1=1&IWCheckBox1=on&IWCheckBox2=off&IWEvent=IWButton2",
       std::string("cannot read model file ") + kShortTermModel + ": no such file</div>"},
      {"IWListbox1=1&IWCheckBox1=off&IWCheckBox2=on&IWEvent=IWButton2",
       std::string("model file ") + kLongTermModel + " has no object</div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    ::testing::internal::CaptureStderr();
    auto calculate = Post(path, c.body);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(calculate);
    EXPECT_TRUE(Has(calculate->body, c.alert)) << calculate->body.substr(0, 400);
    EXPECT_FALSE(Has(calculate->body, folder));
    EXPECT_TRUE(Has(log, "error shown to a visitor")) << log;
  }
}

// The details view of each picture, its CSV and JSON, on the session's queue like its page; a
// picture the page does not show has none.
TEST_F(HttpFixture, EachPictureHasItsDetailsViewAndItsValues) {
  for (const char* model : {kShortTermModel, kLongTermModel})
    std::filesystem::copy_file(std::string(ZORA_SOURCE_DIR) + "/data/" + model, dir.path() / "base" / model);
  const std::string path = NewSession();
  Post(path, LogInBody());
  auto before = client->Get(path + "/details/1");
  EXPECT_EQ(before->status, 303) << "no picture yet: the page";
  EXPECT_EQ(before->get_header_value("Location"), path);
  EXPECT_EQ(client->Get(path + "/details/1.csv")->status, 404);
  auto page = Post(path, "IWListbox1=1&IWCheckBox1=on&IWCheckBox2=off&IWEvent=IWButton2");
  EXPECT_TRUE(Has(page->body, "href=\"" + path + "/details/1\">Details</a>"));
  EXPECT_FALSE(Has(page->body, "IWDetails2"));
  EXPECT_TRUE(Has(page->body, "<title>First Trade \u2014 Dow Jones  Industrial forecast</title>"));
  auto view = client->Get(path + "/details/1");
  ASSERT_EQ(view->status, 200);
  EXPECT_EQ(view->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_TRUE(Has(view->get_header_value("Content-Security-Policy"), "script-src 'self'"));
  EXPECT_TRUE(Has(view->body, "<svg id=\"IWChart\""));
  auto csv = client->Get(path + "/details/1.csv");
  ASSERT_EQ(csv->status, 200);
  EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_EQ(csv->get_header_value("Content-Disposition"), "attachment; filename=\"forecast_short.csv\"");
  EXPECT_EQ(std::count(csv->body.begin(), csv->body.end(), '\n'), 51);
  auto json = client->Get(path + "/details/1.json");
  EXPECT_EQ(json->get_header_value("Content-Type"), "application/json");
  EXPECT_TRUE(Has(json->body, "\"model\": \"short\""));
  for (const char* missing : {"/details/2", "/details/3", "/details/1.txt", "/details/x"})
    EXPECT_NE(client->Get(path + missing)->status, 200) << missing;
}

// Anonymous requests for new sessions, from one address or from many, do not
// keep real visitors out: an address gets its share per minute, and at the
// cap the sessions that never logged in make room.
TEST_F(HttpFixture, AFloodOfNewSessionsDoesNotLockOutRealVisitors) {
  config.MaxSessions = 300;
  Restart();
  TestClient member(port, "127.0.0.9");
  const std::string member_page = member.Get("/")->get_header_value("Location");
  ASSERT_TRUE(Has(member.Post(member_page, LogInBody(), "application/x-www-form-urlencoded")->body,
                  "name=\"IWEdit1\""));

  TestClient flood(port, "127.0.0.5");
  int created = 0, refused = 0;
  for (int i = 0; i < 1500; ++i) {
    auto res = flood.Get("/");
    ASSERT_TRUE(res);
    if (res->status == 303) ++created;
    else if (res->status == 429) ++refused;
  }
  EXPECT_LE(created, 61);
  EXPECT_EQ(created + refused, 1500);
  // From many addresses at once: beyond the cap.
  for (int a = 1; a <= 50; ++a) {
    TestClient one(port, "127.1." + std::to_string(a) + ".1");  // each its own prefix
    for (int i = 0; i < 20; ++i) ASSERT_EQ(one.Get("/")->status, 303);
  }
  EXPECT_LE(server->Sessions().Count(), 300u);
  ExpectAVisitorIsServed(port, "127.0.0.6", std::chrono::milliseconds(5000));
  EXPECT_TRUE(Has(member.Get(member_page)->body, "name=\"IWEdit1\""))
      << "the logged-in visitor lost the session";
}

// Guessing the password from several connections at once: the checks slow
// down exponentially, each failure is logged, and the right password from
// another address is taken at once.
TEST_F(HttpFixture, PasswordGuessingIsSlowedDown) {
  config.LoginBackoffSeconds = 0.5;
  Restart();
  ::testing::internal::CaptureStderr();
  std::atomic<int> checked{0}, slowed{0};
  std::vector<std::thread> guessers;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int t = 0; t < 8; ++t) {
    guessers.emplace_back([&, t] {
      TestClient guesser(port, "127.0.0.7");
      const std::string page = guesser.Get("/")->get_header_value("Location");
      for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        auto res = guesser.Post(page,
                                "IWEdit2=victim%40example.com&IWEdit3=guess" + std::to_string(t * 1000 + i) +
                                    "&IWEvent=IWButton10",
                                "application/x-www-form-urlencoded");
        if (!res) return;
        if (Has(res->body, "Incorrect e-mail address or password!")) ++checked;
        else if (Has(res->body, "Too many failed logins; please wait")) ++slowed;
      }
    });
  }
  for (auto& g : guessers) g.join();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The three free failures and the eight connections' guesses under way
  // when the waiting starts; by then the wait is far beyond the 3 s.
  EXPECT_LE(checked.load(), 16);
  EXPECT_GE(slowed.load(), 8);
  EXPECT_TRUE(Has(log, "failed login from 127.0.0.7 for \"victim@example.com\"")) << log;

  TestClient owner(port, "127.0.0.8");
  const std::string page = owner.Get("/")->get_header_value("Location");
  auto right = owner.Post(page, "IWEdit2=victim%40example.com&IWEdit3=secret+word&IWEvent=IWButton10",
                          "application/x-www-form-urlencoded");
  EXPECT_TRUE(Has(right->body, "name=\"IWEdit1\"")) << "the owner was locked out";
  TestClient guesser(port, "127.0.0.7");
  const std::string other = guesser.Get("/")->get_header_value("Location");
  auto late = guesser.Post(other, "IWEdit2=someone%40example.com&IWEdit3=secret+word&IWEvent=IWButton10",
                           "application/x-www-form-urlencoded");
  EXPECT_TRUE(Has(late->body, "Too many failed logins; please wait")) << late->body.substr(0, 300);
}

using Clock = std::chrono::steady_clock;

// How much slower the visitors may be while logins are guessed. The sanitizer builds pay for
// each password check's 64 MiB in their allocator and for every request of the guessers (5 to
// 10 times slower on a busy machine), so they get more room; a check that holds a worker makes
// the visitors some 200 times slower (the whole guessing's length).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr double kVisitorsSlowdownBound = 20;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr double kVisitorsSlowdownBound = 20;
#else
constexpr double kVisitorsSlowdownBound = 2;
#endif
#else
constexpr double kVisitorsSlowdownBound = 2;
#endif

std::string WrongLogin(int n, const std::string& victim = "victim") {
  return "IWEdit2=" + victim + "%40example.com&IWEdit3=guess" + std::to_string(n) + "&IWEvent=IWButton10";
}

bool IsWrongLoginAnswer(const std::string& body) {
  return Has(body, "Incorrect e-mail address or password!");
}
bool IsBackOffAnswer(const std::string& body) { return Has(body, "Too many failed logins; please wait"); }

double P99(std::vector<Clock::duration> d) {
  std::sort(d.begin(), d.end());
  return d.empty() ? 0 : std::chrono::duration<double, std::milli>(d[d.size() * 99 / 100]).count();
}

// Logged-in visitors who search a catalogue of some thousand records in a loop, each from an
// address of its own.
class SearchingVisitors {
 public:
  SearchingVisitors(int port, int count) {
    for (int i = 0; i < count; ++i) {
      auto& v = visitors_.emplace_back(std::make_unique<Visitor>(port, "127.0.20." + std::to_string(1 + i)));
      v->page = v->client.Get("/")->get_header_value("Location");
      auto login = v->client.Post(v->page, LogInBody(), "application/x-www-form-urlencoded");
      EXPECT_TRUE(login && Has(login->body, "name=\"IWEdit1\""));
    }
  }
  // Every visitor searches, at least rounds times and on while busy() says so; the time of
  // each search (a search not answered fails the test).
  std::vector<Clock::duration> Run(
      int rounds, const std::function<bool()>& busy = [] { return false; }) {
    std::vector<Clock::duration> all;
    std::mutex lock;
    std::vector<std::thread> threads;
    for (auto& v : visitors_)
      threads.emplace_back([&, v = v.get()] {
        std::vector<Clock::duration> mine;
        for (int r = 0; r < rounds || (busy() && r < 100000); ++r) {
          const auto t0 = Clock::now();
          auto res = v->client.Post(v->page, "IWComboBox1=0&IWEdit1=Name+1&IWCheckBox3=on&IWEvent=IWButton17",
                                    "application/x-www-form-urlencoded");
          mine.push_back(Clock::now() - t0);
          EXPECT_TRUE(res && Has(res->body, ">Name 1</option>"));
          if (!res) return;
        }
        std::lock_guard<std::mutex> g(lock);
        all.insert(all.end(), mine.begin(), mine.end());
      });
    for (auto& t : threads) t.join();
    return all;
  }

 private:
  struct Visitor {
    Visitor(int port, const std::string& source) : client(port, source) {}
    TestClient client;
    std::string page;
  };
  std::vector<std::unique_ptr<Visitor>> visitors_;
};

// A catalogue of many records, so that a visitor's search does some work.
void WriteLargeFirstCatalogue(const std::filesystem::path& base) {
  std::vector<std::string> names;
  for (int i = 0; i < 4000; ++i) names.push_back("Name " + std::to_string(i));
  WriteCatalogue(base / "First_Trade.MIL", names);
}

// Wrong logins from 60 addresses, three each and all at once, while visitors search: the
// password checks run on their own pool, so the visitors' searches take as long as in a quiet
// phase before (at the 99th percentile within twice, in the sanitizer builds within the bound
// above); every login is answered, checked or told to wait.
TEST_F(HttpFixture, VisitorsAreServedWhileManyAddressesGuessPasswordsAtOnce) {
  config.Threads = 4;
  Restart();
  WriteLargeFirstCatalogue(dir.path() / "base");
  SearchingVisitors visitors(port, 8);
  visitors.Run(5);  // warm
  const auto quiet = visitors.Run(40);

  std::atomic<int> attackers_left{60}, checked{0}, told_to_wait{0}, other{0};
  std::vector<std::thread> attackers;
  for (int a = 0; a < 60; ++a)
    attackers.emplace_back([&, a] {
      TestClient guesser(port, "127.0.6." + std::to_string(1 + a));
      const std::string page = guesser.Get("/")->get_header_value("Location");
      for (int i = 0; i < 3; ++i) {
        auto res = guesser.Post(page, WrongLogin(a * 10 + i), "application/x-www-form-urlencoded");
        ++(!res                            ? other
           : IsWrongLoginAnswer(res->body) ? checked
           : IsBackOffAnswer(res->body)    ? told_to_wait
                                           : other);
      }
      --attackers_left;
    });
  const auto attacked = visitors.Run(10, [&] { return attackers_left > 0; });
  for (auto& t : attackers) t.join();

  // The checks' pool takes its share of the CPUs (at most half of them): on a machine of few cores
  // the visitors have the rest, so the bound grows by what the pool takes away.
  const double cpus = UsableCpus();
  const double pool = static_cast<double>(PasswordCheckThreads(config.PasswordCheckThreads, UsableCpus()));
  const double bound = kVisitorsSlowdownBound * cpus / std::max(1.0, cpus - pool);
  const double ratio = P99(attacked) / P99(quiet);
  std::printf(
      "visitors' search p99: quiet %.2f ms, during 60 x 3 wrong logins %.2f ms (%.2f x); logins checked %d, "
      "told to wait %d\n",
      P99(quiet), P99(attacked), ratio, checked.load(), told_to_wait.load());
  EXPECT_LE(ratio, bound) << cpus << " CPUs, " << pool << " for the password checks";
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(checked + told_to_wait, 180);
  EXPECT_GT(checked.load(), 0);
}

// Wrong logins from one address: forty at once get the answers that forty one after the other
// get (three free failures, the fourth starts the back-off), whatever the timing.
TEST_F(HttpFixture, WrongLoginsAtOnceAreCheckedAsOftenAsOneAfterTheOther) {
  config.LoginBackoffSeconds = 60;
  Restart();
  // Each from an address of its own, for an e-mail address of its own.
  auto count_checked = [&](const std::string& source, bool at_once) {
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<std::string> pages;
    for (int i = 0; i < 40; ++i) {
      clients.push_back(std::make_unique<TestClient>(port, source));
      pages.push_back(clients.back()->Get("/")->get_header_value("Location"));
    }
    std::atomic<int> checked{0}, told_to_wait{0};
    auto guess = [&](int i) {
      auto res = clients[i]->Post(pages[i], WrongLogin(i, "victim" + source),
                                  "application/x-www-form-urlencoded");
      if (res && IsWrongLoginAnswer(res->body)) ++checked;
      if (res && IsBackOffAnswer(res->body)) ++told_to_wait;
    };
    if (at_once) {
      std::barrier start(40);
      std::vector<std::thread> threads;
      for (int i = 0; i < 40; ++i) threads.emplace_back([&, i] { start.arrive_and_wait(), guess(i); });
      for (auto& t : threads) t.join();
    } else {
      for (int i = 0; i < 40; ++i) guess(i);
    }
    EXPECT_EQ(checked + told_to_wait, 40) << source;
    return checked.load();
  };
  const int one_after_the_other = count_checked("127.0.7.1", false);
  const int at_once = count_checked("127.0.7.2", true);
  std::printf("wrong logins checked of 40: one after the other %d, at once %d\n", one_after_the_other,
              at_once);
  EXPECT_EQ(one_after_the_other, 4);
  EXPECT_EQ(at_once, one_after_the_other);
}

// New sessions from many addresses of a few prefixes, far beyond the store's cap, while a
// visitor types the password into a page shown before: each prefix gets its share a minute,
// whatever its addresses; the sessions made room for are those of the prefixes that hold the
// most, and the visitor at the login form keeps the session and logs in.
TEST_F(HttpFixture, NewSessionsFromManyAddressesAtTheCapSpareTheVisitorAtTheLoginForm) {
  config.MaxSessions = 100;
  config.NewSessionsPerMinute = 20;
  config.NewSessionsPerMinutePerPrefix = 100;
  Restart();
  TestClient typist(port, "127.0.30.1");
  const std::string typist_page = typist.Get("/")->get_header_value("Location");
  ASSERT_EQ(typist.Get(typist_page)->status, 200);  // the login form is on the visitor's screen

  std::map<int, std::atomic<int>> created;  // per prefix
  std::atomic<int> refused{0}, other{0};
  std::vector<std::thread> flood;
  for (int p = 0; p < 5; ++p) {
    created[p] = 0;
    flood.emplace_back([&, p] {
      for (int a = 1; a <= 10; ++a) {
        TestClient one(port, "127.40." + std::to_string(p) + "." + std::to_string(a));
        for (int i = 0; i < 20; ++i) {
          auto res = one.Get("/");
          ++(!res ? other : res->status == 303 ? created[p] : res->status == 429 ? refused : other);
        }
      }
    });
  }
  for (auto& t : flood) t.join();
  EXPECT_EQ(other.load(), 0);
  for (auto& [p, n] : created) EXPECT_LE(n.load(), 101) << "prefix 127.40." << p << ".0/24";
  EXPECT_GE(refused.load(), 5 * 100 - 5);
  EXPECT_LE(server->Sessions().Count(), 100u);

  auto login = typist.Post(typist_page, LogInBody(), "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200) << "the visitor at the login form lost the session";
  EXPECT_TRUE(Has(login->body, "name=\"IWEdit1\""));
}

}  // namespace
}  // namespace zora::testing

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "web/server_controller.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

// Members are initialised in the order written, so the controller and `now` exist before the store
// that is built from them; the base class has already made the folder Settings() names.
class SessionFixture : public PageFixture {
 protected:
  using Clock = TSessionStore::Clock;
  TIWServerController controller;
  Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
  // The lambda captures `this` and reads `now` at each call, so a later change of `now` is seen at
  // once. SetUp writes the catalogues after this line but before any test body creates a session.
  TSessionStore store{controller, Settings(), 3, [this] { return now; }};
};

TEST_F(SessionFixture, ControllerSettings) {
  EXPECT_EQ(controller.AppName, "MyIWApp");
  EXPECT_EQ(controller.SessionTimeout, 10);
  EXPECT_EQ(controller.SessionTrackingMethod, tmURL);
  EXPECT_EQ(controller.ExceptionDisplayMode, smAlert);
  EXPECT_EQ(controller.ExecCmd, "EXEC");
}

TEST_F(SessionFixture, EachSessionHasItsOwnDataObjectAndPage) {
  auto a = store.Create(), b = store.Create();
  // Create returns null when it refuses, so this has to stop the test before the pointers are
  // used.
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->AppID(), b->AppID());
  EXPECT_TRUE(IsSessionIdForm(a->AppID()) && IsSessionIdForm(b->AppID()));
  EXPECT_TRUE(a->Data && b->Data);
  ASSERT_TRUE(a->MainForm && b->MainForm);
  EXPECT_NE(a->MainForm.get(), b->MainForm.get());
  LogIn(*a->MainForm);
  EXPECT_TRUE(a->MainForm->LoggedIn());
  EXPECT_FALSE(b->MainForm->LoggedIn());
  // Find hands out the same shared object, not a copy; an unknown identifier of the right form
  // gives null.
  EXPECT_EQ(store.Find(a->AppID()), a);
  EXPECT_EQ(store.Find("0123456789abcdef0123456789abcdef"), nullptr);
}

TEST_F(SessionFixture, SessionIdsAre128RandomBits) {
  std::set<std::string> ids;
  // The set drops duplicates, so a size of 1000 means that no identifier came twice.
  for (int i = 0; i < 1000; ++i) ids.insert(NewSessionId());
  EXPECT_EQ(ids.size(), 1000u);
  // A server's prefix leads every identifier it gives; the rest stays random.
  const std::string a = NewSessionId("b2"), b = NewSessionId("b2");
  EXPECT_EQ(a.substr(0, 2), "b2");
  EXPECT_TRUE(IsSessionIdForm(a));
  EXPECT_NE(a, b);
  std::set<std::string> tails;  // of a prefix too long, only 8 digits are taken
  // Digits 8 to 15 are looked at. Had the whole 16-digit prefix been used, they would be
  // "89abcdef" each time and the set would hold one entry.
  for (int i = 0; i < 20; ++i) tails.insert(NewSessionId("0123456789abcdef").substr(8, 8));
  EXPECT_GT(tails.size(), 1u);
  // In turn: empty, 31 digits, capitals, a letter beyond f, and path characters in a text of the
  // right length, 32, which only the character check can refuse.
  for (const char* bad : {"", "0123456789abcdef0123456789abcde", "0123456789ABCDEF0123456789ABCDEF",
                          "0123456789abcdef0123456789abcdeg", "../../0123456789abcdef0123456789"})
    EXPECT_FALSE(IsSessionIdForm(bad)) << bad;
}

TEST_F(SessionFixture, IdleSessionsEndAfterTheTimeout) {
  auto a = store.Create(), b = store.Create();
  LogIn(*a->MainForm);
  LogIn(*b->MainForm);
  // The identifiers are copied because the pointers are given up next, leaving the store to hold
  // the sessions.
  const std::string id_a = a->AppID(), id_b = b->AppID();
  a.reset();
  b.reset();
  now += std::chrono::minutes(6);
  ASSERT_TRUE(store.Find(id_b));  // touched: idle time starts again
  // Now a has been idle for 6 + 5 = 11 minutes, past the limit of 10, but b only 5, since the Find
  // above restarted its time.
  now += std::chrono::minutes(5);
  EXPECT_EQ(store.Find(id_a), nullptr);  // 11 minutes idle
  EXPECT_EQ(store.Count(), 1u);
  now += std::chrono::seconds(601);
  // The failed Find did not touch b, so it is now 5 minutes and 601 seconds idle, and the sweep
  // returns the number it removed.
  EXPECT_EQ(store.RemoveExpired(), 1u);
  EXPECT_EQ(store.Count(), 0u);
}

TEST_F(SessionFixture, TheControllersTimeoutActs) {
  // Set after the store was built, so the store must consult the controller later and not keep the
  // value it started with. Half a minute is 30 s: found at 29 s, gone 31 s after that.
  controller.SessionTimeout = 0.5;
  auto a = store.Create();
  const std::string id = a->AppID();
  a.reset();
  now += std::chrono::seconds(29);
  ASSERT_TRUE(store.Find(id));
  now += std::chrono::seconds(31);
  EXPECT_EQ(store.Find(id), nullptr);
}

// The idle time is the controller's minutes to the millisecond: a session idle exactly that
// long lives on, one idle a millisecond longer ends.
TEST_F(SessionFixture, TheTimeoutEndsASessionJustAfterItsMinutes) {
  for (double minutes : {0.5, 10.0}) {
    SCOPED_TRACE(minutes);
    controller.SessionTimeout = minutes;
    auto at_limit = store.Create(), beyond = store.Create();
    LogIn(*at_limit->MainForm);
    LogIn(*beyond->MainForm);
    const std::string id_at = at_limit->AppID(), id_beyond = beyond->AppID();
    at_limit.reset();
    beyond.reset();
    now += std::chrono::milliseconds(static_cast<long>(minutes * 60'000));
    EXPECT_NE(store.Find(id_at), nullptr);
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(store.Find(id_beyond), nullptr);
    store.Clear();
  }
}

TEST_F(SessionFixture, TheStoreTurnsVisitorsAwayWhenFullOfLoggedInSessions) {
  auto a = store.Create(), b = store.Create(), c = store.Create();
  ASSERT_TRUE(a && b && c);
  for (auto* s : {&a, &b, &c}) LogIn(*(*s)->MainForm);
  // Starts as None, so that Full below is known to have been set by Create.
  TSessionRefusal why = TSessionRefusal::None;
  EXPECT_EQ(store.Create("192.0.2.1", &why), nullptr);
  EXPECT_EQ(why, TSessionRefusal::Full);
  // Create must clear expired sessions itself, as RemoveExpired is not called. The test still
  // holds a, b and c, so outside pointers do not keep a place in the store.
  now += std::chrono::minutes(11);
  EXPECT_NE(store.Create(), nullptr);  // after the idle ones are gone
}

// Sessions that have not logged in end after their own, shorter idle time;
// at the cap the one idle longest makes room; logged-in ones never do.
TEST_F(SessionFixture, SessionsNotLoggedInEndSoonerAndMakeRoom) {
  auto in = store.Create();
  LogIn(*in->MainForm);
  auto old_one = store.Create();
  now += std::chrono::seconds(10);
  auto new_one = store.Create();
  const std::string id_in = in->AppID(), id_old = old_one->AppID(), id_new = new_one->AppID();
  in.reset(), old_one.reset(), new_one.reset();
  auto third = store.Create();  // the cap is 3: the older of the two not logged in ends
  ASSERT_TRUE(third);
  EXPECT_EQ(store.Find(id_old), nullptr);
  EXPECT_NE(store.Find(id_new), nullptr);
  EXPECT_NE(store.Find(id_in), nullptr);
  now += std::chrono::seconds(61);
  EXPECT_EQ(store.Find(id_new), nullptr);  // 61 s idle, not logged in
  EXPECT_NE(store.Find(id_in), nullptr);
  EXPECT_EQ(store.RemoveExpired(), 1u);  // the third one
  EXPECT_EQ(store.Count(), 1u);
}

TEST_F(SessionFixture, NewSessionsPerAddressAreLimitedPerMinute) {
  TSessionStore limited{controller, Settings(), 1000, [this] { return now; },
                        TSessionPolicy{std::chrono::seconds(60), 5, nullptr, ""}};
  TSessionRefusal why = TSessionRefusal::None;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limited.Create("192.0.2.1", &why)) << i;
  EXPECT_EQ(limited.Create("192.0.2.1", &why), nullptr);
  EXPECT_EQ(why, TSessionRefusal::TooManyNew);
  EXPECT_TRUE(limited.Create("192.0.2.2"));  // another address
  now += std::chrono::seconds(12);           // a fifth of a minute: one more
  EXPECT_TRUE(limited.Create("192.0.2.1"));
  EXPECT_EQ(limited.Create("192.0.2.1"), nullptr);
  now += std::chrono::minutes(2);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limited.Create("192.0.2.1")) << i;
}

TEST_F(SessionFixture, NewSessionsPerPrefixAreLimitedPerMinuteAsWell) {
  TSessionPolicy policy{std::chrono::seconds(60), 5, nullptr, ""};
  policy.NewSessionsPerMinutePerPrefix = 8;
  TSessionStore limited{controller, Settings(), 1000, [this] { return now; }, policy};
  TSessionRefusal why = TSessionRefusal::None;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(limited.Create("192.0.2." + std::to_string(i))) << i;
  EXPECT_EQ(limited.Create("192.0.2.99", &why), nullptr);  // an address of its own, the same /24
  EXPECT_EQ(why, TSessionRefusal::TooManyNew);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(limited.Create("2001:db8:0:1::" + std::to_string(10 + i))) << i;
  EXPECT_EQ(limited.Create("2001:db8:0:1:ffff::1"), nullptr);  // the same /64
  EXPECT_TRUE(limited.Create("2001:db8:0:2::1"));
  EXPECT_TRUE(limited.Create("192.0.3.1"));
  now += std::chrono::minutes(2);
  EXPECT_TRUE(limited.Create("192.0.2.99"));
}

// At the cap, the session that makes room is one not logged in: first of those whose page has
// not shown the login form within the anonymous timeout, of the prefix holding the most
// sessions, the one idle longest.
TEST_F(SessionFixture, AtTheCapTheFloodingPrefixMakesRoomAndTheLoginFormIsSparedLongest) {
  TSessionStore small{controller, Settings(), 4, [this] { return now; },
                      TSessionPolicy{std::chrono::seconds(60), 0, nullptr, ""}};
  auto typist = small.Create("192.0.2.1");
  typist->LoginFormShown(now);
  auto member = small.Create("192.0.2.2");
  LogIn(*member->MainForm);
  now += std::chrono::seconds(1);
  auto lone = small.Create("203.0.113.7");  // idle longer than the flood's
  now += std::chrono::seconds(1);
  auto flood1 = small.Create("198.51.100.1");
  const std::string typist_id = typist->AppID(), member_id = member->AppID(), lone_id = lone->AppID(),
                    flood1_id = flood1->AppID();
  typist.reset(), member.reset(), lone.reset(), flood1.reset();
  // The flood's prefix holds 1, like the lone visitor's and the typist's: the longest idle not at
  // the form goes.
  now += std::chrono::seconds(1);
  ASSERT_TRUE(small.Create("198.51.100.2"));
  EXPECT_EQ(small.Find(lone_id), nullptr);
  // Now the flood's prefix holds the most: its longest idle goes, also before the typist.
  now += std::chrono::seconds(1);
  ASSERT_TRUE(small.Create("198.51.100.3"));
  EXPECT_EQ(small.Find(flood1_id), nullptr);
  EXPECT_NE(small.Find(typist_id), nullptr);
  EXPECT_NE(small.Find(member_id), nullptr);
  // Only the typist and the member are left besides the flood's newest...
  for (int i = 4; i < 10; ++i) ASSERT_TRUE(small.Create("198.51.100." + std::to_string(i)));
  EXPECT_NE(small.Find(typist_id), nullptr);
  // ...and once the form was shown longer ago than the anonymous timeout (the session itself
  // kept alive), the typist is an anonymous session like any other.
  now += std::chrono::seconds(59);
  ASSERT_NE(small.Find(typist_id), nullptr);
  now += std::chrono::seconds(2);
  ASSERT_NE(small.Find(typist_id), nullptr);
  small.Find(member_id);
  EXPECT_EQ(small.Count(), 4u);
  for (int i = 0; i < 3; ++i) {
    now += std::chrono::seconds(1);
    ASSERT_TRUE(small.Create("192.0.2." + std::to_string(100 + i)));
  }
  EXPECT_EQ(small.Find(typist_id), nullptr);
  EXPECT_NE(small.Find(member_id), nullptr);
}

// A reload's new limits hold from the next session on; the logged-in ones are counted apart.
TEST_F(SessionFixture, NewLimitsHoldAtOnce) {
  TSessionStore limited{controller, Settings(), 3, [this] { return now; },
                        TSessionPolicy{std::chrono::seconds(60), 5, nullptr, ""}};
  std::vector<std::shared_ptr<TIWApplication>> in;
  for (int i = 0; i < 3; ++i) {
    in.push_back(limited.Create("192.0.2.1"));
    ASSERT_TRUE(in.back());
    LogIn(*in.back()->MainForm);
  }
  EXPECT_EQ(limited.LoggedInCount(), 3u);
  TSessionRefusal why = TSessionRefusal::None;
  EXPECT_EQ(limited.Create("192.0.2.2", &why), nullptr);
  EXPECT_EQ(why, TSessionRefusal::Full);
  limited.SetLimits(10, 5);
  auto fourth = limited.Create("192.0.2.1");
  ASSERT_TRUE(fourth);
  EXPECT_EQ(limited.LoggedInCount(), 3u);
  EXPECT_EQ(limited.Count(), 4u);
  EXPECT_TRUE(limited.Create("192.0.2.1"));
  EXPECT_EQ(limited.Create("192.0.2.1", &why), nullptr);  // its five a minute are used
  EXPECT_EQ(why, TSessionRefusal::TooManyNew);
  limited.SetLimits(10, 0);  // no limit per address
  EXPECT_TRUE(limited.Create("192.0.2.1"));
}

TEST_F(SessionFixture, AnErrorAtPageCreationIsShownAndTheSessionLives) {
  // SetUp wrote this catalogue; without it the page's creation fails while the session is being
  // made.
  std::filesystem::remove(dir.path() / "base" / "First_Trade.MIL");
  auto s = store.Create();
  ASSERT_TRUE(s);
  auto messages = s->MainForm->TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].empty());
  EXPECT_EQ(store.Find(s->AppID()), s);
}

TEST(WithoutFolders, NamesFilesWithoutTheirFolders) {
  // The folder names hold a blank, so a cut at blanks alone would leave part of the path. Paths
  // outside this list, such as /var/tmp/x/, lose their folders too.
  const std::vector<std::string> folders = {"/srv/my site/base/", "/srv/my site/"};
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"cannot read model file /srv/my site/base/ZR_TN05.HYP", "cannot read model file ZR_TN05.HYP"},
      {"I/O error: cannot write the e-mail list file /srv/my site/e_mails.lst: Is a directory",
       "I/O error: cannot write the e-mail list file e_mails.lst: Is a directory"},
      {"cannot open \"/var/tmp/x/y.gif\" (/etc/)", "cannot open \"y.gif\" (etc)"},
      {"/tmp/a.HYP", "a.HYP"},
      {"I/O error", "I/O error"},
      {"a/b and 1/2", "a/b and 1/2"},  // not absolute paths
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutFolders(c.text, folders), c.shown) << c.text;
}

// An empty string means success. The thrown int is no std::exception and has no message, so a
// fixed text stands for it.
TEST(RunPageHandler, ReturnsTheMessageOfAnEscapedException) {
  EXPECT_EQ(RunPageHandler([] {}), "");
  EXPECT_EQ(RunPageHandler([] { throw std::runtime_error("disk gone"); }), "disk gone");
  EXPECT_EQ(RunPageHandler([] { throw 42; }), "Unexpected error");
}

}  // namespace
}  // namespace zora::testing

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "web/server_controller.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

class SessionFixture : public PageFixture {
 protected:
  using Clock = TSessionStore::Clock;
  TIWServerController controller;
  Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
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
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->AppID(), b->AppID());
  EXPECT_TRUE(IsSessionIdForm(a->AppID()) && IsSessionIdForm(b->AppID()));
  EXPECT_TRUE(a->Data && b->Data);
  ASSERT_TRUE(a->MainForm && b->MainForm);
  EXPECT_NE(a->MainForm.get(), b->MainForm.get());
  LogIn(*a->MainForm);
  EXPECT_TRUE(a->MainForm->LoggedIn());
  EXPECT_FALSE(b->MainForm->LoggedIn());
  EXPECT_EQ(store.Find(a->AppID()), a);
  EXPECT_EQ(store.Find("0123456789abcdef0123456789abcdef"), nullptr);
}

TEST_F(SessionFixture, SessionIdsAre128RandomBits) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(NewSessionId());
  EXPECT_EQ(ids.size(), 1000u);
  for (const char* bad : {"", "0123456789abcdef0123456789abcde", "0123456789ABCDEF0123456789ABCDEF",
                          "0123456789abcdef0123456789abcdeg", "../../0123456789abcdef0123456789"})
    EXPECT_FALSE(IsSessionIdForm(bad)) << bad;
}

TEST_F(SessionFixture, IdleSessionsEndAfterTheTimeout) {
  auto a = store.Create(), b = store.Create();
  const std::string id_a = a->AppID(), id_b = b->AppID();
  a.reset();
  b.reset();
  now += std::chrono::minutes(6);
  ASSERT_TRUE(store.Find(id_b));  // touched: idle time starts again
  now += std::chrono::minutes(5);
  EXPECT_EQ(store.Find(id_a), nullptr);  // 11 minutes idle
  EXPECT_EQ(store.Count(), 1u);
  now += std::chrono::seconds(601);
  EXPECT_EQ(store.RemoveExpired(), 1u);
  EXPECT_EQ(store.Count(), 0u);
}

TEST_F(SessionFixture, TheControllersTimeoutActs) {
  controller.SessionTimeout = 0.5;
  auto a = store.Create();
  const std::string id = a->AppID();
  a.reset();
  now += std::chrono::seconds(29);
  ASSERT_TRUE(store.Find(id));
  now += std::chrono::seconds(31);
  EXPECT_EQ(store.Find(id), nullptr);
}

TEST_F(SessionFixture, TheStoreTurnsVisitorsAwayWhenFull) {
  auto a = store.Create(), b = store.Create(), c = store.Create();
  EXPECT_TRUE(a && b && c);
  EXPECT_EQ(store.Create(), nullptr);
  now += std::chrono::minutes(11);
  EXPECT_NE(store.Create(), nullptr);  // after the idle ones are gone
}

TEST_F(SessionFixture, AnErrorAtPageCreationIsShownAndTheSessionLives) {
  std::filesystem::remove(dir.path() / "base" / "First_Trade.MIL");
  auto s = store.Create();
  ASSERT_TRUE(s);
  auto messages = s->MainForm->TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].empty());
  EXPECT_EQ(store.Find(s->AppID()), s);
}

TEST(RunPageHandler, ReturnsTheMessageOfAnEscapedException) {
  EXPECT_EQ(RunPageHandler([] {}), "");
  EXPECT_EQ(RunPageHandler([] { throw std::runtime_error("disk gone"); }), "disk gone");
  EXPECT_EQ(RunPageHandler([] { throw 42; }), "Unexpected error");
}

}  // namespace
}  // namespace zora::testing

#include "web/login_throttle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zora {
namespace {

using Clock = TLoginThrottle::Clock;
using std::chrono::seconds;

class ThrottleFixture : public ::testing::Test {
 protected:
  Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
  TLoginThrottle throttle{seconds(1), seconds(60), [this] { return now; }};
};

// A check that is let through and fails.
void FailOnce(TLoginThrottle& throttle, const std::string& client, const std::string& email) {
  ASSERT_EQ(throttle.Attempt(client, email), Clock::duration::zero()) << client << " " << email;
  throttle.Failed(client, email);
}

TEST_F(ThrottleFixture, FailuresFromAnAddressWaitLongerEachTime) {
  for (int i = 0; i < 3; ++i) FailOnce(throttle, "192.0.2.1", "a@b.cd");
  // From the fourth failure on: 1, 2, 4, ... seconds, at most 60.
  Clock::duration expected = seconds(1);
  for (int i = 0; i < 10; ++i) {
    FailOnce(throttle, "192.0.2.1", "x" + std::to_string(i) + "@b.cd");
    EXPECT_EQ(throttle.Attempt("192.0.2.1", "other@b.cd"), expected) << i;
    now += expected;
    expected = std::min<Clock::duration>(expected * 2, seconds(60));
  }
  // Checks at the same moment that all turn out right are never held up.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(throttle.Attempt("192.0.2.9", "a@b.cd"), Clock::duration::zero());
}

// A reload's waits hold from the next failure on.
TEST_F(ThrottleFixture, NewWaitsHoldFromTheNextFailure) {
  for (int i = 0; i < 3; ++i) FailOnce(throttle, "192.0.2.1", "a@b.cd");
  throttle.SetWaits(seconds(10), seconds(15));
  FailOnce(throttle, "192.0.2.1", "a@b.cd");
  EXPECT_EQ(throttle.Attempt("192.0.2.1", "other@b.cd"), seconds(10));
  now += seconds(10);
  FailOnce(throttle, "192.0.2.1", "a@b.cd");
  EXPECT_EQ(throttle.Attempt("192.0.2.1", "other@b.cd"), seconds(15));  // 20, at most 15
}

TEST_F(ThrottleFixture, AnEmailUnderAttackIsSlowedOnlyForAddressesThatFailed) {
  // Guesses for one e-mail address from ever new addresses.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) FailOnce(throttle, "198.51.100." + std::to_string(i), "victim@b.cd");
  // A guesser that comes back waits for the e-mail address's back-off...
  EXPECT_GT(throttle.Attempt("198.51.100.1", "victim@b.cd"), seconds(10));
  // ...its owner, from an address that has not failed, does not.
  EXPECT_EQ(throttle.Attempt("203.0.113.9", "victim@b.cd"), Clock::duration::zero());
  throttle.Failed("203.0.113.9", "victim@b.cd");  // typing errors first
  throttle.Failed("203.0.113.9", "victim@b.cd");
  EXPECT_EQ(throttle.Attempt("203.0.113.9", "victim@b.cd"), Clock::duration::zero());
  throttle.Succeeded("203.0.113.9", "victim@b.cd");
  EXPECT_EQ(throttle.Failures("203.0.113.9"), 0);
  EXPECT_EQ(throttle.Attempt("198.51.100.1", "victim@b.cd"), Clock::duration::zero());
}

// Checks reserved at once get the answers of checks one after the other: the three free ones and
// the fourth that starts the back-off; a reservation given back or turned out right frees its place.
TEST_F(ThrottleFixture, ReservedChecksAtOnceCountAsTheyWouldOneAfterTheOther) {
  int let_through = 0;
  for (int i = 0; i < 40; ++i)
    let_through += throttle.Reserve("192.0.2.1", "a@b.cd") == Clock::duration::zero();
  EXPECT_EQ(let_through, 4);
  for (int i = 0; i < 4; ++i) throttle.Failed("192.0.2.1", "a@b.cd");
  EXPECT_EQ(throttle.Failures("192.0.2.1"), 4);
  EXPECT_EQ(throttle.Attempt("192.0.2.1", "x@b.cd"), seconds(1));

  // Given back: the next check takes the place.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(throttle.Reserve("192.0.2.2", ""), Clock::duration::zero());
  EXPECT_GT(throttle.Reserve("192.0.2.2", ""), Clock::duration::zero());
  throttle.Cancelled("192.0.2.2", "");
  EXPECT_EQ(throttle.Reserve("192.0.2.2", ""), Clock::duration::zero());
  for (int i = 0; i < 4; ++i) throttle.Cancelled("192.0.2.2", "");
  EXPECT_EQ(throttle.Attempt("192.0.2.2", ""), Clock::duration::zero());
  EXPECT_EQ(throttle.Failures("192.0.2.2"), 0);

  // Right: the failures are forgotten, the checks still under way keep their places.
  for (int i = 0; i < 2; ++i) FailOnce(throttle, "192.0.2.3", "");
  ASSERT_EQ(throttle.Reserve("192.0.2.3", ""), Clock::duration::zero());
  ASSERT_EQ(throttle.Reserve("192.0.2.3", ""), Clock::duration::zero());
  EXPECT_EQ(throttle.Reserve("192.0.2.3", ""), seconds(1));
  throttle.Succeeded("192.0.2.3", "");
  EXPECT_EQ(throttle.Failures("192.0.2.3"), 0);
  EXPECT_EQ(throttle.Attempt("192.0.2.3", ""), Clock::duration::zero());
}

TEST_F(ThrottleFixture, ReservesFromManyThreadsAtOnceLetFourThrough) {
  std::atomic<int> let_through{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i)
        let_through += throttle.Reserve("192.0.2.1", "a@b.cd") == Clock::duration::zero();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(let_through.load(), 4);
}

TEST_F(ThrottleFixture, OldRecordsAreForgotten) {
  for (int i = 0; i < 6; ++i) throttle.Failed("192.0.2.1", "");
  EXPECT_EQ(throttle.Failures("192.0.2.1"), 6);
  now += seconds(121);
  throttle.Prune();
  EXPECT_EQ(throttle.Failures("192.0.2.1"), 0);
}

}  // namespace
}  // namespace zora

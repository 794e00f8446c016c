/*
 * Works out how long a client must wait before its next login check, from records kept by client
 * address and by e-mail key under one lock. Reserve either returns a wait and counts nothing, or
 * adds a pending check to the records; one call of Failed, Succeeded or Cancelled must then settle
 * it. Schedule has to run after a record's counts change, since WaitLocked takes the wait from
 * next alone. The private helpers expect lock_ to be held already.
 */
#include "web/login_throttle.h"

#include <algorithm>

namespace zora {
namespace {

// Records kept at most; beyond, the ones whose back-off is over are dropped.
constexpr std::size_t kPruneAbove = 100000;
// Failures that are not slowed down (a mistyped password or two).
constexpr int kFreeFailures = 3;

}  // namespace

// A maximum below the base is raised to it, here and in SetWaits: 10 s and 5 s give 10 s for both.
TLoginThrottle::TLoginThrottle(Clock::duration base, Clock::duration max,
                               std::function<Clock::time_point()> now)
    : base_(base), max_(std::max(base, max)), now_(std::move(now)) {}

// Existing records keep the next they have; the new waits reach them when Schedule next runs on
// them.
void TLoginThrottle::SetWaits(Clock::duration base, Clock::duration max) {
  std::lock_guard<std::mutex> g(lock_);
  base_ = base;
  max_ = std::max(base, max);
}

TLoginThrottle::Clock::duration TLoginThrottle::Base() const {
  std::lock_guard<std::mutex> g(lock_);
  return base_;
}

// The wait doubles with each counted check beyond the fourth. With a base of 1 s and a maximum of
// 10 s, 3 counted give no wait, 4 give 1 s, 5 give 2 s, 7 give 8 s, and 8 reach 16 s, cut to 10 s.
void TLoginThrottle::Schedule(Record& r) const {
  const int counted = r.failures + r.pending;
  Clock::duration wait = base_;
  for (int i = kFreeFailures + 1; i < counted && wait < max_; ++i) wait *= 2;
  r.next = counted <= kFreeFailures ? r.last : r.last + std::min(wait, max_);
}

void TLoginThrottle::Fail(Map& map, const std::string& key, Clock::time_point now) {
  Record& r = map[key];
  // A reserved check moves from pending to failures, so the sum stays the same and only the start
  // of the wait moves to now. The floor at 0 covers a failure with no reservation on record.
  r.pending = std::max(0, r.pending - 1);
  ++r.failures;
  r.last = now;
  Schedule(r);
}

void TLoginThrottle::Unreserve(Map& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end() || it->second.pending == 0) return;
  Record& r = it->second;
  --r.pending;
  if (r.failures == 0 && r.pending == 0) {
    map.erase(it);
    return;
  }
  Schedule(r);
}

TLoginThrottle::Clock::duration TLoginThrottle::WaitLocked(const std::string& client,
                                                           const std::string& email_key,
                                                           Clock::time_point now) const {
  Clock::duration wait{0};
  auto c = clients_.find(client);
  if (c != clients_.end()) {
    wait = std::max(wait, c->second.next - now);
    // The e-mail address's back-off holds only for addresses that have failed
    // themselves more than a typing error or two.
    auto e = email_key.empty() ? emails_.end() : emails_.find(email_key);
    // Pending checks count too, so three at once from a new address already bring in the e-mail
    // key's wait.
    if (e != emails_.end() && c->second.failures + c->second.pending >= kFreeFailures)
      wait = std::max(wait, e->second.next - now);
  }
  return std::max(wait, Clock::duration::zero());
}

TLoginThrottle::Clock::duration TLoginThrottle::Attempt(const std::string& client,
                                                        const std::string& email_key) const {
  std::lock_guard<std::mutex> g(lock_);
  return WaitLocked(client, email_key, now_());
}

TLoginThrottle::Clock::duration TLoginThrottle::Reserve(const std::string& client,
                                                        const std::string& email_key) {
  // One lock spans the question and the reservation; otherwise two checks at once could both be
  // told zero before either was counted.
  std::lock_guard<std::mutex> g(lock_);
  const auto now = now_();
  const Clock::duration wait = WaitLocked(client, email_key, now);
  if (wait > Clock::duration::zero()) return wait;
  if (clients_.size() + emails_.size() > kPruneAbove) PruneLocked(now);
  auto reserve = [&](Map& map, const std::string& key) {
    Record& r = map[key];
    ++r.pending;
    r.last = now;
    Schedule(r);
  };
  reserve(clients_, client);
  if (!email_key.empty()) reserve(emails_, email_key);
  return Clock::duration::zero();
}

int TLoginThrottle::Failed(const std::string& client, const std::string& email_key) {
  std::lock_guard<std::mutex> g(lock_);
  const auto now = now_();
  if (clients_.size() + emails_.size() > kPruneAbove) PruneLocked(now);
  Fail(clients_, client, now);
  if (!email_key.empty()) Fail(emails_, email_key, now);
  return clients_[client].failures;
}

void TLoginThrottle::Succeeded(const std::string& client, const std::string& email_key) {
  std::lock_guard<std::mutex> g(lock_);
  // Checks of the address still under way keep their places; its failures are forgotten.
  for (auto [map, key] : {std::pair{&clients_, &client}, std::pair{&emails_, &email_key}}) {
    // An empty email_key finds nothing, as Reserve and Failed store no record under one.
    auto it = map->find(*key);
    if (it == map->end()) continue;
    Record& r = it->second;
    r.pending = std::max(0, r.pending - 1);
    r.failures = 0;
    // With other checks pending the record stays and Schedule counts those alone: 5 failures and 3
    // pending, this one included, become 2 counted, so no wait.
    if (r.pending == 0) map->erase(it);
    else Schedule(r);
  }
}

void TLoginThrottle::Cancelled(const std::string& client, const std::string& email_key) {
  std::lock_guard<std::mutex> g(lock_);
  Unreserve(clients_, client);
  if (!email_key.empty()) Unreserve(emails_, email_key);
}

int TLoginThrottle::Failures(const std::string& client) const {
  std::lock_guard<std::mutex> g(lock_);
  auto c = clients_.find(client);
  return c == clients_.end() ? 0 : c->second.failures;
}

void TLoginThrottle::Prune() {
  std::lock_guard<std::mutex> g(lock_);
  PruneLocked(now_());
}

// With a maximum of 60 s, a record goes after more than 120 s without a failure or reservation.
// The walk continues from the iterator erase returns, since the erased one is no longer valid.
void TLoginThrottle::PruneLocked(Clock::time_point now) {
  // A record is forgotten once twice the longest back-off has passed since its last failure
  // (a check reserved so long ago has long ended: its place goes with it).
  for (Map* map : {&clients_, &emails_})
    for (auto it = map->begin(); it != map->end();)
      it = now - it->second.last > 2 * max_ ? map->erase(it) : std::next(it);
}

}  // namespace zora

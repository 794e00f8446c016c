// Failed logins slowed down: after the first three failures from a client
// address, or for an e-mail address, each further one makes the next check
// wait twice as long as the last (from the base up to the maximum). The
// e-mail address's wait holds only for client addresses that have failed
// three times themselves, so guessing from elsewhere never keeps its owner
// out (not even after a typing error or two). Only checks that failed count:
// many right logins at once from one address are never held up.
// Thread-safe.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zora {

class TLoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  TLoginThrottle(Clock::duration base, Clock::duration max,
                 std::function<Clock::time_point()> now = Clock::now);

  // Asks to check a login of email_key (the address case-folded; empty when
  // it is not one) from the client address. Zero: check it now; otherwise
  // the time left to wait.
  Clock::duration Attempt(const std::string& client, const std::string& email_key) const;
  // The login checked was wrong; returns the failures of the address so far.
  int Failed(const std::string& client, const std::string& email_key);
  // The login was right: the failures of the address and the e-mail address are forgotten.
  void Succeeded(const std::string& client, const std::string& email_key);
  // Failures counted for a client address (the ones not yet forgotten).
  int Failures(const std::string& client) const;
  // Forgets the records whose back-off is long over.
  void Prune();
  // New base and maximum waits (a reload), for the failures from now on.
  void SetWaits(Clock::duration base, Clock::duration max);

 private:
  struct Record {
    int failures = 0;
    Clock::time_point next;  // no check before this
    Clock::time_point last;  // the last failure
  };
  using Map = std::unordered_map<std::string, Record>;

  void Fail(Map& map, const std::string& key, Clock::time_point now);
  void PruneLocked(Clock::time_point now);

  Clock::duration base_, max_;  // under lock_
  std::function<Clock::time_point()> now_;
  mutable std::mutex lock_;
  Map clients_, emails_;
};

}  // namespace zora

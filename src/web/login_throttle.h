// Failed logins slowed down: after the first three failures from a client
// address, or for an e-mail address, each further one makes the next check
// wait twice as long as the last (from the base up to the maximum). The
// e-mail address's wait holds only for client addresses that have failed
// three times themselves, so guessing from elsewhere never keeps its owner
// out (not even after a typing error or two). A check takes its place as a
// failure when it starts (Reserve) and gives it back when it turns out right
// or does not run, so checks at once from one address get the answers they
// would get one after the other. Thread-safe.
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

  // Asks whether a login of email_key (the address case-folded; empty when it
  // is not one) from the client address could be checked now. Zero: yes;
  // otherwise the time left to wait. Reserves nothing.
  Clock::duration Attempt(const std::string& client, const std::string& email_key) const;
  // Asks as Attempt does and, when the answer is zero, counts the check as a
  // failure already, in one step: a further check from the address waits as
  // if this one had failed, until Failed, Succeeded or Cancelled says how it went.
  Clock::duration Reserve(const std::string& client, const std::string& email_key);
  // The login checked was wrong; returns the failures of the address so far.
  int Failed(const std::string& client, const std::string& email_key);
  // The login was right: the failures of the address and the e-mail address are forgotten.
  void Succeeded(const std::string& client, const std::string& email_key);
  // The reserved check did not run: its place is given back.
  void Cancelled(const std::string& client, const std::string& email_key);
  // The wait after the first failure that is slowed down.
  Clock::duration Base() const;
  // Failures counted for a client address (the ones not yet forgotten).
  int Failures(const std::string& client) const;
  // Forgets the records whose back-off is long over.
  void Prune();
  // New base and maximum waits (a reload), for the failures from now on.
  void SetWaits(Clock::duration base, Clock::duration max);

 private:
  struct Record {
    int failures = 0;
    int pending = 0;         // reserved checks not yet over, counted as failures meanwhile
    Clock::time_point next;  // no check before this
    Clock::time_point last;  // the last failure or reservation
  };
  using Map = std::unordered_map<std::string, Record>;

  Clock::duration WaitLocked(const std::string& client, const std::string& email_key,
                             Clock::time_point now) const;
  // Sets the record's next check for its failures and pending checks, counted from its last.
  void Schedule(Record& r) const;
  void Fail(Map& map, const std::string& key, Clock::time_point now);
  void Unreserve(Map& map, const std::string& key);
  void PruneLocked(Clock::time_point now);

  Clock::duration base_, max_;  // under lock_
  std::function<Clock::time_point()> now_;
  mutable std::mutex lock_;
  Map clients_, emails_;
};

}  // namespace zora

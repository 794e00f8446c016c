// The server controller, the per-session data object and the session store:
// one session per visitor, each with its own page, ended after the idle
// timeout.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "web/address_prefix.h"
#include "web/login_throttle.h"
#include "web/server_config.h"
#include "web/worker_pool.h"

namespace zora {

class TformMain;

enum TSessionTrackingMethod { tmURL, tmCookie, tmHiddenField };
enum TExceptionDisplayMode { smAlert, smNewWindow, smSameWindow };
enum TComInitialization { ciNone };
enum TDestinationDevice { ddWeb };
enum TBrowser { brIE, brNetscape6 };

// The per-session data object: one per session, created by the new-session
// handler. It holds nothing and nothing reads it.
class TUserSession {};

// One visitor's session: its identifier, data object and page. Requests of
// one session are handled one at a time, in order, on its Queue.
class TIWApplication {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TIWApplication(std::string id);
  ~TIWApplication();  // ends the session: destroys its page
  const std::string& AppID() const { return id_; }

  std::unique_ptr<TUserSession> Data;
  std::unique_ptr<TformMain> MainForm;
  std::shared_ptr<TSerialQueue> Queue = std::make_shared<TSerialQueue>();

  Clock::time_point LastAccess() const;
  void Touch(Clock::time_point now);
  // The page has just been shown with its login form (the visitor may be typing).
  void LoginFormShown(Clock::time_point now);
  // When the login form was last shown; empty when never.
  std::optional<Clock::time_point> LoginFormShownAt() const;
  // Both at once.
  struct TActivity {
    Clock::time_point LastAccess;
    std::optional<Clock::time_point> LoginFormShownAt;
  };
  TActivity Activity() const;

  // The prefix of the address the session was started from (set before the store holds it).
  std::string Prefix;

 private:
  std::string id_;
  mutable std::mutex access_lock_;
  Clock::time_point last_access_{};
  std::optional<Clock::time_point> form_shown_;
};

// The controller: the application's settings, and the new-session event.
class TIWServerController {
 public:
  TIWServerController();

  // The settings the server reads.
  double SessionTimeout = 10;                            // minutes of inactivity after which a session ends
  TSessionTrackingMethod SessionTrackingMethod = tmURL;  // any other is refused at start
  TExceptionDisplayMode ExceptionDisplayMode = smAlert;
  std::string ExecCmd = "EXEC";  // first segment of every session URL

  // Accepted and unused: the rest of the controller's fixed settings, kept with their
  // values so that the controller carries every one of them; nothing reads them (the
  // listening port, for one, comes from the configuration's [server] port).
  std::string AppName = "MyIWApp";
  std::string Description = "My Intraweb Application";
  TComInitialization ComInitialization = ciNone;
  TDestinationDevice DestinationDevice = ddWeb;
  bool HistoryEnabled = false;
  bool RestrictIPs = false;
  bool ShowResyncWarning = true;
  std::vector<TBrowser> SupportedBrowsers = {brIE, brNetscape6};
  int Port = 0, SSLPort = 0;

  // Called for every new session; may set the main form (left empty, the
  // application creates the main page class).
  std::function<void(TIWApplication& ASession, std::unique_ptr<TformMain>& VMainForm)> OnNewSession;

  void IWServerControllerBaseNewSession(TIWApplication& ASession, std::unique_ptr<TformMain>& VMainForm);
};

// A fresh session identifier: 128 bits from the system's cryptographic
// random source, as 32 lower-case hex digits, the first of them replaced by
// the prefix (at most 8 hex digits, so at least 96 bits stay random).
std::string NewSessionId(const std::string& prefix = {});

// True for text that has the form of a session identifier.
bool IsSessionIdForm(const std::string& text);

// How the store treats visitors who have not logged in.
struct TSessionPolicy {
  // A session that has not logged in ends after this idle time (or the
  // controller's timeout, when that is shorter).
  std::chrono::milliseconds AnonymousTimeout{60'000};
  // New sessions per client address and minute (a burst of that many, then
  // that many a minute); 0: no limit.
  std::size_t NewSessionsPerMinute = 60;
  // Given to every page for its login (none: logins are not slowed).
  std::shared_ptr<TLoginThrottle> Logins;
  // Hex digits every session identifier of this server begins with, so that a proxy in front
  // of several servers can send each session to the server that holds it; empty: none.
  std::string IdPrefix;
  // New sessions per address prefix and minute, as per address (one client may own a whole
  // block of addresses); 0: no limit.
  std::size_t NewSessionsPerMinutePerPrefix = 0;
  // What a prefix is: the first bits of an IPv4 and of an IPv6 address (web/address_prefix.h).
  int Ipv4PrefixLength = 24;
  int Ipv6PrefixLength = 64;
};

enum class TSessionRefusal { None, Full, TooManyNew };

// The sessions of the application. Thread-safe.
class TSessionStore {
 public:
  using Clock = TIWApplication::Clock;

  TSessionStore(TIWServerController& controller, std::shared_ptr<const TPageSettings> settings,
                std::size_t max_sessions, std::function<Clock::time_point()> now = Clock::now,
                TSessionPolicy policy = {});

  // The live session with this identifier, touched; nullptr when there is
  // none or it has been idle longer than the timeout (it is ended then).
  std::shared_ptr<TIWApplication> Find(const std::string& id);

  // Starts a session for a visitor from the client address: the new-session
  // event, the page, the page's creation event (an exception there becomes an
  // alert on the first view). When the store is full, a session that has not
  // logged in ends to make room: of the address prefix that holds the most
  // sessions, the one idle longest; one whose login form was shown within the
  // anonymous timeout only when there is no other. Returns nullptr, with the
  // reason in refusal, when the address or its prefix has started too many
  // sessions in the last minute or every session is logged in.
  std::shared_ptr<TIWApplication> Create(const std::string& client_address = {},
                                         TSessionRefusal* refusal = nullptr);

  // Ends every session idle longer than the timeout; returns how many.
  std::size_t RemoveExpired();
  // Ends every session (at shutdown).
  void Clear();
  std::size_t Count() const;
  // Of those, the sessions whose visitor has logged in.
  std::size_t LoggedInCount() const;
  // New limits (a reload): the most sessions, and new sessions per address and minute.
  void SetLimits(std::size_t max_sessions, std::size_t new_sessions_per_minute);

  Clock::duration Timeout() const;
  TIWServerController& Controller() { return controller_; }

 private:
  bool Expired(const TIWApplication& s, Clock::time_point now) const {
    return Expired(s, s.LastAccess(), now);
  }
  bool Expired(const TIWApplication& s, Clock::time_point last_access, Clock::time_point now) const;
  bool AdmitNew(const std::string& client, const std::string& prefix, Clock::time_point now);
  // Moves the session out of the store into ended (the caller holds the lock).
  using Sessions = std::map<std::string, std::shared_ptr<TIWApplication>>;
  Sessions::iterator Drop(Sessions::iterator it, std::vector<std::shared_ptr<TIWApplication>>& ended);
  // Moves the expired sessions out of the store into ended (the caller holds the lock).
  void TakeExpired(Clock::time_point now, std::vector<std::shared_ptr<TIWApplication>>& ended);
  bool MakeRoom(Clock::time_point now, std::vector<std::shared_ptr<TIWApplication>>& ended);

  // New sessions per client address: a bucket of tokens refilled over a minute.
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  using Buckets = std::map<std::string, Bucket>;
  // The bucket of the key, refilled up to now; nullptr when there is no limit.
  static Bucket* Refilled(Buckets& buckets, const std::string& key, std::size_t per_minute,
                          Clock::time_point now);

  TIWServerController& controller_;
  std::shared_ptr<const TPageSettings> settings_;
  std::size_t max_sessions_;
  std::function<Clock::time_point()> now_;
  mutable std::mutex lock_;
  Sessions sessions_;
  TSessionPolicy policy_;
  Buckets new_by_address_, new_by_prefix_;
  std::unordered_map<std::string, std::size_t> per_prefix_;  // sessions held per address prefix
};

// Runs a page handler; an exception that escapes it is caught and its message
// returned, so that it can be shown as the controller's ExceptionDisplayMode
// says while the session lives on. Returns the empty text when none escaped.
std::string RunPageHandler(const std::function<void()>& handler);

// The message of an escaped exception as the visitor sees it: every file
// named without its folders (the installation's folders are nobody else's
// business). The caller logs the full message, with its request.
std::string VisitorMessage(const std::string& message, const TPageSettings& settings);

// The text with the given folders (each ending with "/") cut out, and every
// other absolute path cut to its last part.
std::string WithoutFolders(const std::string& text, std::vector<std::string> folders);

// Shows an escaped exception's message as an alert on the page (smAlert);
// for the other modes the caller shows an error page and this returns false.
bool ShowExceptionOnPage(const TIWServerController& controller, TformMain& page, const std::string& message);

}  // namespace zora

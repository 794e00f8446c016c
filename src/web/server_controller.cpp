#include "web/server_controller.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "web/main_page.h"

namespace zora {

TIWApplication::TIWApplication(std::string id) : id_(std::move(id)) {}
TIWApplication::~TIWApplication() = default;

TIWApplication::Clock::time_point TIWApplication::LastAccess() const {
  std::lock_guard<std::mutex> g(access_lock_);
  return last_access_;
}

void TIWApplication::Touch(Clock::time_point now) {
  std::lock_guard<std::mutex> g(access_lock_);
  last_access_ = now;
}

void TIWApplication::LoginFormShown(Clock::time_point now) {
  std::lock_guard<std::mutex> g(access_lock_);
  form_shown_ = now;
}

TIWApplication::TActivity TIWApplication::Activity() const {
  std::lock_guard<std::mutex> g(access_lock_);
  return {last_access_, form_shown_};
}

std::optional<TIWApplication::Clock::time_point> TIWApplication::LoginFormShownAt() const {
  std::lock_guard<std::mutex> g(access_lock_);
  return form_shown_;
}

TIWServerController::TIWServerController() {
  OnNewSession = [this](TIWApplication& s, std::unique_ptr<TformMain>& f) {
    IWServerControllerBaseNewSession(s, f);
  };
}

void TIWServerController::IWServerControllerBaseNewSession(TIWApplication& ASession,
                                                           std::unique_ptr<TformMain>& /*VMainForm*/) {
  ASession.Data = std::make_unique<TUserSession>();
}

std::string NewSessionId(const std::string& prefix) {
  if (sodium_init() < 0) throw std::runtime_error("the random source could not be initialised");
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  id.replace(0, std::min<std::size_t>(prefix.size(), 8), prefix.substr(0, 8));
  return id;
}

bool IsSessionIdForm(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

TSessionStore::TSessionStore(TIWServerController& controller, std::shared_ptr<const TPageSettings> settings,
                             std::size_t max_sessions, std::function<Clock::time_point()> now,
                             TSessionPolicy policy)
    : controller_(controller),
      settings_(std::move(settings)),
      max_sessions_(max_sessions),
      now_(std::move(now)),
      policy_(std::move(policy)) {}

TSessionStore::Clock::duration TSessionStore::Timeout() const {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(controller_.SessionTimeout * 60));
}

bool TSessionStore::Expired(const TIWApplication& s, Clock::time_point last_access,
                            Clock::time_point now) const {
  const bool logged_in = s.MainForm && s.MainForm->LoggedIn();
  const Clock::duration limit = logged_in ? Timeout()
                                          : std::min<Clock::duration>(Timeout(), policy_.AnonymousTimeout);
  return now - last_access > limit;
}

TSessionStore::Bucket* TSessionStore::Refilled(Buckets& buckets, const std::string& key,
                                               std::size_t per_minute, Clock::time_point now) {
  if (per_minute == 0) return nullptr;
  const double capacity = static_cast<double>(per_minute);
  auto [it, fresh] = buckets.try_emplace(key, Bucket{capacity, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double minutes = std::chrono::duration<double>(now - b.at).count() / 60.0;
    b.tokens = std::min(capacity, b.tokens + minutes * capacity);
    b.at = now;
  }
  return &b;
}

bool TSessionStore::AdmitNew(const std::string& client, const std::string& prefix, Clock::time_point now) {
  if (client.empty()) return true;
  Bucket* address = Refilled(new_by_address_, client, policy_.NewSessionsPerMinute, now);
  Bucket* block = Refilled(new_by_prefix_, prefix, policy_.NewSessionsPerMinutePerPrefix, now);
  if ((address && address->tokens < 1) || (block && block->tokens < 1)) return false;
  if (address) address->tokens -= 1;
  if (block) block->tokens -= 1;
  return true;
}

TSessionStore::Sessions::iterator TSessionStore::Drop(Sessions::iterator it,
                                                      std::vector<std::shared_ptr<TIWApplication>>& ended) {
  auto held = per_prefix_.find(it->second->Prefix);
  if (held != per_prefix_.end() && --held->second == 0) per_prefix_.erase(held);
  ended.push_back(std::move(it->second));
  return sessions_.erase(it);
}

void TSessionStore::TakeExpired(Clock::time_point now, std::vector<std::shared_ptr<TIWApplication>>& ended) {
  for (auto it = sessions_.begin(); it != sessions_.end();)
    it = Expired(*it->second, now) ? Drop(it, ended) : std::next(it);
}

bool TSessionStore::MakeRoom(Clock::time_point now, std::vector<std::shared_ptr<TIWApplication>>& ended) {
  if (sessions_.size() < max_sessions_) return true;
  // One walk: the expired sessions end; if none has, the session to end: not logged in; first
  // one whose visitor is not at the login form, then one of the prefix that holds the most
  // sessions, then the one idle longest.
  struct Rank {
    bool at_form;
    std::size_t held;
    Clock::time_point last;
    bool Before(const Rank& o) const {
      if (at_form != o.at_form) return !at_form;
      if (held != o.held) return held > o.held;
      return last < o.last;
    }
  };
  auto victim = sessions_.end();
  Rank best{};
  bool freed = false;
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    const TIWApplication& s = *it->second;
    const TIWApplication::TActivity activity = s.Activity();
    if (Expired(s, activity.LastAccess, now)) {
      it = Drop(it, ended);  // the victim so far is another session: it stays valid
      freed = true;
      continue;
    }
    if (!freed && !(s.MainForm && s.MainForm->LoggedIn())) {
      const auto& shown = activity.LoginFormShownAt;
      const auto held = per_prefix_.find(s.Prefix);
      const Rank rank{shown && now - *shown < policy_.AnonymousTimeout,
                      held == per_prefix_.end() ? 0 : held->second, activity.LastAccess};
      if (victim == sessions_.end() || rank.Before(best)) victim = it, best = rank;
    }
    ++it;
  }
  if (freed) return true;
  if (victim == sessions_.end()) return false;
  Drop(victim, ended);
  return true;
}

std::shared_ptr<TIWApplication> TSessionStore::Find(const std::string& id) {
  std::shared_ptr<TIWApplication> ended;  // destroyed after the store's lock is released
  std::lock_guard<std::mutex> g(lock_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  const auto now = now_();
  if (Expired(*it->second, now)) {
    std::vector<std::shared_ptr<TIWApplication>> dropped;
    Drop(it, dropped);
    ended = std::move(dropped.front());
    return nullptr;
  }
  it->second->Touch(now);
  return it->second;
}

std::shared_ptr<TIWApplication> TSessionStore::Create(const std::string& client_address,
                                                      TSessionRefusal* refusal) {
  std::vector<std::shared_ptr<TIWApplication>> ended;  // destroyed after the store's lock is released
  const std::string prefix = client_address.empty() ? std::string()
                                                    : AddressPrefix(client_address, policy_.Ipv4PrefixLength,
                                                                    policy_.Ipv6PrefixLength);
  auto refuse = [&](TSessionRefusal why) {
    if (refusal) *refusal = why;
    return std::shared_ptr<TIWApplication>();
  };
  {
    std::lock_guard<std::mutex> g(lock_);
    const auto now = now_();
    if (!AdmitNew(client_address, prefix, now)) return refuse(TSessionRefusal::TooManyNew);
    if (!MakeRoom(now, ended)) return refuse(TSessionRefusal::Full);
  }
  auto session = std::make_shared<TIWApplication>(NewSessionId(policy_.IdPrefix));
  session->Touch(now_());
  session->Prefix = prefix;
  std::unique_ptr<TformMain> form;
  if (controller_.OnNewSession) controller_.OnNewSession(*session, form);
  if (!form) form = std::make_unique<TformMain>(settings_);
  form->LoginThrottle = policy_.Logins;
  std::string error = RunPageHandler([&] { form->IWAppFormCreate(); });
  if (!error.empty()) form->ShowMessage(VisitorMessage(error, *settings_));
  session->MainForm = std::move(form);

  std::lock_guard<std::mutex> g(lock_);
  if (!MakeRoom(now_(), ended)) return refuse(TSessionRefusal::Full);
  sessions_.emplace(session->AppID(), session);
  ++per_prefix_[prefix];
  if (refusal) *refusal = TSessionRefusal::None;
  return session;
}

std::size_t TSessionStore::RemoveExpired() {
  std::vector<std::shared_ptr<TIWApplication>> ended;
  {
    std::lock_guard<std::mutex> g(lock_);
    const auto now = now_();
    // A bucket idle for a minute is full again: no need to keep it.
    for (Buckets* buckets : {&new_by_address_, &new_by_prefix_})
      for (auto it = buckets->begin(); it != buckets->end();)
        it = now - it->second.at > std::chrono::minutes(1) ? buckets->erase(it) : std::next(it);
    TakeExpired(now, ended);
  }
  return ended.size();  // the pages are destroyed here, outside the lock
}

void TSessionStore::Clear() {
  Sessions ended;
  std::lock_guard<std::mutex> g(lock_);
  ended.swap(sessions_);
  per_prefix_.clear();
}

std::size_t TSessionStore::Count() const {
  std::lock_guard<std::mutex> g(lock_);
  return sessions_.size();
}

std::size_t TSessionStore::LoggedInCount() const {
  std::lock_guard<std::mutex> g(lock_);
  std::size_t n = 0;
  for (const auto& [id, s] : sessions_) n += (s->MainForm && s->MainForm->LoggedIn()) ? 1 : 0;
  return n;
}

void TSessionStore::SetLimits(std::size_t max_sessions, std::size_t new_sessions_per_minute) {
  std::lock_guard<std::mutex> g(lock_);
  max_sessions_ = max_sessions;
  policy_.NewSessionsPerMinute = new_sessions_per_minute;
}

std::string RunPageHandler(const std::function<void()>& handler) {
  try {
    handler();
    return {};
  } catch (const std::exception& e) {
    std::string message = e.what();
    return message.empty() ? "Unexpected error" : message;
  } catch (...) {
    return "Unexpected error";
  }
}

std::string WithoutFolders(const std::string& text, std::vector<std::string> folders) {
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string out = text;
  for (const std::string& folder : folders) {
    if (folder.size() < 2 || folder.front() != '/' || folder.back() != '/') continue;
    for (auto at = out.find(folder); at != std::string::npos; at = out.find(folder, at))
      out.erase(at, folder.size());
  }
  // Any other absolute path (a folder name without blanks): its last part.
  const std::string_view before = " \"'(=:[<,";
  const std::string_view ends = " \"')]>,;\r\n\t";
  std::string result;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == '/' && (i == 0 || before.find(out[i - 1]) != std::string_view::npos)) {
      std::size_t j = i;
      while (j < out.size() && ends.find(out[j]) == std::string_view::npos) ++j;
      std::string token = out.substr(i, j - i);
      while (token.size() > 1 && token.back() == '/') token.pop_back();
      result += token.substr(token.rfind('/') + 1);
      i = j;
    } else {
      result += out[i++];
    }
  }
  return result;
}

std::string VisitorMessage(const std::string& message, const TPageSettings& settings) {
  std::vector<std::string> folders = {settings.BaseDirectory, settings.TempFolder()};
  const std::string list_folder = std::filesystem::path(settings.EmailListFile).parent_path().string();
  if (!list_folder.empty()) folders.push_back(list_folder.back() == '/' ? list_folder : list_folder + "/");
  return WithoutFolders(message, folders);
}

bool ShowExceptionOnPage(const TIWServerController& controller, TformMain& page, const std::string& message) {
  if (controller.ExceptionDisplayMode != smAlert) return false;
  page.ShowMessage(message);
  return true;
}

}  // namespace zora

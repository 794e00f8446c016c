#include "web/server_controller.h"

#include <sodium.h>

#include <stdexcept>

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

TIWServerController::TIWServerController() {
  OnNewSession = [this](TIWApplication& s, std::unique_ptr<TformMain>& f) { IWServerControllerBaseNewSession(s, f); };
}

void TIWServerController::IWServerControllerBaseNewSession(TIWApplication& ASession,
                                                           std::unique_ptr<TformMain>& /*VMainForm*/) {
  ASession.Data = std::make_unique<TUserSession>();
}

std::string NewSessionId() {
  if (sodium_init() < 0) throw std::runtime_error("the random source could not be initialised");
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

bool IsSessionIdForm(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

TSessionStore::TSessionStore(TIWServerController& controller, std::shared_ptr<const TPageSettings> settings,
                             std::size_t max_sessions, std::function<Clock::time_point()> now)
    : controller_(controller), settings_(std::move(settings)), max_sessions_(max_sessions), now_(std::move(now)) {}

TSessionStore::Clock::duration TSessionStore::Timeout() const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(controller_.SessionTimeout * 60));
}

bool TSessionStore::Expired(const TIWApplication& s, Clock::time_point now) const {
  return now - s.LastAccess() > Timeout();
}

std::shared_ptr<TIWApplication> TSessionStore::Find(const std::string& id) {
  std::shared_ptr<TIWApplication> ended;  // destroyed after the store's lock is released
  std::lock_guard<std::mutex> g(lock_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  const auto now = now_();
  if (Expired(*it->second, now)) {
    ended = std::move(it->second);
    sessions_.erase(it);
    return nullptr;
  }
  it->second->Touch(now);
  return it->second;
}

std::shared_ptr<TIWApplication> TSessionStore::Create() {
  if (Count() >= max_sessions_ && (RemoveExpired(), Count() >= max_sessions_)) return nullptr;
  auto session = std::make_shared<TIWApplication>(NewSessionId());
  session->Touch(now_());
  std::unique_ptr<TformMain> form;
  if (controller_.OnNewSession) controller_.OnNewSession(*session, form);
  if (!form) form = std::make_unique<TformMain>(settings_);
  std::string error = RunPageHandler([&] { form->IWAppFormCreate(); });
  if (!error.empty()) form->ShowMessage(error);
  session->MainForm = std::move(form);

  std::lock_guard<std::mutex> g(lock_);
  if (sessions_.size() >= max_sessions_) return nullptr;
  sessions_.emplace(session->AppID(), session);
  return session;
}

std::size_t TSessionStore::RemoveExpired() {
  std::vector<std::shared_ptr<TIWApplication>> ended;
  {
    std::lock_guard<std::mutex> g(lock_);
    const auto now = now_();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (Expired(*it->second, now)) {
        ended.push_back(std::move(it->second));
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return ended.size();  // the pages are destroyed here, outside the lock
}

void TSessionStore::Clear() {
  std::map<std::string, std::shared_ptr<TIWApplication>> ended;
  std::lock_guard<std::mutex> g(lock_);
  ended.swap(sessions_);
}

std::size_t TSessionStore::Count() const {
  std::lock_guard<std::mutex> g(lock_);
  return sessions_.size();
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

bool ShowExceptionOnPage(const TIWServerController& controller, TformMain& page, const std::string& message) {
  if (controller.ExceptionDisplayMode != smAlert) return false;
  page.ShowMessage(message);
  return true;
}

}  // namespace zora

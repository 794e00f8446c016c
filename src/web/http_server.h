// The HTTP server of the application: puts together the event-driven transport,
// the route table (web/server_routes.h), the sessions and their pages
// (web/session_pages.h), the JSON API (web/json_api.h) and the files it serves
// (web/served_files.h); removes ended sessions and old pictures in the background.
#pragma once

#include <memory>
#include <string>

#include "web/server_config.h"
#include "web/server_controller.h"

namespace zora {

class TWebServer {
 public:
  TWebServer(const TServerConfig& config, TIWServerController& controller);
  ~TWebServer();
  TWebServer(const TWebServer&) = delete;
  TWebServer& operator=(const TWebServer&) = delete;

  // Binds the listening socket; returns the port (the chosen one for port 0).
  // Throws std::runtime_error when the address cannot be bound.
  int Bind();
  // The HTTP limits in force: those configured, fitted to the open-file limit.
  const THttpLimits& Limits() const;
  // Serves until Stop; running requests finish before it returns, then every
  // session ends.
  void Run();
  // Stops accepting; safe from any thread, also before Run has begun (Run
  // then returns as soon as it has started).
  void Stop();

  TSessionStore& Sessions();

  // Takes from a configuration read anew (SIGHUP) what can change while sessions go on: the
  // [api] keys and their limit, the access password hash, the login back-off, the session
  // limits. Returns what it took and which changed settings need a restart.
  std::string Reload(const TServerConfig& fresh);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zora

// The HTTP side of the application: sessions in the URL, the page, its script,
// the help document and the Temp folder. Requests arrive on the event-driven
// transport; page handlers run on the worker pool, one at a time per session.
#pragma once

#include <memory>
#include <string>

#include "web/server_config.h"
#include "web/server_controller.h"

namespace zora {

// A file name that may be served from the Temp folder: 1..255 characters of
// letters, digits, ".", "_" and "-", not starting with "." (so no folders,
// no traversal, no hidden files).
bool IsServableTempName(const std::string& name);

class TWebServer {
 public:
  TWebServer(const TServerConfig& config, TIWServerController& controller);
  ~TWebServer();
  TWebServer(const TWebServer&) = delete;
  TWebServer& operator=(const TWebServer&) = delete;

  // Binds the listening socket; returns the port (the chosen one for port 0).
  // Throws std::runtime_error when the address cannot be bound.
  int Bind();
  // Serves until Stop; running requests finish before it returns, then every
  // session ends.
  void Run();
  // Stops accepting; safe from any thread, also before Run has begun (Run
  // then returns as soon as it has started).
  void Stop();

  TSessionStore& Sessions();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zora

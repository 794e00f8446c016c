// A small blocking HTTP/1.1 client over loopback for the tests and the load
// programs: one keep-alive connection (opened again when the server has
// closed it), a timeout per request, and an optional source address (any of
// 127.0.0.0/8), so that a test can act as visitors from several addresses.
// Also a raw connection for sending bytes exactly as a test wants them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zora::testing {

// A connected TCP socket to 127.0.0.1:port from the given source address.
class RawConnection {
 public:
  RawConnection(int port, const std::string& source = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }

  // Sends all bytes; false when the server has closed or reset the connection.
  bool Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }

  // Reads what arrives within the timeout; stops at the end of the stream
  // (closed() is then true) or, with until given, once that text has arrived.
  std::string Read(std::chrono::milliseconds timeout, const std::string& until = "") {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
      if (!until.empty() && got.find(until) != std::string::npos) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[65536];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  // One read of what has arrived, waiting up to the timeout for it.
  std::string ReadSome(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || closed_) return {};
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, timeout.count()))) <= 0) return {};
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return {};
    }
    return std::string(buf, static_cast<std::size_t>(n));
  }

  // True once the server has closed its side (waits up to the timeout).
  bool WaitClosed(std::chrono::milliseconds timeout) {
    Read(timeout);
    return closed_;
  }
  bool Closed() const { return closed_; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool closed_ = false;
};

struct TestResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  const std::string* Find(const std::string& name) const {
    for (const auto& [n, v] : headers)
      if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(a) == std::tolower(b);
          }))
        return &v;
    return nullptr;
  }
  bool has_header(const std::string& name) const { return Find(name) != nullptr; }
  std::string get_header_value(const std::string& name) const {
    const std::string* v = Find(name);
    return v ? *v : std::string();
  }
};

using TestResult = std::optional<TestResponse>;

// Parses one response from the start of text; the number of bytes it took,
// or 0 while it is incomplete.
inline std::size_t ParseResponse(const std::string& text, TestResponse& res) {
  const auto end = text.find("\r\n\r\n");
  if (end == std::string::npos) return 0;
  res = {};
  std::size_t line_end = text.find("\r\n");
  const std::string status_line = text.substr(0, line_end);
  const auto sp = status_line.find(' ');
  if (sp == std::string::npos) return 0;
  res.status = std::atoi(status_line.c_str() + sp + 1);
  std::size_t pos = line_end + 2;
  while (pos < end) {
    line_end = text.find("\r\n", pos);
    const std::string line = text.substr(pos, line_end - pos);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      res.headers.emplace_back(line.substr(0, colon), value);
    }
    pos = line_end + 2;
  }
  const std::size_t length = std::strtoul(res.get_header_value("Content-Length").c_str(), nullptr, 10);
  if (text.size() < end + 4 + length) return 0;
  res.body = text.substr(end + 4, length);
  return end + 4 + length;
}

class TestClient {
 public:
  explicit TestClient(int port, std::string source = "127.0.0.1") : port_(port), source_(std::move(source)) {}

  void set_timeout(std::chrono::milliseconds t) { timeout_ = t; }

  TestResult Get(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    return Send("GET", path, "", "", headers);
  }
  // Like a browser: a 303 answer to the post is followed by a GET of its Location, whose answer
  // is returned. PostOnly returns the post's own answer.
  TestResult Post(const std::string& path, const std::string& body, const std::string& content_type) {
    TestResult res = PostOnly(path, body, content_type);
    if (!res || res->status != 303) return res;
    return Get(res->get_header_value("Location"));
  }
  TestResult PostOnly(const std::string& path, const std::string& body, const std::string& content_type) {
    return Send("POST", path, body, content_type, {});
  }

  TestResult Send(const std::string& method, const std::string& path, const std::string& body,
                  const std::string& content_type,
                  const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [n, v] : headers) request.append(n).append(": ").append(v).append("\r\n");
    if (!content_type.empty()) request += "Content-Type: " + content_type + "\r\n";
    if (method == "POST" || !body.empty())
      request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    // A kept connection the server has closed meanwhile is opened again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool reused = connection_ && !fresh_;
      if (!connection_) {
        connection_ = std::make_unique<RawConnection>(port_, source_);
        fresh_ = true;
        pending_.clear();
      }
      if (!connection_->Connected()) {
        connection_.reset();
        return std::nullopt;
      }
      TestResponse res;
      if (connection_->Send(request)) {
        const auto end = std::chrono::steady_clock::now() + timeout_;
        while (std::chrono::steady_clock::now() < end) {
          if (std::size_t used = ParseResponse(pending_, res)) {
            pending_.erase(0, used);
            fresh_ = false;
            const std::string conn = res.get_header_value("Connection");
            if (conn == "close" || conn == "Close") connection_.reset();
            return res;
          }
          pending_ += connection_->ReadSome(
              std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
          if (connection_->Closed()) break;
        }
      }
      const bool retry = reused && connection_->Closed();
      connection_.reset();
      if (!retry) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  int port_;
  std::string source_;
  std::chrono::milliseconds timeout_{std::chrono::seconds(60)};
  std::unique_ptr<RawConnection> connection_;
  bool fresh_ = true;
  std::string pending_;
};

}  // namespace zora::testing

// The service manager's notifications reach the socket $NOTIFY_SOCKET names, and nothing is
// sent without one.
#include "web/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "web_fixture.h"

namespace zora::testing {
namespace {

TEST(ServiceNotify, SendsTheStateToTheNamedSocket) {
  TempDir dir;
  const std::string path = (dir.path() / "notify").string();
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  ::unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifyServiceManager("READY=1"));
  ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
  EXPECT_TRUE(NotifyServiceManager("READY=1\nMAINPID=7"));
  char got[64] = {};
  EXPECT_EQ(::recv(fd, got, sizeof got - 1, MSG_DONTWAIT), 17);
  EXPECT_STREQ(got, "READY=1\nMAINPID=7");
  ::setenv("NOTIFY_SOCKET", "relative/name", 1);  // neither a path nor an abstract name
  EXPECT_FALSE(NotifyServiceManager("STOPPING=1"));
  ::unsetenv("NOTIFY_SOCKET");
  ::close(fd);
}

}  // namespace
}  // namespace zora::testing

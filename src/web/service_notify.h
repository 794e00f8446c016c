// Tells the service manager how the server stands (systemd's notification protocol: a datagram
// of "NAME=value" lines to the socket named by $NOTIFY_SOCKET): READY=1 once it listens,
// RELOADING=1 while a reload runs, STOPPING=1 when it stops. Without $NOTIFY_SOCKET (not started
// by a service manager that asks for it) nothing is sent.
#pragma once

#include <string>

namespace zora {

// Sends the state; returns whether a manager was there to receive it.
bool NotifyServiceManager(const std::string& state);

}  // namespace zora

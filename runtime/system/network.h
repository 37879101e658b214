// TCP/IP hosts, clients and connections named by address texts. This runtime has no socket layer
// underneath: a well-formed address opens nothing and gives handle 0, a malformed one is error 5,
// and since no connection ever exists, accepting on a host and asking a connection's address are
// error 258 (invalid handle). Program thread only.
//
// Addresses: "TCP/IP:" and a port (1-65535) for a host; "TCP/IP:", a port, ":" and a host name or
// address for a client. The prefix may be written in any case.
#pragma once

#include <cstdint>

struct rt_str;

int32_t open_host(const rt_str* address);
int32_t open_client(const rt_str* address);
// Accepts a waiting connection on a host handle.
int32_t open_connection(int32_t host_handle);
// The address of the other end of a connection handle.
rt_str* connection_address(int32_t handle);

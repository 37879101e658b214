// The TCP/IP statements without a socket layer: well-formed addresses open nothing, malformed
// ones are error 5, and every connection handle is invalid.
#include "runtime/system/network.h"
#include "test_numbers_fixture.h"
#include "test_strings_fixture.h"

#include <string>

using NetworkTest = NumbersTest;

// A host address is the prefix and a port from 1 to 65535; a client address adds a host after a
// second colon. Blanks, a tab, an empty part or an embedded NUL make either address malformed.
// Both calls return 0 even when the address is well formed.
TEST_F(NetworkTest, HostAndClientAddresses) {
    struct row {
        std::string address;
        int32_t host_error;
        int32_t client_error;
    } const rows[] = {
        {"TCP/IP:1234", 0, 5},
        {"tcp/ip:80", 0, 5}, // the prefix in any case
        {"TCP/IP:65535", 0, 5},
        {"TCP/IP:1234:localhost", 5, 0},
        {"TCP/IP:80:192.168.1.10", 5, 0},
        {"TCP/IP:443:[::1]", 5, 0},
        {"TCP/IP:1:example.com", 5, 0},
        {"TCP/IP:", 5, 5},
        {"TCP/IP:0", 5, 5},
        {"TCP/IP:65536", 5, 5},
        {"TCP/IP:123456", 5, 5},
        {"TCP/IP:-1", 5, 5},
        {"TCP/IP: 80", 5, 5},
        {"TCP/IP:80 ", 5, 5},
        {"TCP/IP:80:", 5, 5},
        {"TCP/IP::host", 5, 5},
        {"TCP/IP:80:two words", 5, 5},
        {"TCP/IP:80:tab\there", 5, 5},
        {"UDP/IP:80", 5, 5},
        {"TCP/IP80", 5, 5},
        {"1234", 5, 5},
        {"", 5, 5},
        {std::string("TCP/IP:80\0", 10), 5, 5},
        {std::string("TCP/IP:80:host\0x", 16), 5, 5},
    };
    for (const row& r : rows) {
        EXPECT_EQ(open_host(lit(r.address)), 0) << r.address;
        EXPECT_EQ(take_error(), r.host_error) << r.address;
        EXPECT_EQ(open_client(lit(r.address)), 0) << r.address;
        EXPECT_EQ(take_error(), r.client_error) << r.address;
    }
    // A null address is refused like a malformed one.
    EXPECT_EQ(open_host(nullptr), 0);
    EXPECT_EQ(take_error(), error_illegal_function_call);
}

TEST_F(NetworkTest, NoConnectionEverExists) {
    // Every handle tried is invalid. The address query returns empty text and raises the same
    // error.
    for (const int32_t handle : {0, 1, -1, 12345}) {
        EXPECT_EQ(open_connection(handle), 0) << handle;
        EXPECT_EQ(take_error(), error_invalid_handle) << handle;
        EXPECT_EQ(bytes_of(connection_address(handle)), "") << handle;
        EXPECT_EQ(take_error(), error_invalid_handle) << handle;
    }
    // A pending error is kept and nothing else is reported.
    raise_error(6);
    // With error 6 pending, the malformed address and the invalid handle raise nothing new, and
    // take_error still returns 6.
    EXPECT_EQ(open_host(lit("bad")), 0);
    EXPECT_EQ(open_connection(1), 0);
    EXPECT_EQ(take_error(), 6);
}

// Address checks for the TCP/IP statements; no connection is ever made.
#include "runtime/system/network.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"

#include <cstddef>
#include <string_view>

namespace {

constexpr std::string_view tcp_prefix = "TCP/IP:";
constexpr int32_t no_connection = 0;

std::string_view bytes_of(const rt_str* s) {
    if (s == nullptr || s->data == nullptr || s->len <= 0) return {};
    return {reinterpret_cast<const char*>(s->data), size_t(s->len)};
}

// Takes the prefix off; false when the text does not start with it.
bool take_prefix(std::string_view& text) {
    if (text.size() < tcp_prefix.size()) return false;
    for (size_t i = 0; i < tcp_prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != tcp_prefix[i]) return false;
    }
    text.remove_prefix(tcp_prefix.size());
    return true;
}

bool is_port(std::string_view text) {
    if (text.empty() || text.size() > 5) return false;
    int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// A host name, an IPv4 address or a bracketed IPv6 one: printable, without blanks.
bool is_host(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

bool well_formed_host_address(std::string_view text) {
    return take_prefix(text) && is_port(text);
}

bool well_formed_client_address(std::string_view text) {
    if (!take_prefix(text)) return false;
    const size_t colon = text.find(':');
    return colon != std::string_view::npos && is_port(text.substr(0, colon)) &&
           is_host(text.substr(colon + 1));
}

int32_t open_checked(const rt_str* address, bool (*well_formed)(std::string_view)) {
    if (pending_error.load() != 0) return no_connection;
    if (!well_formed(bytes_of(address))) raise_error(error_illegal_function_call);
    return no_connection;
}

} // namespace

int32_t open_host(const rt_str* address) {
    return open_checked(address, well_formed_host_address);
}

int32_t open_client(const rt_str* address) {
    return open_checked(address, well_formed_client_address);
}

int32_t open_connection(int32_t) {
    if (pending_error.load() == 0) raise_error(error_invalid_handle);
    return no_connection;
}

rt_str* connection_address(int32_t) {
    if (pending_error.load() == 0) raise_error(error_invalid_handle);
    return str_new(0, true);
}

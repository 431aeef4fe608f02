/*
 * Makes a random hex token and compares two texts without stopping at the first difference; the
 * two functions share no state.
 */
#include "shell/token.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace corvello::shell {

std::string random_token() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            // A signal can interrupt the call before it delivers anything; got is unchanged, so
            // the loop asks again.
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        // A call may deliver fewer bytes than asked for, so the next one continues where this one
        // stopped.
        got += static_cast<std::size_t>(n);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first: 0xA7 becomes "a7".
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // The length of the token is no secret; its content is.
    if (a.size() != b.size()) return false;
    // volatile keeps the compiler from leaving the loop early once a bit is set.
    volatile std::uint8_t diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff = diff | static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace corvello::shell

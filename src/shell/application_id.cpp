/*
 * Names a data folder by hashing its resolved path and appending the start of the digest to the
 * given identifier.
 */
#include "shell/application_id.hpp"

#include "shell/sha256.hpp"

#include <system_error>

namespace corvello::shell {

std::string application_id(std::string_view identifier, const std::filesystem::path& data_folder) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(data_folder, ec);
    // This fallback follows no symbolic links, so a linked spelling of the folder then hashes
    // differently.
    if (ec) real = std::filesystem::absolute(data_folder, ec).lexically_normal();
    const auto digest = sha256(real.string());
    static constexpr char hex[] = "0123456789abcdef";
    std::string id(identifier);
    id += ".d";  // an element must not begin with a digit
    for (std::size_t i = 0; i < 8; ++i) {
        id += hex[digest[i] >> 4];
        id += hex[digest[i] & 0xF];
    }
    return id;
}

}  // namespace corvello::shell

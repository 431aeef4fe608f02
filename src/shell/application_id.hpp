#pragma once
// The name the window registers on the session bus, so a later start of the
// same data folder raises this window. One installation may serve several
// data folders (one program each): the name carries the folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace corvello::shell {

// `identifier` followed by an element made from the folder's real path
// (".d" and 16 hex digits of its SHA-256): the same folder, however it is
// written, gives the same name; two folders give two. A valid D-Bus name
// when the identifier is one.
std::string application_id(std::string_view identifier, const std::filesystem::path& data_folder);

}  // namespace corvello::shell

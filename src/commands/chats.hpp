#pragma once
// Team chat helpers shared with the tests.
//
// Both read UTF-8 and follow the Unicode character database through ICU:
// white space is the White_Space property, upper case the full case mapping
// of the root locale (one character may become several: "ß" gives "SS").
// Ill-formed UTF-8 bytes count as ordinary characters and come out as U+FFFD
// where the text is re-encoded.
#include <string>
#include <string_view>

namespace corvello::commands {

// The upper-cased first characters of the first two words of a name; ""
// for an empty or all-blank name.
std::string user_initials(std::string_view full_name);

// The text without white space at either end; inner white space stays.
std::string trim_white_space(std::string_view text);

}  // namespace corvello::commands

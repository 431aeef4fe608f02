#pragma once
// What the window lets a page open besides itself: the blank print windows
// the application writes its documents into, and downloads of text the
// page built (CSV exports). Everything else is refused.
#include <string>
#include <string_view>

namespace corvello::shell {

// Where the compiled-in page is served from.
inline constexpr std::string_view kAppOrigin = "corvello://localhost";

// Whether the address is a page of the compiled-in files.
bool is_app_page(std::string_view uri);

// Whether the page at `opener_uri` may open a new window for `target_uri`:
// only the application's own page, and only a blank window it writes into.
bool allows_popup(std::string_view opener_uri, std::string_view target_uri);

// Whether a page may navigate to `target_uri` inside a print window: it
// stays blank (nothing loads into it but what the opener writes).
bool allows_popup_navigation(std::string_view target_uri);

// Whether a download of `source_uri`, started by the page at `page_uri`, may
// be saved: the application's own page saving an object address of its own
// origin (blob:) or a data: address.
bool allows_download(std::string_view page_uri, std::string_view source_uri);

// The suggested name reduced to one plain file name that stays inside the
// folder it is saved to: no path separators, no control characters, no
// "..", no leading dot, at most 255 bytes; "download" when nothing is left.
std::string safe_file_name(std::string_view suggested);

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The size of a print window from the size its page asked for (0 when the
// page gave none).
WindowSize popup_size(int requested_width, int requested_height);

}  // namespace corvello::shell

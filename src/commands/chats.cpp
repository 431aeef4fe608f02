// Team chat: one conversation per pair of users, unread counts and who is
// online. Nothing is pushed; a client sees new messages when it asks again.
#include "commands/chats.hpp"
#include "dispatch/registry.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvello::commands {

namespace {

// ICU walks UTF-8 with 32-bit offsets; longer texts are cut to that (no call
// brings one: the bridges bound a request far below it).
std::int32_t utf8_length(std::string_view text) {
    return static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
}

// ICU's UTF-8 macros compare byte values and need them unsigned, while plain char may be signed.
// The pointer is valid only as long as the text behind the view.
const std::uint8_t* utf8_bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

// U8_NEXT and U8_PREV give a negative value for an ill-formed sequence. It counts as not blank, so
// it stops trimming and can start a word.
bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

// Falls back to the unchanged text when ICU fails, so the caller gets a usable string either way.
std::string to_upper(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), ucasemap_close);
    if (U_FAILURE(status)) return text;
    // The spare 8 bytes let short texts that grow fit in the first pass.
    std::string out(text.size() + 8, '\0');
    auto length = ucasemap_utf8ToUpper(map.get(), out.data(), static_cast<std::int32_t>(out.size()), text.data(),
                                       static_cast<std::int32_t>(text.size()), &status);
    // On overflow ICU still returns the length it needs. Ten "ΐ" take 20 bytes, so the first
    // buffer holds 28, but each becomes three characters of 2 bytes and the second pass gets
    // exactly 60. The status must be reset first, because ICU calls do nothing when handed a
    // failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(static_cast<std::size_t>(length));
        length = ucasemap_utf8ToUpper(map.get(), out.data(), length, text.data(),
                                      static_cast<std::int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status)) return text;
    // Cuts off the unused zero bytes: "ab" is converted in a 10-byte buffer and only 2 bytes are
    // kept.
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

// Scans inwards from both ends by whole characters, so a multi-byte blank is never split. For " hi
// " begin stops at 1 and end at 3, which leaves 2 bytes. An all-blank text moves begin to the end,
// the second loop does not run, and the result is empty.
std::string trim_white_space(std::string_view text) {
    const auto* s = utf8_bytes(text);
    const std::int32_t n = utf8_length(text);
    std::int32_t begin = 0;
    while (begin < n) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, n, c);
        if (!is_white_space(c)) break;
        // Moves on only after the character has proved blank, so begin stays on the first byte of
        // the text to keep.
        begin = next;
    }
    std::int32_t end = n;
    while (end > begin) {
        std::int32_t prev = end;
        UChar32 c;
        // Passing begin as the lower bound keeps the backward step from reading into what the
        // first loop has already trimmed.
        U8_PREV(s, begin, prev, c);
        if (!is_white_space(c)) break;
        end = prev;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

// Collects the original bytes of each first character and upper-cases them together at the end.
// "anna  maria lee" collects "am" and gives "AM"; the double blank adds no word, and the loop ends
// once the second word has begun.
std::string user_initials(std::string_view full_name) {
    const auto* s = utf8_bytes(full_name);
    const std::int32_t n = utf8_length(full_name);
    std::string firsts;
    int words = 0;
    bool in_word = false;
    for (std::int32_t i = 0; i < n && words < 2;) {
        // U8_NEXT moves i past the character, so its first byte is remembered here to copy the
        // whole character, however many bytes it has.
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (is_white_space(c)) {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            ++words;
            firsts.append(full_name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return to_upper(firsts);
}

namespace {

struct SendMessage {
    // Comes from the client and is accepted only after chats_send_message has checked it against
    // the signed-in caller.
    std::int64_t sender_id = 0;
    std::int64_t recipient_id = 0;
    std::string message;
};
FIELDS(SendMessage, sender_id, recipient_id, message)

struct ChatUser {
    std::int64_t id = 0;
    std::string name;
    std::string username;
    std::string avatar;
    // Derived from sessions, not from activity: a user who signs in and never logs out can show as
    // online for the full 24 hours of the session.
    bool is_online = false;
    // Empty, like the time below, when the pair has exchanged no messages.
    std::string last_message;
    std::string last_message_time;
    // Counts only what this user sent to the current user, the same rows chats_mark_read updates.
    std::int64_t unread_count = 0;
};
FIELDS(ChatUser, id, name, username, avatar, is_online, last_message, last_message_time, unread_count)

struct ChatMessage {
    std::int64_t id = 0;
    std::int64_t sender_id = 0;
    // Empty when the join finds no user for the sender; the message is still listed.
    std::string sender_name;
    std::string message;
    std::string timestamp;
    bool is_read = false;
};
FIELDS(ChatMessage, id, sender_id, sender_name, message, timestamp, is_read)

// The pair's newest message; same-second messages by the order they were sent.
#define PAIR_NEWEST(column)                                                                           \
    "(SELECT m." column " FROM chat_messages m WHERE (m.sender_id = u.id AND m.recipient_id = ?1) " \
    "OR (m.sender_id = ?1 AND m.recipient_id = u.id) ORDER BY m.created_at DESC, m.id DESC LIMIT 1)"

// A conversation is read and marked only by one of its two users: a given
// currentUserId must be the signed-in user. Absent, it names nobody and the
// answers are empty.
Outcome<std::vector<ChatUser>> chats_get_users(DbState& state, const Caller& caller,
                                               std::optional<std::int64_t> current_user_id) {
    if (auto refused = acting_user_refusal(caller, current_user_id)) return fail(*refused);
    auto db = db::lock(state);
    // The avatar column carries the full name until the initials replace it.
    auto users = db::query_list_or_empty<ChatUser>(
        db.conn(),
        "SELECT u.id, u.full_name, u.username, u.full_name, "
        "(SELECT COUNT(*) FROM sessions s WHERE s.user_id = u.id AND s.is_active = 1 "
        "AND datetime(s.expires_at) > datetime('now')) > 0, "
        "COALESCE(" PAIR_NEWEST("message") ", ''), "
        "COALESCE(" PAIR_NEWEST("created_at") ", ''), "
        "COALESCE((SELECT COUNT(*) FROM chat_messages m WHERE m.sender_id = u.id AND m.recipient_id = ?1 "
        "AND m.is_read = 0), 0) "
        "FROM users u WHERE u.is_active = 1 AND u.id != ?1 ORDER BY u.full_name",
        current_user_id.value_or(0));
    // Has to run before the list is returned, or clients would receive full names as avatars.
    for (auto& user : users) user.avatar = user_initials(user.avatar);
    return users;
}

#undef PAIR_NEWEST

// Oldest first; reading marks nothing.
Outcome<std::vector<ChatMessage>> chats_get_messages(DbState& state, const Caller& caller, std::int64_t user_id,
                                                     std::optional<std::int64_t> current_user_id) {
    // Only current_user_id needs checking: both halves of the WHERE clause below require it as
    // sender or recipient, so no user_id can open a conversation between two other people.
    if (auto refused = acting_user_refusal(caller, current_user_id)) return fail(*refused);
    auto db = db::lock(state);
    return db::query_list_or_empty<ChatMessage>(
        db.conn(),
        "SELECT m.id, m.sender_id, COALESCE(u.full_name, ''), m.message, m.created_at, m.is_read "
        "FROM chat_messages m LEFT JOIN users u ON u.id = m.sender_id "
        "WHERE (m.sender_id = ?1 AND m.recipient_id = ?2) OR (m.sender_id = ?2 AND m.recipient_id = ?1) "
        "ORDER BY m.created_at, m.id",
        user_id, current_user_id.value_or(0));
}

// Only the signed-in user may be the author. The foreign keys check both ids.
Outcome<std::int64_t> chats_send_message(DbState& state, const Caller& caller, const SendMessage& data) {
    if (auto refused = acting_user_refusal(caller, data.sender_id)) return fail(*refused);
    // The trimmed text is what gets stored: "  ok " is saved as "ok", and a message of blanks
    // alone is refused before the lock is taken.
    const std::string message = trim_white_space(data.message);
    if (message.empty()) return fail("Message cannot be empty");
    auto db = db::lock(state);
    db->execute("INSERT INTO chat_messages (sender_id, recipient_id, message) VALUES (?1,?2,?3)", data.sender_id,
                data.recipient_id, message);
    // Read under the same lock as the insert, since another insert on this connection would change
    // the value.
    return db->last_insert_rowid();
}

// What the other user sent me becomes read; my own messages keep their flags.
Outcome<void> chats_mark_read(DbState& state, const Caller& caller, std::int64_t user_id,
                              std::optional<std::int64_t> current_user_id) {
    if (auto refused = acting_user_refusal(caller, current_user_id)) return fail(*refused);
    auto db = db::lock(state);
    // Direction matters: when user 7 opens the chat with user 3, messages from 3 to 7 become read
    // and those from 7 to 3 do not. Matching no row is still a success, so the call can be
    // repeated.
    db->execute("UPDATE chat_messages SET is_read = 1 WHERE sender_id = ?1 AND recipient_id = ?2", user_id,
                current_user_id.value_or(0));
    return {};
}

}  // namespace

// The names follow the handler's parameters after state and caller. Both ids are integers, so
// swapping "userId" and "currentUserId" would still compile but exchange the two users.
void register_chats(Registry& r) {
    r.add("chats_get_users", Access::signed_in, chats_get_users, "currentUserId");
    r.add("chats_get_messages", Access::signed_in, chats_get_messages, "userId", "currentUserId");
    r.add("chats_send_message", Access::signed_in, chats_send_message, "data");
    r.add("chats_mark_read", Access::signed_in, chats_mark_read, "userId", "currentUserId");
}

}  // namespace corvello::commands

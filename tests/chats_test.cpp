// Team chat: trimming, conversations, unread counts, online state, initials.
#include "commands/chats.hpp"
#include "support.hpp"

#include <string>
#include <vector>

namespace corvello::testing {
namespace {

// Sends chat commands as one of three users inserted straight into the database and checks the
// replies, and in places the chat_messages rows as well. The commands compare the sender or
// current user with the signed-in session, so a test calls act_as before it sends or reads as
// somebody else. Timestamps have one-second steps, so tests that depend on time or order rewrite
// created_at in SQL after sending and before reading. The last two tests use no database and call
// the string functions behind trimming and initials directly.
class ChatsTest : public DbTest {
protected:
    // The base SetUp has to run first, since add_user needs the connection it provides. Asha is
    // signed in at the end, so a test that does not call act_as runs as her.
    void SetUp() override {
        DbTest::SetUp();
        asha = add_user("asha", "Asha Rao", "admin");
        // The lower-case full name matters to two tests: it sorts after "Zed Mehta" in byte order,
        // and its initials must still come out as "RK".
        ravi = add_user("ravi", "ravi kumar", "cashier");
        zed = add_user("zed", "Zed Mehta", "manager");
        act_as(asha);
    }
    // Inserts the row directly instead of going through a command, so no session or permission is
    // needed. The id must be read right after the insert, because last_insert_rowid reports the
    // latest insert on the connection.
    std::int64_t add_user(const std::string& username, const std::string& full_name, const std::string& role) {
        conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, 'x', ?2, ?3)",
                       username, full_name, role);
        return conn().last_insert_rowid();
    }
    // Later calls carry a live session of that user.
    void act_as(std::int64_t user) { sign_in_user(user); }
    // Returns the whole reply instead of insisting on success, so tests can read the text of a
    // refusal. The sender is a free parameter and need not be the signed-in user, which is how the
    // impersonation case is made.
    Reply send(std::int64_t from, std::int64_t to, const std::string& text) {
        return call("chats_send_message",
                    Json{{"data", {{"sender_id", from}, {"recipient_id", to}, {"message", text}}}});
    }
    // Takes Json instead of an integer so that a test can pass null as the current user.
    Json users(const Json& current) { return ok("chats_get_users", {{"currentUserId", current}}); }
    // Gives a null Json when the id is not listed. Tests use is_null to prove absence; calling
    // at() on that null throws, so an unexpectedly missing user still fails the test.
    Json entry(const Json& list, std::int64_t id) {
        for (const auto& u : list)
            if (u.at("id") == id) return u;
        return Json();
    }
    Json messages(std::int64_t other, const Json& current) {
        return ok("chats_get_messages", {{"userId", other}, {"currentUserId", current}});
    }
    // Reads the table past the commands, across all pairs. Ordering by id gives the order in which
    // the messages were stored.
    std::vector<std::string> stored() {
        std::vector<std::string> out;
        auto st = conn().prepare("SELECT message FROM chat_messages ORDER BY id");
        while (st.step()) out.push_back(st.get<std::string>(0));
        return out;
    }
    void stamp_all(const std::string& created_at) {
        conn().execute("UPDATE chat_messages SET created_at = ?1", created_at);
    }

    std::int64_t asha = 0, ravi = 0, zed = 0;
};

using Texts = std::vector<std::string>;

TEST_F(ChatsTest, MessagesAreTrimmedOfUnicodeWhiteSpaceAndBlankOnesRefused) {
    struct Case {
        const char* what;
        std::string typed;
        std::optional<std::string> stored;  // nullopt: refused
    };
    const std::vector<Case> cases = {
        {"three spaces", "   ", std::nullopt},
        {"spaces and line breaks", " \n\r\n\t ", std::nullopt},
        {"no-break, ideographic, line separator, NEL", "\u00A0\u3000\u2028\u0085\u2003", std::nullopt},
        {"word between spaces and a line break", "  word\n", "word"},
        {"inner line break stays", "first line\nsecond line", "first line\nsecond line"},
        {"unicode spaces around, inner one kept", "\u3000namaste\u00A0ji\u2029", "namaste\u00A0ji"},
        // Not White_Space: a zero-width space is text.
        {"zero-width space is kept", "\u200B", "\u200B"},
        {"markup is plain text", " <b>hi</b> ", "<b>hi</b>"},
    };
    // Collects the accepted texts only, so the final comparison with the table also proves that
    // the refused messages left no row behind.
    Texts expected;
    for (const auto& c : cases) {
        Reply r = send(asha, ravi, c.typed);
        if (c.stored) {
            EXPECT_TRUE(r.ok) << c.what << ": " << r.text;
            expected.push_back(*c.stored);
        } else {
            EXPECT_FALSE(r.ok) << c.what;
            EXPECT_EQ(r.text, "Message cannot be empty") << c.what;
        }
    }
    EXPECT_EQ(stored(), expected);
}

TEST_F(ChatsTest, TheSenderMustBeTheSignedInUserAndTheRecipientAUser) {
    EXPECT_EQ(send(ravi, asha, "pretending").text, "Not allowed");
    // No user has id 9999. The refusal carries the database engine's own text, so it comes from
    // the foreign key on the recipient and not from a chat rule.
    EXPECT_EQ(send(asha, 9999, "hello?").text, "FOREIGN KEY constraint failed");
    sign_out();
    EXPECT_EQ(send(asha, ravi, "hi").text, "Not signed in");
    // None of the three refusals may have stored anything.
    EXPECT_TRUE(stored().empty());
}

TEST_F(ChatsTest, SendReturnsTheNewId) {
    Reply first = send(asha, ravi, "one");
    Reply second = send(asha, ravi, "two");
    // Must hold before the next line, because std::stoll throws on an error text. On success the
    // reply text is the bare id.
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(std::stoll(second.text), std::stoll(first.text) + 1);
}

TEST_F(ChatsTest, WithoutACurrentUserEveryActiveUserIsListedWithNoConversation) {
    // A message exists before the lists are read, so the empty last_message values below show that
    // conversations are withheld, not that there are none.
    ASSERT_TRUE(send(asha, ravi, "hello").ok);
    add_user("gone", "Gone Away", "cashier");
    conn().execute("UPDATE users SET is_active = 0 WHERE username = 'gone'");
    // A missing currentUserId and an explicit null must behave the same.
    for (const bool absent : {false, true}) {
        const Json list = absent ? ok("chats_get_users") : users(nullptr);
        std::vector<std::string> names;
        for (const auto& u : list) {
            names.push_back(u.at("name").get<std::string>());
            EXPECT_EQ(u.at("last_message"), "");
            EXPECT_EQ(u.at("last_message_time"), "");
            EXPECT_EQ(u.at("unread_count"), 0);
        }
        // Byte order: capitals before lower case; the inactive user is left out.
        EXPECT_EQ(names, (Texts{"Asha Rao", "Zed Mehta", "ravi kumar"}));
    }
    // Without a current user the conversation comes back empty, although Ravi has received
    // "hello".
    EXPECT_TRUE(ok("chats_get_messages", {{"userId", ravi}}).empty());
}

TEST_F(ChatsTest, UnreadCountsAreOneWayAndMarkReadClearsOnlyTheIncoming) {
    ASSERT_TRUE(send(asha, ravi, "first").ok);
    ASSERT_TRUE(send(asha, ravi, "second").ok);
    act_as(ravi);
    ASSERT_TRUE(send(ravi, asha, "reply").ok);
    // Appends the id to the seconds: ids 1, 2 and 3 become 09:00:01, 09:00:02 and 09:00:03. This
    // works while the ids have one digit, and gives each message its own time in sending order.
    conn().execute("UPDATE chat_messages SET created_at = '2026-12-17 09:00:0' || id");

    // Ravi sees two unread from Asha; Asha sees his one.
    Json ravis = users(ravi);
    EXPECT_EQ(entry(ravis, asha).at("unread_count"), 2);
    EXPECT_EQ(entry(ravis, asha).at("last_message"), "reply");
    EXPECT_EQ(entry(ravis, zed).at("unread_count"), 0);
    EXPECT_TRUE(entry(ravis, ravi).is_null());  // never oneself

    // Reading the conversation marks nothing.
    const Json convo = messages(asha, ravi);
    // Asserted, not just expected, because the lines below index up to convo[2].
    ASSERT_EQ(convo.size(), 3u);
    EXPECT_EQ(convo[0].at("message"), "first");
    EXPECT_EQ(convo[0].at("sender_name"), "Asha Rao");
    EXPECT_EQ(convo[2].at("sender_id"), ravi);
    EXPECT_EQ(convo[2].at("timestamp"), "2026-12-17 09:00:03");
    for (const auto& m : convo) EXPECT_FALSE(m.at("is_read").get<bool>());

    EXPECT_EQ(ok("chats_mark_read", {{"userId", asha}, {"currentUserId", ravi}}), Json());
    EXPECT_EQ(entry(users(ravi), asha).at("unread_count"), 0);
    std::vector<bool> flags;
    for (const auto& m : messages(asha, ravi)) flags.push_back(m.at("is_read").get<bool>());
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false}));  // Ravi's own reply stays unread

    act_as(asha);
    // Ravi's mark_read covered what Asha sent him, so his reply to her still counts as unread on
    // her side.
    EXPECT_EQ(entry(users(asha), ravi).at("unread_count"), 1);
    // A pair without messages, and no current user: nothing changes, no failure.
    EXPECT_EQ(ok("chats_mark_read", {{"userId", zed}, {"currentUserId", asha}}), Json());
    EXPECT_EQ(ok("chats_mark_read", {{"userId", ravi}, {"currentUserId", nullptr}}), Json());
    EXPECT_EQ(entry(users(asha), ravi).at("unread_count"), 1);
}

TEST_F(ChatsTest, TheNewestMessageOfEitherDirectionIsTheLastMessage) {
    ASSERT_TRUE(send(asha, ravi, "older").ok);
    ASSERT_TRUE(send(asha, ravi, "same second, sent later").ok);
    act_as(ravi);
    ASSERT_TRUE(send(ravi, asha, "newest").ok);
    // This message gets the latest stamp of all four but belongs to Ravi and Zed. Asha's list must
    // neither show it as Ravi's last message nor count it.
    ASSERT_TRUE(send(ravi, zed, "another pair").ok);
    conn().execute("UPDATE chat_messages SET created_at = '2026-12-16 10:00:00' WHERE message = 'older'");
    conn().execute("UPDATE chat_messages SET created_at = '2026-12-16 11:00:00' WHERE message LIKE 'same%'");
    conn().execute("UPDATE chat_messages SET created_at = '2026-12-17 08:00:00' WHERE message = 'newest'");
    conn().execute("UPDATE chat_messages SET created_at = '2026-12-18 08:00:00' WHERE message = 'another pair'");

    act_as(asha);
    const Json ravi_entry = entry(users(asha), ravi);
    EXPECT_EQ(ravi_entry.at("last_message"), "newest");
    EXPECT_EQ(ravi_entry.at("last_message_time"), "2026-12-17 08:00:00");
    // Two of the three messages in this pair are Asha's own; just the incoming "newest" counts as
    // unread for her.
    EXPECT_EQ(ravi_entry.at("unread_count"), 1);
    EXPECT_EQ(entry(users(asha), zed).at("last_message"), "");

    // Same-second messages keep the order they were sent in.
    ASSERT_TRUE(send(asha, zed, "a").ok);
    ASSERT_TRUE(send(asha, zed, "b").ok);
    ASSERT_TRUE(send(asha, zed, "c").ok);
    // Gives all three messages the same timestamp, so the time alone cannot order them and the
    // result depends on the tie-break.
    conn().execute("UPDATE chat_messages SET created_at = '2026-12-19 08:00:00' WHERE recipient_id = ?1 AND sender_id = ?2",
                   zed, asha);
    Texts order;
    for (const auto& m : messages(zed, asha)) order.push_back(m.at("message").get<std::string>());
    EXPECT_EQ(order, (Texts{"a", "b", "c"}));
    EXPECT_EQ(entry(users(asha), zed).at("last_message"), "c");
}

TEST_F(ChatsTest, OnlineMeansAnActiveUnexpiredSession) {
    // Asha's session is kept because the users command below runs under it. Removing the others
    // makes Ravi start offline.
    conn().execute("DELETE FROM sessions WHERE user_id != ?1", asha);
    // Asks the command again on each call, so it sees session rows inserted since the last one.
    auto online = [&](std::int64_t id) { return entry(users(asha), id).at("is_online").get<bool>(); };
    EXPECT_FALSE(online(ravi));
    // Each row fails exactly one condition: the first is active but expired a second ago, the
    // second is valid for another day but closed.
    conn().execute(
        "INSERT INTO sessions (user_id, token, expires_at, is_active) VALUES "
        "(?1, 'ravi-expired', datetime('now', '-1 second'), 1), (?1, 'ravi-closed', datetime('now', '+1 day'), 0)",
        ravi);
    EXPECT_FALSE(online(ravi));
    // is_active is left out, so this also relies on the column default making a new session
    // active.
    conn().execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, 'ravi-live', datetime('now', '+1 hour'))",
                   ravi);
    EXPECT_TRUE(online(ravi));
    EXPECT_FALSE(online(zed));
}

TEST_F(ChatsTest, AConversationIsReadOnlyByItsOwnUser) {
    ASSERT_TRUE(send(asha, ravi, "private").ok);
    act_as(zed);
    EXPECT_EQ(err("chats_get_users", {{"currentUserId", ravi}}), "Not allowed");
    EXPECT_EQ(err("chats_get_messages", {{"userId", asha}, {"currentUserId", ravi}}), "Not allowed");
    EXPECT_EQ(err("chats_mark_read", {{"userId", asha}, {"currentUserId", ravi}}), "Not allowed");
    // Zed's own list must not leak the text that Asha sent to Ravi.
    EXPECT_EQ(entry(users(zed), asha).at("last_message"), "");
    act_as(ravi);
    // Still one unread, so the refused chats_mark_read changed nothing before it failed.
    EXPECT_EQ(entry(users(ravi), asha).at("unread_count"), 1);
}

TEST_F(ChatsTest, TheAvatarHoldsTheInitials) {
    EXPECT_EQ(entry(users(asha), ravi).at("avatar"), "RK");
    EXPECT_EQ(entry(users(asha), zed).at("avatar"), "ZM");
}

TEST(UserInitials, FirstLettersOfTheFirstTwoWordsFullyUpperCased) {
    struct Case {
        std::string name, initials;
    };
    // Upper-casing may lengthen the text: "ßarah ßmith" takes ß from each word, each becomes "SS",
    // and the result is "SSSS". Runs of spaces and leading blanks produce no empty words.
    const std::vector<Case> cases = {
        {"ravi kumar sharma", "RK"},
        {"Madonna", "M"},
        {"", ""},
        {"   \t ", ""},
        {"  asha \t\t  rao  ", "AR"},
        {"\u3000priya\u00A0\u2003nair", "PN"},  // ideographic, no-break and em spaces separate words
        {"ß", "SS"},                           // one character may become two
        {"ßarah ßmith", "SSSS"},
        {"élan vital", "ÉV"},
        {"ǆemal bey", "ǄB"},  // a digraph takes its upper-case form, not its title case
        {"ŉ x", "ʼNX"},
        {"अमित शर्मा", "अश"},  // no case: unchanged
        {"x\u200By", "X"},   // a zero-width space joins, it does not separate
    };
    for (const auto& c : cases) EXPECT_EQ(commands::user_initials(c.name), c.initials) << c.name;
}

TEST(TrimWhiteSpace, LeavesInnerTextAlone) {
    EXPECT_EQ(commands::trim_white_space(" \u0085a \n b\u2029 "), "a \n b");
    EXPECT_EQ(commands::trim_white_space("\u1680"), "");
    EXPECT_EQ(commands::trim_white_space("\u180E x"), "\u180E x");  // Mongolian vowel separator is not White_Space
}

}  // namespace
}  // namespace corvello::testing

/*
 * Checks that a hash made by hash_password is accepted by verify_password for the right password
 * and rejected for a wrong one. Results carry two layers: ok() tells whether the call could be
 * carried out, and the value behind it is the hash text or the match answer. A wrong password is
 * therefore a successful call holding false, while stored text that is no usable bcrypt hash is a
 * failed call.
 */
#include "commands/passwords.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvello::commands {
namespace {

TEST(Passwords, HashIsBcrypt2bCost10AndVerifies) {
    auto h = hash_password("s3cret pass");
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h->size(), 60u);
    // A bcrypt hash is 7 characters of version and cost, 22 of salt and 31 of digest, which gives
    // the 60 above.
    EXPECT_EQ(h->substr(0, 7), "$2b$10$");

    auto right = verify_password("s3cret pass", *h);
    ASSERT_TRUE(right.ok());
    EXPECT_TRUE(*right);
    auto wrong = verify_password("s3cret pasS", *h);
    ASSERT_TRUE(wrong.ok());
    EXPECT_FALSE(*wrong);
    EXPECT_FALSE(*verify_password("", *h));
}

TEST(Passwords, EachHashHasItsOwnSalt) {
    auto a = hash_password("same");
    auto b = hash_password("same");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(*verify_password("same", *b));
}

TEST(Passwords, OnlyTheFirst72BytesCount) {
    const std::string base(72, 'x');
    auto h = hash_password(base + "tail-one");
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_TRUE(*verify_password(base + "another tail", *h));
    EXPECT_TRUE(*verify_password(base, *h));
    // 71 bytes are one short of the cut, so byte 72 itself must still count.
    EXPECT_FALSE(*verify_password(std::string(71, 'x'), *h));

    // Far longer than libxcrypt's own passphrase limit.
    auto huge = hash_password(std::string(4000, 'y'));
    ASSERT_TRUE(huge.ok()) << huge.error();
    EXPECT_TRUE(*verify_password(std::string(72, 'y'), *huge));
}

TEST(Passwords, ANulByteCannotShortenAPassword) {
    using namespace std::string_literals;
    // Refused where it would cut the counted bytes short; beyond byte 72 it
    // is cut off like any other byte.
    auto refused = hash_password("\0"s);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Password must not contain a NUL character");
    EXPECT_FALSE(hash_password("secret\0tail"s).ok());
    EXPECT_TRUE(hash_password(std::string(72, 'x') + "\0"s).ok());

    // A stored password does not also accept itself followed by a NUL and more.
    auto h = hash_password("secret");
    ASSERT_TRUE(h.ok());
    // The s suffix keeps the bytes from the NUL on; as plain literals the first two candidates
    // would become just "secret" and match.
    for (const auto& candidate : {"secret\0"s, "secret\0anything"s, "\0"s}) {
        auto r = verify_password(candidate, *h);
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(*r);
    }
    auto empty = hash_password("");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(*verify_password("\0secret"s, *empty));
    EXPECT_TRUE(*verify_password("", *empty));
}

TEST(Passwords, NonBcryptStoredTextIsAFailure) {
    for (const char* stored : {"", "plain", "$1$abcdefgh$abcdefghijklmnopqrstuv", "ab01FAX.bQRSU",
                               "$2b$10$tooshort", "$2b$99$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        EXPECT_FALSE(verify_password("x", stored).ok()) << stored;
    }
}

}  // namespace
}  // namespace corvello::commands

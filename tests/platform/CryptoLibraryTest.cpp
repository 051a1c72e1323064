/*
 * Checks that CryptoLibrary() resolves libcrypto's functions from the system library and hands
 * back one shared TCryptoLibrary. It also checks that LoadCryptoLibrary, given a library that
 * cannot be opened or one without the EVP functions, fills LoadError with the reason and leaves
 * the function pointers null.
 */
#include "platform/CryptoLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(CryptoLibrary, TheSystemsLibcryptoGivesEveryFunction)
{
    const TCryptoLibrary &crypto = CryptoLibrary();
    EXPECT_TRUE(crypto.LoadError.isEmpty()) << crypto.LoadError.toStdString();
    EXPECT_NE(crypto.CipherInit, nullptr);
    EXPECT_NE(crypto.DigestVerify, nullptr);
    // Equal addresses show that every call returns the same object.
    EXPECT_EQ(&CryptoLibrary(), &crypto) << "loaded once";
}

TEST(CryptoLibrary, AMissingOrForeignLibraryGivesTheReasonAndNoFunctions)
{
    // No library on the system has this name, so the load itself fails.
    const TCryptoLibrary missing = LoadCryptoLibrary(QStringLiteral("tillora-no-such-crypto"), 3);
    EXPECT_TRUE(missing.LoadError.startsWith(QStringLiteral("libcrypto cannot be loaded: ")))
        << missing.LoadError.toStdString();
    EXPECT_EQ(missing.CipherContextNew, nullptr);

    // zlib loads, but it is not libcrypto: every function it lacks is named.
    const TCryptoLibrary foreign = LoadCryptoLibrary(QStringLiteral("z"), 1);
    EXPECT_TRUE(foreign.LoadError.contains(QStringLiteral("lacks EVP_CIPHER_CTX_new, EVP_CIPHER_CTX_free")))
        << foreign.LoadError.toStdString();
    EXPECT_TRUE(foreign.LoadError.contains(QStringLiteral("EVP_DigestVerify"))) << foreign.LoadError.toStdString();
}

} // namespace

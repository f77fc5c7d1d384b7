/*
 * Checks big-integer arithmetic against cases from a python oracle script, converting between the
 * oracle's hexadecimal text and arrays of 32-bit digits, lowest digit first. Cases runs the oracle
 * once and groups its lines by the operation name in field 0. Each test then reads operands and
 * expected results from the later fields. Besides values, the tests pin down result lengths,
 * in-place division, prime-test edges around the trial primes, digit helpers, the stream form and
 * error codes.
 */
#include "foundation/crypto/MBigInteger.h"
#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/crypto/OracleSupport.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using test::CodeOf;

// A number from hexadecimal text, held in just enough digits plus extra zero digits.
MBigInteger FromHex(const std::string& hex, int32_t extraDigits = 0)
{
    MBigInteger n;
    // Rounds up to whole 8-character digits: "123456789" gives 2 digits, "23456789" from the right
    // end and then "1".
    const int32_t digits = int32_t((hex.size() + 7) / 8);
    n.Allocate(digits + extraDigits);
    for (int32_t i = 0; i < digits; ++i) {
        const size_t end = hex.size() - size_t(8 * i);
        // The leftmost chunk may be shorter than 8 characters, so begin is clamped to 0 rather
        // than wrapping below zero.
        const size_t begin = end >= 8 ? end - 8 : 0;
        n.GetDigits()[i] = uint32_t(std::stoul(hex.substr(begin, end - begin), nullptr, 16));
    }
    return n;
}

std::string ToHex(const MBigInteger& n)
{
    static const char hexDigits[] = "0123456789abcdef";
    std::string hex;
    for (int32_t i = n.GetLength() - 1; i >= 0; --i) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            const char c = hexDigits[(n.GetDigits()[i] >> shift) & 15];
            // Leading zero nibbles are skipped, so extra high zero digits never reach the text.
            if (!hex.empty() || c != '0')
                hex.push_back(c);
        }
    }
    // A zero or empty number prints as "0", matching python's hex form.
    return hex.empty() ? "0" : hex;
}

// The oracle's cases by operation.
const std::map<std::string, std::vector<std::vector<std::string>>>& Cases()
{
    // The static lambda runs the oracle only on the first call; later tests reuse the grouped
    // lines.
    static const auto cases = [] {
        std::map<std::string, std::vector<std::vector<std::string>>> byOperation;
        for (auto& line : test::RunOracle("big_integer_cases.py"))
            byOperation[line[0]].push_back(line);
        return byOperation;
    }();
    return cases;
}

TEST(MBigInteger, MultiplyMatchesPython)
{
    ASSERT_FALSE(Cases().at("mul").empty());
    for (const auto& c : Cases().at("mul")) {
        const MBigInteger a = FromHex(c[1]), b = FromHex(c[2]);
        MBigInteger product;
        product.Multiply(a, b);
        EXPECT_EQ(ToHex(product), c[3]) << c[1] << " * " << c[2];
        // The product's length is twice the longer operand, whatever its value: a 1-digit times a
        // 3-digit number has 6 digits.
        EXPECT_EQ(product.GetLength(), 2 * std::max(a.GetLength(), b.GetLength()));
    }
}

TEST(MBigInteger, DivideMatchesPython)
{
    std::map<std::string, int> kinds;
    for (const auto& c : Cases().at("div")) {
        // Field 5 names the case kind; the counts make sure the oracle supplied divisions that
        // take the two-correction and add-back paths.
        ++kinds[c[5]];
        const MBigInteger a = FromHex(c[1]), b = FromHex(c[2], 1);
        MBigInteger quotient, remainder;
        quotient.Divide(a, b, remainder);
        EXPECT_EQ(ToHex(quotient), c[3]) << c[5] << ": " << c[1] << " / " << c[2];
        EXPECT_EQ(ToHex(remainder), c[4]) << c[5] << ": " << c[1] << " % " << c[2];

        MBigInteger inPlace = a; // the quotient may overwrite the dividend
        // The same object is passed as dividend and quotient.
        inPlace.Divide(inPlace, b, remainder);
        EXPECT_EQ(ToHex(inPlace), c[3]) << "in place: " << c[1] << " / " << c[2];
    }
    EXPECT_GT(kinds["two-corrections"], 0);
    EXPECT_GT(kinds["add-back"], 0);
}

// Exponentiation divides in 64-bit limbs; the marked cases (x^1 mod m) make
// those divisions correct their estimates twice or add back.
TEST(MBigInteger, ModExpMatchesPython)
{
    std::map<std::string, int> kinds;
    for (const auto& c : Cases().at("pow")) {
        // Only some pow lines carry a kind field.
        if (c.size() > 5)
            ++kinds[c[5]];
        MBigInteger result;
        result.ModExp(FromHex(c[1]), FromHex(c[2]), FromHex(c[3]));
        EXPECT_EQ(ToHex(result), c[4]) << c[1] << " ^ " << c[2] << " mod " << c[3];
        // The result always has as many digits as the modulus.
        EXPECT_EQ(result.GetLength(), FromHex(c[3]).GetLength());
    }
    EXPECT_GT(kinds["two-corrections"], 0);
    EXPECT_GT(kinds["add-back"], 0);
}

TEST(MBigInteger, ModInverseMatchesPython)
{
    for (const auto& c : Cases().at("inv")) {
        MBigInteger inverse;
        inverse.ModInverse(FromHex(c[1]), FromHex(c[2]));
        EXPECT_EQ(ToHex(inverse), c[3]) << c[1] << " ^ -1 mod " << c[2];
    }
}

TEST(MBigInteger, CompareIgnoresHighZeroDigits)
{
    for (const auto& c : Cases().at("cmp")) {
        // Fields 2 and 4 give extra high zero digits for each side, and field 5 is the expected
        // Compare result.
        const MBigInteger a = FromHex(c[1], std::stoi(c[2])), b = FromHex(c[3], std::stoi(c[4]));
        EXPECT_EQ(MBigInteger::Compare(a, b), std::stoi(c[5])) << c[1] << " vs " << c[3];
    }
    MBigInteger empty;
    // An empty number compares as zero.
    EXPECT_EQ(MBigInteger::CompareWithDigit(empty, 0), 0);
    EXPECT_EQ(MBigInteger::CompareWithDigit(empty, 1), -1);
    EXPECT_EQ(MBigInteger::CompareWithDigit(FromHex("100000000"), 0xFFFFFFFF), 1);
}

TEST(MBigInteger, IsProbablePrimeAgreesWithPython)
{
    // Each round draws one witness, so no number keeps a round waiting for one.
    test::Watchdog watchdog("prime tests", std::chrono::seconds(60));
    for (const auto& c : Cases().at("prime")) {
        const MBigInteger w = FromHex(c[1]);
        // The trial primes 3 to 107 reject themselves; every other answer is python's.
        const bool trialPrime = w.GetLength() == 1 && w.GetDigits()[0] <= 107;
        const bool expected = c[2] == "1" && !trialPrime;
        EXPECT_EQ(w.IsProbablePrime(20), expected) << c[1];
    }
    for (int32_t rounds : {1, 5, 50}) {
        // 109 is the first prime above the trial primes and must pass with any round count; 2^32 +
        // 1 is composite.
        EXPECT_TRUE(FromHex("6d").IsProbablePrime(rounds)) << "109 with " << rounds << " rounds";
        EXPECT_FALSE(FromHex("3").IsProbablePrime(rounds));
        EXPECT_FALSE(FromHex("6b").IsProbablePrime(rounds)) << "107";
        EXPECT_FALSE(FromHex("100000001").IsProbablePrime(rounds)) << "2^32 + 1 with " << rounds << " rounds";
    }
    EXPECT_FALSE(MBigInteger().IsProbablePrime(5));
}

TEST(MBigInteger, DigitOperations)
{
    // AddTwo carries into a new digit; without a carry the length stays.
    MBigInteger n = FromHex("ffffffff");
    // AddTwo stores its argument plus two: 0xffffffff + 2 = 0x100000001, so the result grows to
    // two digits, each 1.
    n.AddTwo(n);
    ASSERT_EQ(n.GetLength(), 2);
    EXPECT_EQ(n.GetDigits()[0], 1u);
    EXPECT_EQ(n.GetDigits()[1], 1u);
    // 5 + 2 = 7; the argument already has two digits, so the length stays 2.
    n.AddTwo(FromHex("5", 1));
    EXPECT_EQ(n.GetLength(), 2);
    EXPECT_EQ(ToHex(n), "7");

    // 0x100000000 - 1 = 0xffffffff, and the high zero digit is kept.
    n.SubtractOne(FromHex("100000000"));
    EXPECT_EQ(ToHex(n), "ffffffff");
    EXPECT_EQ(n.GetLength(), 2);

    // Resize keeps the low digits and zero-fills new ones.
    n = FromHex("123456789abcdef0");
    // Resize(1) drops the high digit 0x12345678, and Resize(3) brings back zero digits, not the
    // old value.
    n.Resize(1);
    n.Resize(3);
    EXPECT_EQ(ToHex(n), "9abcdef0");
    // 5 bytes round up to 2 whole 4-byte digits.
    n.ResizeBytes(5);
    EXPECT_EQ(n.GetLength(), 2);

    n.Allocate(4);
    n.SetTo65537();
    EXPECT_EQ(ToHex(n), "10001");
    EXPECT_EQ(n.GetLength(), 4);

    // Digits go to streams as little-endian words, length digits each way.
    MMemoryStream stream;
    FromHex("0102030405060708").WriteTo(stream);
    EXPECT_EQ(test::Contents(stream), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
    stream.Rewind();
    MBigInteger read;
    // The allocated length sets how many digits ReadFrom reads.
    read.Allocate(2);
    read.ReadFrom(stream);
    EXPECT_EQ(ToHex(read), "102030405060708");
    // The stream is now exhausted, so a second read fails with a stream error.
    EXPECT_EQ(CodeOf([&] { read.ReadFrom(stream); }), MErrorStream);
}

TEST(MBigInteger, ErrorsAndEdges)
{
    MBigInteger q, r;
    // The divisor is zero, spread over 2 digits.
    EXPECT_EQ(CodeOf([&] { q.Divide(FromHex("5"), FromHex("0", 2), r); }), MErrorInvalidArgument);
    EXPECT_EQ(CodeOf([&] { q.ModExp(FromHex("5"), FromHex("3"), MBigInteger()); }), MErrorInvalidArgument);

    std::string message;
    MBigInteger empty;
    // Without Allocate there is no length to generate a prime in.
    EXPECT_EQ(CodeOf([&] { empty.GeneratePrime(5); }, &message), MErrorGeneral);
    EXPECT_EQ(message, "Big integer object has not been initialized.");

    // A generated prime keeps its length and has both high bits set (python checks
    // generated primes through the RSA keys made from them).
    MBigInteger prime;
    prime.Allocate(4);
    prime.GeneratePrime(20);
    EXPECT_EQ(prime.GetLength(), 4);
    // Shifting the top digit right by 30 leaves its two highest bits.
    EXPECT_EQ(prime.GetDigits()[3] >> 30, 3u);
    EXPECT_TRUE(prime.IsProbablePrime(20));
}

} // namespace

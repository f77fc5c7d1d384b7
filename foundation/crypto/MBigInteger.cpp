#include "foundation/crypto/MBigInteger.h"

#include "foundation/core/MException.h"
#include "foundation/crypto/MKeyMaterial.h"
#include "foundation/streams/MStream.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using Digit = uint32_t;
using Wide = uint64_t;
using Digits = std::vector<Digit>;

// The arithmetic below is written once for any digit type D: the numbers'
// own 32-bit digits, and 64-bit limbs (pairs of digits) for exponentiation,
// where a quarter of the digit products does the same work.
template <typename D>
struct Double;
template <>
struct Double<uint32_t> {
    using Unsigned = uint64_t;
    using Signed = int64_t;
};
template <>
struct Double<uint64_t> {
    using Unsigned = unsigned __int128;
    using Signed = __int128;
};
template <typename D>
constexpr int digitBits = 8 * int(sizeof(D));

// The number of digits up to the highest non-zero one.
template <typename D>
int32_t Significant(const D* d, int32_t n)
{
    while (n > 0 && d[n - 1] == 0)
        --n;
    return n;
}

template <typename D>
int CompareDigits(const D* a, int32_t na, const D* b, int32_t nb)
{
    na = Significant(a, na);
    nb = Significant(b, nb);
    if (na != nb)
        return na > nb ? 1 : -1;
    for (int32_t i = na - 1; i >= 0; --i) {
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

// out[0 .. na + nb) = a * b, schoolbook; out overlaps neither operand.
template <typename D>
void MultiplyDigits(D* out, const D* a, int32_t na, const D* b, int32_t nb)
{
    using W = typename Double<D>::Unsigned;
    std::fill(out, out + na + nb, 0);
    for (int32_t i = 0; i < na; ++i) {
        const W ai = a[i];
        if (ai == 0)
            continue;
        W carry = 0;
        for (int32_t j = 0; j < nb; ++j) {
            const W t = ai * b[j] + out[i + j] + carry; // at most the double width's largest value
            out[i + j] = D(t);
            carry = t >> digitBits<D>;
        }
        out[i + nb] = D(carry);
    }
}

// out[0 .. 2n) = a * a: each cross product once, doubled, plus the squares.
template <typename D>
void SquareDigits(D* out, const D* a, int32_t n)
{
    using W = typename Double<D>::Unsigned;
    constexpr int bits = digitBits<D>;
    std::fill(out, out + 2 * n, 0);
    for (int32_t i = 0; i < n; ++i) {
        const W ai = a[i];
        if (ai == 0)
            continue;
        W carry = 0;
        for (int32_t j = i + 1; j < n; ++j) {
            const W t = ai * a[j] + out[i + j] + carry;
            out[i + j] = D(t);
            carry = t >> bits;
        }
        out[i + n] = D(carry);
    }
    D high = 0;
    for (int32_t i = 0; i < 2 * n; ++i) {
        const D d = out[i];
        out[i] = D(d << 1 | high);
        high = d >> (bits - 1);
    }
    W carry = 0;
    for (int32_t i = 0; i < n; ++i) {
        const W square = W(a[i]) * a[i];
        W t = W(out[2 * i]) + D(square) + carry;
        out[2 * i] = D(t);
        t = W(out[2 * i + 1]) + (square >> bits) + (t >> bits);
        out[2 * i + 1] = D(t);
        carry = t >> bits;
    }
}

// The buffers of a long division, kept between calls of one operation.
template <typename D>
struct DivisionScratch {
    std::vector<D> u; // the running remainder, normalised
    std::vector<D> v; // the divisor, normalised
};

// Long division with normalisation: q[0 .. nu - nv + 1) = u / v (when q is
// given) and r[0 .. nv) = u mod v. Needs nu >= nv >= 1 and v[nv - 1] != 0;
// neither result overlaps an operand.
template <typename D>
void DivideDigits(const D* u, int32_t nu, const D* v, int32_t nv, D* q, D* r, DivisionScratch<D>& scratch)
{
    using W = typename Double<D>::Unsigned;
    using S = typename Double<D>::Signed;
    constexpr int bits = digitBits<D>;
    constexpr W mask = W(D(~D(0)));
    if (nv == 1) {
        W remainder = 0;
        for (int32_t i = nu - 1; i >= 0; --i) {
            const W current = remainder << bits | u[i];
            if (q)
                q[i] = D(current / v[0]);
            remainder = current % v[0];
        }
        r[0] = D(remainder);
        return;
    }

    // Shifted so the divisor's top digit has its highest bit set, which keeps
    // every quotient estimate at most two too large.
    const int shift = std::countl_zero(v[nv - 1]);
    const auto shiftedIn
        = [shift](D high, D low) { return shift == 0 ? high : D(high << shift | low >> (bits - shift)); };
    std::vector<D>& vn = scratch.v;
    std::vector<D>& un = scratch.u;
    vn.resize(size_t(nv));
    un.resize(size_t(nu) + 1);
    for (int32_t i = nv - 1; i > 0; --i)
        vn[i] = shiftedIn(v[i], v[i - 1]);
    vn[0] = D(v[0] << shift);
    un[nu] = shift == 0 ? 0 : D(u[nu - 1] >> (bits - shift));
    for (int32_t i = nu - 1; i > 0; --i)
        un[i] = shiftedIn(u[i], u[i - 1]);
    un[0] = D(u[0] << shift);

    const W top = vn[nv - 1], next = vn[nv - 2];
    for (int32_t j = nu - nv; j >= 0; --j) {
        // Estimated from the top two digits, then corrected against the divisor's second digit.
        const W numerator = W(un[j + nv]) << bits | un[j + nv - 1];
        W qhat = numerator / top;
        W rhat = numerator % top;
        while (qhat >> bits || qhat * next > (rhat << bits | un[j + nv - 2])) {
            --qhat;
            rhat += top;
            if (rhat >> bits)
                break;
        }
        // un[j .. j + nv] -= qhat * vn
        S borrow = 0;
        for (int32_t i = 0; i < nv; ++i) {
            const W p = qhat * vn[i];
            const S t = S(un[i + j]) - borrow - S(p & mask);
            un[i + j] = D(t);
            borrow = S(p >> bits) - (t >> bits);
        }
        const S t = S(un[j + nv]) - borrow;
        un[j + nv] = D(t);
        if (t < 0) {
            // Still one too large: add the divisor back.
            --qhat;
            W carry = 0;
            for (int32_t i = 0; i < nv; ++i) {
                const W s = W(un[i + j]) + vn[i] + carry;
                un[i + j] = D(s);
                carry = s >> bits;
            }
            un[j + nv] += D(carry);
        }
        if (q)
            q[j] = D(qhat);
    }
    for (int32_t i = 0; i < nv - 1; ++i)
        r[i] = shift == 0 ? un[i] : D(un[i] >> shift | un[i + 1] << (bits - shift));
    r[nv - 1] = D(un[nv - 1] >> shift);
}

[[noreturn]] void ThrowDivisionByZero()
{
    throw MException(TranslateText("Division by zero."), MErrorInvalidArgument);
}

// a mod m into r[0 .. nm), m significant to nm >= 1 digits.
template <typename D>
void ReduceDigits(const D* a, int32_t na, const D* m, int32_t nm, D* r, DivisionScratch<D>& scratch)
{
    na = Significant(a, na);
    if (na < nm) {
        std::copy(a, a + na, r);
        std::fill(r + na, r + nm, 0);
        return;
    }
    DivideDigits<D>(a, na, m, nm, nullptr, r, scratch);
}

Digits Sum(const Digits& a, const Digits& b)
{
    const Digits& longer = a.size() >= b.size() ? a : b;
    const Digits& shorter = a.size() >= b.size() ? b : a;
    Digits out(longer.size() + 1);
    Wide carry = 0;
    for (size_t i = 0; i < longer.size(); ++i) {
        const Wide s = Wide(longer[i]) + (i < shorter.size() ? shorter[i] : 0) + carry;
        out[i] = Digit(s);
        carry = s >> 32;
    }
    out.back() = Digit(carry);
    return out;
}

// a - b for a >= b.
Digits Difference(const Digits& a, const Digits& b)
{
    Digits out(a.size());
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int64_t d = int64_t(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
        out[i] = Digit(d);
        borrow = d < 0 ? 1 : 0;
    }
    return out;
}

Digits Trimmed(const Digit* d, int32_t n) { return Digits(d, d + Significant(d, n)); }
Digits Trimmed(const MBigInteger& a) { return Trimmed(a.GetDigits(), a.GetLength()); }

void Trim(Digits& d) { d.resize(size_t(Significant(d.data(), int32_t(d.size())))); }

Digits Product(const Digits& a, const Digits& b)
{
    Digits out(a.size() + b.size());
    MultiplyDigits(out.data(), a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
    Trim(out);
    return out;
}

// Quotient and remainder of trimmed numbers, b not zero.
void DivideTrimmed(const Digits& a, const Digits& b, Digits& quotient, Digits& remainder)
{
    if (a.size() < b.size()) {
        quotient.clear();
        remainder = a;
        return;
    }
    DivisionScratch<Digit> scratch;
    quotient.assign(a.size() - b.size() + 1, 0);
    remainder.assign(b.size(), 0);
    DivideDigits(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), quotient.data(), remainder.data(),
                 scratch);
    Trim(quotient);
    Trim(remainder);
}

using Limbs = std::vector<uint64_t>;

Limbs ToLimbs(const Digits& d)
{
    Limbs limbs((d.size() + 1) / 2);
    for (size_t i = 0; i < d.size(); ++i)
        limbs[i / 2] |= uint64_t(d[i]) << (32 * (i % 2));
    return limbs;
}

Digits FromLimbs(const Limbs& limbs, size_t digits)
{
    Digits d(digits);
    for (size_t i = 0; i < digits; ++i)
        d[i] = Digit(limbs[i / 2] >> (32 * (i % 2)));
    return d;
}

// x^e mod m of trimmed numbers, m > 1; the result has m's size.
Digits Power(const Digits& x, const Digits& e, const Digits& m)
{
    if (e.empty()) {
        Digits one(m.size(), 0);
        one[0] = 1;
        return one;
    }
    const Limbs modulus = ToLimbs(m), value = ToLimbs(x);
    const int32_t nm = Significant(modulus.data(), int32_t(modulus.size()));
    DivisionScratch<uint64_t> scratch;
    Limbs base(size_t(nm), 0);
    ReduceDigits(value.data(), int32_t(value.size()), modulus.data(), nm, base.data(), scratch);

    // Left to right: the top bit of e gives the start, each lower bit a squaring
    // and, when set, a multiplication by the base.
    Limbs result = base;
    Limbs product(2 * size_t(nm));
    const int32_t topBit = 31 - std::countl_zero(e.back());
    for (int32_t i = int32_t(e.size()) - 1; i >= 0; --i) {
        for (int32_t bit = (i == int32_t(e.size()) - 1 ? topBit - 1 : 31); bit >= 0; --bit) {
            SquareDigits(product.data(), result.data(), nm);
            ReduceDigits(product.data(), 2 * nm, modulus.data(), nm, result.data(), scratch);
            if (e[size_t(i)] >> bit & 1) {
                MultiplyDigits(product.data(), result.data(), nm, base.data(), nm);
                ReduceDigits(product.data(), 2 * nm, modulus.data(), nm, result.data(), scratch);
            }
        }
    }
    return FromLimbs(result, m.size());
}

// The result digits into an integer of the given length (digits beyond it dropped).
void Store(MBigInteger& target, const Digits& value, int32_t length)
{
    target.Allocate(length);
    Digit* d = target.GetDigits();
    const int32_t n = std::min(length, int32_t(value.size()));
    std::copy(value.begin(), value.begin() + n, d);
    std::fill(d + n, d + length, 0);
}

// A Rabin-Miller witness of w, uniform in [2, w - 2]: a draw of the system's
// random source two digits longer than w - 3, reduced modulo w - 3 (a bias
// below 2^-64), plus 2. One draw per round, whatever w's top digit; 1 and
// w - 1 would pass any w.
Digits DrawWitness(const Digits& wMinusThree)
{
    Digits draw(wMinusThree.size() + 2);
    MFillKeyMaterial(draw.data(), int32_t(draw.size() * sizeof(Digit)));
    Trim(draw);
    Digits quotient, witness;
    DivideTrimmed(draw, wMinusThree, quotient, witness);
    witness = Sum(witness, Digits {2});
    Trim(witness);
    return witness;
}

const Digit trialPrimes[27] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43, 47,
                               53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};

Digit RemainderByDigit(const Digits& a, Digit divisor)
{
    Wide remainder = 0;
    for (size_t i = a.size(); i-- > 0;)
        remainder = (remainder << 32 | a[i]) % divisor;
    return Digit(remainder);
}

bool Equals(const Digits& a, const Digits& b)
{
    return CompareDigits(a.data(), int32_t(a.size()), b.data(), int32_t(b.size())) == 0;
}

bool IsOne(const Digits& a) { return Significant(a.data(), int32_t(a.size())) == 1 && a[0] == 1; }

} // namespace

void MBigInteger::Allocate(int32_t n)
{
    n = std::max(n, 0);
    digits_.assign(size_t(n), 0);
    length_ = n;
}

void MBigInteger::Resize(int32_t n)
{
    n = std::max(n, 0);
    if (size_t(n) > digits_.size())
        digits_.resize(size_t(n));
    if (n > length_)
        std::fill(digits_.begin() + length_, digits_.begin() + n, 0);
    length_ = n;
}

void MBigInteger::Free()
{
    digits_.clear();
    digits_.shrink_to_fit();
    length_ = 0;
}

int MBigInteger::Compare(const MBigInteger& a, const MBigInteger& b)
{
    return CompareDigits(a.GetDigits(), a.length_, b.GetDigits(), b.length_);
}

int MBigInteger::CompareWithDigit(const MBigInteger& a, uint32_t digit)
{
    return CompareDigits(a.GetDigits(), a.length_, &digit, 1);
}

void MBigInteger::SetTo65537()
{
    if (length_ < 1)
        Resize(1);
    std::fill(digits_.begin(), digits_.begin() + length_, 0);
    digits_[0] = 65537;
}

void MBigInteger::ReadFrom(MStream& stream)
{
    for (int32_t i = 0; i < length_; ++i)
        digits_[size_t(i)] = stream.ReadU32();
}

void MBigInteger::WriteTo(MStream& stream) const
{
    for (int32_t i = 0; i < length_; ++i)
        stream.WriteU32(digits_[size_t(i)]);
}

void MBigInteger::Randomize() { MFillKeyMaterial(digits_.data(), length_ * 4); }

void MBigInteger::AddTwo(const MBigInteger& a)
{
    Digits sum(a.digits_.begin(), a.digits_.begin() + a.length_);
    Wide carry = 2;
    for (Digit& d : sum) {
        const Wide s = Wide(d) + carry;
        d = Digit(s);
        carry = s >> 32;
    }
    if (carry)
        sum.push_back(Digit(carry));
    Store(*this, sum, int32_t(sum.size()));
}

void MBigInteger::SubtractOne(const MBigInteger& a)
{
    Digits difference(a.digits_.begin(), a.digits_.begin() + a.length_);
    for (Digit& d : difference) {
        if (d-- != 0)
            break;
    }
    Store(*this, difference, int32_t(difference.size()));
}

void MBigInteger::Multiply(const MBigInteger& a, const MBigInteger& b)
{
    const int32_t k = std::max(a.length_, b.length_);
    Store(*this, Product(Trimmed(a), Trimmed(b)), 2 * k);
}

void MBigInteger::Divide(const MBigInteger& a, const MBigInteger& b, MBigInteger& remainder)
{
    const Digits divisor = Trimmed(b);
    if (divisor.empty())
        ThrowDivisionByZero();
    const int32_t quotientLength = a.length_, remainderLength = b.length_;
    Digits quotient, rest;
    DivideTrimmed(Trimmed(a), divisor, quotient, rest);
    Store(*this, quotient, quotientLength);
    Store(remainder, rest, remainderLength);
}

void MBigInteger::Modulo(const MBigInteger& a, const MBigInteger& m)
{
    MBigInteger quotient;
    const MBigInteger dividend = a; // this may be a or m
    const MBigInteger modulus = m;
    quotient.Divide(dividend, modulus, *this);
}

void MBigInteger::ModExp(const MBigInteger& x, const MBigInteger& e, const MBigInteger& m)
{
    const Digits modulus = Trimmed(m);
    if (modulus.empty())
        ThrowDivisionByZero();
    const int32_t length = m.length_;
    if (IsOne(modulus)) {
        Store(*this, Digits(), length);
        return;
    }
    Store(*this, Power(Trimmed(x), Trimmed(e), modulus), length);
}

// Extended Euclid kept in non-negative numbers: the sign of u1 alternates, and
// a negative u1 at the end stands for m - u1.
void MBigInteger::ModInverse(const MBigInteger& a, const MBigInteger& m)
{
    const Digits modulus = Trimmed(m);
    Digits u1 {1}, u3 = Trimmed(a), v1, v3 = modulus;
    bool positive = true;
    while (!v3.empty()) {
        Digits q, t3;
        DivideTrimmed(u3, v3, q, t3);
        Digits t1 = Sum(u1, Product(q, v1));
        Trim(t1);
        u1 = std::move(v1);
        v1 = std::move(t1);
        u3 = std::move(v3);
        v3 = std::move(t3);
        positive = !positive;
    }
    Store(*this, positive ? u1 : Difference(modulus, u1), m.length_);
}

bool MBigInteger::IsProbablePrime(int32_t rounds) const
{
    const Digits w = Trimmed(*this);
    // 0, 1 and even numbers are not prime.
    if (w.empty() || (w[0] & 1) == 0 || IsOne(w))
        return false;
    for (Digit p : trialPrimes) {
        if (RemainderByDigit(w, p) == 0)
            return false;
    }

    // w - 1 = 2^a * q with q odd.
    const Digits wMinusOne = Difference(w, Digits {1});
    int32_t a = 0;
    while (((wMinusOne[size_t(a / 32)] >> (a % 32)) & 1) == 0)
        ++a;
    Digits q(wMinusOne.size());
    for (size_t i = 0; i < q.size(); ++i) {
        const size_t from = i + size_t(a / 32);
        const int s = a % 32;
        const Digit low = from < wMinusOne.size() ? wMinusOne[from] : 0;
        const Digit high = from + 1 < wMinusOne.size() ? wMinusOne[from + 1] : 0;
        q[i] = s == 0 ? low : Digit(low >> s | high << (32 - s));
    }
    Trim(q);

    // Trial division leaves no odd w below 109, so w - 3 is well above 1.
    Digits wMinusThree = Difference(w, Digits {3});
    Trim(wMinusThree);
    for (int32_t round = 0; round < rounds; ++round) {
        Digits z = Power(DrawWitness(wMinusThree), q, w);
        if (IsOne(z) || Equals(z, wMinusOne))
            continue;
        bool passed = false;
        for (int32_t i = 1; i < a && !passed; ++i) {
            z = Power(z, Digits {2}, w);
            if (IsOne(z))
                return false;
            passed = Equals(z, wMinusOne);
        }
        if (!passed)
            return false;
    }
    return true;
}

void MBigInteger::GeneratePrime(int32_t rounds)
{
    if (length_ == 0)
        throw MException(TranslateText("Big integer object has not been initialized."), MErrorGeneral);
    Randomize();
    digits_[0] |= 1;
    do {
        AddTwo(*this);
        // Two high bits make the product of two such primes exactly twice their bit length.
        digits_[size_t(length_ - 1)] |= 0xC0000000u;
    } while (!IsProbablePrime(rounds));
}

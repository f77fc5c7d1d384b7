#pragma once

#include "foundation/core/MNumeric.h"
#include "foundation/text/MString.h"

#include <concepts>
#include <cstdint>

// Byte helpers of the colour arithmetic.
constexpr uint8_t MSaturatedAdd(int x, int y) { return uint8_t(x + y > 255 ? 255 : x + y); }
constexpr uint8_t MSaturatedSubtract(int x, int y) { return uint8_t(x - y < 0 ? 0 : x - y); }
// 255 when x * w reaches 255, else the product truncated. A negative or NaN
// product gives 0, so the conversion is always defined.
inline uint8_t MScaleByteClamped(int x, float w)
{
    const float v = float(x) * w;
    if (v >= 255.0f)
        return 255;
    return v > 0.0f ? uint8_t(int(v)) : 0;
}

// A 32-bit colour with straight alpha: bytes B, G, R, A in memory, so the
// colour read as a little-endian word is 0xAARRGGBB. All arithmetic is byte
// arithmetic with the exact shifts of each operation, because drawn pixels
// must match to the unit; nothing here allocates.
class MColor {
public:
    constexpr MColor() = default;
    constexpr MColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : b(blue),
          g(green),
          r(red),
          a(alpha)
    {
    }
    // Opaque white given the hue, saturation 100 and the value.
    constexpr MColor(uint8_t hue, uint8_t value)
    {
        SetHSV(hue, 100, value);
        a = 255;
    }
    explicit MColor(const MString& text) { *this = FromString(text); }

    static constexpr MColor FromWord(uint32_t w)
    {
        return MColor(uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(w >> 24));
    }
    constexpr uint32_t GetWord() const
    {
        return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
    // The Win32 colour word: R in the low byte, then G and B; alpha dropped.
    static constexpr MColor FromColorRef(uint32_t w)
    {
        return MColor(uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), 255);
    }
    constexpr uint32_t ToColorRef() const { return uint32_t(b) << 16 | uint32_t(g) << 8 | r; }
    // Bytes R, G, B, A in memory, as OpenGL reads a colour.
    constexpr uint32_t ToRGBAWord() const
    {
        return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r;
    }

    constexpr bool operator==(const MColor& c) const { return GetWord() == c.GetWord(); }

    // The weights add up to 65535, so opaque white has luma 254.
    constexpr uint8_t GetLuma() const { return uint8_t((r * 19595 + g * 38469 + b * 7471) >> 16); }
    constexpr uint8_t GetMaxComponent() const { return Max3(r, g, b); }

    // Hue on a circle of 256 (0 red, 85 green, 170 blue), saturation, value.
    constexpr void GetHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const;
    // Keeps alpha.
    constexpr void SetHSV(uint8_t hue, uint8_t saturation, uint8_t value);

    // "RRGGBBAA" in upper-case hexadecimal.
    MString ToString() const;
    operator MString() const { return ToString(); }
    // Eight characters are RRGGBBAA, any other length RRGGBB with alpha 255;
    // text that is no number gives 0.
    static MColor FromString(const MString& text);

    // In place / copy pairs of the colour arithmetic. s is the channel of the
    // argument colour S, x the channel of this colour, a the alpha of S.
    void BlendOver(MColor s)
    {
        EachRGB(s, [sa = s.a](int x, int sc) { return Blend(sc, x, sa); });
    }
    MColor BlendedOver(MColor s) const { return Copy(&MColor::BlendOver, s); }
    // All four channels, alpha included. A weight of 255 gives s * 255 >> 8.
    MColor Mix(MColor s, uint8_t f) const
    {
        return MColor(uint8_t(Blend(s.r, r, f)), uint8_t(Blend(s.g, g, f)), uint8_t(Blend(s.b, b, f)),
                      uint8_t(Blend(s.a, a, f)));
    }
    // The weight becomes the low byte of w * 255 truncated.
    template <std::floating_point T>
    MColor Mix(MColor s, T w) const
    {
        return Mix(s, uint8_t(MTruncateToInt(double(w) * 255.0)));
    }
    void AddScaled(MColor s)
    {
        EachRGB(s, [sa = s.a](int x, int sc) { return MSaturatedAdd(x, ((sc + 1) * sa) >> 8); });
    }
    void SubtractScaled(MColor s)
    {
        EachRGB(s, [sa = s.a](int x, int sc) { return MSaturatedSubtract(x, ((sc + 1) * sa) >> 8); });
    }
    MColor SubtractedScaled(MColor s) const { return Copy(&MColor::SubtractScaled, s); }
    void Modulate(MColor s)
    {
        EachRGB(s, [sa = s.a](int x, int sc) { return Blend((sc * (x + 1)) >> 8, x, sa); });
    }
    // A transparent colour becomes S; otherwise blend and add the alphas.
    void Overlay(MColor s)
    {
        if (a == 0) {
            *this = s;
            return;
        }
        BlendOver(s);
        a = MSaturatedAdd(a, s.a);
    }
    void ScaleAlpha(uint8_t f) { a = uint8_t((f * (a + 1)) >> 8); }
    MColor WithScaledAlpha(uint8_t f) const
    {
        MColor c = *this;
        c.ScaleAlpha(f);
        return c;
    }
    void MultiplyAlpha(float w) { a = ClampToByte(MTruncateToInt(a * w)); }
    MColor WithMultipliedAlpha(float w) const
    {
        MColor c = *this;
        c.MultiplyAlpha(w);
        return c;
    }
    void RaiseAlpha() { a = MSaturatedAdd(a, 20); }
    void InvertRGB()
    {
        r = uint8_t(255 - r);
        g = uint8_t(255 - g);
        b = uint8_t(255 - b);
    }
    void ToGrey() { r = g = b = GetLuma(); }
    MColor ScaleRGB(float w) const
    {
        return MColor(MScaleByteClamped(r, w), MScaleByteClamped(g, w), MScaleByteClamped(b, w), a);
    }
    void SetAverage(MColor c1, MColor c2, MColor c3, MColor c4)
    {
        r = uint8_t((c1.r + c2.r + c3.r + c4.r) >> 2);
        g = uint8_t((c1.g + c2.g + c3.g + c4.g) >> 2);
        b = uint8_t((c1.b + c2.b + c3.b + c4.b) >> 2);
        a = uint8_t((c1.a + c2.a + c3.a + c4.a) >> 2);
    }

    // Brightness is the largest of R, G and B; setting it keeps the channel
    // ratios, and black becomes the grey (v, v, v).
    constexpr void SetBrightness(uint8_t v);
    void InvertBrightness() { SetBrightness(uint8_t(255 - GetMaxComponent())); }
    void SetOppositeBrightness() { SetBrightness(GetMaxComponent() < 128 ? 255 : 0); }
    MColor GetOppositeBrightness() const
    {
        MColor c = *this;
        c.SetOppositeBrightness();
        return c;
    }
    void RaiseBrightness(uint8_t d) { SetBrightness(MSaturatedAdd(GetMaxComponent(), d)); }
    void RaiseBrightness(uint8_t d, uint8_t w) { RaiseBrightness(uint8_t(((d + 1) * w) >> 8)); }
    void LowerBrightness(uint8_t d) { SetBrightness(MSaturatedSubtract(GetMaxComponent(), d)); }
    void LowerBrightness(uint8_t d, uint8_t w) { LowerBrightness(uint8_t(((d + 1) * w) >> 8)); }
    void ShiftBrightnessToContrast(uint8_t d)
    {
        if (GetMaxComponent() < 128)
            RaiseBrightness(d);
        else
            LowerBrightness(d);
    }
    MColor GetContrastShifted(uint8_t d) const
    {
        MColor c = *this;
        c.ShiftBrightnessToContrast(d);
        return c;
    }
    MColor GetContrastBlackOrWhite() const { return GetLuma() >= 128 ? MColor(0, 0, 0, 255) : MColor(); }
    MColor GetNearestBlackOrWhite() const { return GetLuma() < 128 ? MColor(0, 0, 0, 255) : MColor(); }

    // Contrast around 127 with gain k / 255 and offset o, in 64 bits so that no
    // k or o overflows before the clamp.
    void ApplyContrast(int32_t k, int32_t o)
    {
        const auto channel = [k, o](int x) { return ClampToByte((int64_t(x) - 127) * k / 255 + 127 + o); };
        r = channel(r);
        g = channel(g);
        b = channel(b);
    }
    // Gain (4335 - 16 s) / 255, from 17 at s = 0 down to 1 at s = 255.
    void IncreaseContrast(MColor s)
    {
        EachRGB(s, [sa = s.a](int x, int sc) {
            return Blend(ClampToByte(((4335 - 16 * sc) * (x - 127)) / 255 + 127), x, sa);
        });
    }
    // Gain s / 255.
    void DecreaseContrast(MColor s)
    {
        EachRGB(
            s, [sa = s.a](int x, int sc) { return Blend(ClampToByte((sc * (x - 127)) / 255 + 127), x, sa); });
    }
    void LightenByContrast(MColor s)
    {
        EachRGB(s, [sa = s.a](int x, int sc) {
            const int k = ((sc + 1) * sa) >> 8;
            return k == 255 ? 255 : ClampToByte((x * 255) / (255 - k));
        });
    }
    void DarkenByContrast(MColor s)
    {
        EachRGB(s, [sa = s.a](int x, int sc) {
            const int k = ((256 - sc) * sa) >> 8;
            return k == 255 ? 0 : ClampToByte(((x - k) * 255) / (255 - k));
        });
    }

    // S's hue over this colour, the saturations multiplied, this value kept.
    void Colorize(MColor s) { ColorizeEx(s, false, false); }
    MColor Colorized(MColor s) const { return ColorizedEx(s, false, false); }
    // S's hue and saturation at this colour's brightness.
    void TintKeepBrightness(MColor s) { ColorizeEx(s, true, false); }
    // keepSaturation takes S's saturation as it is; shapeBrightness maps this
    // value through S's value (darker below 128, lighter above).
    void ColorizeEx(MColor s, bool keepSaturation, bool shapeBrightness);
    MColor ColorizedEx(MColor s, bool keepSaturation, bool shapeBrightness) const
    {
        MColor c = *this;
        c.ColorizeEx(s, keepSaturation, shapeBrightness);
        return c;
    }
    // saturation = clamp(o + saturation * w truncated), hue and value kept.
    void AdjustSaturation(int32_t o, float w);

    uint8_t b = 255;
    uint8_t g = 255;
    uint8_t r = 255;
    uint8_t a = 255;

private:
    static constexpr uint8_t Max3(uint8_t x, uint8_t y, uint8_t z)
    {
        const uint8_t m = x > y ? x : y;
        return m > z ? m : z;
    }
    static constexpr uint8_t Min3(uint8_t x, uint8_t y, uint8_t z)
    {
        const uint8_t m = x < y ? x : y;
        return m < z ? m : z;
    }
    static constexpr uint8_t ClampToByte(int64_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
    // (s * w + x * (255 - w)) >> 8: the one blend of the whole system.
    static constexpr int Blend(int s, int x, int w) { return (s * w + x * (255 - w)) >> 8; }

    template <typename Rule>
    void EachRGB(MColor s, Rule rule)
    {
        r = uint8_t(rule(int(r), int(s.r)));
        g = uint8_t(rule(int(g), int(s.g)));
        b = uint8_t(rule(int(b), int(s.b)));
    }
    MColor Copy(void (MColor::*operation)(MColor), MColor s) const
    {
        MColor c = *this;
        (c.*operation)(s);
        return c;
    }
};

static_assert(sizeof(MColor) == 4);

constexpr void MColor::GetHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const
{
    const int mx = GetMaxComponent();
    const int d = mx - Min3(r, g, b);
    value = uint8_t(mx);
    if (d == 0) {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = uint8_t((d * 255) / mx);
    // Signed quotients truncated toward zero; a negative hue wraps to its low byte.
    int h;
    if (r == mx)
        h = ((g - b) * 255) / (6 * d);
    else if (g == mx)
        h = ((b - r) * 255) / (6 * d) + 85;
    else
        h = ((r - g) * 255) / (6 * d) - 86;
    hue = uint8_t(h);
}

constexpr void MColor::SetHSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    if (saturation == 0) {
        r = g = b = value;
        return;
    }
    const unsigned v = value, s = saturation;
    const unsigned t = (hue * 1530u) / 255u;
    const unsigned f = t & 255u;
    const uint8_t p = uint8_t(((255u - s) * (v + 1u)) >> 8);
    // Falling edge of odd sectors and rising edge of even ones.
    const uint8_t q = uint8_t(((255u - (((s + 1u) * f) >> 8)) * (v + 1u)) >> 8);
    const uint8_t u = uint8_t(((255u - (((255u - f) * (s + 1u)) >> 8)) * (v + 1u)) >> 8);
    switch (t >> 8) {
    case 0:
        r = value, g = u, b = p;
        break;
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = u;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = u, g = p, b = value;
        break;
    default:
        r = value, g = p, b = q;
        break;
    }
}

constexpr void MColor::SetBrightness(uint8_t v)
{
    const int m = GetMaxComponent();
    if (m == 0) {
        r = g = b = v;
        return;
    }
    r = uint8_t((v * r) / m);
    g = uint8_t((v * g) / m);
    b = uint8_t((v * b) / m);
}

inline void MColor::ColorizeEx(MColor s, bool keepSaturation, bool shapeBrightness)
{
    uint8_t h1 = 0, s1 = 0, v1 = 0, h2 = 0, s2 = 0, v2 = 0;
    GetHSV(h1, s1, v1);
    s.GetHSV(h2, s2, v2);
    const uint8_t saturation = keepSaturation ? s2 : uint8_t(((s1 + 1) * s2) >> 8);
    uint8_t value = v1;
    if (shapeBrightness)
        value = v2 < 128 ? uint8_t(((2 * v2 + 1) * (v1 + 1)) >> 8)
                         : uint8_t(255 - (((511 - 2 * v2) * (256 - v1)) >> 8));
    s.SetHSV(h2, saturation, value);
    BlendOver(s);
}

inline void MColor::AdjustSaturation(int32_t o, float w)
{
    uint8_t h = 0, s = 0, v = 0;
    GetHSV(h, s, v);
    SetHSV(h, ClampToByte(int64_t(o) + MTruncateToInt(s * w)), v);
}

// The colour constants: pure and light colours, and ten hue steps of
// saturation 100 whose values alternate 120 and 60.
namespace MColors {
inline constexpr MColor Red(255, 0, 0, 255);
inline constexpr MColor Green(0, 255, 0, 255);
inline constexpr MColor Blue(0, 0, 255, 255);
inline constexpr MColor Yellow(255, 255, 0, 255);
inline constexpr MColor Cyan(0, 255, 255, 255);
inline constexpr MColor Magenta(255, 0, 255, 255);
inline constexpr MColor White(255, 255, 255, 255);
inline constexpr MColor LightRed(255, 120, 120, 255);
inline constexpr MColor LightGreen(120, 255, 120, 255);
inline constexpr MColor LightBlue(120, 120, 255, 255);
inline constexpr MColor LightYellow(255, 255, 120, 255);
inline constexpr MColor LightCyan(120, 255, 255, 255);
inline constexpr MColor LightMagenta(255, 120, 255, 255);
inline constexpr MColor Pure[7] = {Red, Green, Blue, Yellow, Cyan, Magenta, White};
inline constexpr MColor Light[7]
    = {LightRed, LightGreen, LightBlue, LightYellow, LightCyan, LightMagenta, White};
inline constexpr MColor HueSteps[10]
    = {MColor(0, 120),  MColor(31, 60),   MColor(63, 120), MColor(95, 60), MColor(127, 120),
       MColor(159, 60), MColor(191, 120), MColor(223, 60), MColor(0, 120), MColor(31, 60)};
} // namespace MColors

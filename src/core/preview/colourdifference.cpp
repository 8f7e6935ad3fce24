/*
 * Converts 8-bit sRGB colours to CIELAB and measures how different two of them look. labOfSrgb
 * makes the channels linear, mixes them into XYZ and bends those by labCurve; ciede2000 takes two
 * such results and weighs their lightness, chroma and hue differences. The functions keep no
 * state, and angles are in degrees until radians converts them for a sine or cosine.
 */
#include "core/preview/colourdifference.h"

#include <cmath>
#include <numbers>

namespace tinctora {

namespace {

double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The cube root of CIELAB, with its straight piece near black.
double labCurve(double t)
{
    constexpr double delta = 6.0 / 29.0;
    // The two pieces meet at delta³, about 0.008856, where both give 6/29.
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

constexpr double kDegrees = 180.0 / std::numbers::pi;

double radians(double degrees)
{
    return degrees / kDegrees;
}

// The hue angle in degrees, from 0 to 360; a colour without chroma has hue 0.
double hueAngle(double b, double a)
{
    if (a == 0 && b == 0)
        return 0;
    const double h = std::atan2(b, a) * kDegrees;
    return h < 0 ? h + 360 : h;
}

double pow7(double x)
{
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}

}  // namespace

Lab labOfSrgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const double r = linear(red), g = linear(green), b = linear(blue);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    // Dividing by the white point makes white come out as 1, 1, 1, hence L 100 with a and b at
    // about 0.
    const double fx = labCurve(x / 0.95047), fy = labCurve(y / 1.0), fz = labCurve(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ciede2000(const Lab& first, const Lab& second)
{
    constexpr double pow25to7 = 6103515625.0;  // 25^7
    const double c1 = std::hypot(first.a, first.b), c2 = std::hypot(second.a, second.b);
    const double meanC = (c1 + c2) / 2;
    // Near grey g is close to 0.5 and stretches a by half; at high chroma it falls towards 0 and
    // leaves a almost as it was.
    const double g = 0.5 * (1 - std::sqrt(pow7(meanC) / (pow7(meanC) + pow25to7)));
    const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
    const double c1p = std::hypot(a1, first.b), c2p = std::hypot(a2, second.b);
    const double h1p = hueAngle(first.b, a1), h2p = hueAngle(second.b, a2);

    const double dL = second.L - first.L;
    const double dC = c2p - c1p;
    const bool achromatic = c1p * c2p == 0;
    double dh = 0;
    if (!achromatic) {
        // Takes the short way round the circle: from 350 to 10 the plain difference is -340, which
        // becomes 20.
        dh = h2p - h1p;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh) / 2);

    const double meanL = (first.L + second.L) / 2;
    const double meanCp = (c1p + c2p) / 2;
    // Without chroma in one colour its hue is 0, so the undivided sum is the other colour's hue.
    // Otherwise the mean must lie on the shorter arc: 350 and 10 give 0, 300 and 20 give 340, not
    // 160.
    double meanH = h1p + h2p;
    if (!achromatic) {
        if (std::abs(h1p - h2p) <= 180)
            meanH /= 2;
        else if (meanH < 360)
            meanH = (meanH + 360) / 2;
        else
            meanH = (meanH - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(meanH - 30)) + 0.24 * std::cos(radians(2 * meanH)) +
                     0.32 * std::cos(radians(3 * meanH + 6)) - 0.20 * std::cos(radians(4 * meanH - 63));
    const double dTheta = 30 * std::exp(-((meanH - 275) / 25) * ((meanH - 275) / 25));
    const double rc = 2 * std::sqrt(pow7(meanCp) / (pow7(meanCp) + pow25to7));
    const double l50 = (meanL - 50) * (meanL - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * meanCp;
    const double sh = 1 + 0.015 * meanCp * t;
    // Couples the chroma and hue differences, most strongly around hue 275, where dTheta peaks at
    // 30.
    const double rt = -std::sin(radians(2 * dTheta)) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

}  // namespace tinctora

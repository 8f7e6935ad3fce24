// CIELAB of sRGB colours and the CIEDE2000 colour difference, against the
// published reference values.
#include "core/preview/colourdifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tinctora {
namespace {

// Checks ciede2000 and labOfSrgb against reference tables, and the colour difference against a
// lower bound. Each table row becomes one parameterized test, whose fixture does nothing but fix
// the row type. A run over random pairs covers what a table cannot: the difference must not fall
// below the lightness difference divided by kMostLightnessWeight. The two tables are independent,
// since the first starts from CIELAB values and an error in labOfSrgb cannot show in it.
struct DifferenceCase {
    Lab first, second;
    // Given to four decimals, which sets the tolerance of the comparison.
    double difference;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DifferenceCase; without it a failure would show the row as raw bytes. The expected difference is
// left out because EXPECT_NEAR prints it.
void PrintTo(const DifferenceCase& c, std::ostream* os)
{
    *os << "(" << c.first.L << ", " << c.first.a << ", " << c.first.b << ") / (" << c.second.L << ", "
        << c.second.a << ", " << c.second.b << ")";
}

class Ciede2000 : public ::testing::TestWithParam<DifferenceCase> {};

// Some rows differ only in the last digit of one coordinate yet sit on either side of a jump: with
// b going from 0.0010 to 0.0011 the expected value goes from 7.1792 to 7.2195. A tolerance wider
// than that step would let a wrong choice of mean hue pass.
TEST_P(Ciede2000, MatchesTheReferenceEitherWayRound)
{
    const DifferenceCase& c = GetParam();
    // Half a unit of the table's fourth decimal: for 2.0425 a result from 2.04245 to 2.04255
    // passes.
    EXPECT_NEAR(ciede2000(c.first, c.second), c.difference, 0.00005);
    // Swapping the colours flips the sign of the lightness, chroma and hue differences, and the
    // result must not change with it.
    EXPECT_NEAR(ciede2000(c.second, c.first), c.difference, 0.00005);
}

// The 34 pairs of Table 1 of Sharma, Wu and Dalal (2005), chosen there to
// reach every branch of the formula: hue angles that wrap around 0°, mean hues
// on either side of 180°, achromatic colours, the blue region of the rotation
// term, and colours near black.
INSTANTIATE_TEST_SUITE_P(
    SharmaWuDalal, Ciede2000,
    ::testing::Values(DifferenceCase{{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
                      DifferenceCase{{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
                      DifferenceCase{{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
                      DifferenceCase{{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
                      DifferenceCase{{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
                      DifferenceCase{{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
                      DifferenceCase{{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
                      DifferenceCase{{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
                      DifferenceCase{{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
                      DifferenceCase{{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
                      DifferenceCase{{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
                      DifferenceCase{{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
                      DifferenceCase{{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
                      DifferenceCase{{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
                      DifferenceCase{{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
                      DifferenceCase{{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
                      DifferenceCase{{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                      DifferenceCase{{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
                      DifferenceCase{{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
                      DifferenceCase{{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
                      DifferenceCase{{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
                      DifferenceCase{{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
                      DifferenceCase{{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
                      DifferenceCase{{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
                      DifferenceCase{{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
                      DifferenceCase{{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082}));

// Random pairs show that the bound holds, and the last check shows that it is tight. That check
// uses two greys, so only lightness counts; their mean lightness is 0.0005, not quite the end of
// the scale, which the tolerance of 1e-7 absorbs.
TEST(Ciede2000Bound, NoPairIsNearerThanItsLightnessDifferenceAllows)
{
    // The suggestion search stops on this bound: a pair below it would be missed.
    std::mt19937 random(2009);
    std::uniform_real_distribution<double> lightness(0, 100), axis(-128, 128);
    for (int i = 0; i < 200000; ++i) {
        // Braces evaluate their elements from left to right, so lightness is drawn before a and b.
        // As function arguments the draws would have no fixed order, and the pairs could change
        // with the compiler.
        const Lab a{lightness(random), axis(random), axis(random)};
        const Lab b{lightness(random), axis(random), axis(random)};
        // The 1e-12 allows for rounding where the two sides are nearly equal. Lightness 20 against
        // 80, for example, needs a difference of at least 60 / kMostLightnessWeight, whatever a
        // and b are. ASSERT ends the test at the first bad pair instead of reporting up to 200000.
        ASSERT_GE(ciede2000(a, b) + 1e-12, std::abs(a.L - b.L) / kMostLightnessWeight)
            << a.L << " " << a.a << " " << a.b << " / " << b.L << " " << b.a << " " << b.b;
    }
    // At the ends of the lightness scale the bound is reached: no smaller
    // divisor would hold.
    EXPECT_NEAR(ciede2000({0, 0, 0}, {0.001, 0, 0}), 0.001 / kMostLightnessWeight, 1e-7);
}

struct LabCase {
    // Channels run from 0 to 255; a constant outside that range in a row does not compile, because
    // braces refuse the narrowing.
    std::uint8_t r, g, b;
    Lab lab;
};

class SrgbToLab : public ::testing::TestWithParam<LabCase> {};

TEST_P(SrgbToLab, MatchesTheReference)
{
    const LabCase& c = GetParam();
    const Lab lab = labOfSrgb(c.r, c.g, c.b);
    // The table has two decimals, so 0.01 covers its rounding and a little more: red passes with L
    // from 53.23 to 53.25.
    EXPECT_NEAR(lab.L, c.lab.L, 0.01);
    // For white and the greys a and b must come out as 0, which holds only if the reference white
    // matches the one behind the RGB conversion. A mismatch would tint all of them.
    EXPECT_NEAR(lab.a, c.lab.a, 0.01);
    EXPECT_NEAR(lab.b, c.lab.b, 0.01);
}

// The sRGB primaries, secondaries and greys in CIELAB under D65, as colour
// references list them; 0x80 grey checks the transfer curve's exponent, and
// 0x05 its straight piece near black.
INSTANTIATE_TEST_SUITE_P(Table, SrgbToLab,
                         ::testing::Values(LabCase{0, 0, 0, {0, 0, 0}}, LabCase{255, 255, 255, {100, 0, 0}},
                                           LabCase{255, 0, 0, {53.24, 80.09, 67.20}},
                                           LabCase{0, 255, 0, {87.73, -86.18, 83.18}},
                                           LabCase{0, 0, 255, {32.30, 79.19, -107.86}},
                                           LabCase{255, 255, 0, {97.14, -21.55, 94.48}},
                                           LabCase{0, 255, 255, {91.11, -48.09, -14.13}},
                                           LabCase{255, 0, 255, {60.32, 98.23, -60.82}},
                                           LabCase{128, 128, 128, {53.59, 0, 0}},
                                           LabCase{5, 5, 5, {1.37, 0, 0}}));

}  // namespace
}  // namespace tinctora

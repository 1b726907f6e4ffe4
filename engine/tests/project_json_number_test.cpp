// The project writer prints doubles itself, a hundred times faster than JUCE's stream, and must
// print exactly what JUCE prints and step exactly as JUCE's writer and reader round trip.

#include "corvel/project/JsonNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace project = corvel::project;

namespace
{
// The stepping as it was built on JUCE's own calls: the reference the fast one must match.
double steppedByJuce(double value)
{
    for (int step = 0; step < 4; ++step)
    {
        const auto text = juce::var(std::abs(value)).toString();
        auto digits = text.getCharPointer();
        const double magnitude = juce::CharacterFunctions::readDoubleValue(digits);
        const double next = value < 0 ? -magnitude : magnitude;
        if (next == value)
            break;
        value = next;
    }
    return value;
}

std::vector<double> awkwardDoubles()
{
    // clang-format off
    std::vector<double> values{ 0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.1 + 0.2, 0.5, 0.8f, 0.25, 124.0, 999999.0,
                                999999.5, 1.0e6, 1.0e6 + 0.5, 1.0e-5, 1.00000001e-5, 9.99999e-6, 1.0e-4, 1.0e-3,
                                1.0e-2, 1.0e-1, 9.999999999999999e-2, 10.0, 99.99999999999999, 1.0e3 - 1e-12,
                                0.000067303923759995, 0.0009201461093880431, 6.7303923759995e-5, 1e-7, -3.3e-12,
                                123456789.123, 2.68176180939032, 1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308,
                                -123456.789, 2147483647.0, -2147483648.0, 2147483648.5, 1.0e21, 1.5e-300 };
    // clang-format on
    std::mt19937_64 random(71);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i)
    {
        // Every scale a project holds (beats, levels, hertz, cents) and then some.
        const double scale = std::pow(10.0, std::floor(unit(random) * 16.0) - 8.0);
        values.push_back((unit(random) - 0.3) * scale);
        values.push_back(double(float(unit(random)))); // floats widened, as velocities are
        values.push_back(std::round(unit(random) * 4096.0) / 32.0);
    }
    for (int i = 0; i < 20000; ++i)
    {
        // Any bit pattern that is a finite double.
        uint64_t bits = random();
        double d = 0.0;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            values.push_back(d);
    }
    return values;
}
} // namespace

TEST(JsonNumber, PrintsEveryDoubleAsJuceDoes)
{
    for (const double d : awkwardDoubles())
    {
        char text[project::kLongestDoubleText];
        const size_t n = project::formatLikeJuce(d, text);
        ASSERT_EQ(juce::String::fromUTF8(text, (int) n), juce::var(d).toString()) << d;
    }
}

TEST(JsonNumber, StepsAsJucesWriterAndReaderDo)
{
    for (const double d : awkwardDoubles())
    {
        const double expected = steppedByJuce(d);
        const double got = (double) project::jsonNumber(d);
        ASSERT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << std::hexfloat << d;
        std::string text;
        project::appendJsonNumber(text, d);
        ASSERT_EQ(juce::String(text), std::isfinite(expected) ? juce::var(expected).toString() : juce::String("null"))
            << std::hexfloat << d;
    }
    std::string text;
    project::appendJsonNumber(text, std::numeric_limits<double>::infinity());
    project::appendJsonNumber(text, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(text, "nullnull");
}

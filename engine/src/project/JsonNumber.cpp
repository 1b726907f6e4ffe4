#include "corvel/project/JsonNumber.h"

#include <cmath>

namespace corvel::project
{
namespace
{
// The text JUCE's JSON writer gives a double and the value its parser reads from it (the parser
// takes the minus sign off before it reads the digits).
double rereadAsJuceJson(double value)
{
    const auto text = juce::var(std::abs(value)).toString();
    auto digits = text.getCharPointer();
    const double magnitude = juce::CharacterFunctions::readDoubleValue(digits);
    return value < 0 ? -magnitude : magnitude;
}
} // namespace

juce::var jsonNumber(double value)
{
    if (!std::isfinite(value))
        return value; // written as null, which reads back as missing
    // Step to what a reopen would read until that reads back as itself; one step is the rule.
    for (int step = 0; step < 4; ++step)
    {
        const double next = rereadAsJuceJson(value);
        if (next == value)
            break;
        value = next;
    }
    return value;
}
} // namespace corvel::project

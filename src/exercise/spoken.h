#pragma once
// The words said to a child who does not see the screen: the points and the time left on the
// level clock (which counts 100 ticks). Pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frac {

// "0 point", "1 point", "3 points".
std::string pointsWords(std::int32_t points);

// The time left after `elapsed` ticks of 100, in a child's words: "Il reste plus de la moitié
// du temps." down to "Le temps est écoulé.".
std::string timeLeftWords(std::int32_t elapsed);

// Told as the clock reaches the steps a child cares about (half the time gone, three quarters,
// nine tenths): the words of that step, nothing at every other tick.
std::optional<std::string> timeStepWords(std::int32_t elapsed);

// A text as shown on several lines, said as one: line breaks become spaces, and the text is
// trimmed (the instruction line starts with a space).
std::string spokenLine(std::string_view shown);

}  // namespace frac

#pragma once
// One transition of a song: the one-bar fill that ends a section on its way to the next.

#include "corvel/library/Fill.h"

namespace corvel::library
{
struct Transition
{
    int section = 0; // the section it ends, in the song's sheet order
    Fill fill;
};
} // namespace corvel::library

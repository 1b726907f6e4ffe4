#pragma once
// What a RENDER of players produces.

namespace corvel::ui
{
namespace RenderKind
{
enum : int
{
    Audio = 0,  // through the program's own engine ("CORVEL")
    Copies = 1, // the players' sample files copied ("SAMPLES")
    Midi = 2,   // the players' parts written as MIDI files
};
}
} // namespace corvel::ui

#pragma once

#include <cstdint>
#include <vector>

// The fewest edits turning `sent` into `copy`, each step one of: the same
// character, a character copied wrong, a sent character missing, an extra
// copied character. The characters are compared as given (fold them first).
//
// The search keeps to a band of diagonals around the one that joins the
// corners, widened until no path outside it could be cheaper (so the time
// grows with length × errors, not length squared), and rebuilds the path by
// halving (Hirschberg), so the memory stays linear in the lengths.
enum class Edit : std::uint8_t { Same, Wrong, Missing, Extra };

std::vector<Edit> alignEdits(const std::vector<char32_t>& sent, const std::vector<char32_t>& copy);

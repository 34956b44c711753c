#pragma once

namespace exercises {

// The shipped data built into the program (from data/, in UTF-8): the exam
// profiles, as data/profils.json, and the French sentences of the plain-text
// parts, as data/phrases.txt (one a line).
const char* shippedProfilesJson();
const char* shippedSentences();

} // namespace exercises

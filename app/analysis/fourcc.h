// The FourCC catalogue: a readable codec name for the video format code
// that the engine prints. Informative only; nothing is decided on it.
#pragma once

#include <QString>
#include <cstddef>

struct FourCCEntry {
    const char* key; // four characters, lower case
    const char* description;
};

// The catalogue in lookup order.
const FourCCEntry* FourCCCatalogue(std::size_t* count);

// The description of the code (any case; a blank counts), or "Unknown Codec".
QString EvalFourCC(const QString& code);

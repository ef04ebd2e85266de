#pragma once
// Inputs shared by the benchmark programs, made the same way in every run.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 random(42);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

// A capitalised name-like word of two to four syllables, for lists of people.
inline std::string NBBenchNameWord(std::mt19937& rng) {
    static const char* const kSyllables[] = {"an", "ber", "cor", "da",  "el", "fin", "gar",
                                             "ho", "ist", "jo",  "kal", "li", "mor", "nu",
                                             "os", "pe",  "qui", "ra",  "sa", "tor", "ul"};
    std::uniform_int_distribution<int> syllable(0, 20);
    std::uniform_int_distribution<int> length(2, 4);
    std::string word;
    for (int i = length(rng); i > 0; --i) {
        word += kSyllables[syllable(rng)];
    }
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

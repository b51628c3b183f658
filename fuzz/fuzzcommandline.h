#pragma once
// What the command-line targets share: the split of a fuzz input into the words of a command
// line, and the properties every outcome in the project's style has.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commandline/commandline.h"
#include "fuzzcheck.h"

// A command line made of a fuzz input: the program's name, then the input's bytes cut at
// every NUL byte (so n NUL bytes give n + 1 words, empty ones included; an empty input
// gives no word). Owns the words argv points into.
class FuzzArguments {
public:
    FuzzArguments(const char* program, const uint8_t* data, size_t size) {
        words.emplace_back(program);
        if (size > 0) {
            const std::string input(reinterpret_cast<const char*>(data), size);
            size_t start = 0;
            for (;;) {
                const size_t end = input.find('\0', start);
                words.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        for (const std::string& word : words) pointers.push_back(word.c_str());
    }
    FuzzArguments(const FuzzArguments&) = delete;
    FuzzArguments& operator=(const FuzzArguments&) = delete;

    int argc() const { return static_cast<int>(pointers.size()); }
    const char* const* argv() const { return pointers.data(); }

private:
    std::vector<std::string> words;
    std::vector<const char*> pointers;
};

// What every command line's outcome promises (commandline/commandline.h): a usage always; an
// error exactly when refused, one line naming the program.
inline void checkOutcome(const commandline::Outcome& outcome, const std::string& program) {
    FUZZ_CHECK(!outcome.usage.empty() && outcome.usage.back() == '\n');
    if (outcome.action == commandline::Outcome::Action::Error) {
        FUZZ_CHECK(outcome.error.compare(0, program.size() + 2, program + ": ") == 0);
        FUZZ_CHECK(outcome.error.find_first_of("\r\n") == std::string::npos);
    } else {
        FUZZ_CHECK(outcome.error.empty());
    }
}

inline bool runs(const commandline::Outcome& outcome) { return outcome.action == commandline::Outcome::Action::Run; }

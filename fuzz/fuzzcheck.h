#pragma once
// What every fuzz target shares: a check that ends the run with a message when a property
// does not hold (libFuzzer then keeps the input as a crash).

#include <cstdio>
#include <cstdlib>

// Aborts with the failed condition and where it is: a property the code promises was broken
// by the current input.
#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                              \
        }                                                                                              \
    } while (0)

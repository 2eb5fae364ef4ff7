// Reading one integer answer from the dialogue's input.
#ifndef BRELMORA_DRIVER_INT_ANSWER_H
#define BRELMORA_DRIVER_INT_ANSWER_H

#include <cstdio>

namespace brelmora {
namespace driver {

// Reads the next white-space-delimited word of in and converts it to an
// int. False when the input ends first, or when the word is not a decimal
// integer (an optional sign and digits, nothing else) or does not fit an
// int; value is then left alone.
bool read_int_answer(std::FILE *in, int &value);

}  // namespace driver
}  // namespace brelmora

#endif

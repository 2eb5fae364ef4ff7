#include "sampler/driver/int_answer.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace brelmora {
namespace driver {
namespace {

// An int has at most 11 characters with its sign; a longer word is taken
// as not a number that fits rather than stored without bound.
constexpr int kWordCapacity = 32;

bool is_space(int c) { return c != EOF && std::isspace(c) != 0; }

// Reads the next word into word (terminated) and its length into length.
// False at the end of the input, or when the word outgrows the buffer.
bool read_word(std::FILE *in, char (&word)[kWordCapacity + 1], int &length) {
  int c = std::getc(in);
  while (is_space(c)) c = std::getc(in);
  length = 0;
  for (; c != EOF && !is_space(c); c = std::getc(in)) {
    if (length == kWordCapacity) return false;
    word[length++] = static_cast<char>(c);
  }
  word[length] = '\0';
  return length > 0;
}

// The whole word must be the number: a stray character, an embedded NUL
// or a value outside the range of int makes it unreadable.
bool to_int(const char *word, int length, int &value) {
  errno = 0;
  char *end = nullptr;
  long long number = std::strtoll(word, &end, 10);
  if (end == word || end != word + length || errno == ERANGE) return false;
  if (number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

bool read_int_answer(std::FILE *in, int &value) {
  char word[kWordCapacity + 1];
  int length = 0;
  return read_word(in, word, length) && to_int(word, length, value);
}

}  // namespace driver
}  // namespace brelmora

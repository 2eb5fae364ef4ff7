// The usage text of brelmora-gibbs.
#ifndef BRELMORA_DRIVER_USAGE_H
#define BRELMORA_DRIVER_USAGE_H

#include <cstdio>

namespace brelmora {
namespace driver {

void print_usage(std::FILE *out);

}  // namespace driver
}  // namespace brelmora

#endif

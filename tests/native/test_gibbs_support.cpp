/*
 * Supplies the sampler tests with a ready example run of two rookeries, which a test alters field
 * by field and then hands to gibbs. The matrix is sized from H, R and the number of records, so it
 * has to be sized after those are changed; left unsized, it is passed as null. Separate helpers
 * make file prefixes that differ within and between running processes, and look for a path among
 * this process's open descriptors.
 */
#include "gibbs_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace brelmora_test {

GibbsRun::GibbsRun() {
  rookery(0, {6, 2, 1});
  rookery(1, {1, 3, 5});
}

void GibbsRun::rookery(int r, const std::vector<int> &counts) {
  for (size_t h = 0; h < counts.size(); ++h) rooksamp[r * MAXHAP + h] = counts[h];
}

void GibbsRun::size_outmat(int spare, double fill) {
  long long rows = nrec() > 0 ? nrec() : 0;
  long long cols = R > 0 ? static_cast<long long>(R) * (H + 1) : 0;
  outmat.assign(static_cast<size_t>(rows * cols + spare), fill);
}

int GibbsRun::call() {
  return gibbs(H, R, priorscale, burnin, total, pool.data(), rooksamp.data(), startfval, thin,
               dprior.data(), outmat.empty() ? nullptr : outmat.data(), to_files, prefix.c_str(),
               from_R, print_every, contrun, fval0.data(), freq0.data());
}

std::string temp_prefix(const std::string &tag) {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path();
  return (dir / ("brelmora-" + std::to_string(getpid()) + "-" + tag + "-" +
                 std::to_string(++counter)))
      .string();
}

bool is_open_here(const std::string &path) {
  std::error_code error;
  // Links in the path are resolved first, because the descriptor entries name the real file.
  auto target = std::filesystem::weakly_canonical(path, error);
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    char link[PATH_MAX];
    // readlink adds no terminator, so one byte is kept free for it.
    ssize_t n = readlink(entry.path().c_str(), link, sizeof link - 1);
    if (n <= 0) continue;
    link[n] = '\0';
    if (target.string() == link) return true;
  }
  return false;
}

}  // namespace brelmora_test

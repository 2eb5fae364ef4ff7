#include "sampler/genotypes_frequency_step.h"

#include <algorithm>
#include <cstddef>

#include "deviates/dirichlet.h"
#include "likelihood/genotype_threads.h"

namespace brelmora {
namespace {

// Animals per task of sums and ratios: enough work to outweigh taking the
// task, small enough that the last block's tasks spread over the threads.
constexpr int kAnimalChunk = 64;

int largest_locus(const GenotypeLayout &layout) {
  int largest = 1;
  for (int A : layout.n_alleles) largest = std::max(largest, A);
  return largest;
}

int chunk_bound(int N, int chunks, int c) {
  return static_cast<int>(static_cast<long long>(N) * c / chunks);
}

}  // namespace

GenotypeFrequencyStep::GenotypeFrequencyStep(const GenotypesModel &m)
    : model_(m),
      sums_(m.layout, m.animals, m.R),
      pool_(std::min(m.threads, kMostThreads)),
      chunks_(std::max(1, (m.animals.N + kAnimalChunk - 1) / kAnimalChunk)),
      tasks_(sums_.blocks() * (2 + chunks_) + chunks_),
      block_start_(static_cast<size_t>(sums_.blocks()) + 1),
      block_next_(static_cast<size_t>(sums_.blocks())),
      block_members_(static_cast<size_t>(m.animals.N)),
      assigned_(static_cast<size_t>(m.layout.S) * m.R),
      shapes_(static_cast<size_t>(largest_locus(m.layout))),
      scratch_(shapes_.size()),
      counted_(new std::atomic<bool>[static_cast<size_t>(sums_.blocks())]),
      tabled_(new std::atomic<bool>[static_cast<size_t>(sums_.blocks())]) {}

void GenotypeFrequencyStep::refresh(const float *q, double *ratios) {
  drawing_ = false;
  origin_ = nullptr;
  drawn_q_ = nullptr;
  q_ = q;
  run(ratios);
}

void GenotypeFrequencyStep::draw(const int *origin, float *q, double *ratios) {
  drawing_ = true;
  origin_ = origin;
  drawn_q_ = q;
  q_ = q;
  group_by_block(origin);
  run(ratios);
}

void GenotypeFrequencyStep::run(double *ratios) {
  const int blocks = sums_.blocks();
  ratios_ = ratios;
  for (int b = 0; b < blocks; ++b) {
    counted_[b] = !drawing_;
    tabled_[b] = false;
  }
  drawn_ = drawing_ ? 0 : blocks;
  next_task_ = drawing_ ? 0 : blocks;  // a refresh counts nothing
  summed_ = 0;
  stopped_ = false;
  error_ = nullptr;
  pool_.run([this](int k) { participate(k); });
  if (error_) std::rethrow_exception(error_);
}

// Participant 0 is the calling thread: it draws every block in turn,
// counting the blocks nobody has taken yet while it waits for a count,
// and then takes tasks as the workers do.
void GenotypeFrequencyStep::participate(int k) {
  try {
    const int blocks = sums_.blocks();
    if (k == 0 && drawing_) {
      for (int b = 0; b < blocks; ++b) {
        while (!counted_[b]) {
          int task = next_task_.load();
          if (task < blocks && next_task_.compare_exchange_weak(task, task + 1)) {
            run_task(task);
          } else if (!wait([&] { return counted_[b].load(); })) {
            return;
          }
        }
        draw_block(b);
        drawn_ = b + 1;
        signal();
      }
    }
    for (int task = next_task_++; task < tasks_; task = next_task_++)
      if (!run_task(task)) return;
  } catch (...) {
    fail();
  }
}

// Tasks: count(b) for every block; then block after block, table(b) and
// sums(b, c) for every chunk; then ratios(c) for every chunk. False when
// the run stopped on an error elsewhere.
bool GenotypeFrequencyStep::run_task(int task) {
  const int blocks = sums_.blocks(), N = model_.animals.N;
  if (task < blocks) {
    count_block(task);
    counted_[task] = true;
    signal();
    return true;
  }
  task -= blocks;
  if (task < blocks * (1 + chunks_)) {
    const int b = task / (1 + chunks_), c = task % (1 + chunks_) - 1;
    if (c < 0) {
      if (!wait([&] { return drawn_.load() > b; })) return false;
      sums_.build_table(b, q_);
      tabled_[b] = true;
      signal();
      return true;
    }
    if (!wait([&] { return tabled_[b].load(); })) return false;
    sums_.sum_animals(b, chunk_bound(N, chunks_, c), chunk_bound(N, chunks_, c + 1));
    if (++summed_ == blocks * chunks_) signal();
    return true;
  }
  const int c = task - blocks * (1 + chunks_);
  if (!wait([&] { return summed_.load() == blocks * chunks_; })) return false;
  sums_.write_ratios(chunk_bound(N, chunks_, c), chunk_bound(N, chunks_, c + 1), ratios_);
  return true;
}

void GenotypeFrequencyStep::group_by_block(const int *origin) {
  const int blocks = sums_.blocks(), N = model_.animals.N;
  std::fill(block_start_.begin(), block_start_.end(), 0);
  for (int i = 0; i < N; ++i) ++block_start_[origin[i] / kSourceBlock + 1];
  for (int b = 0; b < blocks; ++b) block_start_[b + 1] += block_start_[b];
  std::copy(block_start_.begin(), block_start_.end() - 1, block_next_.begin());
  for (int i = 0; i < N; ++i) block_members_[block_next_[origin[i] / kSourceBlock]++] = i;
}

// The alleles of the block's pool animals at their typed loci, by origin.
void GenotypeFrequencyStep::count_block(int b) {
  const CodedAnimals &a = model_.animals;
  const int S = model_.layout.S;
  std::fill(assigned_.begin() + static_cast<std::ptrdiff_t>(sums_.first_source(b)) * S,
            assigned_.begin() + static_cast<std::ptrdiff_t>(sums_.end_source(b)) * S, 0);
  for (int k = block_start_[b]; k < block_start_[b + 1]; ++k) {
    const int i = block_members_[k];
    int64_t *counts = assigned_.data() + static_cast<std::ptrdiff_t>(origin_[i]) * S;
    for (long long t = a.start[i]; t < a.start[i + 1]; ++t) {
      const Genotype &g = a.genotypes[a.typed[t]];
      ++counts[g.first];
      if (g.second >= 0) ++counts[g.second];
    }
  }
}

// Source by source and locus by locus, the Dirichlet draw from the prior,
// the source's counts and the pool alleles assigned to it.
void GenotypeFrequencyStep::draw_block(int b) {
  const GenotypesModel &m = model_;
  const GenotypeLayout &layout = m.layout;
  const int S = layout.S;
  for (int r = sums_.first_source(b); r < sums_.end_source(b); ++r) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r) * S;
    for (int l = 0; l < layout.L; ++l) {
      const int first = layout.offset[l], A = layout.n_alleles[l];
      for (int a = 0; a < A; ++a) {
        const int64_t count = m.source_counts[row + first + a] + assigned_[row + first + a];
        shapes_[a] = static_cast<double>(count) + m.allele_prior[first + a];
      }
      draw_dirichlet_shares(shapes_.data(), A, drawn_q_ + row + first, scratch_.data());
    }
  }
}

template <class Ready>
bool GenotypeFrequencyStep::wait(Ready ready) {
  if (ready()) return !stopped_;
  std::unique_lock<std::mutex> lock(mutex_);
  progress_.wait(lock, [&] { return stopped_.load() || ready(); });
  return !stopped_;
}

void GenotypeFrequencyStep::signal() {
  { std::lock_guard<std::mutex> lock(mutex_); }
  progress_.notify_all();
}

void GenotypeFrequencyStep::fail() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_) error_ = std::current_exception();
    stopped_ = true;
  }
  progress_.notify_all();
}

}  // namespace brelmora

/*
 * Holds the program's whole help text as one constant string and writes it to whichever stream the
 * caller passes.
 */
#include "sampler/driver/usage.h"

namespace brelmora {
namespace driver {
namespace {

// Adjacent literals join into one string, so each line carries its own newline. The limits, file
// names and exit statuses are plain text tied to no constant, so a change to one in the program
// must be repeated here. As an example of the input described, H = 3 and R = 2 take 2 + 3 + 2 x 3
// + 1 + 3 = 15 integers; burnin 10, total 20 and thin 4 record sweeps 10, 14 and 18.
const char kUsage[] =
    "Usage: brelmora-gibbs [--help | -h] < answers\n"
    "\n"
    "Runs the Gibbs sampler of the mixed stock model on haplotype counts read\n"
    "from standard input and writes the recorded draws to two trace files in\n"
    "the working directory. Each answer is a decimal integer that fits a\n"
    "32-bit int; answers are separated by any white space. In order:\n"
    "\n"
    "  H R            the numbers of haplotypes (1 to 100) and of rookeries\n"
    "                 (2 to 100)\n"
    "  H counts       the haplotype counts of the sample of the mixed pool\n"
    "  R times H counts\n"
    "                 for each rookery in turn, the haplotype counts of its\n"
    "                 sample\n"
    "  startfval      how the contributions start: 0 all equal (1/R); n from\n"
    "                 1 to R rookery n at 0.95 and 0.05 shared equally by the\n"
    "                 others; negative, drawn at random from their prior\n"
    "  burnin total thin\n"
    "                 the sweeps run (total, numbered from 0) and the ones\n"
    "                 recorded: burnin, burnin + thin, ... below total; thin\n"
    "                 is at least 1\n"
    "\n"
    "When H or R is above 100 no counts are asked for and the run is refused.\n"
    "The prompts go to standard output. Every message goes to the standard\n"
    "error stream: the sampler's, its progress line \"it. N\" every 1000\n"
    "sweeps, and the error text of R, in which the sampler draws.\n"
    "\n"
    "Trace files, created or emptied at the start of the run:\n"
    "  corvalin-out.bot  one line per recorded sweep: the R contributions\n"
    "  corvalin-out.frq  one line per recorded sweep: the H haplotype\n"
    "                    frequencies of rookery 1, then of rookery 2, ...\n"
    "A refused run leaves both files empty.\n"
    "\n"
    "Exit status:\n"
    "  0  the run completed\n"
    "  1  an answer is missing, is not an integer or does not fit an int,\n"
    "     or a command-line argument is unknown; no trace file is written\n"
    "  2  a trace file could not be created or written\n"
    "  3  the sampler refused the run (H or R above 100, no haplotype, a\n"
    "     rookery sample without counts, startfval above R, thin below 1),\n"
    "     or an R error ended it (fewer than 2 rookeries, a negative count),\n"
    "     or an interrupt (Ctrl-C, SIGINT) or SIGTERM or SIGHUP did; the lines\n"
    "     written so far are complete\n";

}  // namespace

// Uses fputs, not a printf call, so a percent sign added to the text would print as it stands. The
// text ends in its own newline, and out stays open for the caller.
void print_usage(std::FILE *out) { std::fputs(kUsage, out); }

}  // namespace driver
}  // namespace brelmora

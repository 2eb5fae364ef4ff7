# The memory check that refuses requests too large for the machine.

test_that("a need above the option's limit is refused naming the argument and both sizes", {
  saved <- options(brelmora.memory_limit = 24e9)
  on.exit(options(saved))
  error <- expect_error(brelmora:::check_memory_need(74.5e9, "chains", "the fit"),
                        class = "brelmora_error_argument")
  expect_identical(error$argument, "chains")
  expect_identical(conditionMessage(error), paste(
    "the fit would need 74.5 GB of memory, more than the 24 GB that the",
    "option brelmora.memory_limit allows"))
  expect_identical(error$bytes, 74.5e9)
  expect_identical(brelmora:::check_memory_need(24e9, "chains", "the fit"), 24e9)
})

test_that("without the option the limit is the machine's memory, from /proc/meminfo", {
  saved <- options(brelmora.memory_limit = NULL)
  meminfo <- tempfile()
  on.exit({
    options(saved)
    unlink(meminfo)
  })
  writeLines(c("MemTotal:       24576000 kB", "MemFree:         1000000 kB"),
             meminfo)
  expect_identical(brelmora:::machine_memory(meminfo), 24576000 * 1024)
  expect_identical(brelmora:::machine_memory(tempfile()), NA_real_)
  writeLines("MemFree: 1 kB", meminfo)
  expect_identical(brelmora:::machine_memory(meminfo), NA_real_)
  skip_if_not(file.exists("/proc/meminfo"), "no /proc/meminfo here")
  total <- brelmora:::machine_memory()
  expect_gt(total, 1e8)
  expect_error(brelmora:::check_memory_need(2 * total, "loci", "it"),
               "more than the .* this machine has",
               class = "brelmora_error_argument")
  expect_identical(brelmora:::check_memory_need(total / 2, "loci", "it"), total / 2)
})

test_that("sizes read as people write them", {
  cases <- list(c(512, "512 bytes"), c(1000, "1 kB"), c(74.5e9, "74.5 GB"),
                c(25272991744, "25.3 GB"), c(8.32e12, "8.32 TB"))
  for (case in cases) {
    expect_identical(brelmora:::format_bytes(as.numeric(case[1])), case[2])
  }
})

test_that("a bad memory limit option is refused", {
  saved <- options(brelmora.memory_limit = NULL)
  on.exit(options(saved))
  for (limit in list(-1, "lots", NA, c(1, 2))) {
    options(brelmora.memory_limit = limit)
    expect_error(brelmora:::check_memory_need(1, "x", "it"),
                 "brelmora.memory_limit must be a number of bytes",
                 class = "brelmora_error_argument")
  }
})

# The delimited-file reader shared by msa_read(), msa_data_long(),
# msa_genotypes() and the app: what a spreadsheet writes is read, what the
# reader cannot read is refused with a classed error naming the file.

# A file holding exactly these bytes (text is taken as UTF-8).
bytes_file <- function(...) {
  parts <- lapply(list(...), function(p) if (is.character(p)) charToRaw(enc2utf8(p)) else p)
  file <- tempfile(fileext = ".csv")
  writeBin(unlist(parts), file)
  file
}
latin1 <- function(text) charToRaw(iconv(text, "UTF-8", "latin1"))
utf8_bom <- as.raw(c(0xef, 0xbb, 0xbf))

# Counts of three haplotypes in two sources and a pool, with a source name
# that is not ASCII, as a spreadsheet writes them.
counts_lines <- c("haplotype,north,Paraíba,pool", "a,3,0,2", "b,1,2,1", "c,0,4,5")
counts_with <- function(sep = ",", eol = "\n") {
  paste0(paste(gsub(",", sep, counts_lines, fixed = TRUE), collapse = eol), eol)
}
expected_counts <- function() {
  msa_data(data.frame(haplotype = c("a", "b", "c"), north = c(3, 1, 0),
                      "Paraíba" = c(0, 2, 4), pool = c(2, 1, 5),
                      check.names = FALSE))
}

# A table read without the attributes that record how it was read.
without_reading <- function(table) {
  attr(table, "sep") <- NULL
  attr(table, "encoding") <- NULL
  table
}

test_that("files in the separators and encodings of spreadsheets read as the same table", {
  cases <- list(
    list(file = bytes_file(counts_with()), sep = ",", encoding = "UTF-8"),
    list(file = bytes_file(counts_with(";")), sep = ";", encoding = "UTF-8"),
    list(file = bytes_file(counts_with("\t")), sep = "\t", encoding = "UTF-8"),
    list(file = bytes_file(latin1(counts_with(";"))), sep = ";", encoding = "latin1"),
    list(file = bytes_file(utf8_bom, counts_with(";", "\r\n")), sep = ";",
         encoding = "UTF-8"),
    list(file = bytes_file(latin1(counts_with(",", "\r"))), sep = ",",
         encoding = "latin1"))
  plain <- read_delimited(cases[[1]]$file)
  for (case in cases) {
    table <- read_delimited(case$file)
    info <- paste(deparse(case$sep), case$encoding)
    expect_identical(attr(table, "sep"), case$sep, info = info)
    expect_identical(attr(table, "encoding"), case$encoding, info = info)
    expect_identical(names(table), c("haplotype", "north", "Paraíba", "pool"),
                     info = info)
    expect_identical(without_reading(table), without_reading(plain), info = info)
    expect_identical(msa_read(case$file), expected_counts(), info = info)
  }
  expect_true(all(vapply(plain, is.character, logical(1))))
  # A given separator and encoding are used as given.
  semicolon <- cases[[4]]$file
  expect_identical(msa_read(semicolon, sep = ";", encoding = "latin1"),
                   expected_counts())
  expect_identical(msa_read(semicolon, fileEncoding = "latin1"), expected_counts())
})

test_that("one row per animal is read from a semicolon Latin-1 file", {
  animals <- c("haplotype;sample;type", "a;Paraíba;source", "b;Paraíba;source",
               "b;Bahia;source", "a;Bahia;source", "b;Bahia;source",
               "a;baía;pool", "b;baía;pool")
  file <- bytes_file(latin1(paste0(paste(animals, collapse = "\r\n"), "\r\n")))
  d <- msa_data_long(file)
  expect_identical(colnames(d$sources), c("Paraíba", "Bahia"))
  expect_identical(colnames(d$pool), "baía")
  expect_identical(d, msa_data_long(file, sep = ";", encoding = "latin1"))
})

test_that("files the reader cannot read are refused, naming the file and the argument", {
  directory <- tempfile()
  dir.create(directory)
  header <- "haplotype,x,y,pool"
  cases <- list(
    list(file = bytes_file(raw()), kind = "file", says = "file '%s' is empty"),
    list(file = directory, kind = "file", says = "'%s' is a directory, not a file"),
    list(file = bytes_file(as.raw(c(0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x06, 0x00))),
         kind = "file", says = "file '%s' holds NUL bytes: it is a binary file"),
    list(file = bytes_file(as.raw(c(0xff, 0xfe)), iconv("h,n\n", "UTF-8", "UTF-16LE",
                                                          toRaw = TRUE)[[1]]),
         kind = "file", says = "file '%s' is in UTF-16"),
    list(file = bytes_file("\n  \n\n"), kind = "file",
         says = "file '%s' has no header line"),
    list(file = bytes_file(header, "\n"), kind = "data",
         says = "file '%s' has a header but no data rows"),
    list(file = bytes_file(header, "\na,3,0,2\nb,1,2,1\nc,0,4,5,7\n"), kind = "data",
         says = "line 4 of '%s' has 5 fields, the header has 4"),
    # Within the first lines read.csv would take the first column as row
    # names; a quoted separator is no field of its own.
    list(file = bytes_file(header, "\n\"a,1\",3,0,2,1\n"), kind = "data",
         says = "line 2 of '%s' has 5 fields, the header has 4"))
  for (case in cases) {
    for (reader in list(list(fun = read_delimited, arg = "file"),
                        list(fun = msa_read, arg = "file"),
                        list(fun = msa_data_long, arg = "x"))) {
      error <- expect_error(reader$fun(case$file),
                            class = paste0("brelmora_error_", case$kind))
      expect_identical(error$argument, reader$arg)
      expect_match(conditionMessage(error), sprintf(case$says, case$file),
                   fixed = TRUE)
    }
  }
})

test_that("a separator or encoding that does not fit the file is refused, naming the one seen", {
  semicolon <- bytes_file(counts_with(";"))
  error <- expect_error(msa_read(semicolon, sep = ","), class = "brelmora_error_argument")
  expect_identical(error$argument, "sep")
  expect_match(conditionMessage(error),
               "has no comma but 3 semicolon(s); give sep = \";\"", fixed = TRUE)
  latin <- bytes_file(latin1(counts_with()))
  error <- expect_error(msa_read(latin, encoding = "UTF-8"), class = "brelmora_error_file")
  expect_match(conditionMessage(error), "is not valid UTF-8 (line 1)", fixed = TRUE)
  mixed <- bytes_file("a;b,c\n1;2,3\n")
  expect_error(read_delimited(mixed), "holds as many commas as semicolons",
               class = "brelmora_error_data")
  expect_identical(attr(read_delimited(mixed, sep = ","), "sep"), ",")
  bad <- list(list(sep = ";;", arg = "sep"), list(sep = NA_character_, arg = "sep"),
              list(encoding = "klingon", arg = "encoding"),
              list(encoding = c("UTF-8", "latin1"), arg = "encoding"),
              list(colClasses = "numeric", arg = "colClasses"),
              list(header = FALSE, arg = "header"))
  for (case in bad) {
    error <- expect_error(do.call(read_delimited, c(list(semicolon), case[names(case) != "arg"])),
                          class = "brelmora_error_argument")
    expect_identical(error$argument, case$arg)
  }
})

test_that("NA, empty fields and \"NA\", quoted or not, are missing; blanks are kept", {
  file <- bytes_file("h,n\nNA,1\n\"NA\",2\n,3\n\"\",4\n A1 ,5\n")
  table <- read_delimited(file)
  expect_identical(table$h, c(NA, NA, NA, NA, " A1 "))
  expect_identical(table$n, c("1", "2", "3", "4", "5"))
})

test_that("read.csv options pass through: skip, quote, check.names", {
  file <- bytes_file("counts of 2026;;;\n\n", counts_with(";"))
  expect_identical(msa_read(file, skip = 1), expected_counts())
  syntactic <- msa_read(file, skip = 1, check.names = TRUE)
  expect_identical(colnames(syntactic$sources), c("north", "Paraíba"))
  quoted <- bytes_file("'h','n'\n'a;b',1\n")
  expect_identical(read_delimited(quoted, quote = "'")$h, "a;b")
})

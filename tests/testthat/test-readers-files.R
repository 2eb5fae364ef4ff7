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
  expect_identical(msa_read(cases[[5]]$file, fileEncoding = "UTF-8-BOM"), expected_counts())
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

test_that("a row holding an extra field is refused for genotypes too, naming the file", {
  file <- bytes_file("type,sample,mt,mt.1\nsource,north,A,\nsource,south,B,,C\npool,bay,A,\n")
  error <- expect_error(msa_genotypes(file, sample = "sample", type = "type", loci = 3:4),
                        class = "brelmora_error_data")
  expect_identical(error$argument, "x")
  expect_match(conditionMessage(error),
               sprintf("line 3 of '%s' has 5 fields, the header has 4", file), fixed = TRUE)
  # The same animals in a semicolon file read as the data frame does.
  animals <- data.frame(type = c("source", "source", "source", "pool"),
                        sample = c("north", "north", "south", "bay"),
                        mt = c("A", "A", "B", "A"), mt.1 = NA)
  semicolon <- bytes_file("type;sample;mt;mt.1\nsource;north;A;\nsource;north;A;\n",
                          "source;south;B;\npool;bay;A;\n")
  expect_identical(msa_genotypes(semicolon, sample = "sample", type = "type", loci = 3:4),
                   msa_genotypes(animals, sample = "sample", type = "type", loci = 3:4))
})

# Animals of two sources and a pool, one row each, as a data frame.
long_animals <- function(haplotype = c("a", "b", "a", "b", "a", "b", "a"),
                         sample = c("x", "x", "y", "y", "bay", "bay", "bay"),
                         type = c("source", "source", "source", "source",
                                  "pool", "pool", "pool")) {
  data.frame(haplotype = haplotype, sample = sample, type = type,
             stringsAsFactors = FALSE)
}
as_long_file <- function(animals) {
  file <- tempfile(fileext = ".csv")
  utils::write.csv(animals, file, row.names = FALSE, na = "NA")
  file
}

test_that("sample types are read in any case, as msa_genotypes reads them", {
  lower <- msa_data_long(long_animals())
  mixed <- long_animals(type = c("Source", "SOURCE", "Reference", "reference",
                                 "POOL", "Mixture", "pool"))
  expect_identical(msa_data_long(mixed), lower)
  expect_identical(msa_data_long(as_long_file(mixed)), lower)
  expect_error(msa_data_long(long_animals(type = c(rep("Source", 4), rep("Pools", 3)))),
               "unknown sample type 'Pools'", class = "brelmora_error_argument")
})

test_that("NA, empty and \"NA\" are missing alike in a data frame and in a file", {
  # A missing haplotype is an animal whose haplotype was not read: it is
  # dropped with a message naming its row.
  for (missing in list(NA_character_, "", "NA")) {
    animals <- long_animals(haplotype = c("a", "b", "a", "b", "a", "b", missing))
    for (x in list(animals, as_long_file(animals))) {
      expect_message(d <- msa_data_long(x), "dropped 1 row\\(s\\) without a haplotype: 7")
      expect_identical(d, msa_data_long(long_animals()[1:6, ]), info = deparse(missing))
      expect_false("NA" %in% rownames(d$pool))
    }
    no_sample <- long_animals(sample = c("x", "x", "y", missing, "bay", "bay", "bay"))
    for (x in list(no_sample, as_long_file(no_sample))) {
      expect_error(msa_data_long(x), "1 row(s) of 'x' name no sample: 4", fixed = TRUE,
                   class = "brelmora_error_argument")
    }
    # A haplotype name in a table of counts cannot be missing.
    counts <- data.frame(haplotype = c("a", missing, "c"), x = c(3, 1, 0),
                         y = c(0, 2, 4), pool = c(2, 1, 5), stringsAsFactors = FALSE)
    file <- tempfile(fileext = ".csv")
    utils::write.csv(counts, file, row.names = FALSE, na = "NA")
    for (read in list(function() msa_data(counts), function() msa_read(file))) {
      expect_error(read(), "haplotype names must not be missing or empty (haplotype 2)",
                   fixed = TRUE, class = "brelmora_error_argument")
    }
  }
})

test_that("NaN and infinite values are refused, naming the column", {
  sources <- matrix(c(3, 1, 0, 0, 2, 4), 3, dimnames = list(c("a", "b", "c"), c("x", "y")))
  pool <- c(a = 2, b = 1, c = 5)
  for (bad in c(NaN, Inf, -Inf)) {
    shown <- format(bad)
    s <- sources
    s[2, "y"] <- bad
    error <- expect_error(msa_data(pool, s), class = "brelmora_error_data")
    expect_identical(error$argument, "sources")
    expect_identical(conditionMessage(error), sprintf(
      "count %s for haplotype 'b' of source 'y' is not a finite number (column 'y')", shown))
    file <- bytes_file(sprintf("haplotype,x,y,catch\na,3,0,2\nb,1,2,%s\nc,0,4,5\n", shown))
    error <- expect_error(msa_read(file, pool_column = "catch"), class = "brelmora_error_data")
    expect_identical(error$argument, "pool")
    expect_identical(conditionMessage(error), sprintf(
      "count %s for haplotype 'b' of the pool is not a finite number (column 'catch')", shown))
    coded <- long_animals(haplotype = c(1, 2, 1, 2, 1, 2, bad))
    error <- expect_error(msa_data_long(coded), class = "brelmora_error_data")
    expect_identical(error$argument, "x")
    expect_match(conditionMessage(error),
                 sprintf("column 'haplotype' of 'x' holds %s in row(s) 7", shown), fixed = TRUE)
  }
})

test_that("names that differ only by blanks or leading zeros are found", {
  cases <- list(
    list(x = c(" A1", "A1", "B"), groups = list(c(" A1", "A1"))),
    list(x = c("01", "1", "001", "2"), groups = list(c("01", "1", "001"))),
    list(x = c("A1 ", "B", "A1", "0", "00"), groups = list(c("A1 ", "A1"), c("0", "00"))),
    # The leading zeros of a number after letters go too; zeros that end a
    # number or follow a point make other names.
    list(x = c("A01", "A1", "10", "1", "1.0", "1"), groups = list(c("A01", "A1"))),
    list(x = c("a", NA, "b"), groups = list()))
  for (case in cases) {
    expect_identical(lookalike_names(case$x), case$groups, info = deparse(case$x))
  }
})

test_that("look-alike haplotype names are kept apart and named in a warning", {
  counts <- data.frame(haplotype = c("A1", " A1", "01", "1"), x = c(3, 1, 0, 1),
                       y = c(0, 2, 4, 1), pool = c(2, 1, 5, 1), check.names = FALSE)
  file <- tempfile(fileext = ".csv")
  utils::write.csv(counts, file, row.names = FALSE)
  says <- "haplotype names that differ only by surrounding blanks or leading zeros are taken as different haplotypes: 'A1' and ' A1'; '01' and '1'"
  for (read in list(function() msa_data(counts), function() msa_read(file))) {
    warning <- expect_warning(d <- read(), says, fixed = TRUE,
                              class = "brelmora_warning_data")
    expect_identical(warning$argument, "pool")
    expect_identical(warning$names, list(c("A1", " A1"), c("01", "1")))
    expect_identical(rownames(d$pool), c("A1", " A1", "01", "1"))
  }
  animals <- long_animals(haplotype = c("a", "b", "a ", "b", "a", "b", "a"))
  warning <- expect_warning(d <- msa_data_long(animals), "'a' and 'a '",
                            class = "brelmora_warning_data")
  expect_identical(warning$argument, "x")
  expect_identical(rownames(d$sources), c("a", "b", "a "))
  expect_no_warning(msa_data(c(A10 = 1, A1 = 2), cbind(x = c(1, 1), y = c(0, 1))))
})

test_that("read.csv options of the caller override the reader's defaults", {
  file <- bytes_file("h,n\n-,1\nNA,2\n")
  expect_identical(read_delimited(file, na.strings = "-")$h, c(NA, "NA"))
  error <- expect_error(read_delimited(file, ",", "auto", "file", 1),
                        class = "brelmora_error_argument")
  expect_identical(error$argument, "...")
})

# The reader of every delimited text file the package takes (counts, one
# row per animal, genotypes, uploads of the app). It reads what a
# spreadsheet writes: comma, semicolon or tab separated, in UTF-8 (with or
# without a byte order mark) or Latin-1, and refuses with a classed error
# what it cannot read rather than returning a table that is silently
# wrong (a row with more fields than the header, which read.csv would wrap
# into a row of its own or take as row names).

# The text values that mean "missing", in a data frame as in a file.
missing_strings <- c("", "NA")

# TRUE where a value is missing: NA, "" or "NA".
is_missing_value <- function(x) is.na(x) | as.character(x) %in% missing_strings

# The separators that "auto" chooses among, as they are named in messages.
delimited_separators <- c(comma = ",", semicolon = ";", tab = "\t")

# read.csv() arguments that the reader sets itself.
reader_owned_arguments <- c("file", "text", "header", "sep", "colClasses",
                            "check.names", "encoding")

# Reads a delimited text file as a data frame of text columns, the column
# names as written and NA, "" and "NA" missing. `sep` and `encoding` are
# detected from the file by default ("auto"); the data frame records those
# used in its attributes "sep" and "encoding". `...` goes to read.csv
# (quote, comment.char, skip, na.strings, row.names, ...); `fileEncoding`
# there stands for `encoding`. Errors name the file and carry `arg`.
read_delimited <- function(file, sep = "auto", encoding = "auto",
                           arg = "file", ...) {
  sep <- check_separator(sep)
  encoding <- check_encoding(encoding)
  args <- reader_arguments(list(...), encoding)
  encoding <- args$encoding
  args <- args$args
  file <- check_input_file(file, arg)
  label <- file_label(file)
  bytes <- file_bytes(file, label, arg)
  text <- decoded_text(bytes, encoding, label, arg)
  lines <- text_lines(text$text)
  header <- header_line(lines, if (is.null(args$skip)) 0L else args$skip,
                        label, arg)
  args$skip <- NULL
  sep <- delimiter_of(lines[header], sep, label, arg)
  check_field_counts(lines, header, sep, args, label, arg)
  read <- list(text = lines[header:length(lines)], sep = sep,
               colClasses = "character", check.names = FALSE,
               na.strings = missing_strings)
  read[names(args)] <- args
  table <- do.call(utils::read.csv, read)
  check_distinct_columns(names(table), arg)
  attr(table, "sep") <- sep
  attr(table, "encoding") <- text$encoding
  table
}

# The read.csv() arguments of `...`, with `fileEncoding` taken as the
# encoding; arguments the reader sets itself are refused.
reader_arguments <- function(args, encoding) {
  if (length(args) > 0L && (is.null(names(args)) || !all(nzchar(names(args))))) {
    abort_argument("the arguments passed on to read.csv() must be named", "...")
  }
  owned <- intersect(names(args), reader_owned_arguments)
  if (length(owned) > 0L) {
    abort_argument(sprintf(paste("%s is set by the reader, which reads every",
                                 "column as text under its header; the",
                                 "separator is 'sep', the encoding 'encoding'"),
                           quoted(owned[1])), owned[1])
  }
  if (!is.null(args$fileEncoding)) {
    given <- check_encoding(args$fileEncoding, "fileEncoding")
    if (encoding != "auto" && !same_encoding(given, encoding)) {
      abort_argument("'fileEncoding' and 'encoding' name different encodings",
                     "fileEncoding")
    }
    encoding <- given
    args$fileEncoding <- NULL
  }
  if (!is.null(args$skip)) args$skip <- check_whole(args$skip, "skip", min = 0)
  list(args = args, encoding = encoding)
}

# A file, URL or connection as messages name it.
file_label <- function(file) {
  if (inherits(file, "connection")) summary(file)$description else file
}

# A file name that exists (URLs are left to the reader), or a connection.
check_input_file <- function(file, arg = "file") {
  if (inherits(file, "connection")) return(file)
  file <- check_string(file, arg)
  if (!grepl("^[a-z]+://", file) && !file.exists(file)) {
    abort_file(sprintf("file '%s' does not exist", file), arg)
  }
  file
}

# The bytes of the file; a directory, an unreadable and an empty file are
# refused.
file_bytes <- function(file, label, arg) {
  if (inherits(file, "connection")) {
    bytes <- charToRaw(paste(readLines(file, warn = FALSE), collapse = "\n"))
  } else if (grepl("^[a-z]+://", file)) {
    bytes <- url_bytes(file, label, arg)
  } else {
    if (dir.exists(file)) {
      abort_file(sprintf("'%s' is a directory, not a file", label), arg)
    }
    if (file.access(file, 4L) != 0L) {
      abort_file(sprintf("file '%s' cannot be read (no permission)", label),
                 arg)
    }
    bytes <- readBin(file, "raw", file.size(file))
  }
  if (length(bytes) == 0L) abort_file(sprintf("file '%s' is empty", label), arg)
  bytes
}

url_bytes <- function(file, label, arg) {
  con <- tryCatch(url(file, "rb"), error = function(e) {
    abort_file(sprintf("'%s' cannot be read: %s", label, conditionMessage(e)),
               arg)
  })
  on.exit(close(con))
  chunks <- list()
  repeat {
    chunk <- readBin(con, "raw", 65536L)
    if (length(chunk) == 0L) break
    chunks[[length(chunks) + 1L]] <- chunk
  }
  unlist(chunks)
}

# The text of the bytes in UTF-8 and the encoding it was read in. "auto"
# takes UTF-8 when the bytes are valid UTF-8 and Latin-1 otherwise. A byte
# order mark of UTF-8 is dropped; one of UTF-16 and NUL bytes are refused,
# since the file is then not text that this reader takes.
decoded_text <- function(bytes, encoding, label, arg) {
  if (length(bytes) >= 2L &&
      (identical(bytes[1:2], as.raw(c(0xff, 0xfe))) ||
       identical(bytes[1:2], as.raw(c(0xfe, 0xff))))) {
    abort_file(sprintf("file '%s' is in UTF-16; save it as CSV in UTF-8 (or Latin-1)",
                       label), arg)
  }
  if (any(bytes == as.raw(0L))) {
    abort_file(sprintf("file '%s' holds NUL bytes: it is a binary file, not delimited text",
                       label), arg)
  }
  if (length(bytes) >= 3L && identical(bytes[1:3], as.raw(c(0xef, 0xbb, 0xbf)))) {
    bytes <- bytes[-(1:3)]
    if (encoding == "auto") encoding <- "UTF-8"
  }
  text <- rawToChar(bytes)
  if (encoding == "auto") {
    encoding <- if (validUTF8(text)) "UTF-8" else "latin1"
  }
  if (same_encoding(encoding, "UTF-8")) {
    if (!validUTF8(text)) {
      abort_file(sprintf(paste("file '%s' is not valid UTF-8 (line %d); give",
                               "its encoding, for instance encoding = \"latin1\""),
                         label, first_invalid_line(text)), arg)
    }
    Encoding(text) <- "UTF-8"
    return(list(text = text, encoding = "UTF-8"))
  }
  converted <- iconv(text, encoding, "UTF-8")
  if (is.na(converted)) {
    abort_file(sprintf("file '%s' cannot be read in the encoding '%s'", label,
                       encoding), arg)
  }
  list(text = converted, encoding = encoding)
}

# The lines of a text whose lines end in a newline, a carriage return and
# newline, or (old Mac files) a carriage return alone.
text_lines <- function(text, ...) strsplit(text, "\r\n|\n|\r", ...)[[1]]

same_encoding <- function(a, b) {
  normal <- function(e) gsub("[^a-z0-9]", "", tolower(e))
  normal(a) == normal(b)
}

first_invalid_line <- function(text) {
  lines <- text_lines(text, useBytes = TRUE)
  which(!validUTF8(lines))[1]
}

# The number of the header line, the first that is not blank after the
# `skip` lines; a data row must follow. Lines end in a newline, a carriage
# return and newline, or (old Mac files) a carriage return alone.
header_line <- function(lines, skip, label, arg) {
  filled <- which(nzchar(trimws(lines)))
  filled <- filled[filled > skip]
  if (length(filled) == 0L) {
    abort_file(sprintf("file '%s' has no header line: it holds only blank lines",
                       label), arg)
  }
  if (length(filled) == 1L) {
    abort_data(sprintf("file '%s' has a header but no data rows", label), arg)
  }
  filled[1]
}

# The separator: the one given, or the most frequent of comma, semicolon
# and tab in the header (outside quotes). A given separator that the
# header lacks while it holds another is refused, naming the one seen.
delimiter_of <- function(header, sep, label, arg) {
  unquoted <- gsub("\"[^\"]*\"", "", header)
  seen <- vapply(delimited_separators, function(s) {
    lengths(regmatches(unquoted, gregexpr(s, unquoted, fixed = TRUE)))
  }, integer(1))
  if (sep != "auto") {
    other <- seen[delimited_separators != sep & seen > 0L]
    if (!grepl(sep, unquoted, fixed = TRUE) && length(other) > 0L) {
      abort_argument(sprintf(paste("the header of '%s' has no %s but %d",
                                   "%s(s); give sep = %s or sep = \"auto\""),
                             label, separator_label(sep), other[[1]],
                             names(other)[1],
                             deparse(delimited_separators[[names(other)[1]]])),
                     "sep")
    }
    return(sep)
  }
  if (max(seen) == 0L) return(",")
  best <- which(seen == max(seen))
  if (length(best) > 1L) {
    abort_data(sprintf(paste("cannot tell the separator of '%s': its header",
                             "holds as many %s; give 'sep'"),
                       label, paste0(names(seen)[best], "s", collapse = " as ")),
               arg)
  }
  delimited_separators[[best]]
}

separator_label <- function(sep) {
  named <- match(sep, delimited_separators)
  if (is.na(named)) sprintf("'%s'", sep) else names(delimited_separators)[named]
}

# Refuses a line with more fields than the header: read.csv would make it
# a row of its own, or the first column row names, without a word.
check_field_counts <- function(lines, header, sep, args, label, arg) {
  quote <- if (is.null(args$quote)) "\"" else args$quote
  comment <- if (is.null(args$comment.char)) "" else args$comment.char
  fields <- suppressWarnings(utils::count.fields(
    textConnection(lines), sep = sep, quote = quote, comment.char = comment,
    blank.lines.skip = FALSE))
  fields[seq_len(header - 1L)] <- NA
  wide <- which(fields > fields[header])
  if (length(wide) > 0L) {
    more <- if (length(wide) > 1L) {
      sprintf(" (and %d more line(s): %s)", length(wide) - 1L,
              row_list(wide[-1]))
    } else ""
    abort_data(sprintf("line %d of '%s' has %d fields, the header has %d%s",
                       wide[1], label, fields[wide[1]], fields[header], more),
               arg)
  }
}

# Two columns of one name are refused: one of them would be lost or taken
# for another.
check_distinct_columns <- function(columns, arg) {
  repeated <- unique(columns[duplicated(columns)])
  if (length(repeated) > 0L) {
    abort_argument(sprintf("the file has more than one column named %s; every column needs a name of its own",
                           quoted(repeated)), arg)
  }
}

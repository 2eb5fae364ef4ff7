# Colours of the plots: the Okabe-Ito palette, which readers with any
# common form of colour blindness tell apart. Its yellow and its light
# sky blue are left out: on white they are too pale for thin lines and
# small points. Black is kept for the true values, so that they stand apart
# from every series.
series_palette <- c(blue = "#0072B2", vermillion = "#D55E00",
                    green = "#009E73", purple = "#CC79A7",
                    orange = "#E69F00")

truth_colour <- "#000000"

# Colours of n series (fits, chains), recycled beyond the palette.
series_colours <- function(n) rep_len(unname(series_palette), n)

# Point symbols of n series, different shapes as well as colours, so that
# the series stay apart in print without colour.
series_symbols <- function(n) rep_len(c(19L, 17L, 15L, 18L, 1L, 2L, 0L), n)

# The mark of a true value: a bold cross.
truth_symbol <- 4L

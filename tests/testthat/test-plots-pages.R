# Plots of several pages (traces and densities of several pools, or plots
# drawn one after another on one device): every page is laid out alike.

test_that("every page of panels gets the margins of the first", {
  grDevices::pdf(NULL, width = 8, height = 6)
  on.exit(grDevices::dev.off())
  sources <- c("NW Florida", "Brazil (Bahia)", "Quintana Roo", "Costa Rica")
  margins <- replicate(3, {
    old <- brelmora:::begin_page(4, sources, c("chain 1", "true value"),
                                 title = TRUE)
    on_page <- graphics::par(c("mai", "omi", "pin"))
    graphics::par(old)
    unlist(on_page)
  })
  expect_equal(margins[, 2], margins[, 1])
  expect_equal(margins[, 3], margins[, 1])
})

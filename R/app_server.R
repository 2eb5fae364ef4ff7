# The app's server: it wires the inputs and outputs of the page to the
# plain functions of app_logic_*.R, which do all the work. The state is
# the input read, the fits made (each with the data it was made on, so
# that a fit of other data is never shown as current) and the running
# background jobs.

app_server <- function(data = NULL) {
  function(input, output, session) {
    state <- shiny::reactiveValues(
      input = if (!is.null(data)) app_object_input(data), read = NULL,
      bayes = NULL, ml = NULL, boot = NULL, bayes_job = NULL, boot_job = NULL,
      bayes_outcome = NULL, ml_outcome = NULL, boot_outcome = NULL,
      bayes_percent = 0, boot_percent = 0, download = NULL, covariates = NULL)
    app_serve_data(input, output, session, state)
    analysis <- shiny::reactive(app_current_analysis(input, state))
    tables <- shiny::reactive(app_tables(analysis()))
    app_serve_choice(input, output, state, analysis)
    app_serve_bayes(input, output, session, state, analysis, tables)
    app_serve_ml(input, output, session, state, analysis, tables)
    drawn <- app_serve_results(input, output, session, analysis, tables)
    app_serve_downloads(input, output, session, state, analysis, tables, drawn)
    session$onSessionEnded(function() {
      for (job in shiny::isolate(list(state$bayes_job$job, state$boot_job$job))) {
        if (!is.null(job)) app_cancel_job(job)
      }
    })
  }
}

# The analysis as it stands, in the form app_tables() and app_script()
# take; fits of other data than the chosen are left out.
app_current_analysis <- function(input, state) {
  read <- state$read
  raw <- read$value
  if (is.null(raw)) {
    return(list(input = state$input, data = NULL, level = 0.95,
                no_data = app_no_data_reason(read)))
  }
  chosen <- app_chosen(input, raw)
  selection <- app_select(raw, chosen$pools, chosen$sources)
  data <- selection$value
  current <- function(fit) if (!is.null(data) && identical(fit$data, data)) fit
  groups <- if (!is.null(data)) {
    app_capture(app_parse_groups(input$groups, app_source_names(data)))
  }
  sizes <- app_capture(app_parse_pool_sizes(input$pool_sizes))
  list(input = state$input, pools = chosen$pools, sources = chosen$sources,
       data = data, level = if (is.numeric(input$level)) input$level else NA,
       bayes = current(state$bayes), ml = current(state$ml),
       boot = current(state$boot), groups = groups$value,
       pool_sizes = sizes$value, groups_check = groups, sizes_check = sizes,
       no_data = if (is.null(data)) app_no_data_reason(read, selection))
}

# The pools and sources ticked, NULL for all of them.
app_chosen <- function(input, raw) {
  pools <- as.character(input$pools)
  sources <- as.character(input$sources)
  all_pools <- app_pool_names(raw)
  all_sources <- app_source_names(raw)
  # Before the boxes have been drawn for these data, take everything.
  if (!all(c(pools, sources) %in% c(all_pools, all_sources)) ||
      (length(pools) == 0L && length(sources) == 0L)) {
    return(list(pools = NULL, sources = NULL))
  }
  list(pools = if (!setequal(pools, all_pools)) all_pools[all_pools %in% pools],
       sources = if (!setequal(sources, all_sources)) all_sources[all_sources %in% sources])
}

app_serve_data <- function(input, output, session, state) {
  shiny::observeEvent(input$load_example, {
    shiny::updateRadioButtons(session, "layout", selected = "animals")
    example <- app_example_input()
    example$pool_only <- input$pool_only
    state$input <- example
  })
  shiny::observeEvent(input$upload, {
    upload <- input$upload
    columns <- app_file_columns(upload$datapath, input$sep, input$encoding)
    if (!is.null(columns$error)) {
      state$input <- NULL
      state$read <- columns
      app_update_choices(session, NULL)
      return()
    }
    names <- columns$value
    layout <- app_guess_layout(names)
    pools <- app_preset_pool_columns(names)
    shiny::updateRadioButtons(session, "layout", selected = layout)
    app_update_columns(session, names, pools, names[1])
    state$input <- app_upload_input(upload$datapath, upload$name, layout,
                                    pools, names[1], input$pool_only,
                                    input$sep, input$encoding, names)
  })
  # A change of the reader's settings reads the upload again; another
  # separator or encoding may give other columns, offered afresh.
  shiny::observeEvent(list(input$layout, input$pool_columns,
                           input$haplotype_column, input$pool_only,
                           input$sep, input$encoding), {
    current <- state$input
    if (is.null(current) || identical(current$layout, "object")) return()
    if (isTRUE(current$example)) {
      current$pool_only <- input$pool_only
    } else {
      names <- current$columns
      reread <- !identical(c(input$sep, input$encoding),
                           c(current$sep, current$encoding))
      if (reread) {
        names <- app_file_columns(current$path, input$sep, input$encoding)$value
      }
      # Only columns of this file, never those ticked for another one.
      pools <- intersect(as.character(input$pool_columns), names)
      haplotype <- app_haplotype_choice(input$haplotype_column, names)
      if (reread) {
        if (length(pools) == 0L) pools <- app_preset_pool_columns(names)
        app_update_columns(session, names, pools,
                           if (is.null(haplotype)) "(none)" else haplotype)
      }
      current <- app_upload_input(
        current$path, current$name, input$layout, pools, haplotype,
        input$pool_only, input$sep, input$encoding, names)
    }
    if (!identical(current, state$input)) state$input <- current
  }, ignoreInit = TRUE)
  shiny::observeEvent(state$input, {
    read <- app_read_input(state$input)
    state$read <- read
    app_update_choices(session, read$value)
  })

  output$data_messages <- shiny::renderUI({
    if (is.null(state$read)) {
      return(app_messages_ui(NULL, "Load the example data or upload a CSV file."))
    }
    app_messages_ui(state$read)
  })
  # The first rows of an upload, as the reader's settings read them.
  output$file_preview <- shiny::renderUI({
    current <- state$input
    if (is.null(current$path) || isTRUE(current$example)) return(NULL)
    head <- app_file_head(current$path, current$sep, current$encoding)
    heading <- sprintf("The first rows of %s", current$label)
    if (!is.null(head$value)) {
      heading <- sprintf("%s (%s)", heading, app_file_reading(head$value))
    }
    shiny::tagList(
      shiny::h4(heading),
      shiny::div(class = "app-messages", app_messages_ui(head[c("error", "warnings")])),
      if (!is.null(head$value)) app_html_table(head$value))
  })
  summary <- shiny::reactive({
    shiny::req(state$read$value)
    app_data_summary(state$read$value)
  })
  output$data_overview <- shiny::renderUI({
    s <- summary()
    shiny::tagList(
      shiny::p(shiny::strong(sprintf("%s: %d haplotypes, %d sources, %d pool(s).",
                                     state$input$label, s$haplotypes,
                                     nrow(s$sources), nrow(s$pools)))),
      shiny::fluidRow(
        shiny::column(6, shiny::h4("Pools"), shiny::tableOutput("pools_table")),
        shiny::column(6, shiny::h4("Sources"), shiny::tableOutput("sources_table"))),
      # What was dropped, unless the reader's messages said so already.
      if (length(s$dropped) > 0L && length(state$read$messages) == 0L) {
        shiny::div(class = "app-messages", lapply(s$dropped, function(line) {
          shiny::div(class = "alert alert-info", line)
        }))
      })
  })
  output$pools_table <- shiny::renderTable(summary()$pools, digits = 0)
  output$sources_table <- shiny::renderTable(summary()$sources, digits = 0)
}

# Offers the columns of an upload as its pool columns (`pools` ticked)
# and as its haplotype column (`haplotype` chosen).
app_update_columns <- function(session, names, pools, haplotype) {
  shiny::updateSelectInput(session, "pool_columns", choices = names,
                           selected = pools)
  shiny::updateSelectInput(session, "haplotype_column",
                           choices = c(names, "(none)"), selected = haplotype)
}

# Offers the pools and sources of the data to choose from, all ticked;
# data that could not be read leave nothing to choose.
app_update_choices <- function(session, data) {
  pools <- if (!is.null(data)) app_pool_names(data) else character()
  sources <- if (!is.null(data)) app_source_names(data) else character()
  shiny::updateCheckboxGroupInput(session, "pools", choices = pools,
                                  selected = pools, inline = TRUE)
  shiny::updateCheckboxGroupInput(session, "sources", choices = sources,
                                  selected = sources, inline = TRUE)
}

app_serve_choice <- function(input, output, state, analysis) {
  output$choice_messages <- shiny::renderUI({
    a <- analysis()
    raw <- state$read$value
    if (is.null(raw)) return(NULL)
    chosen <- app_chosen(input, raw)
    selection <- app_select(raw, chosen$pools, chosen$sources)
    shiny::tagList(
      if (!is.null(chosen$pools) || !is.null(chosen$sources)) app_messages_ui(selection),
      if (!is.null(a$groups_check)) app_messages_ui(a$groups_check),
      app_messages_ui(a$sizes_check))
  })
}

app_serve_bayes <- function(input, output, session, state, analysis, tables) {
  app_serve_job(input, state, analysis, "bayes", "msa_bayes", "Bayesian fit",
                settings = function() {
                  app_bayes_settings(input$bayes_model, input$bayes_prior,
                                     input$chains, input$burnin, input$draws,
                                     input$thin, input$bayes_seed,
                                     state$covariates$value)
                },
                args = app_bayes_args)
  app_serve_covariates(input, output, session, state)
  app_job_outputs(output, state, tables, "bayes", "Bayesian fit running")
  output$hyper_title <- app_table_heading(tables, "hyper_summary")
  output$hyper_summary <- shiny::renderTable(tables()$hyper_summary$value,
                                             digits = 3)
}

# The covariate uploads: read afresh whenever one changes, and the prior
# "covariates" offered while they can be used.
app_serve_covariates <- function(input, output, session, state) {
  shiny::observeEvent(list(input$covariates_upload, input$covariates_upload2), {
    files <- lapply(list(input$covariates_upload, input$covariates_upload2),
                    app_uploaded_file)
    state$covariates <- app_read_covariates(files)
    choices <- app_prior_choices(state$covariates$value)
    chosen <- input$bayes_prior
    shiny::updateRadioButtons(session, "bayes_prior", choices = choices,
                              selected = if (chosen %in% choices) chosen else "independent",
                              inline = TRUE)
  }, ignoreInit = TRUE)
  output$covariate_messages <- shiny::renderUI({
    read <- state$covariates
    if (is.null(read)) return(NULL)
    app_messages_ui(read, if (!is.null(read$value))
      app_covariates_note(read$value, input$bayes_prior))
  })
}

# The background job of `what` ("bayes" or "boot"): the button "run_<what>"
# starts `fun` (a package function) on the chosen data with
# `args(settings())`, unless a run is going on; "cancel_<what>" stops it; a
# finished fit is kept in state[[what]].
app_serve_job <- function(input, state, analysis, what, fun, label, settings,
                          args) {
  job_name <- paste0(what, "_job")
  outcome_name <- paste0(what, "_outcome")
  shiny::observeEvent(input[[paste0("run_", what)]], {
    data <- analysis()$data
    if (is.null(data)) {
      state[[outcome_name]] <- list(error = analysis()$no_data)
      return()
    }
    if (!is.null(state[[job_name]])) return()  # the bar shows the run going on
    chosen <- settings()
    started <- app_capture(app_start_job(fun, data, args(chosen)))
    state[[outcome_name]] <- started[c("error", "messages", "warnings")]
    if (is.null(started$value)) return()
    state[[paste0(what, "_percent")]] <- 0
    state[[job_name]] <- list(job = started$value, settings = chosen, data = data)
  })
  shiny::observeEvent(input[[paste0("cancel_", what)]], {
    running <- state[[job_name]]
    if (is.null(running)) return()
    app_cancel_job(running$job)
    state[[job_name]] <- NULL
    state[[outcome_name]] <- list(messages = sprintf("The %s was cancelled.", label))
  })
  app_poll(state, what, function(running, result) {
    state[[what]] <- list(settings = running$settings, fit = result$value,
                          data = running$data)
  })
}

# What the tab of a background job shows: its progress bar while it runs,
# its messages and those of its summary table, and that table.
app_job_outputs <- function(output, state, tables, what, running_label) {
  table <- paste0(what, "_summary")
  output[[paste0(what, "_status")]] <- shiny::renderUI({
    if (!is.null(state[[paste0(what, "_job")]])) {
      app_progress_ui(running_label, state[[paste0(what, "_percent")]])
    }
  })
  output[[paste0(what, "_messages")]] <- shiny::renderUI({
    shiny::tagList(app_messages_ui(state[[paste0(what, "_outcome")]]),
                   app_messages_ui(tables()[[table]]))
  })
  output[[paste0(what, "_title")]] <- app_table_heading(tables, table)
  output[[table]] <- shiny::renderTable(tables()[[table]]$value, digits = 3)
}

# Polls the background job of `what` ("bayes" or "boot") while it runs;
# when it ends, keeps its outcome and hands a fit to `keep`.
app_poll <- function(state, what, keep) {
  job_name <- paste0(what, "_job")
  shiny::observe({
    running <- state[[job_name]]
    if (is.null(running)) return()
    polled <- app_poll_job(running$job)
    if (polled$state == "running") {
      state[[paste0(what, "_percent")]] <- polled$percent
      shiny::invalidateLater(250)
      return()
    }
    state[[job_name]] <- NULL
    state[[paste0(what, "_outcome")]] <- polled$result
    if (!is.null(polled$result$value)) keep(running, polled$result)
  })
}

app_serve_ml <- function(input, output, session, state, analysis, tables) {
  shiny::observeEvent(input$run_ml, {
    data <- analysis()$data
    if (is.null(data)) {
      state$ml_outcome <- list(error = analysis()$no_data)
      return()
    }
    settings <- app_ml_settings(input$ml_model)
    fitted <- app_run_ml(data, settings)
    state$ml_outcome <- fitted
    if (!is.null(fitted$value)) {
      state$ml <- list(settings = settings, fit = fitted$value, data = data)
    }
  })
  app_serve_job(input, state, analysis, "boot", "msa_boot", "bootstrap",
                settings = function() {
                  app_boot_settings(input$ml_model, input$nboot, input$boot_seed)
                },
                args = app_boot_args)
  output$ml_messages <- shiny::renderUI({
    shiny::tagList(app_messages_ui(state$ml_outcome),
                   app_messages_ui(tables()$ml_summary))
  })
  output$ml_title <- app_table_heading(tables, "ml_summary")
  output$ml_summary <- shiny::renderTable(tables()$ml_summary$value, digits = 3)
  app_job_outputs(output, state, tables, "boot", "Bootstrap running")
}

# The heading of a fit's table, with the level of its intervals, once the
# table is there.
app_table_heading <- function(tables, name) {
  shiny::renderUI({
    table <- tables()[[name]]$value
    if (!is.null(table)) {
      shiny::h4(sprintf(app_fit_headings[[name]], 100 * attr(table, "level")))
    }
  })
}

app_fit_headings <- c(
  bayes_summary = "Posterior summary, %g%% credible intervals",
  hyper_summary = "Parameters of the prior, %g%% credible intervals",
  ml_summary = "Maximum likelihood, %g%% profile-likelihood intervals",
  boot_summary = "Bootstrap, %g%% percentile intervals")

app_serve_results <- function(input, output, session, analysis, tables) {
  shiny::observe({
    a <- analysis()
    kinds <- app_plot_kinds(a)
    chosen <- shiny::isolate(input$plot_kind)
    shiny::updateSelectInput(session, "plot_kind", choices = kinds,
                             selected = if (chosen %in% kinds) chosen)
    pools <- if (!is.null(a$bayes$fit)) fit_pools(a$bayes$fit) else character()
    shiny::updateSelectInput(session, "plot_pool", choices = pools,
                             selected = shiny::isolate(input$plot_pool))
  })
  drawn <- shiny::reactive({
    a <- analysis()
    kind <- input$plot_kind
    if (is.null(kind) || !kind %in% app_plot_kinds(a)) return(NULL)
    list(analysis = a, kind = kind, pool = input$plot_pool)
  })
  output$plot <- shiny::renderPlot({
    plot <- drawn()
    if (is.null(plot)) {
      graphics::plot.new()
      graphics::text(0.5, 0.5, "Run a fit to see its plots.")
      return(invisible(NULL))
    }
    app_draw_plot(plot$analysis, plot$kind, plot$pool)
  }, res = 96)
  output$result_tables <- shiny::renderUI({
    shown <- tables()[intersect(c("comparison", "assignment", "groups",
                                  "destinations"), names(tables()))]
    lapply(names(shown), function(name) {
      table <- shown[[name]]
      shiny::div(
        id = paste0("table_", name),
        shiny::h4(app_table_titles[[name]]),
        shiny::div(class = "app-messages", app_messages_ui(table)),
        if (!is.null(table$value)) {
          app_html_table(if (name == "assignment") {
            app_assignment_wide(table$value)
          } else table$value)
        })
    })
  })
  drawn
}

# A table as HTML with three decimals, as renderTable() shows it; the
# tags escape every cell.
app_html_table <- function(table) {
  table <- as.data.frame(table)
  numeric <- vapply(table, is.double, logical(1))
  table[numeric] <- lapply(table[numeric], function(x) {
    ifelse(is.na(x), "", formatC(x, format = "f", digits = 3))
  })
  cells <- as.matrix(table)
  shiny::tags$table(
    class = "table table-condensed table-striped",
    shiny::tags$thead(shiny::tags$tr(lapply(names(table), shiny::tags$th))),
    shiny::tags$tbody(lapply(seq_len(nrow(cells)), function(i) {
      shiny::tags$tr(lapply(cells[i, ], shiny::tags$td))
    })))
}

app_serve_downloads <- function(input, output, session, state, analysis,
                                tables, drawn) {
  ready <- shiny::reactive(app_ready_tables(tables()))
  shiny::observe({
    choices <- stats::setNames(ready(), app_table_titles[ready()])
    selected <- app_table_choice(ready(), shiny::isolate(input$table_choice))
    shiny::updateSelectInput(session, "table_choice", choices = choices,
                             selected = selected)
    # What the last download said was of the tables before.
    state$download <- NULL
  })
  # Every download writes through a plain function. A failure is told on
  # the tab and serves no file at all (the browser reports the download as
  # failed), never an empty or partial one.
  guarded <- function(write) {
    function(file) {
      outcome <- app_capture(write(file))
      state$download <- outcome
      if (!is.null(outcome$error)) unlink(file)
    }
  }
  # The table chosen, or the first while the choice is not yet on the page.
  table_choice <- function() app_table_choice(ready(), input$table_choice)
  output$download_table <- shiny::downloadHandler(
    filename = function() {
      name <- table_choice()
      app_table_file(if (is.null(name)) "table" else name)
    },
    content = guarded(function(file) {
      app_download_table(tables(), table_choice(), file)
    }))
  plot_download <- function(format) {
    shiny::downloadHandler(
      filename = function() sprintf("brelmora_%s.%s", input$plot_kind, format),
      content = guarded(function(file) {
        plot <- drawn()
        if (is.null(plot)) abort_argument("no plot to download yet", "plot")
        app_save_plot(file, format, plot$analysis, plot$kind, plot$pool)
      }))
  }
  output$download_png <- plot_download("png")
  output$download_pdf <- plot_download("pdf")
  output$download_coda <- shiny::downloadHandler(
    filename = function() "brelmora_coda.zip",
    content = guarded(function(file) {
      fit <- analysis()$bayes$fit
      if (is.null(fit)) abort_argument("run the Bayesian fit first", "fit")
      app_write_coda_zip(fit, file)
    }))
  output$download_script <- shiny::downloadHandler(
    filename = function() "brelmora_analysis.R",
    content = guarded(function(file) app_write_script(analysis(), file)))
  output$data_download <- shiny::renderUI({
    if (identical(state$input$layout, "object")) {
      shiny::tagList(shiny::p(class = "app-help",
                              "The script reads the data from this file:"),
                     shiny::downloadButton("download_data", "Data (RDS)"))
    }
  })
  output$download_data <- shiny::downloadHandler(
    filename = function() "brelmora_data.rds",
    content = guarded(function(file) saveRDS(state$input$object, file)))
  output$download_messages <- shiny::renderUI(app_messages_ui(state$download))
}

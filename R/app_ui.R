# The app's page: one tab per step of the analysis. The ids of the inputs
# and outputs are the names the server and the browser test use.

app_ui <- function() {
  shiny::navbarPage(
    title = "brelmora: mixed stock analysis", id = "tab",
    header = shiny::tags$head(shiny::tags$style(app_css)),
    app_data_tab(), app_bayes_tab(), app_ml_tab(), app_results_tab(),
    app_downloads_tab())
}

app_css <- "
  .app-messages .alert { margin: 6px 0; padding: 8px 12px; white-space: pre-wrap; }
  .app-progress { margin: 10px 0; }
  .app-help { color: #555; font-size: 90%; }
  table.table { font-size: 90%; width: auto; }
  table.table td, table.table th { padding-right: 18px; }
"

app_data_tab <- function() {
  shiny::tabPanel(
    "Data", value = "data",
    shiny::sidebarLayout(
      shiny::sidebarPanel(
        shiny::actionButton("load_example", "Load the example data",
                            class = "btn-primary"),
        shiny::p(class = "app-help",
                 "Three feeding grounds and four rookeries, one row per animal."),
        shiny::hr(),
        shiny::fileInput("upload", "Or upload a CSV file",
                         accept = c(".csv", "text/csv", "text/plain")),
        shiny::fluidRow(
          shiny::column(6, shiny::selectInput("sep", "Separator",
                                              app_separators)),
          shiny::column(6, shiny::selectInput("encoding", "Encoding",
                                              app_encodings))),
        shiny::radioButtons("layout", "Layout of the file",
                            c("Counts: one row per haplotype" = "counts",
                              "One row per animal (haplotype, sample, type)" = "animals")),
        shiny::conditionalPanel(
          "input.layout == 'counts'",
          shiny::selectInput("pool_columns", "Pool column(s)", choices = NULL,
                             multiple = TRUE),
          shiny::p(class = "app-help",
                   "Every column that counts a pool; the other columns",
                   "are sources. No column is taken for a pool unless you",
                   "choose it (a column named 'pool' is chosen at first)."),
          shiny::selectInput("haplotype_column", "Haplotype column",
                             choices = NULL)),
        shiny::radioButtons("pool_only", "Haplotypes seen only in the pools",
                            c("Drop them" = "drop", "Keep them" = "keep"),
                            inline = TRUE)),
      shiny::mainPanel(
        shiny::div(class = "app-messages", shiny::uiOutput("data_messages")),
        shiny::uiOutput("file_preview"),
        shiny::uiOutput("data_overview"),
        shiny::hr(),
        shiny::h4("What to analyse"),
        shiny::fluidRow(
          shiny::column(4, shiny::checkboxGroupInput("pools", "Pools")),
          shiny::column(4, shiny::checkboxGroupInput("sources", "Sources")),
          shiny::column(4, shiny::numericInput("level", "Interval level",
                                               0.95, min = 0.5, max = 0.999,
                                               step = 0.05))),
        shiny::fluidRow(
          shiny::column(6, shiny::textAreaInput(
            "groups", "Reporting groups (one a line: name: source, source)",
            rows = 3, placeholder = "north: NW Florida, Quintana Roo")),
          shiny::column(6, shiny::textAreaInput(
            "pool_sizes", "Pool sizes, for where each source's animals go (one a line: pool: size)",
            rows = 3, placeholder = "Florida Bay: 12000"))),
        shiny::div(class = "app-messages", shiny::uiOutput("choice_messages")))))
}

app_bayes_tab <- function() {
  shiny::tabPanel(
    "Bayesian fit", value = "bayes",
    shiny::sidebarLayout(
      shiny::sidebarPanel(
        shiny::radioButtons("bayes_model", "Model",
                            c("Full" = "full", "Conditional" = "conditional"),
                            inline = TRUE),
        shiny::radioButtons("bayes_prior", "Prior of the contributions",
                            app_prior_choices(), inline = TRUE),
        shiny::fileInput("covariates_upload", "Covariates of the sources (CSV)",
                         accept = c(".csv", "text/csv", "text/plain")),
        shiny::fileInput("covariates_upload2",
                         "A second table of covariates (CSV, optional)",
                         accept = c(".csv", "text/csv", "text/plain")),
        shiny::p(class = "app-help",
                 "A table of the sources (a 'source' column and a column of",
                 "numbers per covariate, such as log rookery sizes), or of",
                 "every pool and source ('pool' and 'source' columns, such",
                 "as distances); comma-separated. Once they are read, the",
                 "prior 'Covariates' explains the contributions by them."),
        shiny::div(class = "app-messages", shiny::uiOutput("covariate_messages")),
        shiny::numericInput("chains", "Chains (blank: one per source)", NA,
                            min = 1, step = 1),
        shiny::numericInput("burnin", "Burn-in sweeps", 1000, min = 0, step = 100),
        shiny::numericInput("draws", "Draws per chain", 1000, min = 1, step = 100),
        shiny::numericInput("thin", "Thinning", 1, min = 1, step = 1),
        shiny::numericInput("bayes_seed", "Seed", 1, step = 1),
        shiny::actionButton("run_bayes", "Run the Bayesian fit",
                            class = "btn-primary"),
        shiny::actionButton("cancel_bayes", "Cancel")),
      shiny::mainPanel(
        shiny::uiOutput("bayes_status"),
        shiny::div(class = "app-messages", shiny::uiOutput("bayes_messages")),
        shiny::uiOutput("bayes_title"),
        shiny::tableOutput("bayes_summary"),
        shiny::uiOutput("hyper_title"),
        shiny::tableOutput("hyper_summary"))))
}

app_ml_tab <- function() {
  shiny::tabPanel(
    "Maximum likelihood", value = "ml",
    shiny::sidebarLayout(
      shiny::sidebarPanel(
        shiny::radioButtons("ml_model", "Model",
                            c("Full" = "full", "Conditional" = "conditional"),
                            inline = TRUE),
        shiny::actionButton("run_ml", "Run the ML fit", class = "btn-primary"),
        shiny::hr(),
        shiny::numericInput("nboot", "Bootstrap replicates", 200, min = 2,
                            step = 100),
        shiny::numericInput("boot_seed", "Bootstrap seed", 1, step = 1),
        shiny::actionButton("run_boot", "Run the bootstrap"),
        shiny::actionButton("cancel_boot", "Cancel")),
      shiny::mainPanel(
        shiny::div(class = "app-messages", shiny::uiOutput("ml_messages")),
        shiny::uiOutput("ml_title"),
        shiny::tableOutput("ml_summary"),
        shiny::uiOutput("boot_status"),
        shiny::div(class = "app-messages", shiny::uiOutput("boot_messages")),
        shiny::uiOutput("boot_title"),
        shiny::tableOutput("boot_summary"))))
}

app_results_tab <- function() {
  shiny::tabPanel(
    "Results", value = "results",
    shiny::fluidRow(
      shiny::column(4, shiny::selectInput("plot_kind", "Plot", choices = NULL)),
      shiny::column(4, shiny::conditionalPanel(
        "input.plot_kind == 'trace' || input.plot_kind == 'density'",
        shiny::selectInput("plot_pool", "Pool", choices = NULL)))),
    shiny::tabsetPanel(
      id = "results_view",
      shiny::tabPanel("Plot", value = "plot",
                      shiny::plotOutput("plot", height = "560px")),
      shiny::tabPanel("Tables", value = "tables",
                      shiny::uiOutput("result_tables"))))
}

app_downloads_tab <- function() {
  shiny::tabPanel(
    "Downloads", value = "downloads",
    shiny::fluidRow(shiny::column(
      8,
      shiny::h4("Tables"),
      shiny::selectInput("table_choice", "Table", choices = NULL),
      shiny::downloadButton("download_table", "Download the table (CSV)"),
      shiny::h4("Plot"),
      shiny::p(class = "app-help", "The plot chosen on the Results tab."),
      shiny::downloadButton("download_png", "PNG"),
      shiny::downloadButton("download_pdf", "PDF"),
      shiny::h4("Bayesian draws"),
      shiny::downloadButton("download_coda", "CODA files (zip)"),
      shiny::h4("Reproduce the analysis"),
      shiny::p(class = "app-help",
               "An R script that repeats the analysis with brelmora's functions.",
               "Put it in the folder of the data file (and of the",
               "covariate files, if any) and run",
               shiny::code("Rscript brelmora_analysis.R"), "."),
      shiny::downloadButton("download_script", "R script"),
      shiny::uiOutput("data_download"),
      shiny::div(class = "app-messages", shiny::uiOutput("download_messages")))))
}

# The messages, warnings and error of a step as alerts.
app_messages_ui <- function(captured, note = NULL) {
  alert <- function(kind, text) {
    shiny::div(class = paste("alert", kind), role = "alert", text)
  }
  shiny::tagList(
    lapply(note, function(m) alert("alert-info", m)),
    lapply(captured$messages, function(m) alert("alert-info", m)),
    lapply(captured$warnings, function(m) alert("alert-warning", paste("Warning:", m))),
    if (!is.null(captured$error)) alert("alert-danger", paste("Error:", captured$error)))
}

# A progress bar at `percent`.
app_progress_ui <- function(label, percent) {
  shiny::div(
    class = "app-progress",
    shiny::div(sprintf("%s: %.0f%%", label, percent)),
    shiny::div(class = "progress",
               shiny::div(class = "progress-bar", role = "progressbar",
                          style = sprintf("width: %.0f%%", percent))))
}

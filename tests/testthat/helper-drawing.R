# What an expression draws: the arguments of every call of graphics::polygon(),
# graphics::segments() and graphics::legend() (drawn ones), in order, on a
# null device.
drawn <- function(expr) {
  seen <- list(polygon = list(), segments = list(), legend = list())
  record <- function(what, args) seen[[what]][[length(seen[[what]]) + 1]] <<- args
  ns <- asNamespace("graphics")
  suppressMessages({
    trace("polygon", where = ns, print = FALSE,
          tracer = bquote(.(record)("polygon", list(x = x, y = y, col = col, border = border,
                                                    lwd = list(...)$lwd))))
    trace("segments", where = ns, print = FALSE,
          tracer = bquote(.(record)("segments", list(x0 = x0, y0 = y0, x1 = x1, y1 = y1,
                                                     col = col))))
    trace("legend", where = ns, print = FALSE,
          tracer = bquote(if (plot) .(record)("legend", list(x = x, legend = legend, fill = fill))))
  })
  on.exit(suppressMessages({
    untrace("polygon", where = ns)
    untrace("segments", where = ns)
    untrace("legend", where = ns)
  }))
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off(), add = TRUE)
  force(expr)
  seen
}

# The triangles of a domain as plot() outlines them: corners in order, each
# triangle closed by NA.
triangle_outlines <- function(tb) {
  idx <- rbind(tb$triangles$v0, tb$triangles$v1, tb$triangles$v2, NA)
  list(x = tb$vertices$x[idx], y = tb$vertices$y[idx])
}

# plot()'s default palette, whose first colour marks the smallest value and
# whose last the largest.
default_palette <- grDevices::hcl.colors(64, "viridis")

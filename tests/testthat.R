library(testthat)
library(vorabel)

test_check("vorabel")

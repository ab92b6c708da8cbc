-- A script that fails on its fifth line, so the run must exit non-zero and name that line.
local docs = app.Documents
local doc = docs:Add("Part")
doc.Product.PartNumber = "P-1"
error("the part could not be checked")

-- Save a new product with its parts and its drawing into the PDM as a user does: the documents built on disk
-- in the PDM's work folder, the drawing opened with what it shows, "KORVtiConnect" with the PDM's login
-- answered, then "KORVtiSave" on the drawing, and what the user saw.
--
--   VANTOREL_INSTALL=DIR korva run examples/save.lua [FOLDER] [PASSWORD]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`; PASSWORD is its user's ("secret" when none is
-- given); FOLDER holds the documents (the installation's work folder when none is given). The documents are
-- built there when FOLDER has none yet; run again, the script saves the same, unchanged, documents again.

local example = require("lib.korva_example")

local install = os.getenv("VANTOREL_INSTALL")
local folder = arg[1] or (install and install .. "/work") or host.temp_folder("korva-save")
local password = arg[2] or "secret"
-- A product of two parts and its drawing, written to disk.
local drawing_path = example.build_product(folder, "Bracket", true)

example.open(drawing_path)

example.connect(password)

local mark = #host.journal()
example.command("KORVtiSave")
for _, line in ipairs(example.shown_since(mark)) do print("  " .. line) end
example.command("KORVtiDisconnect")

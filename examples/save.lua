-- Save a new product with its parts and its drawing into the PDM as a user does: the documents built on disk
-- in the PDM's work folder, the drawing opened with what it shows, "KORVtiConnect" with the PDM's login
-- answered, then "KORVtiSave" on the drawing, what the user saw and what changed (in the PDM too, when
-- KORVA_PDM_SHOW names a command that prints `vantorel-admin show` of the installation).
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

local before = example.state(folder)
example.tell_pdm_setup(before)
local mark = example.mark()
example.command("KORVtiSave")
example.tell_seen(mark, "  ")
example.tell_changes(before, example.state(folder), "  ")
example.command("KORVtiDisconnect")

-- Connect and disconnect as a user does: a small product on disk, opened in the session, the command
-- "KORVtiConnect" with the PDM's login answered, what the user sees while connected (the status bar, the
-- PDM state over the product tree's nodes), then "KORVtiDisconnect".
--
--   VANTOREL_INSTALL=DIR korva run examples/connect.lua [FOLDER] [PASSWORD] [--build-only]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`; PASSWORD is its user's ("secret" when none is
-- given); FOLDER holds the documents (a new temporary folder when none is given). The product is built there
-- when FOLDER has none yet; with --build-only the script stops after building it, so that the PDM can be
-- given some of its files first (`vantorel-admin document add DIR FOLDER/Plate.KORPart --check-in`).

local example = require("lib.korva_example")

local folder = arg[1] or host.temp_folder("korva-connect")
local password = arg[2] or "secret"
local build_only = arg[3] == "--build-only"
-- A product of two parts, written to disk.
local product_path = example.build_product(folder, "Hinge", false)
if build_only then return end

local opened = example.open(product_path)

local function find(lines, pattern)
  for _, line in ipairs(lines) do
    if line:find(pattern) then return line end
  end
end
-- The product tree as the host draws it, each node with the PDM state mask drawn over its icon.
local function print_tree(doc) example.print_tree(doc, "  ", true) end

print("Tree before connecting:")
print_tree(opened)

local mark = example.mark()
example.connect(password)
local seen = example.shown_since(mark)
example.tell_seen(mark, "  ")
-- The status bar follows the connection; a refused connect ends in the failure box "Vantorel" instead.
local connected = find(seen, 'statusbar text "PDM" text="Connected"') and not find(seen, '"Vantorel"')
print("Connected: " .. (connected and "yes" or "no"))
print("Tree while connected:")
print_tree(opened)

mark = example.mark()
example.command("KORVtiDisconnect")
seen = example.shown_since(mark)
example.tell_seen(mark, "  ")
print("Disconnected: " .. (find(seen, 'statusbar text "PDM" text="Not connected"') and "yes" or "no"))
print("Tree after disconnecting:")
print_tree(opened)

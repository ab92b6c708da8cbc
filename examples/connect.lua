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

local folder = arg[1] or host.temp_folder("korva-connect")
local password = arg[2] or "secret"
local build_only = arg[3] == "--build-only"
local docs = app.Documents
local product_path = folder .. "/Hinge.KORProduct"

local function exists(path)
  local file = io.open(path)
  if file then file:close() end
  return file ~= nil
end

-- A product of two parts, written to disk.
if not exists(product_path) then
  local parts = {}
  for _, number in ipairs({"Plate", "Pin"}) do
    local doc = docs:Add("Part")
    doc.Product.PartNumber = number
    doc:SaveAs(folder .. "/" .. number .. ".KORPart")
    parts[#parts + 1] = doc
  end
  local assembly = docs:Add("Product")
  assembly.Product.PartNumber = "Hinge"
  for _, doc in ipairs(parts) do assembly.Product:AddComponent(doc) end
  assembly:SaveAs(product_path)
  assembly:Close()
  for _, doc in ipairs(parts) do doc:Close() end
  print("Built " .. product_path)
end
if build_only then return end

local opened = docs:Open(product_path)
print(("Opened %s: %d documents in session"):format(opened.Name, docs.Count))

-- What the user saw since the mark: the windows shown, each with its text and how it was answered.
local function shown_since(mark)
  local lines = host.journal()
  local seen = {}
  for i = mark + 1, #lines do seen[#seen + 1] = lines[i] end
  return seen
end
local function find(lines, pattern)
  for _, line in ipairs(lines) do
    if line:find(pattern) then return line end
  end
end
-- The product tree as the host draws it, each node with the PDM state mask drawn over its icon.
local function print_tree(doc)
  for _, node in ipairs(host.tree(doc)) do
    local mask = node.mask ~= "" and node.mask or "no PDM state"
    print(("  %s%s %s: %s (short help \"%s\")"):format(("  "):rep(node.depth), node.kind, node.name, mask,
                                                      node.short_help))
  end
end

print("Tree before connecting:")
print_tree(opened)

-- The PDM's own login dialog is answered as the user would type it.
host.answer("VantorelLogin", ('type Login "admin", type Password "%s", OK'):format(password))
local mark = #host.journal()
print("Command KORVtiConnect: " .. host.command("KORVtiConnect"))
host.settle()
local seen = shown_since(mark)
for _, line in ipairs(seen) do print("  " .. line) end
-- The status bar follows the connection; a refused connect ends in the failure box "Vantorel" instead.
local connected = find(seen, 'statusbar text "PDM" text="Connected"') and not find(seen, '"Vantorel"')
print("Connected: " .. (connected and "yes" or "no"))
print("Tree while connected:")
print_tree(opened)

mark = #host.journal()
print("Command KORVtiDisconnect: " .. host.command("KORVtiDisconnect"))
host.settle()
seen = shown_since(mark)
for _, line in ipairs(seen) do print("  " .. line) end
print("Disconnected: " .. (find(seen, 'statusbar text "PDM" text="Not connected"') and "yes" or "no"))
print("Tree after disconnecting:")
print_tree(opened)

-- Connect and disconnect as a user does: a small product on disk, opened in the session, the command
-- "KORVtiConnect" with the PDM's login answered, the state the user sees, then "KORVtiDisconnect".
--
--   VANTOREL_INSTALL=DIR korva run examples/connect.lua [FOLDER] [PASSWORD]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`; PASSWORD is its user's ("secret" when none is
-- given); FOLDER receives the documents (a new temporary folder when none is given).

local folder = arg[1] or host.temp_folder("korva-connect")
local password = arg[2] or "secret"
local docs = app.Documents

-- A product of two parts, written to disk and opened again from there.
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
assembly:SaveAs(folder .. "/Hinge.KORProduct")
assembly:Close()
for _, doc in ipairs(parts) do doc:Close() end
local opened = docs:Open(folder .. "/Hinge.KORProduct")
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

-- The PDM's own login dialog is answered as the user would type it.
host.answer("VantorelLogin", ('type Login "admin", type Password "%s", OK'):format(password))
local mark = #host.journal()
print("Command KORVtiConnect: " .. host.command("KORVtiConnect"))
host.settle()
local seen = shown_since(mark)
for _, line in ipairs(seen) do print("  " .. line) end
-- A refused connect always ends in the failure box "Vantorel"; a cancelled login shows no box.
local failed = find(seen, '"Vantorel"')
local logged = find(seen, '"VantorelLogin" %-> .* OK')
print("Connected: " .. ((logged and not failed) and "yes" or "no"))

mark = #host.journal()
print("Command KORVtiDisconnect: " .. host.command("KORVtiDisconnect"))
host.settle()
for _, line in ipairs(shown_since(mark)) do print("  " .. line) end
print("Disconnected")

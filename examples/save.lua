-- Save a new product with its parts and its drawing into the PDM as a user does: the documents built on disk
-- in the PDM's work folder, the drawing opened with what it shows, "KORVtiConnect" with the PDM's login
-- answered, then "KORVtiSave" on the drawing, and what the user saw.
--
--   VANTOREL_INSTALL=DIR korva run examples/save.lua [FOLDER] [PASSWORD]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`; PASSWORD is its user's ("secret" when none is
-- given); FOLDER holds the documents (the installation's work folder when none is given). The documents are
-- built there when FOLDER has none yet; run again, the script saves the same, unchanged, documents again.

local install = os.getenv("VANTOREL_INSTALL")
local folder = arg[1] or (install and install .. "/work") or host.temp_folder("korva-save")
local password = arg[2] or "secret"
local docs = app.Documents
local drawing_path = folder .. "/Bracket.KORDrawing"

local function exists(path)
  local file = io.open(path)
  if file then file:close() end
  return file ~= nil
end

-- A product of two parts and its drawing, written to disk.
if not exists(drawing_path) then
  local parts = {}
  for _, number in ipairs({"Plate", "Pin"}) do
    local doc = docs:Add("Part")
    doc.Product.PartNumber = number
    doc:SaveAs(folder .. "/" .. number .. ".KORPart")
    parts[#parts + 1] = doc
  end
  local assembly = docs:Add("Product")
  assembly.Product.PartNumber = "Bracket"
  for _, doc in ipairs(parts) do assembly.Product:AddComponent(doc) end
  assembly:SaveAs(folder .. "/Bracket.KORProduct")
  local drawing = docs:Add("Drawing")
  drawing.Drawing:AddSheet("Sheet.1")
  drawing.Drawing:AddView("Sheet.1", "Front view", assembly)
  drawing:SaveAs(drawing_path)
  drawing:Close()
  assembly:Close()
  for _, doc in ipairs(parts) do doc:Close() end
  print("Built " .. drawing_path)
end

local opened = docs:Open(drawing_path)
print(("Opened %s: %d documents in session"):format(opened.Name, docs.Count))

local function shown_since(mark)
  local lines = host.journal()
  local seen = {}
  for i = mark + 1, #lines do seen[#seen + 1] = lines[i] end
  return seen
end

host.answer("VantorelLogin", ('type Login "admin", type Password "%s", OK'):format(password))
print("Command KORVtiConnect: " .. host.command("KORVtiConnect"))
host.settle()

local mark = #host.journal()
print("Command KORVtiSave: " .. host.command("KORVtiSave"))
host.settle()
for _, line in ipairs(shown_since(mark)) do print("  " .. line) end
print("Command KORVtiDisconnect: " .. host.command("KORVtiDisconnect"))
host.settle()

-- The main job's first part: build a small product of parts and its drawing on disk, open them in a fresh
-- session, and show what the session holds and what the user interface showed.
--
--   korva run [--journal] examples/demo.lua [FOLDER]
--
-- FOLDER receives the documents (a new temporary folder when none is given).

local folder = arg[1] or host.temp_folder("korva-demo")
local docs = app.Documents

local function part(number, description)
  local doc = docs:Add("Part")
  local product = doc.Product
  product.PartNumber = number
  product.Description = description
  product.Revision = "A"
  doc:SaveAs(folder .. "/" .. number .. ".KORPart")
  return doc
end

-- 1. The parts, the product that holds them and its drawing, written to disk.
print("Building the product in " .. folder)
local housing = part("Housing", "cast housing")
local shaft = part("Shaft", "drive shaft")
local bolt = part("Bolt-M8", "hex bolt M8x20")

local gearbox = docs:Add("Product")
gearbox.Product.PartNumber = "Gearbox"
gearbox.Product.Description = "two-stage gearbox"
gearbox.Product:AddComponent(housing)
gearbox.Product:AddComponent(shaft)
for i = 1, 4 do
  local name = gearbox.Product:AddComponent(bolt)
  gearbox.Product:SetPosition(name, {1, 0, 0, 0, 1, 0, 0, 0, 1, 40 * i, 0, 12})
end
gearbox:SetProperty("Project", "Demo")
gearbox:SaveAs(folder .. "/Gearbox.KORProduct")

-- Its drawing: one sheet, a view of the product and a title block whose number shows the part number.
local drawing = docs:Add("Drawing")
local sheets = drawing.Drawing
sheets:AddSheet("Sheet.1")
sheets:SetSheetFormat("Sheet.1", "A3")
sheets:AddView("Sheet.1", "Front view", gearbox)
sheets:AddText("Sheet.1", "Front view", "TitleNumber", gearbox.Product.PartNumber)
sheets:SetLink("Sheet.1", "Front view", "TitleNumber", "PartNumber")
sheets:AddText("Sheet.1", "Front view", "TitleDescription", gearbox.Product.Description)
drawing:SaveAs(folder .. "/Gearbox.KORDrawing")

-- 2. A fresh start: close everything, then open the drawing from disk with what it points to.
drawing:Close()
gearbox:Close()
for _, doc in ipairs({housing, shaft, bolt}) do doc:Close() end
assert(docs.Count == 0, "documents left in session")

local opened = docs:Open(folder .. "/Gearbox.KORDrawing")
print(("Opened %s: %d documents in session"):format(opened.Name, docs.Count))

-- 3. The module's automation objects, as scripts reach them by name.
local reached = {}
for _, name in ipairs({"KORVtiVB", "KORVtiVBExtensions", "KORVtiLargeAssemblyInterop"}) do
  if pcall(app.GetItem, app, name) then reached[#reached + 1] = name end
end
print("Automation objects of the module: " .. (#reached > 0 and table.concat(reached, ", ") or "none in this version"))

-- 4. What the session holds.
print("The session holds:")
for i = 1, docs.Count do
  local doc = docs:Item(i)
  local product = doc.Type ~= "KORDrawing" and doc.Product or nil
  print(("  %d. %s (%s) part number %s%s"):format(i, doc.Name, doc.Type, product and product.PartNumber or "-",
    doc.Saved and "" or ", modified"))
  if doc.Type == "KORDrawing" then
    local d = doc.Drawing
    for _, sheet in ipairs(d.Sheets) do
      for _, view in ipairs(d:Views(sheet)) do
        print(("       %s (%s) / %s shows %s"):format(sheet, d:SheetFormat(sheet), view, d:ViewedDocument(sheet, view)))
        for _, text in ipairs(d:Texts(sheet, view)) do
          print(("         %s = %q"):format(text, d:Text(sheet, view, text)))
        end
      end
    end
  end
  if product then
    for _, instance in ipairs(product.Instances) do
      local position = product:Position(instance)
      print(("       %s -> %s at (%g, %g, %g)"):format(instance, product:ReferenceOf(instance), position[10],
        position[11], position[12]))
    end
  end
end
print("Active document: " .. app.ActiveDocument.Name)

-- 5. What the user interface showed: nothing here, since no command ran; the module's commands work on a
-- connection to the PDM.
local shown = host.journal()
if #shown == 0 then
  print("The user interface showed no window: the module's commands (KORVtiConnect, KORVtiSave, the life-cycle")
  print("commands...) work on a connection to the PDM, which this session does not make.")
else
  print("What the user interface showed:")
  for _, line in ipairs(shown) do print("  " .. line) end
end

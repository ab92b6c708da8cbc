-- Save a part as another document type as a user does: the part built on disk in the PDM's work folder and
-- saved into the PDM, then "KORVtiSaveAsType" with its dialog answered (the type picked, the link to the
-- original document kept), the PDM's save dialog answered in turn, and what the user saw.
--
--   VANTOREL_INSTALL=DIR korva run examples/save_as_type.lua [TYPE] [FILENAME] [REPLACE] [PASSWORD]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`. TYPE is the target type (line of the dialog's
-- list, "cgr" when none is given); FILENAME, when given and not "-", is typed in the PDM's save dialog as the
-- new file's name, and "cancel" cancels that dialog; REPLACE ("yes" or "no", "no" when none is given)
-- answers the question whether an existing file is replaced. PASSWORD is the PDM user's ("secret" when none
-- is given). The part is built and saved into the PDM on the first run only.

local example = require("lib.korva_example")

local install = os.getenv("VANTOREL_INSTALL")
local folder = (install and install .. "/work") or host.temp_folder("korva-save-as-type")
local target = arg[1] or "cgr"
local typed = arg[2] or "-"
local replace = arg[3] or "no"
local password = arg[4] or "secret"
local docs = app.Documents
local part_path = folder .. "/Plate.KORPart"

local built = false
if not example.exists(part_path) then
  local doc = docs:Add("Part")
  doc.Product.PartNumber = "Plate"
  doc:SaveAs(part_path)
  doc:Close()
  built = true
  print("Built " .. part_path)
end

local part = docs:Open(part_path)
print(("Opened %s"):format(part.Name))

example.connect(password)
if built then example.command("KORVtiSave") end

-- The dialog lists the target types in the exchange table's order.
local lines = {cgr = 1, model = 2}
local line = lines[target]
if not line then error("no target type " .. target) end
host.answer("Save As Type", ("select Types [%d], OK"):format(line))
if typed == "cancel" then
  host.answer("VantorelSave", "Cancel")
elseif typed ~= "-" then
  host.answer("VantorelSave", ('type FileName "%s", OK'):format(typed))
end
host.answer("SaveAsTypeReplaceFile", replace == "yes" and "Yes" or "No")

local mark = #host.journal()
example.command("KORVtiSaveAsType")
for _, line in ipairs(example.shown_since(mark)) do print("  " .. line) end

-- What was written opens again as a document of its type.
for _, extension in ipairs({"cgr", "model"}) do
  local path = folder .. "/Plate." .. extension
  if example.exists(path) then
    local copy = docs:Open(path)
    print(("Reopened %s: type %s, part number %s"):format(copy.Name, copy.Type, copy.Product.PartNumber))
    copy:Close()
  end
end
example.command("KORVtiDisconnect")

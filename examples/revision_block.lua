-- A drawing's revision block as the PDM fills it: a drawing whose title block carries its revision and
-- whose revision block has two rows is saved into the PDM, checked in, released and given a new release,
-- each step as the command of the PDM menu; after each step the title block's revision and the rows of the
-- revision block as the drawing in session shows them.
--
--   VANTOREL_INSTALL=DIR korva run examples/revision_block.lua [FOLDER [PASSWORD [LOGIN [STEP...]]]]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`; LOGIN and PASSWORD are its user's ("admin"
-- and "secret" when not given, "-" for the default); FOLDER holds the drawing (the installation's work
-- folder when not given or "-"). The steps, run in order, are save, checkin, release, newrelease, checkout,
-- undocheckout and change (a new value of the drawing's TB_TITLE parameter, in session only), by default the
-- first four each once in that order.

local example = require("lib.korva_example")

local install = os.getenv("VANTOREL_INSTALL")
local given = example.given
local folder = given(1, (install and install .. "/work") or host.temp_folder("korva-revision-block"))
local password = given(2, "secret")
local login = given(3, "admin")
local steps = {}
for i = 4, #arg do steps[#steps + 1] = arg[i] end
if #steps == 0 then steps = {"save", "checkin", "release", "newrelease"} end

local docs = app.Documents
local path = folder .. "/Gearbox.KORDrawing"
-- The title block's revision and the columns of the block's first two rows, as the drawing names them: the
-- second row's with the note the PDM holds of that revision's release.
local shown = {"TB_REVISION", "REV_LETTER_0", "REV_APPROVED_BY_0", "REV_LETTER_1", "REV_APPROVED_BY_1", "REV_NOTE_1"}

local function exists(file_path)
  local file = io.open(file_path)
  if file then file:close() end
  return file ~= nil
end

if not exists(path) then
  local drawing = docs:Add("Drawing")
  drawing.Drawing:AddSheet("Sheet.1")
  for _, name in ipairs(shown) do drawing:SetParameter(name, "") end
  -- Also filled by a release: who approved it, in the title block, and the date of the block's current row.
  for _, name in ipairs({"TB_APPROVED_BY", "REV_DATE_0"}) do drawing:SetParameter(name, "") end
  drawing:SaveAs(path)
  drawing:Close()
  print("Built " .. path)
end
local drawing = docs:Open(path)

host.answer("VantorelLogin", ('type Login "%s", type Password "%s", OK'):format(login, password))
example.command("KORVtiConnect")

-- The PDM menu's commands, the undo check out under its long name.
local commands = setmetatable({undocheckout = example.step_commands.undo}, {__index = example.step_commands})
local changes = 0

for _, step in ipairs(steps) do
  -- An undo check out takes the drawing out of session and brings back the vault's file: found again by name.
  drawing = docs:Item("Gearbox.KORDrawing")
  drawing:Activate()
  if step == "change" then
    changes = changes + 1
    drawing:SetParameter("TB_TITLE", "Change " .. changes)
    print(("Step %s: command %s: %s"):format(step, "SetParameter", "TB_TITLE"))
  else
    local command = commands[step]
    assert(command, "no step " .. tostring(step))
    print(("Step %s: command %s: %s"):format(step, command, host.command(command)))
    host.settle()
  end
  drawing = docs:Item("Gearbox.KORDrawing")
  local values = {}
  for _, name in ipairs(shown) do values[#values + 1] = ("%s=%q"):format(name, drawing:Parameter(name) or "") end
  print("  " .. table.concat(values, " "))
end

example.command("KORVtiDisconnect")

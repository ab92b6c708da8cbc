-- A drawing released in the PDM's own window while it is open in the session, and what its file holds then.
--
--   VANTOREL_INSTALL=DIR korva run examples/released_drawing.lua prepare FOLDER [PASSWORD [LOGIN]]
--   korva run examples/released_drawing.lua show PATH
--
-- "prepare" builds FOLDER/Release.KORDrawing, whose title block shows who approved it and whose revision
-- block has a current row (letter, date, approver), saves it into the PDM named by VANTOREL_INSTALL and checks
-- it in, each as the command of the PDM menu; examples/pdm_window.lua then releases it in the PDM's window.
-- "show" opens the drawing of PATH (the vault's file, for one) in a session that is not connected, so that
-- what it prints is what the file holds: each of those parameters as NAME="value".

local example = require("lib.korva_example")

local mode = assert(arg[1], "usage: released_drawing.lua prepare FOLDER [PASSWORD [LOGIN]] | show PATH")
local shown = {"TB_APPROVED_BY", "REV_LETTER_0", "REV_DATE_0", "REV_APPROVED_BY_0"}
local docs = app.Documents

local function show(drawing)
  local values = {}
  for _, name in ipairs(shown) do values[#values + 1] = ("%s=%q"):format(name, drawing:Parameter(name) or "") end
  print("  " .. table.concat(values, " "))
end

if mode == "show" then
  local path = assert(arg[2], "show PATH")
  local drawing = docs:Open(path)
  print("Opened " .. drawing.FullName)
  show(drawing)
  return
end

assert(mode == "prepare", "no mode " .. mode)
local folder = assert(arg[2], "prepare FOLDER")
local password = example.given(3, "secret")
local login = example.given(4, "admin")
local path = folder .. "/Release.KORDrawing"

local drawing = docs:Add("Drawing")
drawing.Drawing:AddSheet("Sheet.1")
for _, name in ipairs(shown) do drawing:SetParameter(name, "?") end
drawing:SaveAs(path)
print("Built " .. path)

example.connect(password, login)
for _, command in ipairs({"KORVtiSave", "KORVtiLifeCycleRegister"}) do
  docs:Item("Release.KORDrawing"):Activate()
  example.command(command)
end
show(docs:Item("Release.KORDrawing"))
example.command("KORVtiDisconnect")

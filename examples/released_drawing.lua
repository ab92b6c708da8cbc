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
local password = (arg[3] ~= nil and arg[3] ~= "-") and arg[3] or "secret"
local login = (arg[4] ~= nil and arg[4] ~= "-") and arg[4] or "admin"
local path = folder .. "/Release.KORDrawing"

local drawing = docs:Add("Drawing")
drawing.Drawing:AddSheet("Sheet.1")
for _, name in ipairs(shown) do drawing:SetParameter(name, "?") end
drawing:SaveAs(path)
print("Built " .. path)

host.answer("VantorelLogin", ('type Login "%s", type Password "%s", OK'):format(login, password))
print("Command KORVtiConnect: " .. host.command("KORVtiConnect"))
host.settle()
for _, command in ipairs({"KORVtiSave", "KORVtiLifeCycleRegister"}) do
  drawing = docs:Item("Release.KORDrawing")
  drawing:Activate()
  print(("Command %s: %s"):format(command, host.command(command)))
  host.settle()
end
show(docs:Item("Release.KORDrawing"))
print("Command KORVtiDisconnect: " .. host.command("KORVtiDisconnect"))
host.settle()

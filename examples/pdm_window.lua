-- A life-cycle operation run as a user runs it in the PDM's own window, on a document given by path: the
-- document opened in the session, "KORVtiConnect" with the PDM's login answered, then the running PDM
-- application reached through the running-object table, the document's PDM object found by its file, and the
-- operation run in a life-cycle view of the PDM's window, which the CAD side hears as events; the PDM's state
-- of the document before and after, and what the PDM's window showed.
--
--   VANTOREL_INSTALL=DIR korva run examples/pdm_window.lua PATH [OPERATION [FOLDER [PASSWORD [LOGIN]]]]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`; PATH a document the PDM holds (saved by the
-- module, or added with `vantorel-admin document add`); OPERATION one of CHECKIN (the default), APPROVE,
-- CHECKOUT and NEWRELEASE; FOLDER, for a check out or new release, where the file goes ("-" for its own
-- folder); LOGIN and PASSWORD the user's ("admin" and "secret" when not given or "-").

local example = require("lib.korva_example")

local given = example.given
local path = assert(arg[1], "usage: pdm_window.lua PATH [OPERATION [FOLDER [PASSWORD [LOGIN]]]]")
local operation = given(2, "CHECKIN")
local folder = given(3, nil)
local password = given(4, "secret")
local login = given(5, "admin")

example.open(path)
example.connect(password, login)

-- The PDM application the CAD side is connected to, and its session.
local pdm = automation.active("Vantorel.Application")
local session = automation.get(pdm.Engine, "Sessions", 0)
local util = session:Service("VtUtil")

local function state_of(object)
  local now = session.ObjectStore:RetrieveObject(object.ClassId, object.ObjectId)
  return now.Data:GetValueAsInteger("STATE")
end

local object = util:GetObjectOfFile(path)
assert(object, "the PDM holds no document of " .. path)
print(("PDM object %d/%d, state %d"):format(object.ClassId, object.ObjectId, state_of(object)))

local mark = #host.journal()
-- What the user picks in the PDM's window: the object, the operation, where the files go.
local view = pdm:GUIService(session):NewLifeCycleView()
view.Objects = object
view.Operation = operation
if folder then
  local parameters = view.Parameters
  parameters:AddHeader("DIRECTORY", 257, 1)
  parameters:SetValueAsString("DIRECTORY", 0, folder)
end
local status = view:Run()
host.settle()
print(("%s in the PDM window on %s: status %d"):format(operation, path, status))
print(("PDM object %d/%d, state %d"):format(object.ClassId, object.ObjectId, state_of(object)))
for _, line in ipairs(example.shown_since(mark)) do print("  " .. line) end

example.command("KORVtiDisconnect")

-- A product's life in the PDM as a user drives it: a product of two parts and its drawing built in the PDM's
-- work folder, "KORVtiConnect" with the PDM's login answered, then each step asked for, as the commands of
-- the PDM menu, on the document it names; after each step what the user saw and what changed in the session,
-- the work folder and, when KORVA_PDM_SHOW names a command that prints `vantorel-admin show` of the
-- installation, in the PDM and its vault (with KORVA_SHOW_JOURNAL=1, the journal's lines and the tree too).
--
--   VANTOREL_INSTALL=DIR korva run examples/lifecycle.lua [FOLDER [PASSWORD [LOGIN [STEP...]]]]
--
-- DIR is a PDM installation made by `vantorel-admin init DIR`; LOGIN and PASSWORD are its user's ("admin" and
-- "secret" when not given, "-" for the default); FOLDER holds the documents (the installation's work folder
-- when not given or "-"). The steps, run in order, default to the product's whole life:
--   save                 "KORVtiSave" on the drawing: the product, its parts and its drawing into the PDM
--   checkin[:DOC]        "KORVtiLifeCycleRegister" on DOC (the drawing when none), with what is below it
--   release[:DOC]        "KORVtiLifeCycleApprove"
--   newrelease[:DOC]     "KORVtiLifeCycleNewRelease" (the product when none)
--   checkout[:DOC]       "KORVtiLifeCycleCheckOut" (the product when none)
--   change[:DOC]         a new description on DOC (the product when none), as a designer types it, and the
--                        host left idle (when the tools option AutoCheckOut is on, the check out on the fly
--                        proposes it then)
--   undo[:DOC]           "KORVtiLifeCycleUndoCheckOut" on DOC (the drawing when none): with the variable
--                        KORVTI_PROPAGATE_UNDO_CHECK_OUT set, with the checked-out documents below it
--   select:DOC=NODE,... the nodes of DOC's tree the user selects (such as "select:Bracket.KORProduct=Plate.1,Pin.1");
--                        the commands after it take the documents they stand for; "select:" clears it
--   answer:WINDOW=ANSWER the answer given to the next window of that name (such as "answer:GlobalCheckOut=Yes")
-- DOC is one of Bracket.KORDrawing, Bracket.KORProduct, Plate.KORPart, Pin.KORPart. With the variable
-- KORVA_PART_FOLDERS set to two folder names below FOLDER, which must be there ("a,b"), the plate's file goes
-- into the first and the pin's into the second.

local example = require("lib.korva_example")

local install = os.getenv("VANTOREL_INSTALL")
local given = example.given
local folder = given(1, (install and install .. "/work") or host.temp_folder("korva-lifecycle"))
local password = given(2, "secret")
local login = given(3, "admin")
local steps = {}
for i = 4, #arg do steps[#steps + 1] = arg[i] end
if #steps == 0 then
  steps = {"save", "checkin", "release", "newrelease:Bracket.KORProduct", "checkin:Bracket.KORProduct",
           "checkout:Bracket.KORProduct", "change:Bracket.KORProduct", "save", "checkin:Bracket.KORProduct"}
end
local docs = app.Documents

-- A product of two parts and its drawing, written to disk.
local part_folders = {}
for name in (os.getenv("KORVA_PART_FOLDERS") or ""):gmatch("[^,]+") do part_folders[#part_folders + 1] = name .. "/" end
local drawing_path = example.build_product(folder, "Bracket", true,
                                           {(part_folders[1] or "") .. "Plate", (part_folders[2] or "") .. "Pin"})

example.open(drawing_path)

-- The product tree as the host draws it, each node with the PDM state mask over its icon, and the documents
-- with which are read-only.
local function print_tree()
  local product = docs:Item("Bracket.KORProduct")
  example.print_tree(product, "    ")
  for i = 1, docs.Count do
    local doc = docs:Item(i)
    print(("    %s%s"):format(doc.Name, doc.ReadOnly and " (read-only)" or ""))
  end
end

example.connect(password, login)

local defaults = {
  save = "Bracket.KORDrawing", checkin = "Bracket.KORDrawing", release = "Bracket.KORDrawing",
  newrelease = "Bracket.KORProduct", checkout = "Bracket.KORProduct", change = "Bracket.KORProduct",
  undo = "Bracket.KORDrawing",
}
-- The tree after each step, with the journal's lines only: the story tells what changed in words.
example.run_steps(steps, defaults, function(step)
  if not example.show_journal then return end
  print("  Tree and documents after " .. step .. ":")
  print_tree()
end, folder)

example.command("KORVtiDisconnect")

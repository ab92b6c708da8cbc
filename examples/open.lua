-- Open a product from the PDM as a second user does on a machine of their own: "KORVtiConnect" with the
-- PDM's login answered, then File > Open with the document source "Vantorel" and the PDM's open dialog
-- answered in the journal (the product chosen by its file name). The product's file comes from the vault into
-- the PDM's work folder; the parts it points to, missing from disk, come from the PDM through their document
-- descriptors. The script prints what was opened, the work folder's files and the product tree with the PDM
-- state over its nodes; then it runs the steps given on what it opened, as examples/lifecycle.lua does, the
-- documents in session and the product's description after each.
--
--   VANTOREL_INSTALL=DIR korva run examples/open.lua [PRODUCT [PASSWORD [LOGIN [WORK [STEP...]]]]]
--
-- DIR is a PDM installation in which another user saved and checked in a product (examples/save.lua, then
-- `vantorel-admin document check-in DIR FILE...`); PRODUCT is its file name ("Bracket.KORProduct" when none
-- is given), LOGIN and PASSWORD the user's ("admin" and "secret" when none are given), WORK the user's work
-- folder (the installation's when none is given); "-" stands for the default. A step without a document
-- works on the product. With the variable KORVA_OPEN_FOR_EDIT set, the user ticks "open for edit" in the
-- open dialog (offered when KORVTI_ALLOW_OPEN_FOR_EDIT is on): the product is checked out, or given a new
-- release, and opened writable where the PDM put it.

local example = require("lib.korva_example")

local install = os.getenv("VANTOREL_INSTALL")
local product = example.given(1, "Bracket.KORProduct")
local password = example.given(2, "secret")
local login = example.given(3, "admin")
local work = example.given(4, install and install .. "/work" or "")
local steps = {}
for i = 5, #arg do steps[#steps + 1] = arg[i] end
local docs = app.Documents

example.connect(password, login)
print(("Documents in session before opening: %d"):format(docs.Count))

-- File > Open: the first source the menu offers is the PDM's; its open dialog is answered by the name.
host.answer("File Open", "select Sources [1], OK")
local for_edit = (os.getenv("KORVA_OPEN_FOR_EDIT") or "") ~= "" and "check chkOpenForEdit, " or ""
host.answer("VantorelOpenDialog", ('type Name "%s", %sOK'):format(product, for_edit))
local mark = #host.journal()
local result = host.file_open()
host.settle()
for _, line in ipairs(example.shown_since(mark)) do print("  " .. line) end
print(("File > Open: status %d, %d opened, %d failed"):format(result.status, #result.opened, #result.errors))
for _, path in ipairs(result.opened) do print("  opened " .. path) end
for _, line in ipairs(result.errors) do print("  not opened " .. line) end
print(("Documents in session after opening: %d"):format(docs.Count))

for _, name in ipairs({product, "Plate.KORPart", "Pin.KORPart"}) do
  print(("Work folder %s: %s"):format(name, example.exists(work .. "/" .. name) and "there" or "missing"))
end
local function print_documents()
  for i = 1, docs.Count do
    local doc = docs:Item(i)
    print(("In session %s%s"):format(doc.FullName, doc.ReadOnly and " (read-only)" or ""))
  end
end
print_documents()

if #result.opened > 0 then
  local opened = docs:Item(product)
  print("Tree of " .. opened.Name .. ":")
  example.print_tree(opened, "  ")
  local defaults = setmetatable({}, {__index = function() return product end})
  example.run_steps(steps, defaults, function(step)
    print("After " .. step .. ":")
    print_documents()
    print(("Description of %s: %q"):format(product, docs:Item(product).Product.Description))
  end)
end
example.command("KORVtiDisconnect")

-- Replace selected revision as a user runs it on a part open alone: the part saved into the PDM, checked in,
-- released and given a new release; refused while that revision is checked out; then, checked in, replaced
-- by its first revision chosen in the PDM's revision view; refused with a message once it has changes not
-- saved. After each step what the user saw and the part as the session then shows it.
--
--   VANTOREL_INSTALL=DIR korva run tests/e2e/replace_revision.lua [PASSWORD [LOGIN]]

local here = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = here .. "/../../examples/?.lua;" .. package.path
local example = require("lib.korva_example")

local install = assert(os.getenv("VANTOREL_INSTALL"), "VANTOREL_INSTALL names no PDM installation")
local password = example.given(1, "secret")
local login = example.given(2, "admin")
local docs = app.Documents
local work = install .. "/work"

example.build_product(work, "Bracket", false)
local plate = example.open(work .. "/Plate.KORPart")
example.connect(password, login)

local function tell_plate(story)
  local doc = docs:Item("Plate.KORPart")
  local node = host.tree(doc)[1]
  print(("  %s: Plate.KORPart is %s, described %q, shown as %q%s."):format(story, example.mask_words(node.mask),
    doc.Product.Description, node.name, doc.ReadOnly and ", read-only" or ""))
end

local function replace(story)
  local mark = example.mark()
  docs:Item("Plate.KORPart"):Activate()
  print(("Step %s: the user runs %s."):format(story, host.command("KORVtiReplaceSelectedRevision")))
  host.settle()
  example.tell_seen(mark, "  ")
  tell_plate(story)
end

example.run_steps({"save", "checkin", "release", "newrelease"},
                  {save = "Plate.KORPart", checkin = "Plate.KORPart", release = "Plate.KORPart", newrelease = "Plate.KORPart"})
tell_plate("after the new release")
replace("replace while checked out")
example.run_steps({"checkin"}, {checkin = "Plate.KORPart"})
tell_plate("after the check in")
host.answer("VantorelView", "select Objects [1], OK")
replace("replace by revision A")
docs:Item("Plate.KORPart").Product.Description = "changed, not saved"
host.answer("VantorelView", "select Objects [2], OK")
replace("replace while modified")
example.command("KORVtiDisconnect")

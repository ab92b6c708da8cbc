-- Saves of a product's documents into the PDM through "KORVtiSave" on the roads a user meets beside the plain
-- one: the user-interface mode switched by its commands, a PDM whose database can no longer be written, a
-- document Vantorel holds read-only, a value longer than the PDM keeps. The product of two parts and its
-- drawing is built in the PDM's work folder when it is not there, the drawing opened, "KORVtiConnect" run
-- with the PDM's login answered, then each step in order, with what the user saw during it.
--
--   VANTOREL_INSTALL=DIR korva run tests/e2e/save_roads.lua PASSWORD LOGIN STEP...
--
-- The steps:
--   save[:DOC]         "KORVtiSave" on DOC (the drawing when none)
--   saveas:DOC         "KORVtiSaveAs" on DOC, then the documents in session and their files
--   compare:DOC        DOC opened for a design comparison
--   describe:DOC=N     a description of N characters on DOC, new at each run ("change" when N is not given)
--   show:DOC           prints DOC's description in session
--   define:DOC=N       a definition of N characters on DOC, the same way
--   uioff, uion        "KORVtiUIModeUnCheck", "KORVtiUIModeCheck"
--   readonly           the PDM's database made read-only, as a full disk or a lost share leaves it
--   writable           the database writable again
--   answer:WINDOW=TEXT the next window of that name answered so (TEXT as host.answer reads it)
-- DOC is one of Bracket.KORDrawing, Bracket.KORProduct, Plate.KORPart, Pin.KORPart.

local here = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = here .. "/../../examples/?.lua;" .. package.path
local example = require("lib.korva_example")

local install = assert(os.getenv("VANTOREL_INSTALL"), "VANTOREL_INSTALL names no PDM installation")
local password = example.given(1, "secret")
local login = example.given(2, "admin")
local database = install .. "/databases/VANTOREL.db"
local docs = app.Documents

example.open(example.build_product(install .. "/work", "Bracket", true))
example.connect(password, login)

-- The database can no longer be written: its file and its write-ahead log (where commits go) made immutable
-- (which binds the superuser too), else read-only with their folder, so that no journal can be made beside it.
local wal = database .. "-wal"
local function make_read_only()
  if os.execute(("chattr +i '%s' '%s' 2>/dev/null"):format(database, wal)) then return true end
  os.execute(("chattr -i '%s' '%s' 2>/dev/null"):format(database, wal))
  return os.execute(("chmod a-w '%s' '%s' '%s/databases' && ! test -w '%s' && ! test -w '%s'"):format(
    database, wal, install, database, wal)) == true
end

local function make_writable()
  os.execute(("chattr -i '%s' '%s' 2>/dev/null; chmod u+w '%s' '%s' '%s/databases'"):format(database, wal, database, wal,
                                                                                          install))
end

-- A text the document does not hold yet in `current`: `length` characters when given.
local function new_text(doc, current, length)
  local text = "changed"
  if length then
    text = ("%s described at length "):format(doc.Name)
    while #text < length do text = text .. "x" end
    text = text:sub(1, length)
    if current == text then text = text:sub(1, length - 1) .. "y" end
  elseif current == text then
    text = text .. ", again"
  end
  return text
end

for i = 3, #arg do
  local step = arg[i]
  local name, target = step:match("^([a-z]+):?(.*)$")
  local mark = #host.journal()
  if name == "save" then
    local doc = docs:Item(target ~= "" and target or "Bracket.KORDrawing")
    doc:Activate()
    print(("Step %s: command KORVtiSave on %s: %s"):format(step, doc.Name, host.command("KORVtiSave")))
    host.settle()
  elseif name == "saveas" then
    local doc = docs:Item(target)
    doc:Activate()
    print(("Step %s: command KORVtiSaveAs on %s: %s"):format(step, doc.Name, host.command("KORVtiSaveAs")))
    host.settle()
    for k = 1, docs.Count do print(("  in session: %s at %s"):format(docs:Item(k).Name, docs:Item(k).FullName)) end
  elseif name == "compare" then
    local doc = docs:Item(target)
    docs:OpenForComparison(doc.FullName)
    print(("Step %s: %s open for a design comparison"):format(step, doc.Name))
  elseif name == "describe" or name == "define" then
    local docName, length = target:match("^([^=]+)=?(%d*)$")
    local doc = docs:Item(docName)
    local field = name == "describe" and "Description" or "Definition"
    doc.Product[field] = new_text(doc, doc.Product[field], tonumber(length))
    print(("Step %s: %s given a %s of %d characters"):format(step, doc.Name, field:lower(), #doc.Product[field]))
    host.settle()
  elseif name == "show" then
    local doc = docs:Item(target)
    local text = doc.Product.Description
    print(("Step %s: %s described in session in %d characters: %q"):format(step, doc.Name, #text, text))
  elseif name == "uioff" or name == "uion" then
    local command = name == "uioff" and "KORVtiUIModeUnCheck" or "KORVtiUIModeCheck"
    print(("Step %s: command %s: %s"):format(step, command, host.command(command)))
    host.settle()
  elseif name == "readonly" then
    if make_read_only() then
      print(("Step %s: the PDM database is read-only"):format(step))
    else
      print(("Step %s: cannot make the PDM database read-only here"):format(step))
    end
  elseif name == "answer" then
    local window, answer = target:match("^([^=]+)=(.+)$")
    assert(window, "no window=answer in " .. step)
    host.answer(window, answer)
    print(("Step %s: %s will be answered %s"):format(step, window, answer))
  elseif name == "writable" then
    make_writable()
    print(("Step %s: the PDM database is writable"):format(step))
  else
    error("no step " .. tostring(step))
  end
  for _, line in ipairs(example.shown_since(mark)) do print("  " .. line) end
end

make_writable()
example.command("KORVtiDisconnect")
